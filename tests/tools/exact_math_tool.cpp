// Reads one call per line, "FUNCTION ARGUMENT [ARGUMENT]" with each argument
// an extended value's bits "SSSS:MMMMMMMMMMMMMMMM", and prints the result's
// bits, one line each; for holding stats/ExactMath against references of
// high precision (tests/scipy/exact_math_check.py).
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "stats/ExactMath.h"

namespace {

// Splits each line at its first blank, turns one or two fixed-width arguments into extended
// values, picks the function by name and writes the result in the same hex layout. main reads
// through ReadBits and writes through Hex, and no value carries over from one line to the next.
// The first line that cannot be used ends the run with exit code 2, after the earlier results have
// been written.
bool ReadBits(std::string_view text, brv::Extended& value) {
    const std::size_t colon = text.find(':');
    if (colon != 4 || text.size() != 21) return false;
    brv::ExtendedBits bits{};
    const auto high = std::from_chars(text.data(), text.data() + 4, bits.SignExponent, 16);
    const auto low = std::from_chars(text.data() + 5, text.data() + 21, bits.Significand, 16);
    // from_chars reports success when it stops early, so the end pointers are checked too: "12G4"
    // would otherwise pass as 12.
    if (high.ec != std::errc{} || low.ec != std::errc{} || high.ptr != text.data() + 4 || low.ptr != text.data() + 21) return false;
    value = brv::ExtendedFromBits(bits);
    return true;
}

std::string Hex(std::uint64_t v, int digits) {
    char text[17];
    const auto end = std::to_chars(text, text + sizeof text, v, 16).ptr;
    // Pads on the left: 3FF with digits 4 gets one zero and becomes 03FF. digits must not be less
    // than the length of v in hex, as a negative count would convert to a huge size.
    std::string out(static_cast<std::size_t>(digits - (end - text)), '0');
    for (const char* p = text; p != end; ++p) out += static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
    return out;
}

}  // namespace

int main() {
    std::string line, out;
    while (std::getline(std::cin, line)) {
        const std::string_view text(line);
        const std::size_t space = text.find(' ');
        const std::string_view name = text.substr(0, space);
        brv::Extended a = 0, b = 0;
        // Without the npos case, space + 1 would wrap to 0 and the whole line would count as
        // arguments.
        const std::string_view rest = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // Two arguments of 21 characters and one separator make 43.
        const bool two = rest.size() == 43;
        if (!ReadBits(rest.substr(0, 21), a) || (two && !ReadBits(rest.substr(22), b))) {
            std::cerr << "not a call: " << line << "\n";
            return 2;
        }
        brv::Extended r = 0;
        if (name == "exp")
            r = brv::Exp(a);
        else if (name == "log")
            r = brv::Log(a);
        else if (name == "erfc")
            r = brv::Erfc(a);
        else if (name == "asin")
            r = brv::Asin(a);
        else if (name == "tail")
            r = brv::NormalUpperTail(a);
        else if (name == "tailratio" && two)
            r = brv::NormalUpperTailOfRatio(a, b);
        else if (name == "quantile")
            r = brv::NormalQuantile(a);
        else {
            std::cerr << "no such function: " << line << "\n";
            return 2;
        }
        const brv::ExtendedBits bits = brv::BitsOf(r);
        out = Hex(bits.SignExponent, 4) + ":" + Hex(bits.Significand, 16) + "\n";
        std::cout << out;
    }
    return 0;
}
