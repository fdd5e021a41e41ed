#include "FieldHints.h"

#include <algorithm>
#include <iterator>

#include "form/Messages.h"
#include "form/Utf8.h"
#include "input/ReadInputs.h"

namespace brv::form {
namespace {

struct CodeRange {
    char32_t First, Last;
};

#include "InvisibleCharacters.inc"

std::string Utf8(std::u32string_view text) { return ToUtf8(text); }

// "U+00A0": upper-case hexadecimal, at least four digits.
std::string CodeOf(char32_t c) { return "U+" + HexText(c, 4).substr(2); }

// A character as the hint shows it: in «», or named when it cannot be seen.
std::string Shown(char32_t c) {
    switch (c) {
        case U' ':
            return "пробіл";
        case U'\t':
            return "табуляція";
        case U'\n':
        case U'\r':
        case U'\u2028':
        case U'\u2029':
            return "перенесення рядка";
        default:
            break;
    }
    if (Invisible(c)) return CodeOf(c);
    return "«" + Utf8(std::u32string_view(&c, 1)) + "»";
}

// What the rule still needed where the text ended.
std::string Missing(std::u32string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == U' ') ++start;
    const std::u32string_view rest = text.substr(start);
    if (text.empty()) return "Поле порожнє — введіть число";
    if (rest.empty()) return "Лише пробіли — бракує числа";
    if (rest == U"+" || rest == U"-") return "Після знака «" + Utf8(rest.substr(0, 1)) + "» бракує числа";
    // Otherwise the text ends in an exponent mark, perhaps with its sign.
    const std::size_t mark = rest.find_last_of(U"eE");
    if (mark == std::u32string_view::npos) return "Бракує числа";
    return "Після «" + Utf8(rest.substr(mark)) + "» бракує цифр порядку";
}

}  // namespace

bool Invisible(char32_t c) {
    const auto it = std::upper_bound(std::begin(InvisibleRanges), std::end(InvisibleRanges), c,
                                     [](char32_t code, const CodeRange& r) { return code < r.First; });
    return it != std::begin(InvisibleRanges) && c <= std::prev(it)->Last;
}

std::string NumberHint(std::u32string_view text, int position) {
    if (position <= 0) return {};
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= text.size()) return Missing(text);
    std::string hint = Named("Символ ", position);
    hint += " (";
    hint += Shown(text[index]);
    hint += ") — не число";
    return hint;
}

std::string EmptyIdentificationHint() { return "Поле порожнє — введіть ідентифікаційні дані"; }

}  // namespace brv::form
