#pragma once
// A pasted text as the lines of a column. A column copied from a spreadsheet
// ends with a line break, and so does a single copied cell: that last break
// ends the last line instead of starting an empty one.
#include <string>
#include <vector>

namespace brv::form {

// True when the text holds a line break (LF or CR).
bool HasLineBreak(std::u32string_view text);

// The lines of the text, split at CR LF, CR or LF; one line break at the very
// end adds no empty line. "20,1\n" gives {"20,1"}; "a\nb\n" gives {"a", "b"};
// "" and "\n" give {""}.
std::vector<std::u32string> PastedLines(std::u32string_view text);

}  // namespace brv::form
