// Timings of the computational core: reading number texts, the number text of
// shown values, one whole calculation from the 27 default texts to finished
// chart pixels, and one white fill of the whole chart image, the memory-bound
// floor that every calculation pays when it clears the chart.
//
// Where long double is the x87 format this file is compiled twice into the
// program: as it is, and again over a second copy of the core that computes in
// the software extended type (its namespace renamed, see CMakeLists.txt); the
// second copy's benchmarks carry the suffix "_software".
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "bench/FormFields.h"
#include "input/InputFields.h"
#include "input/NumberRule.h"
#include "stats/FormatFixed.h"

#ifdef BRV_BENCH_SOFTWARE_COPY
#define BRV_BENCH_NAME(name) name "_software"
#else
#define BRV_BENCH_NAME(name) name
#endif

namespace {

using namespace brv;

constexpr int ChartWidth = 1129, ChartHeight = 505;

using bench::FormFields;

// Keeps what a window would: caption, place and visibility of each control.
class ControlsView : public ResultView {
public:
    struct Control {
        std::string Caption;
        int Left = 0, Top = 0;
        bool Visible = false;
    };
    void SetCaption(std::string_view c, const std::string& caption) override { At(c).Caption = caption; }
    int Left(std::string_view c) const override {
        if (c == "Image3") return 16;
        const auto it = controls_.find(c);
        return it == controls_.end() ? 0 : it->second.Left;
    }
    int Width(std::string_view c) const override {
        const auto it = controls_.find(c);
        return it == controls_.end() ? 0 : 7 * static_cast<int>(it->second.Caption.size());
    }
    void SetLeft(std::string_view c, int left) override { At(c).Left = left; }
    void SetTop(std::string_view c, int top) override { At(c).Top = top; }
    void Show(std::string_view c) override { At(c).Visible = true; }

private:
    Control& At(std::string_view c) {
        const auto it = controls_.find(c);
        return it != controls_.end() ? it->second : controls_[std::string(c)];
    }
    std::map<std::string, Control, std::less<>> controls_;
};

void ParseNumberText(benchmark::State& state, std::u32string_view text) {
    for (auto _ : state) {
        const ParsedNumber parsed = ParseNumber(text);
        benchmark::DoNotOptimize(parsed);
    }
}
// "20,35" as typed, after the comma has become a point.
const auto ParseNumberTexts = [] {
    benchmark::RegisterBenchmark(BRV_BENCH_NAME("ParseNumberText/typed_20_35"), ParseNumberText, std::u32string_view(U"20.35"));
    benchmark::RegisterBenchmark(BRV_BENCH_NAME("ParseNumberText/exponent_2035E_2"), ParseNumberText, std::u32string_view(U"2035E-2"));
    benchmark::RegisterBenchmark(BRV_BENCH_NAME("ParseNumberText/digits_30"), ParseNumberText,
                                 std::u32string_view(U"123456789012345.678901234567890"));
    return 0;
}();

void FormatShownValue(benchmark::State& state) {
    const int decimals = static_cast<int>(state.range(0));
    // Statistics and tick values of the default form.
    const Extended values[] = {0.6999999999999993L, 20.454, 0.20410781, 1.2246469, 19.84175, 21.06625, 20.0625, -0.0005};
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = FormatFixed(values[i], decimals, ",");
        benchmark::DoNotOptimize(text);
        i = (i + 1) % std::size(values);
    }
}
const auto FormatShownValues = [] {
    benchmark::RegisterBenchmark(BRV_BENCH_NAME("FormatShownValue"), FormatShownValue)->Arg(2)->Arg(3)->Arg(4);
    return 0;
}();

// One press of the button with the default form: read 27 fields, statistics,
// axis, plot and zone dimensions on the 1129 x 505 chart.
void WholeCalculation(benchmark::State& state) {
    CalcState calc;
    FormFields fields;
    Canvas image(ChartWidth, ChartHeight);
    ControlsView view;
    for (auto _ : state) {
        Calculate(calc, fields, image, view, ",");
        benchmark::DoNotOptimize(image.Bits());
        benchmark::ClobberMemory();
    }
    if (calc.SampleSize != 25 || calc.AxisScale == 0) state.SkipWithError("the default form did not get through");
}
const auto WholeCalculations = benchmark::RegisterBenchmark(BRV_BENCH_NAME("WholeCalculation"), WholeCalculation);

#ifndef BRV_BENCH_SOFTWARE_COPY

// The floor: one white fill of the whole chart image.
void FillChart(benchmark::State& state) {
    Canvas image(ChartWidth, ChartHeight);
    for (auto _ : state) {
        image.FillRect(0, 0, ChartWidth, ChartHeight);
        benchmark::DoNotOptimize(image.Bits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ChartWidth * ChartHeight * 4);
}
BENCHMARK(FillChart);
#endif

}  // namespace

#ifndef BRV_BENCH_SOFTWARE_COPY
BENCHMARK_MAIN();
#endif
