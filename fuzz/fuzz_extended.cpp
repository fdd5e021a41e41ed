// Fuzzes the software extended type against the x87 unit: every 22 bytes
// make two operands (raw 80-bit patterns, or shaped towards range edges,
// rounding ties and the chart's and statistics' values) and a double and an
// integer to convert; every operation must give the x87's bits and every
// checked helper its fault.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ExtendedOracle.h"
#include "FuzzSupport.h"

namespace {

template <typename T>
T Take(const std::uint8_t*& data) {
    T value{};
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brv;
    constexpr std::size_t Chunk = 1 + 2 + 8 + 2 + 8 + 1;
    oracle::Tally tally;
    for (; size >= Chunk; size -= Chunk) {
        const auto mode = Take<std::uint8_t>(data);
        const auto highA = Take<std::uint16_t>(data);
        const auto lowA = Take<std::uint64_t>(data);
        const auto highB = Take<std::uint16_t>(data);
        const auto lowB = Take<std::uint64_t>(data);
        const auto how = Take<std::uint8_t>(data);
        const ExtendedBits a = oracle::Shape(mode, highA, lowA);
        const ExtendedBits b =
            (how & 0x80) != 0 ? oracle::Near(a, how, lowB) : oracle::Shape(static_cast<std::uint8_t>(mode >> 3), highB, lowB);
        oracle::CheckPair(tally, a, b);
        oracle::CheckConversions(tally, lowB, static_cast<std::int64_t>(lowA >> (how & 63)));
        BRV_FUZZ_CHECK(tally.Problem.empty(), tally.Problem);
    }
    return 0;
}
