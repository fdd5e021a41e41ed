// Holds the software extended type against the x87 unit for a given number of
// operations (or a billion), on shaped random operands; prints the count, the
// time and the first disagreement. Exits 1 on a disagreement.
//
//   extended_compare [operations] [seed]
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "ExtendedOracle.h"

int main(int argc, char** argv) {
    std::uint64_t wanted = 1'000'000'000;
    std::uint64_t seed = 1;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), wanted);
    if (argc > 2) std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), seed);

    using namespace brv;
    std::mt19937_64 random(seed);
    oracle::Tally tally;
    const auto start = std::chrono::steady_clock::now();
    while (tally.Operations < wanted && tally.Problem.empty()) {
        const std::uint64_t r1 = random(), r2 = random(), r3 = random(), r4 = random();
        const ExtendedBits a = oracle::Shape(static_cast<std::uint8_t>(r3), static_cast<std::uint16_t>(r3 >> 8), r1);
        const ExtendedBits b = (r3 >> 24 & 3) == 0
                                   ? oracle::Near(a, static_cast<std::uint8_t>(r3 >> 26), r4)
                                   : oracle::Shape(static_cast<std::uint8_t>(r3 >> 32), static_cast<std::uint16_t>(r3 >> 40), r2);
        oracle::CheckPair(tally, a, b);
        oracle::CheckConversions(tally, r4, static_cast<std::int64_t>(r2 >> (r3 >> 58)));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char count[24], time[32];
    const auto countEnd = std::to_chars(count, count + sizeof count, tally.Operations).ptr;
    const auto timeEnd = std::to_chars(time, time + sizeof time, seconds, std::chars_format::fixed, 1).ptr;
    const std::string line = std::string(count, countEnd) + " operations compared in " + std::string(time, timeEnd) + " s\n";
    std::fputs(line.c_str(), stdout);
    if (!tally.Problem.empty()) {
        std::fputs(("DISAGREEMENT: " + tally.Problem + "\n").c_str(), stdout);
        return 1;
    }
    return 0;
}
