#include "PastedLines.h"

namespace brv::form {

bool HasLineBreak(std::u32string_view text) { return text.find_first_of(U"\r\n") != std::u32string_view::npos; }

std::vector<std::u32string> PastedLines(std::u32string_view text) {
    std::vector<std::u32string> lines;
    std::u32string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c != U'\n' && c != U'\r') {
            line += c;
            continue;
        }
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    // The text after the last break is a line unless it is the empty rest of a final break.
    if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace brv::form
