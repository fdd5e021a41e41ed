#include "FileNames.h"

#include "form/Utf8.h"

namespace brv::form {
namespace {

constexpr std::size_t LongestStem = 80;  // UTF-16 units

// White space as Qt 6.4 sees it (Unicode 14.0): the separators and the C0/C1 blanks.
bool Space(char32_t c) {
    return c == U' ' || (c >= 0x9 && c <= 0xD) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The format characters (Cf) of the Basic Multilingual Plane in Unicode 14.0: invisible,
// they would make two names that look alike differ. The window tests UTF-16 units, so
// those beyond the plane stay.
bool Format(char32_t c) {
    return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x890 || c == 0x891 || c == 0x8E2 ||
           c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Those Windows refuses, and those a shell would act on; the apostrophe of Ukrainian words stays.
bool Refused(char32_t c) { return c < 0x20 || c == 0x7F || std::u32string_view(U"/\\:*?\"<>|;&$`#").find(c) != std::u32string_view::npos; }

bool Trimmable(char32_t c) { return c == U'.' || c == U'_' || c == U'-'; }

}  // namespace

std::string SafeFileStem(std::string_view identification) {
    std::u32string stem;
    bool apart = false;  // the last character went
    for (char32_t c : FromUtf8(identification)) {
        if (Space(c) || Refused(c) || Format(c)) {
            if (!apart) stem += U'_';
            apart = true;
            continue;
        }
        apart = false;
        stem += c;
    }
    std::size_t first = 0;
    while (first < stem.size() && Trimmable(stem[first])) ++first;
    stem.erase(0, first);
    std::size_t units = 0, keep = 0;
    for (; keep < stem.size(); ++keep) {
        units += stem[keep] > 0xFFFF ? 2 : 1;
        if (units > LongestStem) break;
    }
    stem.resize(keep);
    while (!stem.empty() && Trimmable(stem.back())) stem.pop_back();
    return ToUtf8(stem);
}

std::string SuggestedFileName(std::string_view identification, std::string_view isoDate, std::string_view extension) {
    std::string name = SafeFileStem(identification);
    if (name.empty()) name = "BRV";
    return name.append("_").append(isoDate).append(".").append(extension);
}

}  // namespace brv::form
