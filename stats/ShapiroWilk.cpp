#include "ShapiroWilk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <vector>

#include "common/Extended.h"
#include "stats/ExactMath.h"

namespace brv {
namespace {

using namespace extended_literals;

constexpr Extended Sqrt1_2 = 0.707106781186547524401_x;
constexpr Extended SixOverPi = 1.90985931710274402923_x;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// c[0] + c[1] x + c[2] x^2 + ...
Extended Polynomial(std::initializer_list<Extended> c, Extended x) {
    Extended sum = 0;
    for (auto it = c.end(); it != c.begin();) sum = sum * x + *--it;
    return sum;
}

// Coefficients a[0..n/2-1] for the smallest n/2 order statistics taken with
// a minus sign and the largest with a plus sign: a[0] belongs to x(1) and
// x(n). Normalised so that the sum of squares over all n is 1; the middle
// value of an odd sample has coefficient 0.
std::vector<Extended> ComputeCoefficients(std::size_t n) {
    const std::size_t half = n / 2;
    std::vector<Extended> a(half);
    if (n == 3) {
        a[0] = Sqrt1_2;
        return a;
    }
    // Blom's normal scores of the largest order statistics, m[0] the largest.
    std::vector<Extended> m(half);
    Extended sumSquares = 0;
    const Extended count = n;
    for (std::size_t i = 0; i < half; ++i) {
        m[i] = -NormalQuantile((Extended(i + 1) - 0.375_x) / (count + 0.25_x));
        sumSquares += m[i] * m[i];
    }
    sumSquares *= 2;
    const Extended norm = Sqrt(sumSquares);
    const Extended u = 1 / Sqrt(count);
    // Royston's corrections of the two extreme coefficients, polynomials in 1/sqrt(n).
    a[0] = m[0] / norm + Polynomial({0, 0.221157_x, -0.147981_x, -2.071190_x, 4.434685_x, -2.706056_x}, u);
    std::size_t first = 1;
    Extended rest = sumSquares - 2 * m[0] * m[0];
    Extended restOfA = 1 - 2 * a[0] * a[0];
    if (n > 5) {
        a[1] = m[1] / norm + Polynomial({0, 0.042981_x, -0.293762_x, -1.752461_x, 5.682633_x, -3.582633_x}, u);
        first = 2;
        rest -= 2 * m[1] * m[1];
        restOfA -= 2 * a[1] * a[1];
    }
    // The others are the normal scores, scaled so that the squares sum to 1.
    const Extended scale = Sqrt(rest / restOfA);
    for (std::size_t i = first; i < half; ++i) a[i] = m[i] / scale;
    return a;
}

// The coefficients depend on n alone: those of the sample sizes met in
// practice are computed once and kept (a quarter of a batch's figures
// otherwise goes into their normal scores).
constexpr std::size_t KeptSizes = 64;

const std::vector<Extended>& Coefficients(std::size_t n, std::vector<Extended>& scratch) {
    if (n >= KeptSizes) {
        scratch = ComputeCoefficients(n);
        return scratch;
    }
    static std::array<std::once_flag, KeptSizes> computed;
    static std::array<std::vector<Extended>, KeptSizes> kept;
    std::call_once(computed[n], [n] { kept[n] = ComputeCoefficients(n); });
    return kept[n];
}

// Royston's p-value of W for a sample of n; 1 - W is passed on its own so
// that it keeps its precision when W is close to 1.
Extended PValue(std::size_t n, Extended oneMinusW) {
    if (n == 3) {
        // Exact: p = 6/pi (asin(sqrt(W)) - pi/3) = 1 - 6/pi asin(sqrt(1 - W)),
        // the second form free of cancellation; W is at least 3/4.
        const Extended p = 1 - SixOverPi * Asin(Sqrt(oneMinusW));
        return std::clamp(p, Extended(0), Extended(1));
    }
    const Extended count = n;
    const Extended y = Log(oneMinusW);
    if (n <= 11) {
        // -log(gamma - log(1 - W)) is close to normal; past gamma the
        // transform's limit is an upper tail of 0.
        const Extended gamma = Polynomial({-2.273_x, 0.459_x}, count);
        if (y >= gamma) return 0;
        const Extended mean = Polynomial({0.5440_x, -0.39978_x, 0.025054_x, -0.0006714_x}, count);
        const Extended sd = Exp(Polynomial({1.3822_x, -0.77857_x, 0.062767_x, -0.0020322_x}, count));
        return NormalUpperTail((-Log(gamma - y) - mean) / sd);
    }
    // log(1 - W) is close to normal, its mean and sd polynomials in log n.
    const Extended u = Log(count);
    const Extended mean = Polynomial({-1.5861_x, -0.31082_x, -0.083751_x, 0.0038915_x}, u);
    const Extended sd = Exp(Polynomial({-0.4803_x, -0.082676_x, 0.0030302_x}, u));
    return NormalUpperTail((y - mean) / sd);
}

}  // namespace

ShapiroWilkResult ShapiroWilk(std::span<const double> sample) {
    const std::size_t n = sample.size();
    if (n < 3) return {NaN, NaN};
    std::vector<double> x(sample.begin(), sample.end());
    if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); })) return {NaN, NaN};
    std::sort(x.begin(), x.end());
    if (x.front() == x.back()) return {NaN, NaN};

    Extended sum = 0;
    for (double v : x) sum += v;
    const Extended mean = sum / Extended(n);
    Extended squares = 0;
    for (double v : x) squares += (v - mean) * (v - mean);

    // W is the squared correlation of the ordered sample with the
    // coefficients; since these sum to 0, no centring is needed here.
    std::vector<Extended> scratch;
    const std::vector<Extended>& a = Coefficients(n, scratch);
    Extended product = 0, aSquares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        product += a[i] * (Extended(x[n - 1 - i]) - x[i]);
        aSquares += 2 * a[i] * a[i];
    }
    // 1 - W as a product of two factors keeps its digits when W is close to 1.
    const Extended root = Sqrt(aSquares * squares);
    const Extended oneMinusW = std::max(Extended(0), (root - product) * (root + product) / (aSquares * squares));
    const Extended w = 1 - oneMinusW;
    return {ToDouble(w), ToDouble(PValue(n, oneMinusW))};
}

}  // namespace brv
