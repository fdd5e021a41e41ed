#pragma once
// What the window says about its fields (UTF-8): why a field's text is not a
// number. Their names are FieldName's (input/ReadInputs.h).
#include <string>
#include <string_view>

namespace brv::form {

// Why `text` breaks the number rule at `position` (1-based, as ParseCodes
// records it): «Символ 5 («a») — не число», or what is missing when the
// position lies past the end of the text. Empty for position 0.
std::string NumberHint(std::u32string_view text, int position);

// Why an empty identification field is red.
std::string EmptyIdentificationHint();

// True for a character the hint names by its code instead of showing it:
// controls, formats, separators, non-spacing and enclosing marks, surrogates
// and code points Unicode 14.0 leaves unassigned.
bool Invisible(char32_t c);

}  // namespace brv::form
