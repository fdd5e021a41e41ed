#pragma once
// The sizes of a series' stage counted in fine bins as they come, so that
// its histogram needs no size kept: bins of a power-of-two width (about a
// two-hundredth of the tolerance field) over the span the sizes reach,
// merged pairwise into bins twice as wide whenever the span would pass
// MaxBins. Every step is exact (scaling by a power of two and rounding
// down), so the counts are the same on every processor.
#include <cstdint>
#include <span>
#include <vector>

namespace brv::series {

class SizeHistogram {
public:
    static constexpr std::size_t MaxBins = 4096;

    // `tolerance` (Dmax − Dmin) sets the first width; without one (not
    // positive) the first size does.
    explicit SizeHistogram(double tolerance = 0) : tolerance_(tolerance) {}

    void Add(std::span<const double> sizes);
    void Clear() { *this = SizeHistogram(tolerance_); }

    long Count() const { return count_; }
    double Smallest() const { return smallest_; }
    double Largest() const { return largest_; }
    // Counts()[k] holds the sizes in [(First() + k) · Width(), (First() + k + 1) · Width()).
    double Width() const { return width_; }
    std::int64_t First() const { return first_; }
    const std::vector<std::uint32_t>& Counts() const { return counts_; }

private:
    void Widen();
    void Take(std::int64_t bin);

    double tolerance_;
    double width_ = 0;
    std::int64_t first_ = 0;
    std::vector<std::uint32_t> counts_;
    long count_ = 0;
    double smallest_ = 0, largest_ = 0;
};

}  // namespace brv::series
