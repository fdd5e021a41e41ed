#pragma once
// What the window says about its fields: their names, as screen readers and
// messages give them, and why a field's text is not a number.
#include <QString>
#include <string_view>

namespace brv {

// "D1" .. "D25" for fields 1..25, "Ідентифікаційні дані користувача" for 26,
// "Dmin" for 27 and "Dmax" for 28.
QString FieldName(int field);

// Why `text` breaks the number rule at `position` (1-based, as ParseCodes
// records it): «Символ 5 («a») — не число», or what is missing when the
// position lies past the end of the text. Empty for position 0.
QString NumberHint(std::u32string_view text, int position);

// Why an empty identification field is red.
QString EmptyIdentificationHint();

}  // namespace brv
