#include "store/SqliteHistory.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "common/Numerals.h"
#include "store/Layout.h"

namespace brv::store {
namespace {

// Another station's file may be locked by its writer for as long as a large
// file takes to add; waiting is better than failing.
constexpr int BusyTimeoutMs = 120'000;

constexpr const char* CreateLayout = R"(
CREATE TABLE brv_schema_version (version INTEGER NOT NULL);
INSERT INTO brv_schema_version (version) VALUES (1);
CREATE TABLE brv_batches (
    id INTEGER PRIMARY KEY,
    identification TEXT NOT NULL,
    dmin TEXT NOT NULL,
    dmax TEXT NOT NULL,
    sizes TEXT NOT NULL,
    stage TEXT NOT NULL DEFAULT '',
    added_at TEXT NOT NULL,
    origin_file TEXT,
    origin_line INTEGER,
    station TEXT NOT NULL DEFAULT '',
    UNIQUE (identification, dmin, dmax, sizes)
);
)";

// Version 0 to 1 (see Layout.h). rtrim(source, digits) leaves "FILE:" when
// source ends in a line number after a colon.
constexpr const char* MigrateFrom0 = R"(
ALTER TABLE brv_batches ADD COLUMN stage TEXT NOT NULL DEFAULT '';
ALTER TABLE brv_batches ADD COLUMN origin_file TEXT;
ALTER TABLE brv_batches ADD COLUMN origin_line INTEGER;
ALTER TABLE brv_batches ADD COLUMN station TEXT NOT NULL DEFAULT '';
UPDATE brv_batches
   SET origin_file = substr(source, 1, length(rtrim(source, '0123456789')) - 1),
       origin_line = CAST(substr(source, length(rtrim(source, '0123456789')) + 1) AS INTEGER)
 WHERE rtrim(source, '0123456789') <> source AND rtrim(source, '0123456789') LIKE '%:';
UPDATE brv_batches SET origin_file = source, origin_line = 0 WHERE origin_file IS NULL AND source <> 'window';
ALTER TABLE brv_batches DROP COLUMN source;
UPDATE brv_schema_version SET version = 1;
)";

// What one file's batches wait in, in this connection's own temporary
// database, until the file is done: the history is locked only for the one
// statement that moves them over.
constexpr const char* CreateIncoming = R"(
CREATE TEMP TABLE IF NOT EXISTS brv_incoming (
    seq INTEGER PRIMARY KEY,
    identification TEXT NOT NULL,
    dmin TEXT NOT NULL,
    dmax TEXT NOT NULL,
    sizes TEXT NOT NULL,
    stage TEXT NOT NULL,
    origin_file TEXT,
    origin_line INTEGER
);
DELETE FROM temp.brv_incoming;
)";

constexpr const char* LargeCache = "PRAGMA main.cache_size = -65536; PRAGMA temp.cache_size = -65536";
constexpr const char* DefaultCache = "PRAGMA main.cache_size = -2000; PRAGMA temp.cache_size = -2000";

constexpr const char* InsertIncoming =
    "INSERT INTO temp.brv_incoming (identification, dmin, dmax, sizes, stage, origin_file, origin_line) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// 'now' is one moment for the whole statement; WHERE true keeps the upsert's
// ON from being read as a join's.
constexpr const char* MoveIncoming =
    "INSERT INTO main.brv_batches (identification, dmin, dmax, sizes, stage, added_at, origin_file, origin_line, station) "
    "SELECT identification, dmin, dmax, sizes, stage, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), origin_file, origin_line, ?1 "
    "FROM temp.brv_incoming WHERE true ORDER BY seq "
    "ON CONFLICT DO NOTHING";

constexpr const char* SelectBatches =
    "SELECT id, identification, dmin, dmax, sizes, stage, added_at, origin_file, origin_line, station FROM brv_batches "
    "WHERE (?1 IS NULL OR instr(identification, ?1) > 0) AND (?2 IS NULL OR added_at >= ?2) AND (?3 IS NULL OR added_at < ?3) "
    "ORDER BY id";

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }

    void Finalize() {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    int Prepare(sqlite3* db, const char* sql) {
        Finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    }
    bool Prepared() const { return statement_ != nullptr; }
    // The text must stay as it is until the statement is stepped.
    void Text(int index, std::string_view text) {
        sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    void TextOrNull(int index, std::string_view text, bool null) {
        if (null)
            sqlite3_bind_null(statement_, index);
        else
            Text(index, text);
    }
    void Integer(int index, sqlite3_int64 value) { sqlite3_bind_int64(statement_, index, value); }
    void IntegerOrNull(int index, sqlite3_int64 value, bool null) {
        if (null)
            sqlite3_bind_null(statement_, index);
        else
            Integer(index, value);
    }
    int Step() { return sqlite3_step(statement_); }
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::string_view ColumnText(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string_view();
    }
    bool ColumnNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    sqlite3_int64 ColumnInteger(int column) const { return sqlite3_column_int64(statement_, column); }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Creates the folders above `path` that are missing, private to the user.
int CreateFoldersAbove(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

class SqliteHistory;

class SqliteAddition final : public Addition {
public:
    explicit SqliteAddition(SqliteHistory& history) : history_(history) {}
    ~SqliteAddition() override;
    bool Add(const NewBatch& batch) override;
    bool Commit(Counts& counts) override;

private:
    SqliteHistory& history_;
    long index_ = 0;
    bool committed_ = false;
};

class SqliteHistory final : public History {
public:
    SqliteHistory(sqlite3* db, const std::string& path, const std::string& station) : db_(db) {
        where_ = path;
        station_ = station;
    }
    ~SqliteHistory() override {
        for (Statement* statement : {&insert_, &move_}) statement->Finalize();
        sqlite3_close_v2(db_);
    }

    bool Prepare(Error& error);

    std::unique_ptr<Addition> StartAdding(Error& error) override {
        error = {};
        if (!insert_.Prepared()) {
            // The temporary table first: the statements name it.
            if (!Exec(CreateIncoming, error) || !PrepareStatement(insert_, InsertIncoming, error) ||
                !PrepareStatement(move_, MoveIncoming, error))
                return nullptr;
        } else if (!Exec("DELETE FROM temp.brv_incoming", error)) {
            return nullptr;
        }
        // A file's batches touch pages all over the unique key's index: while
        // they go in, a page cache of 64 MiB (taken only as used) keeps them in
        // memory, for the history and the temporary table alike; reading
        // needs no more than SQLite's default.
        if (!Exec(LargeCache, error)) return nullptr;
        // The batches go to the temporary database only: no lock on the history yet.
        if (!Exec("BEGIN", error)) return nullptr;
        return std::make_unique<SqliteAddition>(*this);
    }

    std::unique_ptr<Reading> StartReading(const Filter& filter, Error& error) override;

    bool Exec(const char* sql, Error& error) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || Fail(error, rc);
    }
    bool PrepareStatement(Statement& statement, const char* sql, Error& error) {
        const int rc = statement.Prepare(db_, sql);
        return rc == SQLITE_OK || Fail(error, rc);
    }
    // Always false: the failure of the last call, in SQLite's words.
    bool Fail(Error& error, int rc) {
        error.Where = where_;
        error.Kind = (rc & 0xFF) == SQLITE_NOTADB     ? Failure::NotADatabase
                     : (rc & 0xFF) == SQLITE_CANTOPEN ? Failure::CannotOpen
                                                      : Failure::Database;
        error.Path = where_;
        if (error.Kind == Failure::CannotOpen) error.SystemError = sqlite3_system_errno(db_);
        error.Reason = sqlite3_errmsg(db_);
        if (error.Reason == "not an error" || error.Reason.empty()) error.Reason = sqlite3_errstr(rc);
        return false;
    }

    sqlite3* db_;
    Statement insert_, move_;

private:
    enum class Found { Empty, Version, Foreign };
    bool ReadLayout(Found& found, long& version, Error& error);
    bool Backup(long version, Error& error);
};

bool SqliteHistory::ReadLayout(Found& found, long& version, Error& error) {
    Statement tables;
    if (!PrepareStatement(tables,
                          "SELECT sum(name = 'brv_schema_version'), sum(name = 'brv_batches'), count(*) FROM sqlite_master "
                          "WHERE type = 'table'",
                          error))
        return false;
    int rc = tables.Step();
    if (rc != SQLITE_ROW) return Fail(error, rc);
    const bool hasVersion = tables.ColumnInteger(0) > 0, hasBatches = tables.ColumnInteger(1) > 0;
    const sqlite3_int64 count = tables.ColumnInteger(2);
    tables.Reset();
    if (!hasVersion) {
        if (count == 0) {
            found = Found::Empty;
            return true;
        }
        found = Found::Foreign;
        error.Where = where_;
        error.Path = where_;
        error.Kind = hasBatches ? Failure::BrokenLayout : Failure::NotAHistory;
        if (hasBatches) error.Reason = "a table of batches without its version table";
        return false;
    }
    Statement versions;
    if (!PrepareStatement(versions, "SELECT version, typeof(version) FROM brv_schema_version", error)) return false;
    long rows = 0;
    while ((rc = versions.Step()) == SQLITE_ROW) {
        if (versions.ColumnText(1) != "integer") rows = 2;  // not a version this program wrote
        version = static_cast<long>(versions.ColumnInteger(0));
        ++rows;
    }
    if (rc != SQLITE_DONE) return Fail(error, rc);
    if (rows != 1 || !hasBatches) {
        error.Where = where_;
        error.Path = where_;
        error.Kind = Failure::BrokenLayout;
        error.Reason = !hasBatches ? "no table of batches" : "the version table does not hold one version";
        return false;
    }
    found = Found::Version;
    return true;
}

// A copy of the history as it is, beside it: PATH.v<version>.backup (or with
// .1, .2, ... when that exists), written under a temporary name and renamed
// when whole.
bool SqliteHistory::Backup(long version, Error& error) {
    std::string target;
    struct stat info {};
    for (long n = 0;; ++n) {
        target = where_;
        target.append(".v").append(DecimalText(version)).append(".backup");
        if (n > 0) target.append(".").append(DecimalText(n));
        if (lstat(target.c_str(), &info) != 0) break;
    }
    const std::string partial = target + ".partial";
    const auto failed = [&](const std::string& reason, int systemError) {
        std::remove(partial.c_str());
        error.Where = where_;
        error.Kind = Failure::BackupFailed;
        error.Path = target;
        error.Reason = reason;
        error.SystemError = systemError;
        return false;
    };
    sqlite3* copy = nullptr;
    std::remove(partial.c_str());  // left by a copy that was cut short
    if (sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string reason = sqlite3_errmsg(copy);
        const int systemError = sqlite3_system_errno(copy);
        sqlite3_close_v2(copy);
        return failed(reason, systemError);
    }
    // Read through a connection of its own: this one holds the write lock,
    // and another reader still sees the history as it is before the change.
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(where_.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(source, BusyTimeoutMs);
    sqlite3_backup* backup = rc == SQLITE_OK ? sqlite3_backup_init(copy, "main", source, "main") : nullptr;
    if (backup) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    if (rc != SQLITE_DONE) {
        sqlite3* said = rc == SQLITE_OK || source == nullptr ? copy : source;
        const std::string reason = sqlite3_errmsg(said);
        const int systemError = sqlite3_system_errno(said);
        sqlite3_close_v2(source);
        sqlite3_close_v2(copy);
        return failed(reason, systemError);
    }
    sqlite3_close_v2(source);
    sqlite3_close_v2(copy);
    if (std::rename(partial.c_str(), target.c_str()) != 0) return failed("the copy could not be renamed", errno);
    return true;
}

bool SqliteHistory::Prepare(Error& error) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    // Look before writing anything: another program's database stays as it was.
    Found found = Found::Empty;
    long version = 0;
    if (!ReadLayout(found, version, error)) return false;
    if (found == Found::Version && version > SchemaVersion) {
        error.Where = where_;
        error.Kind = Failure::NewerLayout;
        error.Found = version;
        return false;
    }
    // Write-ahead logging: readers never wait for a writer, and a writer
    // killed at any moment leaves the last committed state. Full sync: a
    // committed file survives a power failure too (one sync per file added).
    // Pages of 16 KiB for a new file (it keeps them): the unique key is long, and larger pages keep its index shallow.
    if (found == Found::Empty && !Exec("PRAGMA page_size = 16384", error)) return false;
    if (!Exec("PRAGMA journal_mode = WAL", error) || !Exec("PRAGMA synchronous = FULL", error)) return false;
    if (found == Found::Version && version == SchemaVersion) return true;

    // Create or bring up to date, once: the write lock first, then look again,
    // since another process may have done it meanwhile.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    const auto rollback = [&] {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (!ReadLayout(found, version, error)) return rollback();
    if (found == Found::Empty) {
        if (!Exec(CreateLayout, error)) return rollback();
    } else if (version < SchemaVersion) {
        if (version != 0) {
            error = UnknownLayout(where_, version);
            return rollback();
        }
        if (!Backup(version, error) || !Exec(MigrateFrom0, error)) return rollback();
    } else if (version > SchemaVersion) {
        error.Where = where_;
        error.Kind = Failure::NewerLayout;
        error.Found = version;
        return rollback();
    }
    return Exec("COMMIT", error) || rollback();
}

// One statement, stepped as the caller asks: its read transaction is the snapshot.
class SqliteReading final : public Reading {
public:
    SqliteReading(SqliteHistory& history, const Filter& filter) : history_(history), contains_(filter.IdentificationContains) {}

    bool Start(const Filter& filter, Error& error) {
        if (!CanonicalBounds(filter, from_, before_, error) || !history_.PrepareStatement(select_, SelectBatches, error)) return false;
        select_.TextOrNull(1, contains_, contains_.empty());
        select_.TextOrNull(2, from_, from_.empty());
        select_.TextOrNull(3, before_, before_.empty());
        return true;
    }

    bool Next(StoredBatch& batch) override {
        if (done_) return false;
        const int rc = select_.Step();
        if (rc != SQLITE_ROW) {
            done_ = true;
            select_.Reset();
            return rc == SQLITE_DONE ? false : history_.Fail(error_, rc);
        }
        batch.Number = select_.ColumnInteger(0);
        batch.Texts.Identification.assign(select_.ColumnText(1));
        batch.Texts.LowerLimit.assign(select_.ColumnText(2));
        batch.Texts.UpperLimit.assign(select_.ColumnText(3));
        SplitSizes(select_.ColumnText(4), batch.Texts.Sizes);
        batch.Texts.Stage.assign(select_.ColumnText(5));
        batch.AddedAt.assign(select_.ColumnText(6));
        batch.From.File.assign(select_.ColumnText(7));  // empty for NULL: the window
        batch.From.Line = static_cast<long>(select_.ColumnInteger(8));
        batch.Station.assign(select_.ColumnText(9));
        return true;
    }

private:
    SqliteHistory& history_;
    std::string contains_, from_, before_;  // bound without copies: they live as long as the statement
    Statement select_;
    bool done_ = false;
};

std::unique_ptr<Reading> SqliteHistory::StartReading(const Filter& filter, Error& error) {
    return StartedReading<SqliteReading>(*this, filter, where_, error);
}

SqliteAddition::~SqliteAddition() {
    if (!committed_) {
        sqlite3_exec(history_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(history_.db_, "DELETE FROM temp.brv_incoming", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(history_.db_, DefaultCache, nullptr, nullptr, nullptr);
}

bool SqliteAddition::Add(const NewBatch& batch) {
    if (error_ || committed_) return false;
    if (!CheckStorable(batch, history_.Where(), index_, error_)) return false;
    ++index_;
    const std::string sizes = JoinSizes(batch.Texts.Sizes);
    Statement& insert = history_.insert_;
    insert.Text(1, batch.Texts.Identification);
    insert.Text(2, batch.Texts.LowerLimit);
    insert.Text(3, batch.Texts.UpperLimit);
    insert.Text(4, sizes);
    insert.Text(5, batch.Texts.Stage);
    insert.TextOrNull(6, batch.From.File, batch.From.FromWindow());
    insert.IntegerOrNull(7, batch.From.Line, batch.From.FromWindow());
    const int rc = insert.Step();
    insert.Reset();
    return rc == SQLITE_DONE || history_.Fail(error_, rc);
}

bool SqliteAddition::Commit(Counts& counts) {
    counts = {};
    if (error_ || committed_) return false;
    // The waiting batches are in the temporary database; now the history's
    // write lock (waiting for another writer up to the busy timeout), one
    // statement, and the commit that makes them all visible at once.
    if (!history_.Exec("COMMIT", error_) || !history_.Exec("BEGIN IMMEDIATE", error_)) return false;
    Statement& move = history_.move_;
    move.Text(1, history_.Station());
    const int rc = move.Step();
    move.Reset();
    if (rc != SQLITE_DONE) return history_.Fail(error_, rc);
    const long added = static_cast<long>(sqlite3_changes64(history_.db_));
    if (!history_.Exec("DELETE FROM temp.brv_incoming", error_) || !history_.Exec("COMMIT", error_)) return false;
    committed_ = true;
    counts.Added = added;
    counts.Skipped = index_ - added;
    return true;
}

}  // namespace

std::unique_ptr<History> OpenSqliteHistory(const std::string& path, const OpenOptions& options, Error& error) {
    error = {};
    error.Where = path;
    error.Path = path;
    if (options.CreateDirectories) {
        if (const int failure = CreateFoldersAbove(path)) {
            error.Kind = Failure::CannotOpen;
            error.SystemError = failure;
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    // A plain path: SQLite's URI names (file:...) are not taken.
    const int flags = SQLITE_OPEN_READWRITE | (options.Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error.Kind = Failure::CannotOpen;
        error.Reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        error.SystemError = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close_v2(db);
        return nullptr;
    }
    auto history = std::make_unique<SqliteHistory>(db, path, options.Station);
    if (!history->Prepare(error)) return nullptr;
    error = {};
    return history;
}

}  // namespace brv::store
