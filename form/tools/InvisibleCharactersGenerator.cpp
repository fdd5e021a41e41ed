// Writes the table of characters a field's hint cannot show as they are and
// names by code instead: controls, formats, surrogates, separators other than
// the plain space, non-spacing and enclosing marks, and code points not
// assigned up to the given Unicode version, from the Unicode Character
// Database (Debian package unicode-data).
//
// Usage: brv-invisible-characters UnicodeData.txt DerivedAge.txt VERSION OUTPUT.inc
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char32_t LastCodePoint = 0x10FFFF;

std::string_view Field(std::string_view line, int index) {
    for (int i = 0; i < index; ++i) {
        const std::size_t semicolon = line.find(';');
        if (semicolon == std::string_view::npos) return {};
        line.remove_prefix(semicolon + 1);
    }
    line = line.substr(0, line.find_first_of(";#"));
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    return line;
}

char32_t Hex(std::string_view digits) {
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

// "14.0" as 1400, to compare versions.
int Version(std::string_view text) {
    int major = 0, minor = 0;
    const auto dot = text.find('.');
    std::from_chars(text.data(), text.data() + dot, major);
    std::from_chars(text.data() + dot + 1, text.data() + text.size(), minor);
    return major * 100 + minor;
}

std::string Decimal(unsigned long n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

void Fail(const std::string& what) { std::fputs(("brv-invisible-characters: " + what + "\n").c_str(), stderr); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        Fail("usage: brv-invisible-characters UnicodeData.txt DerivedAge.txt VERSION OUTPUT.inc");
        return 2;
    }
    // Every code point starts unassigned (invisible) until the database assigns it.
    std::vector<bool> invisible(LastCodePoint + 1, true);
    std::ifstream data(argv[1]);
    if (!data) {
        Fail(std::string("cannot read ") + argv[1]);
        return 1;
    }
    std::string line;
    char32_t rangeFirst = 0;
    while (std::getline(data, line)) {
        if (line.empty()) continue;
        const char32_t code = Hex(Field(line, 0));
        const std::string_view name = Field(line, 1), category = Field(line, 2);
        const bool hidden = category[0] == 'C' || category[0] == 'Z' || category == "Mn" || category == "Me";
        char32_t first = code;
        if (name.ends_with(", First>")) {
            rangeFirst = code;
            continue;
        }
        if (name.ends_with(", Last>")) first = rangeFirst;
        // The plain space is named by the hint itself; private use is shown as it is.
        for (char32_t c = first; c <= code; ++c) invisible[c] = hidden && category != "Co" && c != U' ';
    }
    // Characters assigned after the version the program follows stay unassigned.
    std::ifstream ages(argv[2]);
    if (!ages) {
        Fail(std::string("cannot read ") + argv[2]);
        return 1;
    }
    const int version = Version(argv[3]);
    while (std::getline(ages, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string_view range = Field(line, 0);
        const auto dots = range.find("..");
        const char32_t first = Hex(range.substr(0, dots)), last = dots == std::string_view::npos ? first : Hex(range.substr(dots + 2));
        if (Version(Field(line, 1)) > version)
            for (char32_t c = first; c <= last; ++c) invisible[c] = true;
    }

    std::string out = "// Generated at build time from the Unicode Character Database by brv-invisible-characters; do not edit.\n";
    out += "// Ranges of code points, first and last, that a hint names by code.\n";
    out += "constexpr CodeRange InvisibleRanges[] = {\n";
    for (char32_t c = 0; c <= LastCodePoint; ++c) {
        if (!invisible[c]) continue;
        char32_t last = c;
        while (last < LastCodePoint && invisible[last + 1]) ++last;
        out += "    {" + Decimal(c) + ", " + Decimal(last) + "},\n";
        c = last;
    }
    out += "};\n";
    std::FILE* file = std::fopen(argv[4], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        Fail(std::string("cannot write ") + argv[4]);
        return 1;
    }
    return 0;
}
