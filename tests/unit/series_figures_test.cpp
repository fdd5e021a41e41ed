// The figures of a series, worked out apart from the program: c4 from the
// gamma function (and the published four-decimal table), the chi-square
// quantiles of the interval formula against a printed table, and small
// series of hand-made batches recomputed here in long double from the
// definitions (grand mean, within sigma, limits, z, capability), with the
// cases that change what is defined: one batch, zero spread, limits not in
// order; series formed by limits, stages split by labels, runs ending at a
// stage's start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Fakes.h"
#include "common/CalcState.h"
#include "series/C4.h"
#include "series/Intervals.h"
#include "series/Rules.h"
#include "series/Series.h"
#include "stats/Capability.h"
#include "stats/Statistics.h"

namespace brv::series {
namespace {

long double GammaC4(int n) { return std::sqrt(2.0L / (n - 1)) * std::exp(std::lgamma(n / 2.0L) - std::lgamma((n - 1) / 2.0L)); }

TEST(C4, MatchesTheGammaFormulaAndThePublishedTable) {
    // Montgomery, Introduction to Statistical Quality Control, Appendix VI.
    const struct {
        int N;
        double Published;
    } table[] = {{15, 0.9823}, {16, 0.9835}, {17, 0.9845}, {18, 0.9854}, {19, 0.9862}, {20, 0.9869},
                 {21, 0.9876}, {22, 0.9882}, {23, 0.9887}, {24, 0.9892}, {25, 0.9896}};
    for (const auto& row : table) {
        const double c4 = ToDouble(C4(row.N));
        EXPECT_NEAR(c4, static_cast<double>(GammaC4(row.N)), 1e-14) << row.N;
        EXPECT_NEAR(c4, row.Published, 0.00005) << row.N;
        const long double h = GammaC4(row.N) * GammaC4(row.N) / (1 - GammaC4(row.N) * GammaC4(row.N));
        EXPECT_NEAR(ToDouble(WeightOf(row.N)) / static_cast<double>(h), 1.0, 1e-12) << row.N;
    }
}

TEST(ChiSquareQuantile, IsCloseToThePrintedTable) {
    // 2.5 % and 97.5 % points of chi-square (any statistical table); the
    // approximation's lower point comes closer as the degrees of freedom grow.
    const struct {
        double F, Low, High, Tolerance;
    } table[] = {{10, 3.247, 20.483, 0.008}, {24, 12.401, 39.364, 0.0015}, {50, 32.357, 71.420, 0.0005}, {100, 74.222, 129.561, 0.0002}};
    for (const auto& row : table) {
        EXPECT_NEAR(ToDouble(ChiSquareQuantile(row.F, -Z975)) / row.Low, 1.0, row.Tolerance) << row.F;
        EXPECT_NEAR(ToDouble(ChiSquareQuantile(row.F, Z975)) / row.High, 1.0, row.Tolerance) << row.F;
    }
    EXPECT_EQ(ToDouble(ChiSquareQuantile(0.05, -Z975)), 0.0);  // the approximation's cube root below zero
}

struct Hand {
    int N;
    double Mean, S;
};

BatchFigures Figures(const Hand& b) {
    BatchFigures f;
    f.N = b.N;
    f.Mean = b.Mean;
    f.S = b.S;
    f.ZeroSpread = b.S == 0;
    f.SquaredDeviations = Extended(b.N - 1) * b.S * b.S;
    return f;
}

// The series of hand-made batches with the given limits, one stage.
SeriesSet OneSeries(const std::vector<Hand>& batches, double lower, double upper) {
    SeriesSet set;
    for (std::size_t i = 0; i < batches.size(); ++i) set.Add(lower, upper, "", Figures(batches[i]), i);
    set.Finish();
    return set;
}

void ExpectClose(double actual, long double expected, const char* what, double tolerance = 1e-13) {
    EXPECT_NEAR(actual / static_cast<double>(expected), 1.0, tolerance) << what << ": " << actual << " vs " << static_cast<double>(expected);
}

TEST(SeriesFigures, VaryingSizesFollowTheDefinitions) {
    const std::vector<Hand> batches{{15, 20.010, 0.0060}, {20, 20.000, 0.0050}, {25, 19.995, 0.0070}, {18, 20.004, 0.0055}};
    const double lower = 19.97, upper = 20.04;
    const SeriesSet set = OneSeries(batches, lower, upper);
    ASSERT_EQ(set.size(), 1u);
    const Series& series = set[0];
    ASSERT_EQ(series.Stages.size(), 1u);
    const Stage& s = series.Stages[0];

    long double sizes = 0, weightedMeans = 0, weights = 0, weightedSigmas = 0;
    for (const Hand& b : batches) {
        const long double c4 = GammaC4(b.N), h = c4 * c4 / (1 - c4 * c4);
        sizes += b.N;
        weightedMeans += b.N * static_cast<long double>(b.Mean);
        weights += h;
        weightedSigmas += h * b.S / c4;
    }
    const long double grand = weightedMeans / sizes, sigma = weightedSigmas / weights;
    long double squares = 0;
    for (const Hand& b : batches) squares += (b.N - 1) * static_cast<long double>(b.S) * b.S + b.N * (b.Mean - grand) * (b.Mean - grand);
    const long double overall = std::sqrt(squares / (sizes - 1));

    EXPECT_EQ(s.Count, 4u);
    EXPECT_EQ(s.Sizes, 78);
    EXPECT_EQ(s.Charts, ChartStatus::Defined);
    EXPECT_EQ(s.Capability, CapabilityStatus::Defined);
    ExpectClose(s.GrandMean, grand, "grand mean");
    ExpectClose(s.SigmaWithin, sigma, "within sigma");
    // h = c4² / (1 − c4²) magnifies the reference's c4 error some thirty times, and where long double
    // is binary128 its lgamma is only as exact as a double's.
    ExpectClose(s.WithinDegrees, weights / 2, "within degrees", 1e-11);
    ExpectClose(s.SigmaOverall, overall, "overall sigma");
    ExpectClose(s.Cp, (upper - lower) / (6 * sigma), "Cp");
    ExpectClose(s.Cpk, std::min(upper - grand, grand - lower) / (3 * sigma), "Cpk");
    ExpectClose(s.Pp, (upper - lower) / (6 * overall), "Pp");
    ExpectClose(s.Ppk, std::min(upper - grand, grand - lower) / (3 * overall), "Ppk");
    // Bissell's interval about Ppk with N sizes and N - 1 degrees of freedom.
    const long double half = 1.959963984540054L * std::sqrt(1 / (9 * sizes) + s.Ppk * s.Ppk / (2 * (sizes - 1)));
    ExpectClose(s.PpkLow, s.Ppk - half, "Ppk low");
    ExpectClose(s.PpkHigh, s.Ppk + half, "Ppk high");
    EXPECT_LT(s.CpLow, s.Cp);
    EXPECT_GT(s.CpHigh, s.Cp);

    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Hand& b = batches[i];
        const PointFigures f = FiguresAt(s, series.Points[i]);
        const long double c4 = GammaC4(b.N), se = sigma / std::sqrt(static_cast<long double>(b.N));
        ExpectClose(f.MeanLow, grand - 3 * se, "mean low");
        ExpectClose(f.MeanHigh, grand + 3 * se, "mean high");
        ExpectClose(f.SCenter, c4 * sigma, "S centre");
        ExpectClose(f.SLow, c4 * sigma - 3 * sigma * std::sqrt(1 - c4 * c4), "S low");
        ExpectClose(f.SHigh, c4 * sigma + 3 * sigma * std::sqrt(1 - c4 * c4), "S high");
        EXPECT_NEAR(f.Z, static_cast<double>((b.Mean - grand) / se), 1e-9) << i;
        EXPECT_EQ(series.Points[i].Tag, i);
        EXPECT_EQ(series.Points[i].N, b.N);
    }
}

// A batch as the calculation leaves it, from its sizes.
CalcState Calculated(const std::vector<double>& sizes, double lower, double upper) {
    CalcState state;
    for (std::size_t i = 0; i < sizes.size(); ++i) state.Sizes[i + 1] = sizes[i];
    state.SampleSize = static_cast<std::int32_t>(sizes.size());
    state.LowerLimit = lower;
    state.UpperLimit = upper;
    test::RecorderView view;
    ComputeStatistics(state, view, ",");
    return state;
}

TEST(SeriesFigures, OverallSigmaIsThatOfAllTheSizesAboutTheGrandMean) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> size(20.0, 0.01);
    std::vector<std::vector<double>> batches;
    SeriesSet set;
    for (int b = 0; b < 40; ++b) {
        std::vector<double> sizes(static_cast<std::size_t>(15 + b % 11));
        const double shift = b % 2 == 0 ? 0.004 : -0.003;
        for (double& x : sizes) x = std::round((size(random) + shift) * 1000) / 1000;
        batches.push_back(sizes);
        set.Add(19.95, 20.05, "", FiguresOf(Calculated(sizes, 19.95, 20.05)), 0);
    }
    set.Finish();
    long double sum = 0, count = 0, squares = 0;
    for (const auto& sizes : batches)
        for (const double x : sizes) {
            sum += x;
            count += 1;
        }
    const Stage& s = set[0].Stages[0];
    for (const auto& sizes : batches)
        for (const double x : sizes) squares += (x - static_cast<long double>(s.GrandMean)) * (x - static_cast<long double>(s.GrandMean));
    ExpectClose(s.GrandMean, sum / count, "grand mean");
    EXPECT_NEAR(s.SigmaOverall / static_cast<double>(std::sqrt(squares / (count - 1))), 1.0, 1e-15);
}

TEST(SeriesFigures, OneBatchHasNoChartsButItsOwnPerformance) {
    const std::vector<double> sizes{19.973, 19.979, 19.973, 19.972, 19.968, 19.973, 19.984, 19.978, 19.983,
                                    19.977, 19.971, 19.966, 19.975, 19.980, 19.969, 19.974, 19.976, 19.970};
    const CalcState state = Calculated(sizes, 19.948, 20.0);
    SeriesSet set;
    set.Add(19.948, 20.0, "", FiguresOf(state), 5);
    set.Finish();
    const Stage& s = set[0].Stages[0];
    EXPECT_EQ(s.Charts, ChartStatus::OneBatch);
    EXPECT_TRUE(std::isnan(s.SigmaWithin));
    for (const double figure : {s.Cp, s.CpLow, s.CpHigh, s.Cpk, s.CpkLow, s.CpkHigh}) EXPECT_TRUE(std::isnan(figure));
    const PointFigures f = FiguresAt(s, set[0].Points[0]);
    for (const double figure : {f.MeanLow, f.MeanHigh, f.SCenter, f.SLow, f.SHigh, f.Z}) EXPECT_TRUE(std::isnan(figure));
    EXPECT_EQ(set[0].Points[0].Rules, 0);
    // The batch's own performance indices, as the batch report gives them.
    const Capability batch = ComputeCapability(state);
    EXPECT_EQ(s.GrandMean, state.MeanSize);
    EXPECT_NEAR(s.SigmaOverall / state.StdDev, 1.0, 1e-14);
    EXPECT_NEAR(s.Pp / batch.Pp, 1.0, 1e-13);
    EXPECT_NEAR(s.Ppk / batch.Ppk, 1.0, 1e-13);
    EXPECT_NEAR(s.PpkLow / batch.PpkLow, 1.0, 1e-13);
    EXPECT_NEAR(s.PpkHigh / batch.PpkHigh, 1.0, 1e-13);
}

TEST(SeriesFigures, ZeroSpreadAndLimitsNotInOrder) {
    // Every batch of equal sizes: no within sigma to chart; the overall S is defined while the means differ.
    const SeriesSet apart = OneSeries({{15, 20.0, 0}, {15, 20.1, 0}, {15, 20.0, 0}}, 19.9, 20.2);
    EXPECT_EQ(apart[0].Stages[0].Charts, ChartStatus::ZeroSpread);
    EXPECT_EQ(apart[0].Stages[0].SigmaWithin, 0.0);
    EXPECT_TRUE(std::isnan(apart[0].Stages[0].Cp));
    EXPECT_EQ(apart[0].Stages[0].Capability, CapabilityStatus::Defined);
    EXPECT_GT(apart[0].Stages[0].Pp, 0.0);
    EXPECT_TRUE(std::isnan(FiguresAt(apart[0].Stages[0], apart[0].Points[0]).Z));
    const SeriesSet same = OneSeries({{15, 20.0, 0}, {20, 20.0, 0}}, 19.9, 20.2);
    EXPECT_EQ(same[0].Stages[0].Capability, CapabilityStatus::ZeroSpread);
    EXPECT_TRUE(std::isnan(same[0].Stages[0].Pp));

    const SeriesSet swapped = OneSeries({{15, 20.0, 0.01}, {15, 20.01, 0.012}}, 20.2, 19.9);
    const Stage& s = swapped[0].Stages[0];
    EXPECT_EQ(s.Charts, ChartStatus::Defined);
    EXPECT_EQ(s.Capability, CapabilityStatus::LimitsNotOrdered);
    for (const double figure : {s.Cp, s.Cpk, s.Pp, s.Ppk, s.PpLow, s.PpkHigh}) EXPECT_TRUE(std::isnan(figure));
    EXPECT_FALSE(std::isnan(FiguresAt(s, swapped[0].Points[1]).MeanHigh));
}

TEST(SeriesSet, FormsSeriesByLimitsInTheOrderOfTheirFirstBatch) {
    SeriesSet set;
    const BatchFigures b = Figures({15, 20.0, 0.01});
    set.Add(20.0, 20.7, "", b, 1);
    set.Add(19.9, 20.1, "", b, 2);
    set.Add(20.0, 20.70, "", b, 3);
    set.Add(0.0, 1.0, "", b, 4);
    set.Add(-0.0, 1.0, "", b, 5);  // the same number as 0
    set.Add(19.9, 20.1000000001, "", b, 6);
    set.Finish();
    ASSERT_EQ(set.size(), 4u);
    const std::vector<std::vector<std::uint64_t>> tags{{1, 3}, {2}, {4, 5}, {6}};
    for (std::size_t k = 0; k < set.size(); ++k) {
        std::vector<std::uint64_t> got;
        for (std::size_t i = 0; i < set[k].Points.size(); ++i) got.push_back(set[k].Points[i].Tag);
        EXPECT_EQ(got, tags[k]) << k;
    }
    EXPECT_EQ(set[1].UpperLimit, 20.1);
}

TEST(SeriesSet, StagesSplitWhereTheLabelChangesAndRunsStopThere) {
    SeriesSet set;
    // Seven rising means: six in a row only across the tool change, where a new chart begins.
    const char* labels[] = {"", "", "", "нова фреза", "нова фреза", "нова фреза", "нова фреза", "", ""};
    const double means[] = {20.00, 20.01, 20.02, 20.03, 20.04, 20.05, 20.06, 19.98, 19.99};
    for (std::size_t i = 0; i < std::size(labels); ++i) set.Add(19.9, 20.1, labels[i], Figures({20, means[i], 0.01}), i);
    set.Add(19.9, 20.1, "", Figures({20, 20.0, 0.01}), 99);
    set.Finish();
    const Series& series = set[0];
    ASSERT_EQ(series.Stages.size(), 3u);
    EXPECT_EQ(series.Stages[0].Label, "");
    EXPECT_EQ(series.Stages[1].Label, "нова фреза");
    EXPECT_EQ(series.Stages[2].Label, "");  // a label seen before begins a stage of its own again
    EXPECT_EQ(series.Stages[0].First, 0u);
    EXPECT_EQ(series.Stages[0].Count, 3u);
    EXPECT_EQ(series.Stages[1].First, 3u);
    EXPECT_EQ(series.Stages[1].Count, 4u);
    EXPECT_EQ(series.Stages[2].First, 7u);
    EXPECT_EQ(series.Stages[2].Count, 3u);
    EXPECT_EQ(&StageOf(series, 2), &series.Stages[0]);
    EXPECT_EQ(&StageOf(series, 3), &series.Stages[1]);
    EXPECT_EQ(&StageOf(series, 9), &series.Stages[2]);
    // Each stage has its own centre line.
    EXPECT_DOUBLE_EQ(series.Stages[0].GrandMean, 20.01);
    EXPECT_DOUBLE_EQ(series.Stages[1].GrandMean, 20.045);
    EXPECT_DOUBLE_EQ(series.Stages[2].GrandMean, 19.99);
    for (std::size_t i = 0; i < series.Points.size(); ++i) EXPECT_FALSE(HasRule(series.Points[i].Rules, 3)) << i;
}

}  // namespace
}  // namespace brv::series
