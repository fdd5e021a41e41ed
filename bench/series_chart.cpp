// The X̄ chart of one long series as a PNG file, timed in process: the
// series' points are built once (as brv-report has them after reading), then
// each repetition draws the chart at brv-report's size, paints its texts and
// writes the file. Writes the chart's data (mean, limits, centre, flagged)
// as CSV, so that bench/matplotlib_series_chart.py draws the same chart.
//
//     brv_bench_series_chart BATCHES CSV PNG REPETITIONS
//
// Prints "series_chart_ms <median>" and the points' count.
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chart/SeriesChart.h"
#include "render/ChartPng.h"
#include "render/Fonts.h"
#include "render/SeriesImage.h"
#include "series/Series.h"

namespace {

std::string Text(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: brv_bench_series_chart BATCHES CSV PNG REPETITIONS\n", stderr);
        return 2;
    }
    const long batches = std::stol(argv[1]);
    const int repetitions = std::max(1, std::stoi(argv[4]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    brv::UseLayoutFontOnly();
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    brv::LoadLayoutFont();

    // A drifting process with occasional shifts, so that rules fire now and then.
    std::mt19937_64 random(20250301);
    std::normal_distribution<double> noise(0, 1);
    brv::series::SeriesSet set;
    for (long i = 0; i < batches; ++i) {
        brv::series::BatchFigures f;
        f.N = 15 + static_cast<int>(i % 11);
        const double shift = (i / 5000) % 7 == 3 ? 0.004 : 0.0;
        f.Mean = 19.974 + shift + 0.0013 * noise(random);
        f.S = 0.0064 * (1 + 0.15 * noise(random));
        f.SquaredDeviations = brv::Extended(f.N - 1) * f.S * f.S;
        set.Add(19.948, 20.0, "", f, static_cast<std::uint64_t>(i));
    }
    set.Finish();
    const brv::series::Series& series = set[0];

    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const brv::SeriesChart chart = brv::DrawMeanChart(series, 1129, 420, ",");
        if (!brv::WriteChartPng(brv::SeriesChartImage(chart), QString::fromLocal8Bit(argv[3]))) return 1;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());

    std::ofstream csv(argv[2]);
    csv << "mean;low;centre;high;flagged\n";
    const brv::series::Stage& stage = series.Stages[0];
    for (std::size_t i = 0; i < series.Points.size(); ++i) {
        const brv::series::Point& p = series.Points[i];
        const brv::series::PointFigures f = brv::series::FiguresAt(stage, p);
        csv << Text(p.Mean) << ';' << Text(f.MeanLow) << ';' << Text(stage.GrandMean) << ';' << Text(f.MeanHigh) << ';' << (p.Rules != 0)
            << '\n';
    }
    std::printf("series_chart_ms %s\npoints %zu\n", Text(times[times.size() / 2]).c_str(), series.Points.size());
    return 0;
}
