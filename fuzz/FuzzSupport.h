#pragma once
// Helpers shared by the fuzz targets: turning fuzzer bytes into typed text
// and reporting a broken property as a crash that libFuzzer records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace brv::fuzz {

// Prints what went wrong and aborts, so the input is saved as a crash.
[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\nPROPERTY BROKEN: %s\n%s\n", property, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

#define BRV_FUZZ_CHECK(condition, detail)                  \
    do {                                                   \
        if (!(condition)) ::brv::fuzz::Fail(#condition, detail); \
    } while (false)

// Reads bytes as typed characters: a byte below 0xFF is the character with
// that code (so ASCII stays ASCII), while 0xFF followed by four bytes is any
// 32-bit character, including ones whose low byte looks like a digit.
class TextReader {
public:
    TextReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }

    char32_t Next() {
        const std::uint8_t b = data_[pos_++];
        if (b != 0xFF || size_ - pos_ < 4) return b;
        std::uint32_t c = 0;
        for (int k = 0; k < 4; ++k) c = c << 8 | data_[pos_++];
        return static_cast<char32_t>(c);
    }

    // Characters up to (not including) `stop` or the end of the data.
    std::u32string Until(char32_t stop) {
        std::u32string text;
        while (!AtEnd()) {
            const char32_t c = Next();
            if (c == stop) break;
            text += c;
        }
        return text;
    }

    std::u32string Rest() { return Until(static_cast<char32_t>(0xFFFFFFFFu)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Printable form of a text for failure reports: ASCII as is, others as \u{...}.
inline std::string Show(const std::u32string& text) {
    std::string out = "\"";
    for (const char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[24];
            std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out + "\"";
}

}  // namespace brv::fuzz
