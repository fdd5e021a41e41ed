#pragma once
// The history of batches: every batch a user computed, kept in a database
// that lasts — an SQLite file on one computer, or a PostgreSQL database the
// measuring stations of a plant share. A batch is kept as the texts the user
// gave (identification, limits, sizes, stage), never as rounded figures: a
// reader computes them again. A batch equal to one already kept (the same
// identification, limits and size texts) is kept once.
//
// Qt-free. Failures are data (a code and the values a message needs); each
// program words them in its users' language.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace brv::store {

// The layout this program reads and writes. An older history is brought up
// to it when opened; a newer one is refused.
inline constexpr int SchemaVersion = 1;

// A batch as the user gave it.
struct BatchTexts {
    std::string Identification;
    std::string LowerLimit, UpperLimit;  // Dmin, Dmax
    std::vector<std::string> Sizes;      // D1..Dn
    std::string Stage;                   // its stage within its series; empty: the first, unnamed one
    bool operator==(const BatchTexts&) const = default;
};

// Where a batch came from: a file and the line its batch starts at, or the window.
struct Origin {
    std::string File;  // as given; empty for the window
    long Line = 0;     // 0 for the window
    bool FromWindow() const { return File.empty(); }
    bool operator==(const Origin&) const = default;
};

struct NewBatch {
    BatchTexts Texts;
    Origin From;
};

struct StoredBatch {
    std::int64_t Number = 0;  // increases in the order batches were added (not always by one)
    BatchTexts Texts;
    Origin From;
    std::string Station;  // the measuring station that added it
    std::string AddedAt;  // UTC, to the millisecond: "2025-03-14T09:26:53.589Z"
};

// Which batches to read; every condition given must hold.
struct Filter {
    std::string IdentificationContains;  // a part of the identification, exactly as written; empty: any
    // UTC bounds of the time added: "YYYY-MM-DD" (midnight) or "YYYY-MM-DDTHH:MM:SS[.fff]Z"; empty: none.
    std::string AddedFrom;    // inclusive
    std::string AddedBefore;  // exclusive
};

struct Counts {
    long Added = 0;
    long Skipped = 0;  // already in the history (or twice in what was added)
};

enum class Failure {
    None,
    NoLocation,         // no history named and no home folder for the default one
    CannotOpen,         // SQLite: the file cannot be opened or created (Path, Reason)
    NotADatabase,       // SQLite: the file is something else than an SQLite database (Path)
    NotAHistory,        // SQLite: a database of some other program (Path)
    BadAddress,         // PostgreSQL: an address libpq cannot read (Reason)
    PasswordInAddress,  // PostgreSQL: the address holds a password
    CannotConnect,      // PostgreSQL: Host, Port, Database, User, Reason
    NotUtf8,            // PostgreSQL: the database's encoding (Reason) is not UTF8
    NewerLayout,        // made by a newer program: Found is its layout version
    BrokenLayout,       // the version table or the batches table is not as any version left it (Reason)
    BackupFailed,       // SQLite: the copy before bringing an older layout up to date (Path, Reason)
    NotStorable,        // Index: the batch within the addition; Reason: which of its texts
    BadTime,            // a bound of the filter that is not a UTC time as Filter says (Reason: the text)
    Database,           // the database refused or failed (Reason, as it says it)
};

struct Error {
    Failure Kind = Failure::None;
    std::string Where;                       // the history: the file's path or the PostgreSQL address (never holding a password)
    std::string Host, Port, Database, User;  // PostgreSQL, as libpq took them
    std::string Path;                        // SQLite: the file concerned
    std::string Reason;                      // one line, in the library's own words
    int SystemError = 0;                     // CannotOpen, BackupFailed: the errno value when the system said why
    long Found = 0;                          // NewerLayout
    long Index = 0;                          // NotStorable
    explicit operator bool() const { return Kind != Failure::None; }
};

// The batches of one file (or of one command of the window), added in one
// transaction: all of them or none. Batches are handed on as they are read,
// so memory does not grow with the file; nothing is visible to others
// before Commit. Destroying it without a successful Commit adds nothing.
class Addition {
public:
    virtual ~Addition() = default;
    // False once anything failed (see error()); later calls do nothing.
    virtual bool Add(const NewBatch& batch) = 0;
    // Adds them all, or none when it fails.
    virtual bool Commit(Counts& counts) = 0;
    const Error& error() const { return error_; }

protected:
    Error error_;
};

// The batches a filter lets through, in the order they were added, as the
// history was when reading started (batches added meanwhile may or may not
// be among them). One batch at a time: memory does not grow with the history.
class Reading {
public:
    virtual ~Reading() = default;
    // The next batch into `batch` (its strings reused); false at the end or
    // when reading failed (see error()).
    virtual bool Next(StoredBatch& batch) = 0;
    const Error& error() const { return error_; }

protected:
    Error error_;
};

class History {
public:
    virtual ~History() = default;
    // One addition at a time per History, and none while a Reading of it is
    // open; both end before the History does.
    virtual std::unique_ptr<Addition> StartAdding(Error& error) = 0;
    virtual std::unique_ptr<Reading> StartReading(const Filter& filter, Error& error) = 0;
    // Calls `each` for every batch the filter lets through, in the order
    // they were added, until it returns false.
    bool Read(const Filter& filter, const std::function<bool(const StoredBatch&)>& each, Error& error);
    // The file's path or the PostgreSQL address, as shown in messages.
    const std::string& Where() const { return where_; }
    const std::string& Station() const { return station_; }

protected:
    std::string where_;
    std::string station_;
};

struct OpenOptions {
    std::string Station;             // empty: the host name
    bool Create = true;              // SQLite: create the file when there is none
    bool CreateDirectories = false;  // SQLite: create missing folders above it (for the default place)
};

// Opens the history at `address`: a postgresql:// or postgres:// URI for
// PostgreSQL, else an SQLite file's path. Brings an older layout up to date
// (an SQLite file is first copied beside itself) and creates the layout in
// an empty database. Null on failure.
std::unique_ptr<History> OpenHistory(const std::string& address, const OpenOptions& options, Error& error);

// Adds `batches` in one transaction.
bool AddBatches(History& history, std::span<const NewBatch> batches, Counts& counts, Error& error);

// Empty when the store can keep the batch's texts exactly, else which text it
// cannot: every text valid UTF-8 without NUL, at least one size, and no size
// holding ';' or a line break (sizes are kept as one text).
std::string WhyNotStorable(const NewBatch& batch);

// False, with `error` saying why (at `where`, after `index` batches of the
// addition), when the batch cannot be stored.
bool CheckStorable(const NewBatch& batch, const std::string& where, long index, Error& error);

// A history at `where` whose layout has a version this program never wrote.
Error UnknownLayout(const std::string& where, long version);

// The filter's bound in the one form the store compares
// ("YYYY-MM-DDTHH:MM:SS.fffZ"); empty when `text` is not one of Filter's forms.
std::string CanonicalTime(const std::string& text);

}  // namespace brv::store
