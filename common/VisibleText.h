#pragma once
// Text from a file or a command line shown to people as it is, never acting
// on what shows it: a terminal, a report page, a spreadsheet. Characters that
// would act instead of showing (control characters: line breaks, escape
// sequences, NUL; line and paragraph separators; the bidirectional controls
// that reorder what follows them) are written as escapes, \x1b or \u202e,
// and bytes that are not UTF-8 as \xb9; everything else stays as it is.
#include <cstddef>
#include <string>
#include <string_view>

namespace brv {

// The length of the well-formed UTF-8 character at the start of `text`
// (shortest form, no surrogates, at most U+10FFFF), with the character in
// `code`; 0 when the text does not start with one.
std::size_t Utf8CharacterAt(std::string_view text, char32_t& code);

// True for a character that acts instead of showing: C0 and C1 control
// characters and DEL, U+2028 and U+2029, and the bidirectional marks,
// embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069).
bool ActsInsteadOfShowing(char32_t c);

// "\x1b" below U+0080, "\u009b" or "\u202e" from there on.
void AppendCharacterEscape(char32_t c, std::string& out);

// Appends `text` with every character that acts instead of showing escaped,
// and each byte that is not part of well-formed UTF-8 as \xHH.
void AppendVisible(std::string& out, std::string_view text);
std::string Visible(std::string_view text);

}  // namespace brv
