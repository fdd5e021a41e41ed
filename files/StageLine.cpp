/*
 * Recognises a stage comment by stripping a view of the line from the front, piece by piece, and
 * builds such a line from a label. The first piece that does not fit ends the reading with
 * nothing, while a label left empty by trimming still makes a stage line.
 */
#include "StageLine.h"

#include <array>

namespace brv::files {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes `word` (each letter given as its alternatives, lower case first) off
// the front of `text`.
template <std::size_t N>
bool TakeWord(std::string_view& text, const std::array<std::array<std::string_view, 2>, N>& word) {
    // Works on a copy, so that a failed match leaves `text` untouched and the next keyword is
    // tried from the same place.
    std::string_view rest = text;
    for (const auto& letter : word) {
        if (rest.starts_with(letter[0]))
            rest.remove_prefix(letter[0].size());
        else if (rest.starts_with(letter[1]))
            rest.remove_prefix(letter[1].size());
        else
            return false;
    }
    text = rest;
    return true;
}

constexpr std::array<std::array<std::string_view, 2>, 5> Stage{{{"s", "S"}, {"t", "T"}, {"a", "A"}, {"g", "G"}, {"e", "E"}}};
// Cyrillic letters take two bytes each in UTF-8, hence strings, not chars.
constexpr std::array<std::array<std::string_view, 2>, 4> Etap{{{"е", "Е"}, {"т", "Т"}, {"а", "А"}, {"п", "П"}}};

// Semicolons go only from the end, in any mix with blanks: " cut; ; " becomes "cut", but ";cut"
// stays.
void TrimBlanks(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == ';')) text.remove_suffix(1);
}

}  // namespace

std::optional<std::string> StageLabel(std::string_view line) {
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (!TakeWord(line, Stage) && !TakeWord(line, Etap)) return std::nullopt;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (!line.starts_with(':')) return std::nullopt;
    line.remove_prefix(1);
    TrimBlanks(line);
    return std::string(line);
}

std::string StageLine(std::string_view label) {
    std::string line = "#stage: ";
    return line.append(label);
}

}  // namespace brv::files
