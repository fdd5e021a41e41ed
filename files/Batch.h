#pragma once
// One batch as read from a file, before any number in it is converted, and
// what the reader has to say about a file: refusals of what it cannot take
// and warnings about what it took with a change. Both are data (a code, a
// place and the values the message needs); each program words them in its
// users' language.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brv::files {

// Where a text came from: 1-based line and cell of the file. Cell 0 stands
// for a value not in the file (a command-line option or the file's name).
struct Location {
    long Line = 0;
    int Cell = 0;
    bool operator==(const Location&) const = default;
};

struct BatchInput {
    std::string File;    // as given on the command line
    long Line = 0;       // where the batch starts (the row, or the first size of a column)
    long RowNumber = 0;  // 1-based count of batches in the file, refused ones included
    std::string Stage;   // the label of the stage line above it, UTF-8; empty before any
    // Texts as typed, UTF-8.
    std::string Identification;
    std::string LowerLimit, UpperLimit;
    std::vector<std::string> Sizes;  // D1..Dn, 15 <= n <= 25
    Location IdentificationAt, LowerLimitAt, UpperLimitAt;
    std::vector<Location> SizesAt;
};

enum class Code {
    // The file as a whole (Line 0).
    Unreadable,         // Value: the errno value
    ColumnNeedsLimits,  // a column of sizes without both limits given
    NotRegularFile,     // opened as regular files only; Value: its type bits (S_IFIFO, S_IFCHR, ...)
    NotBatches,         // Line, Text: a line of words; neither rows nor a column of numbers
    // A row (or a column's line), refused and skipped.
    RowTooLong,           // Value: the limit in bytes
    LineTooLong,          // the same for a line of a column
    QuotedCellTooLong,    // Value: the limit; skipped to its closing quote
    QuoteNotClosed,       // Line: where the quote opened; Value: the lines after it, all taken into the cell
    TextAfterQuote,       // a closing quote followed by something else than a separator or a line end
    IdentificationEmpty,  // Cell 0: the identification option is empty
    SizeCount,            // Value: the number of sizes
    // A number field that the window's reading turns away.
    NotANumber,   // Field, Text; Value: the character where the number rule breaks
    FieldEmpty,   // Field
    NotAccepted,  // the reading turned the batch away for no reason above
    // Warnings: the batch is read, with U+FFFD in place of what could not be.
    NotUtf8Byte,    // Value: the byte
    NotUtf16Unit,   // Value: the unpaired surrogate
    Utf16CutShort,  // the file ends inside a UTF-16 code unit
    MoreNotText,    // Value: how many more bytes or code units from this line on became U+FFFD, too many to list
};

constexpr bool IsWarning(Code code) { return code >= Code::NotUtf8Byte; }

struct Notice {
    Code Kind = Code::NotAccepted;
    std::string File;  // as given
    long Line = 0;     // 0 for the file as a whole
    int Cell = 0;      // 0 when the problem is not in one cell of the file
    std::int64_t Value = 0;
    int Field = 0;     // the window's field: 1..25 for D1..D25, LowerLimitField, UpperLimitField
    std::string Text;  // the field's text as typed, UTF-8
};

// A batch (or the whole file) that is not taken.
struct Refusal : Notice {};
// Something the reader changed in order to read on; the batch is still read.
struct Warning : Notice {};

// The values a column of sizes does not hold.
struct ColumnOptions {
    std::optional<std::string> LowerLimit, UpperLimit;  // --dmin, --dmax
    std::optional<std::string> Identification;          // --id; the file's name when absent
};

}  // namespace brv::files
