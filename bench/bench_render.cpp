// Timings of the chart renderer that brv-report runs once per batch: the
// view's cost in a calculation (measured or numbers only), the chart image
// with its captions, and the PNG file, side by side with Qt's default PNG
// writing of the same image.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <string>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "bench/FormFields.h"
#include "input/InputFields.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartPng.h"
#include "render/ChartView.h"
#include "render/Fonts.h"

namespace {

using namespace brv;

using bench::FormFields;

// One batch on a reused view: reset, then the whole calculation.
void CalculationOnView(benchmark::State& state, ChartView::Widths widths) {
    CalcState calc;
    FormFields fields;
    Canvas image(ChartImageWidth, ChartImageHeight);
    ChartView view(widths);
    for (auto _ : state) {
        view.Reset();
        Calculate(calc, fields, image, view, ",");
        benchmark::DoNotOptimize(image.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(CalculationOnView, numbers_only, ChartView::Widths::NumbersOnly);
BENCHMARK_CAPTURE(CalculationOnView, measured, ChartView::Widths::Measured);

// A view that keeps nothing: the floor a view's cost is measured against.
class NoView : public ResultView {
public:
    void SetCaption(std::string_view, const std::string& caption) override { benchmark::DoNotOptimize(caption.data()); }
    int Left(std::string_view) const override { return ChartImageLeft; }
    int Width(std::string_view) const override { return 0; }
    void SetLeft(std::string_view, int) override {}
    void SetTop(std::string_view, int) override {}
    void Show(std::string_view) override {}
};

// brv-report's numbers-only run: a canvas without pixels, so the view's share shows.
void NumbersOnlyBatch(benchmark::State& state, bool chartView) {
    CalcState calc;
    FormFields fields;
    Canvas image = Canvas::WithoutPixels(ChartImageWidth, ChartImageHeight);
    ChartView view(ChartView::Widths::NumbersOnly);
    NoView none;
    for (auto _ : state) {
        if (chartView) view.Reset();
        Calculate(calc, fields, image, chartView ? static_cast<ResultView&>(view) : none, ",");
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(NumbersOnlyBatch, chart_view, true);
BENCHMARK_CAPTURE(NumbersOnlyBatch, no_view, false);

struct DefaultChart {
    Canvas Image{ChartImageWidth, ChartImageHeight};
    ChartView View;
    DefaultChart() {
        CalcState calc;
        FormFields fields;
        Calculate(calc, fields, Image, View, ",");
    }
};

void RenderChartImage(benchmark::State& state) {
    DefaultChart chart;
    for (auto _ : state) {
        QImage image = ChartImage(chart.Image, chart.View);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(RenderChartImage)->Unit(benchmark::kMicrosecond);

void WritePng(benchmark::State& state, bool ours) {
    DefaultChart chart;
    const QImage image = ChartImage(chart.Image, chart.View);
    QTemporaryDir dir;
    // A new file each time, as brv-report writes its charts: no wait for the disk.
    long count = 0;
    for (auto _ : state) {
        const QString path = dir.filePath(QString::number(++count) + QStringLiteral(".png"));
        const bool written = ours ? WriteChartPng(image, path, nullptr, {SaveOptions::Sync::WhenReplacing, true}) : image.save(path, "png");
        if (!written) state.SkipWithError("the PNG could not be written");
    }
}
BENCHMARK_CAPTURE(WritePng, chart_png, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WritePng, qt_default_png, false)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UseLayoutFontOnly();
    QGuiApplication app(argc, argv);
    LoadLayoutFont();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
