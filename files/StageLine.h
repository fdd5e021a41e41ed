#pragma once
// Stage lines of the rows format. A series of batches (equal Dmin and Dmax)
// may be split into stages, for example before and after a tool change, by a
// comment line of its own that names the stage:
//     #stage: after the tool change
//     # етап: Після заміни різця
// '#' first on the line, blanks allowed, the keyword "stage" or "етап" in
// any case, a colon, then the label (blanks, and the empty cells a
// spreadsheet pads a row with, trimmed off its ends). Every batch after such
// a line, up to the next one, carries its label; batches before the first
// carry the empty label. To any other reader it is a comment.
#include <optional>
#include <string>
#include <string_view>

namespace brv::files {

// The label a comment line (its text from the '#' up to the line end, without
// the line break) names, or nothing when it is no stage line.
std::optional<std::string> StageLabel(std::string_view commentLine);

// The line that StageLabel reads back as `label` (for writers of the rows
// format), without a line break.
std::string StageLine(std::string_view label);

}  // namespace brv::files
