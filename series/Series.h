#pragma once
// Series of batches and their control charts. The batches done with equal
// limit sizes (Dmin and Dmax as numbers) form a series, in reading order;
// series come in the order of their first batch. A series is split into
// stages where a batch's stage label differs from the batch before it in the
// series; every figure below is a stage's, from its own batches:
//   X̿  = Σ nᵢ x̄ᵢ / Σ nᵢ                                   grand mean
//   σ̂  = Σ hᵢ Sᵢ / c4(nᵢ) ÷ Σ hᵢ,  hᵢ = c4² / (1 − c4²)     within-batch sigma
//   X̄ chart: X̿ ± 3σ̂ / √nᵢ;  S chart: c4σ̂, max(0, c4σ̂ − 3σ̂√(1 − c4²)) … c4σ̂ + 3σ̂√(1 − c4²)
//   Cp = T / 6σ̂, Cpk = min(Dmax − X̿, X̿ − Dmin) / 3σ̂        within
//   Pp, Ppk the same with the overall S of all the stage's sizes about X̿
// Every intermediate is Extended with + − × ÷ and square roots only (c4 from
// a table), so the figures are the same bits on every processor; every kept
// figure is a double, and later figures read the kept double.
//
// What a series keeps of a batch is what its charts need (n, x̄, S, the
// rules met) and a tag of the caller's by which it finds the rest (the
// identification, file and line): 32 bytes a batch.
//
// A front-end with a list of batches (a file the window or the page opened)
// runs each through the calculation and adds the done ones, tagged with
// their place in the list:
//     SeriesSet set;
//     for each batch i whose calculation ran to its end, leaving `state`:
//         set.Add(state.LowerLimit, state.UpperLimit, batch.Stage, FiguresOf(state), i, SizesOf(state));
//     set.Finish();
// then draws each series with chart/SeriesChart and lists its points
// (RowOfPoint in series/SeriesText.h) beside the batch their tag names.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/CalcState.h"
#include "common/Extended.h"
#include "series/Histogram.h"
#include "series/PointList.h"
#include "stats/Capability.h"

namespace brv::series {

// What a series takes of one batch done.
struct BatchFigures {
    int N = 0;
    double Mean = 0, S = 0;   // the batch's own figures as its calculation kept them
    bool ZeroSpread = false;  // as the batch's capability figures say (stats/Capability.h)
    // Over its sizes: Σ (x − Mean) and Σ (x − Mean)², for the overall S.
    Extended Deviations = 0, SquaredDeviations = 0;
};

// From Sizes[1..SampleSize], MeanSize and StdDev as the calculation left them.
BatchFigures FiguresOf(const CalcState& state);
// Sizes[1..SampleSize], for the histogram.
std::span<const double> SizesOf(const CalcState& state);

struct Point {
    double Mean = 0, S = 0;
    std::uint64_t Tag = 0;  // the caller's
    std::uint8_t N = 0;
    std::uint8_t Rules = 0;  // the X̄ chart's rules met here (Rules.h)
    bool SOutside = false;   // the S chart's rule: S outside its limits
    bool ZeroSpread = false;
};
static_assert(sizeof(Point) <= 32);

// Whether a stage has a within sigma, and with it limits and rules.
enum class ChartStatus {
    Defined,
    OneBatch,    // a single batch: no within sigma
    ZeroSpread,  // every batch's spread is zero: the limits would be rounding noise
};

// The sums a stage gathers from its batches as they come.
struct StageSums {
    long Sizes = 0;                                                      // Σ n
    Extended WeightedMeans = 0;                                          // Σ n x̄
    Extended WeightedSigmas = 0, Weights = 0;                            // Σ h S / c4, Σ h
    Extended Deviations = 0, MeanDeviations = 0, SquaredDeviations = 0;  // Σ D, Σ x̄ D, Σ Q
    bool AllZeroSpread = true;
    bool SameMeans = true;
    double FirstMean = 0;
};

// NaN marks a figure that is not defined.
struct Stage {
    std::string Label;
    std::size_t First = 0, Count = 0;  // the series' points [First, First + Count)
    long Sizes = 0;                    // Σ n
    ChartStatus Charts = ChartStatus::OneBatch;
    CapabilityStatus Capability = CapabilityStatus::Defined;  // of Pp, Ppk (Cp, Cpk need Charts too)
    double GrandMean = 0;
    double SigmaWithin = 0;    // NaN for one batch
    double WithinDegrees = 0;  // Σ h / 2: the within sigma's degrees of freedom (its variance is σ² / Σ h)
    double SigmaOverall = 0;
    double Cp, CpLow, CpHigh, Cpk, CpkLow, CpkHigh;
    double Pp, PpLow, PpHigh, Ppk, PpkLow, PpkHigh;
    long FlaggedPoints = 0, SFlaggedPoints = 0;  // points with some X̄ rule / the S rule
    StageSums Sums;
};

// A point's limits and z in its stage; NaN when the stage has no charts.
struct PointFigures {
    double MeanLow, MeanHigh;
    double SCenter, SLow, SHigh;
    double Z;
};

struct Series {
    double LowerLimit = 0, UpperLimit = 0;
    std::vector<Stage> Stages;
    BlockList<Point> Points;
    SizeHistogram LastStageSizes;  // the sizes of the last stage, when the set keeps them
};

PointFigures FiguresAt(const Stage& stage, const Point& point);

// The stage a point belongs to.
const Stage& StageOf(const Series& series, std::size_t point);

class SeriesSet {
public:
    // Whether each series counts the sizes of its last stage for a histogram
    // (on by default; numbers alone do without).
    void KeepHistograms(bool keep) { keepHistograms_ = keep; }

    // A batch done, in reading order; `stage` is its stage label, `sizes` its sizes (for the histogram).
    void Add(double lowerLimit, double upperLimit, std::string_view stage, const BatchFigures& batch, std::uint64_t tag,
             std::span<const double> sizes = {});
    // Every stage's figures, limits and rules, once all batches are in.
    void Finish();

    std::size_t size() const { return series_.size(); }
    const Series& operator[](std::size_t i) const { return series_[i]; }
    std::vector<Series>::const_iterator begin() const { return series_.begin(); }
    std::vector<Series>::const_iterator end() const { return series_.end(); }

private:
    std::size_t SeriesFor(double lowerLimit, double upperLimit);

    std::vector<Series> series_;
    struct Key {
        std::uint64_t Lower, Upper;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, std::size_t, KeyHash> index_;
    std::size_t last_ = SIZE_MAX;
    bool keepHistograms_ = true;
    Key lastKey_{};
};

}  // namespace brv::series
