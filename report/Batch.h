#pragma once
// One batch as read from a file, before any number in it is converted, and
// the refusal of a batch that cannot be taken.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv::report {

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
    // Texts as typed, UTF-8.
    std::string Identification;
    std::string LowerLimit, UpperLimit;
    std::vector<std::string> Sizes;  // D1..Dn, 15 <= n <= 25
    Location IdentificationAt, LowerLimitAt, UpperLimitAt;
    std::vector<Location> SizesAt;
};

struct Refusal {
    std::string File;
    long Line = 0;
    int Cell = 0;  // 0 when the problem is not in one cell of the file
    std::string Message;

    // FILE:LINE:CELL: Message, or FILE:LINE: Message when Cell is 0.
    std::string Text() const;
};

// The values a column of sizes does not hold.
struct ColumnOptions {
    std::optional<std::string> LowerLimit, UpperLimit;  // --dmin, --dmax
    std::optional<std::string> Identification;          // --id; the file's name when absent
};

// A text for a one-line message: in double quotes, with control characters,
// line and paragraph separators, quotes and backslashes escaped; texts longer
// than 64 characters are cut there and followed by "...".
std::string Quoted(std::string_view utf8);

}  // namespace brv::report
