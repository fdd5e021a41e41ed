/*
 * Groups batches into series by limit sizes and into stages by label, then turns each stage's sums
 * into control limits, rule flags and capability indices. It works in two passes: Add only gathers
 * sums and points, because the grand mean and sigma the limits rest on are not known until the
 * last batch is in; Finish then takes each stage and reads its points again. FinishStage fills a
 * stage in a fixed order, since FiguresAt and ComputeCapability read the fields set before them.
 */
#include "Series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "series/C4.h"
#include "series/Intervals.h"
#include "series/Rules.h"

namespace brv::series {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A figure kept as a double; one beyond the double range is not defined.
double Keep(Extended value) {
    if (!IsFinite(value)) return NaN;
    const double kept = ToDouble(value);
    return std::isinf(kept) ? NaN : kept;
}

// -0 is 0. (std::bit_cast is not in every library the core is built with.)
std::uint64_t KeyBits(double limit) { return __builtin_bit_cast(std::uint64_t, limit == 0 ? 0.0 : limit); }

void SetUndefined(Stage& s) {
    s.Cp = s.CpLow = s.CpHigh = s.Cpk = s.CpkLow = s.CpkHigh = NaN;
    s.Pp = s.PpLow = s.PpHigh = s.Ppk = s.PpkLow = s.PpkHigh = NaN;
}

// The distance of the grand mean from the nearer limit, over k sigma: Cpk or Ppk.
Extended NearerLimitIndex(const Series& series, double grandMean, double sigma) {
    // The smaller distance is negative once the mean lies outside the limits: limits 10 and 20,
    // mean 21 and sigma 1 give min(−1, 11) / 3 ≈ −0.33.
    const Extended upper = Extended(series.UpperLimit) - grandMean, lower = Extended(grandMean) - series.LowerLimit;
    return std::min(upper, lower) / (Extended(3) * sigma);
}

// Expects the sigmas, Charts and Capability to be set already. The within half needs Charts
// defined and the overall half Capability defined, so a single batch with spread gets Pp and Ppk
// but no Cp.
void ComputeCapability(const Series& series, Stage& s) {
    SetUndefined(s);
    // The negated form also catches a NaN limit, which a plain <= would let through.
    if (!(series.UpperLimit > series.LowerLimit)) {
        s.Capability = CapabilityStatus::LimitsNotOrdered;
        return;
    }
    const Extended tolerance = Extended(series.UpperLimit) - series.LowerLimit;
    const Extended sizes = Extended(s.Sizes);
    if (s.Charts == ChartStatus::Defined) {
        const Extended degrees = s.WithinDegrees;
        const Extended cp = tolerance / (Extended(6) * s.SigmaWithin);
        s.Cp = Keep(cp);
        const Interval cpRange = SpreadIndexInterval(s.Cp, degrees);
        s.CpLow = Keep(cpRange.Low), s.CpHigh = Keep(cpRange.High);
        s.Cpk = Keep(NearerLimitIndex(series, s.GrandMean, s.SigmaWithin));
        const Interval cpkRange = BissellInterval(s.Cpk, sizes, degrees);
        s.CpkLow = Keep(cpkRange.Low), s.CpkHigh = Keep(cpkRange.High);
    }
    if (s.Capability != CapabilityStatus::Defined) return;
    const Extended degrees = Extended(s.Sizes - 1);
    s.Pp = Keep(tolerance / (Extended(6) * s.SigmaOverall));
    const Interval ppRange = SpreadIndexInterval(s.Pp, degrees);
    s.PpLow = Keep(ppRange.Low), s.PpHigh = Keep(ppRange.High);
    s.Ppk = Keep(NearerLimitIndex(series, s.GrandMean, s.SigmaOverall));
    const Interval ppkRange = BissellInterval(s.Ppk, sizes, degrees);
    s.PpkLow = Keep(ppkRange.Low), s.PpkHigh = Keep(ppkRange.High);
    // A spread negligible against the tolerance gives indices no double holds.
    for (const double figure : {s.Pp, s.PpLow, s.PpHigh, s.Ppk, s.PpkLow, s.PpkHigh}) {
        // One NaN among the overall figures withdraws all twelve indices, Cp and Cpk included.
        if (std::isnan(figure)) {
            s.Capability = CapabilityStatus::OutOfRange;
            SetUndefined(s);
            return;
        }
    }
}

// Meant to run once for a stage, because the flagged counts are added to and not cleared here.
void FinishStage(Series& series, Stage& s) {
    const StageSums& sums = s.Sums;
    s.Sizes = sums.Sizes;
    s.GrandMean = Keep(sums.WeightedMeans / Extended(sums.Sizes));
    s.WithinDegrees = Keep(sums.Weights / Extended(2));
    // With equal batch sizes the weights cancel: S of 0.010 and 0.014 with c4 = 0.94 give 0.012 /
    // 0.94 ≈ 0.0128.
    s.SigmaWithin = s.Count >= 2 ? Keep(sums.WeightedSigmas / sums.Weights) : NaN;
    // The count is tested first, so a lone batch without spread reads as OneBatch.
    s.Charts = s.Count < 2 ? ChartStatus::OneBatch : sums.AllZeroSpread ? ChartStatus::ZeroSpread : ChartStatus::Defined;

    // The overall sum of squares about X̿, from each batch's about its own
    // mean: Σ (x − X̿)² = Σᵢ [Qᵢ + 2 (x̄ᵢ − X̿) Dᵢ + nᵢ (x̄ᵢ − X̿)²].
    Extended between = 0;
    for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
        const Point& p = series.Points[i];
        const Extended d = Extended(p.Mean) - s.GrandMean;
        between += Extended(static_cast<int>(p.N)) * d * d;
    }
    // Batches {1, 3} and {5, 7} have Q = 2 each, D = 0 and X̿ = 4, so squares = 4 + 0 + 16 = 20,
    // the same as 9 + 1 + 1 + 9 taken directly. The middle term matters when a mean was rounded to
    // a double and its deviations do not quite cancel.
    Extended squares = sums.SquaredDeviations + Extended(2) * (sums.MeanDeviations - Extended(s.GrandMean) * sums.Deviations) + between;
    // Rounding could leave a tiny negative sum, which has no square root.
    if (squares < Extended(0)) squares = 0;
    s.SigmaOverall = Keep(Sqrt(squares / Extended(sums.Sizes - 1)));
    // Batches without spread but with different means still have an overall sigma, so Pp stays
    // defined while the charts are not.
    s.Capability = sums.AllZeroSpread && sums.SameMeans ? CapabilityStatus::ZeroSpread : CapabilityStatus::Defined;

    if (s.Charts == ChartStatus::Defined) {
        // A fresh RuleCheck for the stage keeps runs from crossing its start; the points must go
        // in reading order.
        RuleCheck rules;
        for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
            Point& p = series.Points[i];
            const PointFigures f = FiguresAt(s, p);
            p.Rules = rules.Next(p.Mean, f.Z);
            p.SOutside = p.S < f.SLow || p.S > f.SHigh;
            s.FlaggedPoints += p.Rules != 0;
            s.SFlaggedPoints += p.SOutside;
        }
    }
    ComputeCapability(series, s);
}

}  // namespace

BatchFigures FiguresOf(const CalcState& state) {
    BatchFigures f;
    f.N = state.SampleSize;
    f.Mean = state.MeanSize;
    f.S = state.StdDev;
    const std::span<const double> sizes = SizesOf(state);
    f.ZeroSpread = SpreadIsZero(sizes, state.StdDev);
    for (const double size : sizes) {
        const Extended d = Extended(size) - state.MeanSize;
        f.Deviations += d;
        f.SquaredDeviations += d * d;
    }
    return f;
}

// Slot 0 is skipped because the sizes count from 1, and a SampleSize out of range is clamped. The
// span points into the state, so it must not outlive it.
std::span<const double> SizesOf(const CalcState& state) {
    return {state.Sizes.data() + 1, static_cast<std::size_t>(std::clamp(state.SampleSize, 0, MostSizes))};
}

PointFigures FiguresAt(const Stage& s, const Point& p) {
    if (s.Charts != ChartStatus::Defined) return {NaN, NaN, NaN, NaN, NaN, NaN};
    const Extended sigma = s.SigmaWithin, grand = s.GrandMean;
    const Extended spread = Extended(3) * sigma / Sqrt(Extended(static_cast<int>(p.N)));
    const Extended c4 = C4(p.N);
    const Extended center = c4 * sigma;
    const Extended sHalf = Extended(3) * sigma * Sqrt(Extended(1) - c4 * c4);
    const Extended sLow = center - sHalf;
    PointFigures f;
    f.MeanLow = Keep(grand - spread);
    f.MeanHigh = Keep(grand + spread);
    f.SCenter = Keep(center);
    // S cannot be negative. For N = 5, c4 ≈ 0.94 and the half width is about 1.02 sigma, so the
    // lower limit becomes 0.
    f.SLow = sLow > Extended(0) ? Keep(sLow) : 0.0;
    f.SHigh = Keep(center + sHalf);
    f.Z = Keep((Extended(p.Mean) - grand) / (sigma / Sqrt(Extended(static_cast<int>(p.N)))));
    return f;
}

const Stage& StageOf(const Series& series, std::size_t point) {
    // Finds the first stage starting after the point and steps back one: with stages starting at
    // 0, 4 and 9, point 4 stops at 9 and yields the stage at 4. Add starts the first stage at 0,
    // so a valid point has a stage before `after`.
    const auto after = std::upper_bound(series.Stages.begin(), series.Stages.end(), point,
                                        [](std::size_t i, const Stage& stage) { return i < stage.First; });
    return *(after - 1);
}

std::size_t SeriesSet::KeyHash::operator()(const Key& key) const {
    return static_cast<std::size_t>((key.Lower * 0x9E3779B97F4A7C15u) ^ (key.Upper + 0x632BE59BD9B4E019u + (key.Lower >> 29)));
}

// Returns an index, not a reference, because a new series can move the vector's elements. A batch
// with the same limits as the one before skips the map.
std::size_t SeriesSet::SeriesFor(double lowerLimit, double upperLimit) {
    const Key key{KeyBits(lowerLimit), KeyBits(upperLimit)};
    if (last_ != SIZE_MAX && key == lastKey_) return last_;
    const auto [at, added] = index_.try_emplace(key, series_.size());
    if (added) {
        Series& series = series_.emplace_back();
        series.LowerLimit = lowerLimit;
        series.UpperLimit = upperLimit;
        series.LastStageSizes = SizeHistogram(upperLimit - lowerLimit);
    }
    lastKey_ = key;
    return last_ = at->second;
}

void SeriesSet::Add(double lowerLimit, double upperLimit, std::string_view stageLabel, const BatchFigures& batch, std::uint64_t tag,
                    std::span<const double> sizes) {
    Series& series = series_[SeriesFor(lowerLimit, upperLimit)];
    // Only the latest stage is compared, so labels A, A, B, A make three stages, not two.
    if (series.Stages.empty() || series.Stages.back().Label != stageLabel) {
        Stage& stage = series.Stages.emplace_back();
        stage.Label.assign(stageLabel);
        stage.First = series.Points.size();
        stage.Sums.FirstMean = batch.Mean;
        series.LastStageSizes.Clear();
    }
    if (keepHistograms_) series.LastStageSizes.Add(sizes);
    Stage& stage = series.Stages.back();
    ++stage.Count;
    StageSums& sums = stage.Sums;
    sums.Sizes += batch.N;
    sums.WeightedMeans += Extended(batch.N) * batch.Mean;
    const Extended weight = WeightOf(batch.N);
    sums.WeightedSigmas += weight * batch.S / C4(batch.N);
    sums.Weights += weight;
    sums.Deviations += batch.Deviations;
    sums.MeanDeviations += Extended(batch.Mean) * batch.Deviations;
    sums.SquaredDeviations += batch.SquaredDeviations;
    sums.AllZeroSpread = sums.AllZeroSpread && batch.ZeroSpread;
    sums.SameMeans = sums.SameMeans && batch.Mean == sums.FirstMean;

    Point point;
    point.Mean = batch.Mean;
    point.S = batch.S;
    point.Tag = tag;
    point.N = static_cast<std::uint8_t>(batch.N);
    point.ZeroSpread = batch.ZeroSpread;
    series.Points.push_back(point);
}

// Call after the last Add; until then Charts keeps its OneBatch default and FiguresAt returns NaN.
void SeriesSet::Finish() {
    for (Series& series : series_)
        for (Stage& stage : series.Stages) FinishStage(series, stage);
}

}  // namespace brv::series
