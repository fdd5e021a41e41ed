#pragma once
// The state one calculation builds and its stages share. Arrays are indexed
// from 1 as the fields are numbered; slot 0 is unused.
#include <array>
#include <cstdint>

namespace brv {

// A batch holds from 15 to 25 sizes: fields 1..15 always, 16..25 as their
// check boxes switch them on.
constexpr int FewestSizes = 15;
constexpr int MostSizes = 25;
constexpr int NumberFields = 27;
constexpr int RangeCount = 29;

struct CalcState {
    // Inputs (field reading).
    std::array<double, MostSizes + 1> Sizes{};
    std::int32_t SampleSize = 0;
    double LowerLimit = 0;
    double UpperLimit = 0;
    std::array<std::int32_t, NumberFields + 1> ParseCodes{};

    // Batch statistics.
    double ToleranceField = 0;
    double MeanSize = 0;
    double StdDev = 0;
    double ScatterField = 0;
    double ScatterLow = 0;
    double ScatterHigh = 0;

    // Chart scale.
    int AxisBaseline = 0;
    std::array<double, RangeCount + 1> RangeValues{};
    double AxisMin = 0;
    double AxisMax = 0;
    double AxisScale = 0;

    // Zone dimensions.
    double SmallestSize = 0;
    double LargestSize = 0;
};

}  // namespace brv
