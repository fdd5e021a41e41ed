/*
 * Counts sizes into bins without keeping them. Add fixes the bin width at the first finite size,
 * turns each size into a bin number and passes it to Take, which extends the counts at either end
 * or has Widen merge them in pairs.
 */
#include "Histogram.h"

#include <algorithm>
#include <cmath>

namespace brv::series {
namespace {

// The largest power of two not above `value` (> 0).
double PowerOfTwoBelow(double value) {
    int exponent = 0;
    // For 0.3 = 0.6 · 2^-1 the exponent is -1 and the result 2^-2 = 0.25.
    std::frexp(value, &exponent);  // value = m · 2^exponent, 0.5 <= m < 1
    return std::ldexp(1.0, exponent - 1);
}

// floor(size / width) for a power-of-two width, within a range whose spans fit.
std::int64_t BinOf(double size, double width) {
    const double index = std::floor(size / width);
    constexpr double limit = 1.0e18;
    return static_cast<std::int64_t>(index < -limit ? -limit : index > limit ? limit : index);
}

// floor(k / 2) for negative k too.
std::int64_t Half(std::int64_t k) { return k >= 0 ? k / 2 : -((-k + 1) / 2); }

}  // namespace

void SizeHistogram::Take(std::int64_t bin) {
    for (;;) {
        if (counts_.empty()) {
            first_ = bin;
            counts_.assign(1, 1);
            return;
        }
        const std::int64_t last = first_ + static_cast<std::int64_t>(counts_.size()) - 1;
        if (bin >= first_ && bin <= last) {
            ++counts_[static_cast<std::size_t>(bin - first_)];
            return;
        }
        const std::int64_t from = std::min(bin, first_), to = std::max(bin, last);
        // With bins 0 to 4095 full, bin 4096 makes the difference 4096, so the bins merge to 0 to
        // 2047 and the new one becomes 2048.
        if (static_cast<std::uint64_t>(to - from) < MaxBins) {
            if (bin < first_) {
                counts_.insert(counts_.begin(), static_cast<std::size_t>(first_ - bin), 0);
                first_ = bin;
            } else {
                counts_.resize(static_cast<std::size_t>(bin - first_ + 1), 0);
            }
            continue;
        }
        Widen();
        // The bin must be halved along with the width, or it would count at twice its place.
        bin = Half(bin);
    }
}

void SizeHistogram::Add(std::span<const double> sizes) {
    for (const double size : sizes) {
        if (!std::isfinite(size)) continue;
        if (width_ == 0) {
            // A tolerance of 0.05 gives 0.00025, hence a width of 2^-12; a first size of 0 without
            // tolerance falls back to 1/65536.
            const double scale = tolerance_ > 0 && std::isfinite(tolerance_) ? tolerance_ / 200 : std::fabs(size) / 65536;
            width_ = PowerOfTwoBelow(scale > 0 && std::isfinite(scale) ? scale : 1.0 / 65536);
            smallest_ = largest_ = size;
        }
        smallest_ = std::fmin(smallest_, size);
        largest_ = std::fmax(largest_, size);
        Take(BinOf(size, width_));
        ++count_;
    }
}

void SizeHistogram::Widen() {
    // Bins -3 to 0 become -2 to 0: -3 goes to -2, both -2 and -1 to -1, and 0 stays.
    const std::int64_t first = Half(first_), last = Half(first_ + static_cast<std::int64_t>(counts_.size()) - 1);
    std::vector<std::uint32_t> wider(static_cast<std::size_t>(last - first + 1), 0);
    for (std::size_t k = 0; k < counts_.size(); ++k)
        wider[static_cast<std::size_t>(Half(first_ + static_cast<std::int64_t>(k)) - first)] += counts_[k];
    counts_.swap(wider);
    first_ = first;
    width_ *= 2;
}

}  // namespace brv::series
