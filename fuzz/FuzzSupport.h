#pragma once
// Helpers shared by the fuzz targets: turning fuzzer bytes into typed text,
// reporting a broken property as a crash that libFuzzer records, and running
// code under the numeric locales the users and the tests have.
#include <langinfo.h>
#include <locale.h>

#include <charconv>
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

#define BRV_FUZZ_CHECK(condition, detail)                        \
    do {                                                         \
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
            char hex[8];
            const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
            out += "\\u{";
            for (const char* p = hex; p != end; ++p) out += static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
            out += '}';
        }
    }
    return out + "\"";
}

// A number as text for failure reports, without the C library's locale:
// an extended value to `digits` significant digits.
inline std::string Shown(long double value, int digits) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr);
}

// The shortest text that reads back as the same double.
inline std::string Shown(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The two numeric locales every input that formats or reads numbers runs
// under: the C library's "C" and the users' uk_UA.UTF-8, whose decimal point
// "," a conversion through the C library (printf, strtod) would write and
// expect. Switched per thread with uselocale, which those conversions follow.
struct NumericLocales {
    locale_t C;
    locale_t Ukrainian;

    // Created once; a machine without uk_UA.UTF-8 ends the run at once, since
    // the inputs would otherwise run twice under "C" without a word.
    static const NumericLocales& Get() {
        static const NumericLocales locales = [] {
            NumericLocales l{newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)),
                             newlocale(LC_ALL_MASK, "uk_UA.UTF-8", static_cast<locale_t>(nullptr))};
            if (!l.C || !l.Ukrainian || std::string(nl_langinfo_l(RADIXCHAR, l.Ukrainian)) != ",") {
                std::fputs("uk_UA.UTF-8 is not generated on this machine (or gives no \",\"): run scripts/setup\n", stderr);
                std::fflush(stderr);
                std::_Exit(1);  // at once: newlocale's failed attempt is no leak worth a report
            }
            return l;
        }();
        return locales;
    }

    // Says in the run's log which locales the inputs of `target` run under.
    static void Report(const char* target) {
        const NumericLocales& l = Get();
        std::fprintf(stderr, "%s: numeric locale: C (decimal point \"%s\") and uk_UA.UTF-8 (decimal point \"%s\"), each input under both\n",
                     target, nl_langinfo_l(RADIXCHAR, l.C), nl_langinfo_l(RADIXCHAR, l.Ukrainian));
    }
};

// Makes `locale` the calling thread's locale for the scope.
class UseLocale {
public:
    explicit UseLocale(locale_t locale) : previous_(uselocale(locale)) {}
    ~UseLocale() { uselocale(previous_); }
    UseLocale(const UseLocale&) = delete;
    UseLocale& operator=(const UseLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace brv::fuzz
