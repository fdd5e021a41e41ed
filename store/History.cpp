/*
 * Checks batches and times before they are stored, and opens the history that an address names.
 * OpenHistory settles the station name first and then hands over to PostgreSQL or SQLite,
 * depending on the form of the address. Reading and adding are written once here, on top of the
 * Reading and Addition objects that a History supplies, so both follow the same steps for either
 * store. Failures come back through an Error, not as exceptions thrown here.
 */
#include "store/History.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "common/Numerals.h"
#include "common/Utf8.h"
#include "input/ReadInputs.h"
#include "store/Location.h"
#include "store/PostgresHistory.h"
#include "store/SqliteHistory.h"

namespace brv::store {
namespace {

// Whether `text` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF) without NUL.
bool IsCleanUtf8(std::string_view text) {
    std::size_t i = 0;
    // Sizes and most identifications are ASCII: eight bytes at a time while they are.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // A NUL byte or a byte from 0x80 on ends the fast path.
        if ((word & 0x8080808080808080u) != 0 || ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0) break;
    }
    // Starts at the word that ended the fast path, or at the last bytes when fewer than eight
    // remain, and goes on character by character to the end.
    while (i < text.size()) {
        if (text[i] == '\0') return false;
        const Utf8Char c = FirstUtf8Char(text.data() + i, text.size() - i);
        if (c.Length <= 0) return false;
        i += static_cast<std::size_t>(c.Length);
    }
    return true;
}

// The length is tested first, so a short text gives false instead of a read past its end.
bool Digits(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Needs a range that Digits has accepted; the two or four digits used here cannot overflow an int.
int Number(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool ValidDate(int year, int month, int day) {
    static constexpr std::array<int, 12> Days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    const int last = Days[static_cast<std::size_t>(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= last;
}

}  // namespace

// Returns an empty string for a text it refuses. Accepted times all get 24 characters, so
// comparing them as text orders them by time: 2024-03-05T07:08:09.5Z becomes
// 2024-03-05T07:08:09.500Z, and a bare date becomes its midnight.
std::string CanonicalTime(const std::string& text) {
    // YYYY-MM-DD
    if (!(Digits(text, 0, 4) && text.size() >= 10 && text[4] == '-' && Digits(text, 5, 2) && text[7] == '-' && Digits(text, 8, 2)))
        return {};
    if (!ValidDate(Number(text, 0, 4), Number(text, 5, 2), Number(text, 8, 2))) return {};
    std::string canonical = text.substr(0, 10);
    if (text.size() == 10) return canonical + "T00:00:00.000Z";
    // THH:MM:SS[.f{1,3}]Z
    if (!(text.size() >= 20 && text[10] == 'T' && Digits(text, 11, 2) && text[13] == ':' && Digits(text, 14, 2) && text[16] == ':' &&
          Digits(text, 17, 2)))
        return {};
    if (Number(text, 11, 2) > 23 || Number(text, 14, 2) > 59 || Number(text, 17, 2) > 59) return {};
    std::string fraction = "000";
    std::size_t at = 19;
    if (text[at] == '.') {
        std::size_t digits = 0;
        while (at + 1 + digits < text.size() && text[at + 1 + digits] >= '0' && text[at + 1 + digits] <= '9') ++digits;
        if (digits < 1 || digits > 3) return {};
        // Overwrites the leading zeros only, so .5 turns 000 into 500 and .25 turns it into 250.
        fraction.replace(0, digits, text, at + 1, digits);
        at += 1 + digits;
    }
    // The Z must be the last character; the length test comes first, since the digits may have run
    // to the end of the text.
    if (at + 1 != text.size() || text[at] != 'Z') return {};
    return canonical + text.substr(10, 9) + "." + fraction + "Z";
}

// Gives the name of the first field that fails, in the order tested, or an empty string when the
// batch can be stored.
std::string WhyNotStorable(const NewBatch& batch) {
    const BatchTexts& t = batch.Texts;
    if (!IsCleanUtf8(t.Identification)) return "identification";
    if (!IsCleanUtf8(t.LowerLimit)) return "Dmin";
    if (!IsCleanUtf8(t.UpperLimit)) return "Dmax";
    if (t.Sizes.empty()) return "sizes";
    for (std::size_t i = 0; i < t.Sizes.size(); ++i)
        if (!IsCleanUtf8(t.Sizes[i]) || t.Sizes[i].find_first_of(";\n\r") != std::string::npos) return FieldName(static_cast<int>(i) + 1);
    if (!IsCleanUtf8(t.Stage)) return "stage";
    if (!IsCleanUtf8(batch.From.File)) return "file name";
    return {};
}

// Writes to error only on failure; index is passed through so the caller can tell which batch was
// meant.
bool CheckStorable(const NewBatch& batch, const std::string& where, long index, Error& error) {
    std::string why = WhyNotStorable(batch);
    if (why.empty()) return true;
    error.Where = where;
    error.Kind = Failure::NotStorable;
    error.Index = index;
    error.Reason = std::move(why);
    return false;
}

Error UnknownLayout(const std::string& where, long version) {
    Error error;
    error.Where = where;
    error.Kind = Failure::BrokenLayout;
    error.Reason = "layout version " + DecimalText(version) + " is unknown";
    return error;
}

std::unique_ptr<History> OpenHistory(const std::string& address, const OpenOptions& options, Error& error) {
    error = {};
    error.Where = address;
    if (address.empty()) {
        error.Kind = Failure::NoLocation;
        return nullptr;
    }
    OpenOptions chosen = options;
    // Filled in before the check below, so the host name has to pass it as well.
    if (chosen.Station.empty()) chosen.Station = HostName();
    if (!IsCleanUtf8(chosen.Station)) {
        error.Kind = Failure::NotStorable;
        error.Reason = "station";
        return nullptr;
    }
    if (IsPostgresAddress(address)) return OpenPostgresHistory(address, chosen, error);
    return OpenSqliteHistory(address, chosen, error);
}

// A callback that returns false ends the reading early, which counts as success. The same
// StoredBatch is reused for each row, so a callback must copy whatever it wants to keep.
bool History::Read(const Filter& filter, const std::function<bool(const StoredBatch&)>& each, Error& error) {
    std::unique_ptr<Reading> reading = StartReading(filter, error);
    if (!reading) return false;
    StoredBatch batch;
    while (reading->Next(batch))
        if (!each(batch)) return true;
    // Next returns false both at the end and on a failure; only the reading's error tells them
    // apart.
    error = reading->error();
    return !error;
}

bool AddBatches(History& history, std::span<const NewBatch> batches, Counts& counts, Error& error) {
    counts = {};
    std::unique_ptr<Addition> addition = history.StartAdding(error);
    if (!addition) return false;
    for (const NewBatch& batch : batches)
        if (!addition->Add(batch)) break;
    // Reached after a failed Add too: the loop merely stops, and the result of Commit decides what
    // is reported.
    if (addition->Commit(counts)) return true;
    error = addition->error();
    return false;
}

}  // namespace brv::store
