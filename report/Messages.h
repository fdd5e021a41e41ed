#pragma once
// brv-report's English wording of what the file reader says: one line on
// standard error for each refusal or warning, with its place.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/Batch.h"

namespace brv::report {

// The number and its noun: "1 line", "3 lines".
std::string Counted(std::int64_t n, const char* one, const char* many);

// A text for a one-line message: in double quotes, with control characters,
// line and paragraph separators, quotes and backslashes escaped; texts longer
// than 64 characters are cut there and followed by "...".
std::string Quoted(std::string_view utf8);

// What the notice says, without its place: "14 sizes; a batch needs 15 to 25".
std::string NoticeText(const files::Notice& notice);

// FILE:LINE:CELL: text, FILE:LINE: text when the cell is 0, or FILE: text
// for the file as a whole.
std::string MessageLine(const files::Notice& notice);

}  // namespace brv::report
