/*
 * Keeps the history in a PostgreSQL database over one libpq connection, which the history owns and
 * its additions and readings borrow. Opening checks the address, connects, checks the encoding,
 * then creates or migrates the layout under an advisory lock. An addition streams batches by COPY
 * into a temporary table and moves them to brv_batches at Commit; a reading fetches pages by id
 * within one snapshot. Both hold a transaction on the shared connection, so an addition and a
 * reading must not overlap.
 */
#include "store/PostgresHistory.h"

#include <libpq-fe.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <random>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/Numerals.h"
#include "store/Layout.h"

namespace brv::store {
namespace {

// Held while the layout is created or brought up to date, so that stations
// starting at once do it once. Taken before the transaction, which then sees
// what another station's finished one made (a transaction starts with the
// catalogue as it is; a lock taken inside one would leave it as it was).
constexpr const char* LayoutLock = "SELECT pg_advisory_lock(4346917451632113665)";
// The lock belongs to the session, not to a transaction: neither COMMIT nor ROLLBACK lets it go,
// so it has to be released with the same key or by closing the connection.
constexpr const char* LayoutUnlock = "SELECT pg_advisory_unlock(4346917451632113665)";

// The unique key: an MD5 digest of the four texts, each after its length,
// since an index entry cannot hold a text as long as an identification may be.
constexpr const char* CreateLayout = R"(
CREATE TABLE brv_schema_version (version integer NOT NULL);
INSERT INTO brv_schema_version (version) VALUES (1);
CREATE TABLE brv_batches (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    identification text NOT NULL,
    dmin text NOT NULL,
    dmax text NOT NULL,
    sizes text NOT NULL,
    stage text NOT NULL DEFAULT '',
    added_at timestamptz(3) NOT NULL DEFAULT statement_timestamp(),
    origin_file text,
    origin_line bigint,
    station text NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX brv_batches_content ON brv_batches (md5(
    length(identification)::text || ':' || identification || length(dmin)::text || ':' || dmin ||
    length(dmax)::text || ':' || dmax || length(sizes)::text || ':' || sizes));
)";

// Version 0 to 1 (see Layout.h): the origin split at its last ':' before the line number.
constexpr const char* MigrateFrom0 = R"(
ALTER TABLE brv_batches
    ADD COLUMN stage text NOT NULL DEFAULT '',
    ADD COLUMN origin_file text,
    ADD COLUMN origin_line bigint,
    ADD COLUMN station text NOT NULL DEFAULT '';
UPDATE brv_batches
   SET origin_file = substring(source from '^(.*):[0-9]+$'),
       origin_line = substring(source from ':([0-9]+)$')::bigint
 WHERE source ~ ':[0-9]+$';
UPDATE brv_batches SET origin_file = source, origin_line = 0 WHERE origin_file IS NULL AND source <> 'window';
ALTER TABLE brv_batches DROP COLUMN source;
UPDATE brv_schema_version SET version = 1;
)";

// One file's batches wait here, in this session's own table, until the file is done.
constexpr const char* CreateIncoming = R"(
CREATE TEMP TABLE IF NOT EXISTS brv_incoming (
    seq bigint NOT NULL,
    identification text NOT NULL,
    dmin text NOT NULL,
    dmax text NOT NULL,
    sizes text NOT NULL,
    stage text NOT NULL,
    origin_file text,
    origin_line bigint
) ON COMMIT DELETE ROWS
)";

// The columns stand in the order in which Add writes the fields; change both together.
constexpr const char* CopyIncoming =
    "COPY brv_incoming (seq, identification, dmin, dmax, sizes, stage, origin_file, origin_line) FROM STDIN";

// ORDER BY seq gives out ids in the order of the Add calls, and of equal batches in one addition
// the first is kept. A row whose digest is already in the unique index is passed over, so the
// command's row count is the number added. The stage is not part of that key: a batch differing
// only in its stage counts as already kept.
constexpr const char* MoveIncoming =
    "INSERT INTO brv_batches (identification, dmin, dmax, sizes, stage, added_at, origin_file, origin_line, station) "
    "SELECT identification, dmin, dmax, sizes, stage, statement_timestamp(), origin_file, origin_line, $1 "
    "FROM brv_incoming ORDER BY seq "
    "ON CONFLICT DO NOTHING";

// Read a page at a time inside one snapshot, so that memory stays bounded.
constexpr const char* SelectPage =
    "SELECT id, identification, dmin, dmax, sizes, stage, "
    "to_char(added_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), origin_file, origin_line, station "
    "FROM brv_batches WHERE id > $1 AND ($2::text IS NULL OR strpos(identification, $2::text) > 0) "
    "AND ($3::timestamptz IS NULL OR added_at >= $3::timestamptz) AND ($4::timestamptz IS NULL OR added_at < $4::timestamptz) "
    "ORDER BY id LIMIT 10000";
// Must equal the LIMIT in SelectPage. A page with fewer rows than this is taken as the last, so a
// smaller LIMIT alone would end a reading after its first page.
constexpr int PageRows = 10000;

// 65536 bytes. Add sends the buffer once it has reached this size, so the buffer can run over by
// the length of one batch.
constexpr std::size_t CopyChunk = 1 << 16;
constexpr int MoveAttempts = 20;

// libpq's texts end in a line break and may run over several lines: one line.
std::string OneLine(const char* text) {
    // White space is only noted in `gap`, and one space is written when another character follows.
    // So "ERROR:  a\n  b\n" becomes "ERROR: a b", with nothing left at either end.
    std::string line;
    if (!text) return line;
    bool gap = false;
    for (const char* p = text; *p; ++p) {
        const char ch = *p;
        if (ch == '\n' || ch == '\r' || ch == '\t' || ch == ' ') {
            gap = !line.empty();
            continue;
        }
        if (gap) line += ' ';
        gap = false;
        line += ch;
    }
    return line;
}

std::string Text(const char* text) { return text ? text : ""; }

// Takes the place of libpq's default processor, which prints the server's notices to stderr.
void IgnoreNotice(void*, const char*) {}

// One text of COPY's text format: backslash escapes for what would end a field or a row.
void AppendCopyField(std::string& out, std::string_view text) {
    // Going byte by byte is right for UTF-8, where each byte of a multi-byte character is 0x80 or
    // above and cannot match a case below. Escaping the backslash also keeps a text that reads \N
    // from being taken as NULL.
    for (const char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
        }
    }
}

// Reads the number at the start of the text. When there is none, as in an empty text, or when it
// does not fit in Integer, the result is 0.
template <typename Integer>
Integer ParseInteger(const char* text) {
    Integer value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Owns one PGresult and clears it at the end of its life; PQclear accepts the null a moved-from
// object holds. A null result, which libpq returns when it runs out of memory or cannot send a
// command, counts as a fatal error.
class Result {
public:
    explicit Result(PGresult* result = nullptr) : result_(result) {}
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result& operator=(Result&& other) noexcept {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
        return *this;
    }
    ~Result() { PQclear(result_); }
    PGresult* get() const { return result_; }
    ExecStatusType Status() const { return result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR; }
    // PGRES_COPY_IN is not among these, so StartAdding tests for that status itself.
    bool Ok() const { return Status() == PGRES_COMMAND_OK || Status() == PGRES_TUPLES_OK; }
    std::string State() const { return Text(result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr); }

private:
    PGresult* result_;
};

class PostgresHistory;

// Made by StartAdding with the transaction begun and the connection in COPY mode; copying_ and
// open_ say which of the two still has to be ended. index_ counts the batches accepted so far.
class PostgresAddition final : public Addition {
public:
    explicit PostgresAddition(PostgresHistory& history) : history_(history) { buffer_.reserve(CopyChunk + 4096); }
    ~PostgresAddition() override;
    bool Add(const NewBatch& batch) override;
    bool Commit(Counts& counts) override;

private:
    bool Send();
    bool EndCopy(const char* cancelled);

    PostgresHistory& history_;
    std::string buffer_;
    long index_ = 0;
    bool copying_ = true;
    bool open_ = true;  // the transaction
};

class PostgresHistory final : public History {
public:
    PostgresHistory(PGconn* connection, const std::string& address, const std::string& station) : connection_(connection) {
        where_ = address;
        station_ = station;
    }
    ~PostgresHistory() override { PQfinish(connection_); }

    bool Prepare(Error& error);

    std::unique_ptr<Addition> StartAdding(Error& error) override {
        error = {};
        // The temporary table is made once per session and before BEGIN. Made inside the
        // transaction, it would vanish with a ROLLBACK while incoming_ still said it was there.
        if (!incoming_) {
            if (!Exec(CreateIncoming, error)) return nullptr;
            incoming_ = true;
        }
        if (!Exec("BEGIN", error)) return nullptr;
        Result copy(PQexec(connection_, CopyIncoming));
        if (copy.Status() != PGRES_COPY_IN) {
            Fail(error, copy);
            // The COPY's failure is what the caller should see, so the outcome of the ROLLBACK
            // goes into an error of its own.
            Error ignored;
            Exec("ROLLBACK", ignored);
            return nullptr;
        }
        return std::make_unique<PostgresAddition>(*this);
    }

    std::unique_ptr<Reading> StartReading(const Filter& filter, Error& error) override;

    bool Exec(const char* sql, Error& error) {
        Result result(PQexec(connection_, sql));
        return result.Ok() || Fail(error, result);
    }
    // Always false: the statement's failure as the server (or libpq) says it.
    bool Fail(Error& error, const Result& result) {
        error.Where = where_;
        error.Kind = Failure::Database;
        // The primary message comes without the severity in front. A null result has no such
        // field, and the connection's own message is used then.
        const char* primary = result.get() ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        error.Reason = primary ? OneLine(primary) : OneLine(PQerrorMessage(connection_));
        if (error.Reason.empty()) error.Reason = "the server did not answer as expected";
        return false;
    }
    // For the COPY calls, which report failure by their return value and give no PGresult to read
    // a message from.
    bool FailConnection(Error& error) {
        error.Where = where_;
        error.Kind = Failure::Database;
        error.Reason = OneLine(PQerrorMessage(connection_));
        return false;
    }

    PGconn* connection_;

private:
    bool ReadVersion(bool& present, long& version, Error& error);
    bool incoming_ = false;
};

// Sets `version` only when it returns true with `present` true. Neither table existing is no
// failure: `present` is then false and the caller creates the layout. to_regclass gives NULL for a
// missing table where a plain SELECT would fail and, within Prepare's transaction, make the server
// refuse the statements after it.
bool PostgresHistory::ReadVersion(bool& present, long& version, Error& error) {
    Result tables(PQexec(connection_, "SELECT to_regclass('brv_schema_version') IS NOT NULL, to_regclass('brv_batches') IS NOT NULL"));
    if (!tables.Ok()) return Fail(error, tables);
    present = std::string_view(PQgetvalue(tables.get(), 0, 0)) == "t";
    const bool batches = std::string_view(PQgetvalue(tables.get(), 0, 1)) == "t";
    if (!present) {
        if (!batches) return true;
        error.Where = where_;
        error.Kind = Failure::BrokenLayout;
        error.Reason = "a table of batches without its version table";
        return false;
    }
    Result versions(PQexec(connection_, "SELECT version FROM brv_schema_version"));
    if (!versions.Ok()) return Fail(error, versions);
    // Exactly one version that is not NULL, with a table of batches beside it: a version table
    // holding no row, or two, is refused.
    if (PQntuples(versions.get()) != 1 || PQgetisnull(versions.get(), 0, 0) || !batches) {
        error.Where = where_;
        error.Kind = Failure::BrokenLayout;
        error.Reason = !batches ? "no table of batches" : "the version table does not hold one version";
        return false;
    }
    version = ParseInteger<long>(PQgetvalue(versions.get(), 0, 0));
    return true;
}

bool PostgresHistory::Prepare(Error& error) {
    bool present = false;
    long version = 0;
    if (!ReadVersion(present, version, error)) return false;
    const auto newer = [&](long found) {
        error.Where = where_;
        error.Kind = Failure::NewerLayout;
        error.Found = found;
        return false;
    };
    if (present && version > SchemaVersion) return newer(version);
    // An up-to-date layout is done here, so an ordinary start neither takes the lock nor waits for
    // another station.
    if (present && version == SchemaVersion) return true;

    // Create or bring up to date in one transaction, once: the lock first,
    // then look again, since another station may have done it meanwhile.
    if (!Exec(LayoutLock, error)) return false;
    Error ignored;
    // ROLLBACK has to come before the unlock, since a failed transaction refuses other statements,
    // the unlock among them. Failures in here go to `ignored`, so the error that led here
    // survives.
    const auto rollback = [&] {
        Exec("ROLLBACK", ignored);
        Exec(LayoutUnlock, ignored);
        return false;
    };
    if (!Exec("BEGIN", error) || !ReadVersion(present, version, error)) return rollback();
    if (!present) {
        if (!Exec(CreateLayout, error)) return rollback();
    } else if (version > SchemaVersion) {
        rollback();
        return newer(version);
    } else if (version < SchemaVersion) {
        // Below SchemaVersion 1 only 0 has a migration; a version such as -1 is refused and the
        // tables stay as they were.
        if (version != 0) {
            error = UnknownLayout(where_, version);
            return rollback();
        }
        if (!Exec(MigrateFrom0, error)) return rollback();
    }
    if (!Exec("COMMIT", error)) return rollback();
    // Unlocked only after COMMIT, so a station waiting for the lock finds the finished layout when
    // it looks again. Unlocked earlier, it could find no tables and try to create them too.
    return Exec(LayoutUnlock, error);
}

// Pages of the batches after the last one read, all in one snapshot.
class PostgresReading final : public Reading {
public:
    PostgresReading(PostgresHistory& history, const Filter& filter) : history_(history), contains_(filter.IdentificationContains) {}
    ~PostgresReading() override {
        // A reading dropped halfway still has its transaction open, which would otherwise stay on
        // the connection the next addition uses.
        if (open_) End();
    }

    bool Start(const Filter& filter, Error& error) {
        // The bounds are checked before BEGIN, so a bad time leaves no transaction to end.
        if (!CanonicalBounds(filter, from_, before_, error)) return false;
        // REPEATABLE READ makes the later pages see the same snapshot as the first; at the default
        // level each page would see what was committed in the meantime.
        open_ = history_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error);
        return open_;
    }

    bool Next(StoredBatch& batch) override {
        // A full page does not count as the last. With exactly 20000 batches the third page is
        // empty, sets last_, and the loop goes round once more to end the reading.
        while (row_ == rows_) {
            // Once the transaction is ended, further calls return false without asking the server
            // again.
            if (last_ || error_) return open_ ? End() : false;
            // A null pointer is sent as SQL NULL, which SelectPage takes as the condition not
            // being given.
            const char* values[] = {after_.c_str(), contains_.empty() ? nullptr : contains_.c_str(),
                                    from_.empty() ? nullptr : from_.c_str(), before_.empty() ? nullptr : before_.c_str()};
            page_ = Result(PQexecParams(history_.connection_, SelectPage, 4, nullptr, values, nullptr, nullptr, 0));
            if (!page_.Ok()) {
                history_.Fail(error_, page_);
                return End();
            }
            row_ = 0;
            rows_ = PQntuples(page_.get());
            last_ = rows_ < PageRows;
            // The next page continues after this id. The primary key finds that place directly,
            // where an OFFSET would pass over all earlier rows again for each page.
            if (rows_ > 0) after_ = PQgetvalue(page_.get(), rows_ - 1, 0);
        }
        PGresult* r = page_.get();
        const int i = row_++;
        // The views point into page_ and hold only until the next page replaces it, so the fields
        // below are copied out with assign.
        const auto text = [&](int column) {
            return std::string_view(PQgetvalue(r, i, column), static_cast<std::size_t>(PQgetlength(r, i, column)));
        };
        batch.Number = ParseInteger<std::int64_t>(PQgetvalue(r, i, 0));
        batch.Texts.Identification.assign(text(1));
        batch.Texts.LowerLimit.assign(text(2));
        batch.Texts.UpperLimit.assign(text(3));
        SplitSizes(text(4), batch.Texts.Sizes);
        batch.Texts.Stage.assign(text(5));
        batch.AddedAt.assign(text(6));
        batch.From.File.assign(text(7));  // empty for NULL: the window
        batch.From.Line = PQgetisnull(r, i, 8) ? 0 : ParseInteger<long>(PQgetvalue(r, i, 8));
        batch.Station.assign(text(9));
        return true;
    }

private:
    // Always false: the snapshot is let go.
    bool End() {
        open_ = false;
        page_ = Result();
        Error failure;
        // After a failed page the transaction is rolled back and the first error stays. A COMMIT
        // that fails at the end of the batches is itself reported through error_.
        if (!history_.Exec(error_ ? "ROLLBACK" : "COMMIT", failure) && !error_) error_ = failure;
        return false;
    }

    PostgresHistory& history_;
    std::string contains_, from_, before_;
    // Identity values start at 1 here, so 0 lies before the first batch.
    std::string after_ = "0";
    Result page_;
    // Equal at the start, which makes the first Next fetch a page.
    int row_ = 0, rows_ = 0;
    bool last_ = false;
    bool open_ = false;
};

std::unique_ptr<Reading> PostgresHistory::StartReading(const Filter& filter, Error& error) {
    return StartedReading<PostgresReading>(*this, filter, where_, error);
}

PostgresAddition::~PostgresAddition() {
    // The COPY has to end before the ROLLBACK, since the connection takes no other statement while
    // it is in COPY mode.
    if (copying_) EndCopy("the batches were not all read");
    if (open_) {
        Error ignored;
        history_.Exec("ROLLBACK", ignored);
    }
}

bool PostgresAddition::Send() {
    if (buffer_.empty()) return true;
    if (PQputCopyData(history_.connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) return history_.FailConnection(error_);
    buffer_.clear();
    return true;
}

// Ends the COPY: with `cancelled` it fails on purpose and the transaction is lost.
bool PostgresAddition::EndCopy(const char* cancelled) {
    // Cleared before anything can fail, so the destructor does not end the same COPY a second
    // time.
    copying_ = false;
    PGconn* connection = history_.connection_;
    if (PQputCopyEnd(connection, cancelled) != 1) return history_.FailConnection(error_);
    bool ok = true;
    Error failure;
    // libpq accepts no new command until PQgetResult has returned null. The server's refusal of a
    // copied row also shows up here, not in Send.
    while (PGresult* raw = PQgetResult(connection)) {
        Result result(raw);
        if (!result.Ok()) ok = history_.Fail(failure, result);
    }
    // A cancelled COPY is meant to fail, so its failure is not recorded as an error of the
    // addition.
    if (!ok && !cancelled) error_ = failure;
    return ok;
}

bool PostgresAddition::Add(const NewBatch& batch) {
    if (error_ || !copying_) return false;
    // Checked before anything is written to the buffer, so a refused batch leaves no partial row.
    // index_ is not yet raised: when the fourth batch is refused, the error says 3.
    if (!CheckStorable(batch, history_.Where(), index_, error_)) return false;
    // Starts the row with its seq, from 1. With | standing for the tab, a first batch from the
    // window without a stage gives 1|A|9.5|10.5|9.8;10.1||\N|\N and a line break. The empty stage
    // is an empty text, not NULL.
    AppendDecimal(buffer_, ++index_);
    for (const std::string* text : {&batch.Texts.Identification, &batch.Texts.LowerLimit, &batch.Texts.UpperLimit}) {
        buffer_ += '\t';
        AppendCopyField(buffer_, *text);
    }
    buffer_ += '\t';
    AppendCopyField(buffer_, JoinSizes(batch.Texts.Sizes));
    buffer_ += '\t';
    AppendCopyField(buffer_, batch.Texts.Stage);
    buffer_ += '\t';
    if (batch.From.FromWindow()) {
        // Unescaped \N is COPY's NULL. A batch from a file keeps its line even when that is 0, so
        // NULL marks the window alone.
        buffer_ += "\\N\t\\N\n";
    } else {
        AppendCopyField(buffer_, batch.From.File);
        buffer_ += '\t';
        AppendDecimal(buffer_, batch.From.Line);
        buffer_ += '\n';
    }
    // A row that leaves the buffer below CopyChunk just waits there; Commit sends the rest.
    return buffer_.size() < CopyChunk || Send();
}

bool PostgresAddition::Commit(Counts& counts) {
    counts = {};
    if (error_ || !copying_) return false;
    // The rest of the buffer has to go out before the COPY ends, and the COPY has to end before
    // the connection takes the SAVEPOINT.
    if (!Send() || !EndCopy(nullptr)) return false;
    // Two files holding the same batches in another order may each wait for
    // the other's; the server then ends one of them, which tries again.
    if (!history_.Exec("SAVEPOINT brv_move", error_)) return false;
    const char* values[] = {history_.Station().c_str()};
    // Seeded from the clock so that programs which got in each other's way are likely to pause for
    // different times.
    std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 1;; ++attempt) {
        Result moved(PQexecParams(history_.connection_, MoveIncoming, 1, nullptr, values, nullptr, nullptr, 0));
        if (moved.Ok()) {
            counts.Added = ParseInteger<long>(PQcmdTuples(moved.get()));
            break;
        }
        const std::string state = moved.State();
        // 40P01 is PostgreSQL's code for a detected deadlock and 40001 the one for a serialization
        // failure; both can pass on another try. Other failures, and the twentieth attempt, are
        // reported.
        if ((state != "40P01" && state != "40001") || attempt == MoveAttempts) return history_.Fail(error_, moved);
        // Going back to the savepoint makes the failed transaction usable again and lets go of the
        // row locks taken since. The rows in brv_incoming were copied before it and stay, so no
        // batch is sent twice.
        if (!history_.Exec("ROLLBACK TO SAVEPOINT brv_move", error_)) return false;
        // Waits 5 to 54 milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 50));
    }
    if (!history_.Exec("COMMIT", error_)) return false;
    // Stays true when COMMIT fails, so that the destructor still sends a ROLLBACK.
    open_ = false;
    // Of 100 batches given with 97 rows inserted, 3 are skipped, whether they were in the history
    // before or came twice in this addition.
    counts.Skipped = index_ - counts.Added;
    return true;
}

}  // namespace

std::unique_ptr<History> OpenPostgresHistory(const std::string& address, const OpenOptions& options, Error& error) {
    error = {};
    error.Where = address;
    // A password in the address would sit on command lines and in settings:
    // it belongs in libpq's password file, a service file or PGPASSWORD.
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(address.c_str(), &parseError);
    if (!parsed) {
        error.Kind = Failure::BadAddress;
        error.Reason = parseError ? OneLine(parseError) : "out of memory";
        PQfreemem(parseError);
        error.Where.clear();  // it may hold a password libpq could not parse out
        return nullptr;
    }
    // PQconninfoParse fills in only what the address itself says, so a PGPASSWORD in the
    // environment does not count here. An empty password in the address is let through.
    bool password = false;
    for (const PQconninfoOption* option = parsed; option->keyword; ++option)
        if (std::string_view(option->keyword) == "password" && option->val && *option->val) password = true;
    PQconninfoFree(parsed);
    if (password) {
        error.Kind = Failure::PasswordInAddress;
        error.Where.clear();
        return nullptr;
    }

    // The address's own settings (sslmode included) stand; the texts are UTF-8.
    const char* keywords[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {address.c_str(), "UTF8", "brv", nullptr};
    // The final 1 has libpq expand the address given as dbname. Keywords after it override the
    // same setting in the address, so client_encoding is UTF8 whatever the address says, while the
    // fallback name serves only when no application name is given.
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection) {
        error.Kind = Failure::CannotConnect;
        error.Reason = "out of memory";
        return nullptr;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    // A failed attempt still returns a connection object. The details are copied out of it before
    // PQfinish frees them.
    if (PQstatus(connection) != CONNECTION_OK) {
        error.Kind = Failure::CannotConnect;
        error.Host = Text(PQhost(connection));
        error.Port = Text(PQport(connection));
        error.Database = Text(PQdb(connection));
        error.User = Text(PQuser(connection));
        error.Reason = OneLine(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    // The history owns the connection from here on, so the early returns below close it without
    // calling PQfinish.
    auto history = std::make_unique<PostgresHistory>(connection, address, options.Station);
    if (const char* encoding = PQparameterStatus(connection, "server_encoding"); !encoding || std::string_view(encoding) != "UTF8") {
        error.Kind = Failure::NotUtf8;
        error.Database = Text(PQdb(connection));
        error.Reason = Text(encoding);
        return nullptr;
    }
    if (!history->Prepare(error)) return nullptr;
    error = {};
    return history;
}

}  // namespace brv::store
