#pragma once
// The two databases a history can live in, as the tests reach them: a fresh,
// empty place for a history, and plain SQL of the test's own (to build an
// older layout, to look at what is stored, to move a batch's time).
#include <charconv>
#include <memory>
#include <string>

namespace brv::test {

inline std::string Decimal(long value) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual std::string Name() const = 0;
    virtual bool IsPostgres() const = 0;
    // An address where no history is yet.
    virtual std::string FreshAddress() = 0;
    // Runs the statements; an empty text on success, else the database's message.
    virtual std::string Exec(const std::string& address, const std::string& sql) = 0;
    // The first column of the first row of the query's result ("" when none).
    virtual std::string Value(const std::string& address, const std::string& sql) = 0;
};

// SQLite files in a new temporary folder.
std::unique_ptr<StoreBackend> SqliteBackend();
// Schemas of the database brv_test on the server whose socket folder is `host`.
std::unique_ptr<StoreBackend> PostgresBackend(const std::string& host);

}  // namespace brv::test
