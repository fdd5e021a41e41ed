/*
 * Gives the store tests two real databases behind one interface: SQLite files in a temporary
 * folder and PostgreSQL schemas on a given host. A test asks FreshAddress for a place of its own
 * and passes that address to Exec and Value, which open a connection for the one call and close it
 * again, so calls share only what the database holds. Exec returns an empty string on success and
 * the error text otherwise. Value returns the first column of the first row as text; a failure, no
 * row and a NULL all come back as an empty string.
 */
#include "StoreBackend.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace brv::test {
namespace {

// Owns one temporary folder for its lifetime; the destructor removes it with every history in it,
// so addresses handed out must not be used after that.
class Sqlite final : public StoreBackend {
public:
    Sqlite() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brv-store-test.XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, which is why the pattern is a
        // modifiable string.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
    }
    ~Sqlite() override {
        // The overload with an error code does not throw on a file that cannot be removed; an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Name() const override { return "SQLite"; }
    bool IsPostgres() const override { return false; }
    // Only makes up a name. The file appears when something opens it for writing, for example
    // Exec.
    std::string FreshAddress() override { return folder_ + "/history-" + Decimal(++count_) + ".sqlite"; }
    std::string Exec(const std::string& address, const std::string& sql) override {
        sqlite3* db = nullptr;
        std::string message;
        if (sqlite3_open_v2(address.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
            // Waits up to a minute for a lock held by another connection instead of failing at
            // once as busy.
            sqlite3_busy_timeout(db, 60000);
            char* error = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) message = error ? error : "failed";
            sqlite3_free(error);
        } else {
            // SQLite normally hands back a handle even when opening fails; it carries the error
            // text and still has to be closed.
            message = sqlite3_errmsg(db);
        }
        sqlite3_close_v2(db);
        return message;
    }
    std::string Value(const std::string& address, const std::string& sql) override {
        sqlite3* db = nullptr;
        std::string value;
        // Read-only without the create flag: asking about a history that does not exist yields an
        // empty string and leaves no file behind.
        if (sqlite3_open_v2(address.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 60000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
                sqlite3_column_text(statement, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return value;
    }

private:
    std::string folder_;
    int count_ = 0;
};

// Keeps one administrative connection open for its lifetime, used to drop and create schemas; the
// SQL of a test runs on connections of its own.
class Postgres final : public StoreBackend {
public:
    // Clears old schemas before any is created, because numbering starts at 1 again in each
    // object. The backslash in the LIKE pattern makes the underscore literal, so test_1 is dropped
    // while a schema called testing stays.
    explicit Postgres(std::string host) : host_(std::move(host)) {
        admin_ = PQconnectdb(("host=" + host_ + " user=brv_admin dbname=brv_test").c_str());
        if (PQstatus(admin_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(admin_));
        // By default libpq prints notices to stderr, and dropping a schema with CASCADE can
        // produce them; the empty handler keeps them out of the test output.
        PQsetNoticeProcessor(
            admin_, [](void*, const char*) {}, nullptr);
        // Each run starts from nothing: the schemas of an earlier run go.
        Run(admin_,
            "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'test\\_%' LOOP "
            "EXECUTE format('DROP SCHEMA %I CASCADE', s); END LOOP; END $$");
    }
    ~Postgres() override { PQfinish(admin_); }
    std::string Name() const override { return "PostgreSQL"; }
    bool IsPostgres() const override { return true; }
    // A schema of its own for each history, named first in the search path.
    std::string FreshAddress() override {
        const std::string schema = "test_" + Decimal(++count_);
        const std::string failure = Run(admin_, "CREATE SCHEMA " + schema);
        if (!failure.empty()) throw std::runtime_error(failure);
        // The search path travels inside the address, so every connection opened from it lands in
        // its own schema with no further setup. The equals sign within the option is written %3D
        // because a bare one would be taken as a second key and value separator.
        return "postgresql://brv_admin@/brv_test?host=" + host_ + "&options=-csearch_path%3D" + schema;
    }
    std::string Exec(const std::string& address, const std::string& sql) override {
        PGconn* connection = PQconnectdb(address.c_str());
        PQsetNoticeProcessor(
            connection, [](void*, const char*) {}, nullptr);
        // A failed connection still yields an object that holds the error text and must be
        // released with PQfinish.
        std::string message = PQstatus(connection) == CONNECTION_OK ? Run(connection, sql) : PQerrorMessage(connection);
        PQfinish(connection);
        return message;
    }
    std::string Value(const std::string& address, const std::string& sql) override {
        PGconn* connection = PQconnectdb(address.c_str());
        std::string value;
        if (PQstatus(connection) == CONNECTION_OK) {
            PGresult* result = PQexec(connection, sql.c_str());
            // The value is copied into the string before PQclear frees the result it points into.
            if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) value = PQgetvalue(result, 0, 0);
            PQclear(result);
        }
        PQfinish(connection);
        return value;
    }

private:
    // Runs the SQL and returns an empty string on success, else the connection's error text. Both
    // success codes are needed: statements such as CREATE report COMMAND_OK, queries that return
    // rows TUPLES_OK.
    static std::string Run(PGconn* connection, const std::string& sql) {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        std::string message = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQerrorMessage(connection);
        PQclear(result);
        return message;
    }

    std::string host_;
    PGconn* admin_ = nullptr;
    int count_ = 0;
};

}  // namespace

std::unique_ptr<StoreBackend> SqliteBackend() { return std::make_unique<Sqlite>(); }
std::unique_ptr<StoreBackend> PostgresBackend(const std::string& host) { return std::make_unique<Postgres>(host); }

}  // namespace brv::test
