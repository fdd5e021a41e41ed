#include "ShapiroWilk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

namespace brv {
namespace {

using Real = long double;

constexpr Real Sqrt1_2 = 0.707106781186547524400844362104849039L;
constexpr Real Pi = 3.14159265358979323846264338327950288L;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// c[0] + c[1] x + c[2] x^2 + ...
Real Polynomial(std::initializer_list<Real> c, Real x) {
    Real sum = 0;
    for (auto it = c.end(); it != c.begin();) sum = sum * x + *--it;
    return sum;
}

// Coefficients a[0..n/2-1] for the smallest n/2 order statistics taken with
// a minus sign and the largest with a plus sign: a[0] belongs to x(1) and
// x(n). Normalised so that the sum of squares over all n is 1; the middle
// value of an odd sample has coefficient 0.
std::vector<Real> Coefficients(std::size_t n) {
    const std::size_t half = n / 2;
    std::vector<Real> a(half);
    if (n == 3) {
        a[0] = Sqrt1_2;
        return a;
    }
    // Blom's normal scores of the largest order statistics, m[0] the largest.
    std::vector<Real> m(half);
    Real sumSquares = 0;
    const Real count = static_cast<Real>(n);
    for (std::size_t i = 0; i < half; ++i) {
        m[i] = -NormalQuantile((static_cast<Real>(i + 1) - 0.375L) / (count + 0.25L));
        sumSquares += m[i] * m[i];
    }
    sumSquares *= 2;
    const Real norm = std::sqrt(sumSquares);
    const Real u = 1 / std::sqrt(count);
    // Royston's corrections of the two extreme coefficients, polynomials in 1/sqrt(n).
    a[0] = m[0] / norm + Polynomial({0, 0.221157L, -0.147981L, -2.071190L, 4.434685L, -2.706056L}, u);
    std::size_t first = 1;
    Real rest = sumSquares - 2 * m[0] * m[0];
    Real restOfA = 1 - 2 * a[0] * a[0];
    if (n > 5) {
        a[1] = m[1] / norm + Polynomial({0, 0.042981L, -0.293762L, -1.752461L, 5.682633L, -3.582633L}, u);
        first = 2;
        rest -= 2 * m[1] * m[1];
        restOfA -= 2 * a[1] * a[1];
    }
    // The others are the normal scores, scaled so that the squares sum to 1.
    const Real scale = std::sqrt(rest / restOfA);
    for (std::size_t i = first; i < half; ++i) a[i] = m[i] / scale;
    return a;
}

// Royston's p-value of W for a sample of n; 1 - W is passed on its own so
// that it keeps its precision when W is close to 1.
Real PValue(std::size_t n, Real w, Real oneMinusW) {
    if (n == 3) {
        // Exact: W is at least 3/4, and asin(sqrt(3/4)) = pi/3.
        const Real p = 6 / Pi * (std::asin(std::sqrt(w)) - Pi / 3);
        return std::clamp(p, Real{0}, Real{1});
    }
    const Real count = static_cast<Real>(n);
    const Real y = std::log(oneMinusW);
    if (n <= 11) {
        // -log(gamma - log(1 - W)) is close to normal; past gamma the
        // transform's limit is an upper tail of 0.
        const Real gamma = Polynomial({-2.273L, 0.459L}, count);
        if (y >= gamma) return 0;
        const Real mean = Polynomial({0.5440L, -0.39978L, 0.025054L, -0.0006714L}, count);
        const Real sd = std::exp(Polynomial({1.3822L, -0.77857L, 0.062767L, -0.0020322L}, count));
        return NormalUpperTail((-std::log(gamma - y) - mean) / sd);
    }
    // log(1 - W) is close to normal, its mean and sd polynomials in log n.
    const Real u = std::log(count);
    const Real mean = Polynomial({-1.5861L, -0.31082L, -0.083751L, 0.0038915L}, u);
    const Real sd = std::exp(Polynomial({-0.4803L, -0.082676L, 0.0030302L}, u));
    return NormalUpperTail((y - mean) / sd);
}

}  // namespace

long double NormalQuantile(long double p) {
    if (!(p >= 0 && p <= 1)) return std::numeric_limits<long double>::quiet_NaN();
    if (p == 0) return -std::numeric_limits<long double>::infinity();
    if (p == 1) return std::numeric_limits<long double>::infinity();
    const Real q = p - 0.5L;
    if (std::fabs(q) <= 0.425L) {
        const Real r = 0.180625L - q * q;
        return q *
               Polynomial({3.3871328727963666080e0L, 1.3314166789178437745e+2L, 1.9715909503065514427e+3L, 1.3731693765509461125e+4L,
                           4.5921953931549871457e+4L, 6.7265770927008700853e+4L, 3.3430575583588128105e+4L, 2.5090809287301226727e+3L},
                          r) /
               Polynomial({1.0L, 4.2313330701600911252e+1L, 6.8718700749205790830e+2L, 5.3941960214247511077e+3L, 2.1213794301586595867e+4L,
                           3.9307895800092710610e+4L, 2.8729085735721942674e+4L, 5.2264952788528545610e+3L},
                          r);
    }
    Real r = std::sqrt(-std::log(q < 0 ? p : 1 - p));
    Real value;
    if (r <= 5) {
        r -= 1.6L;
        value = Polynomial({1.42343711074968357734e0L, 4.63033784615654529590e0L, 5.76949722146069140550e0L, 3.64784832476320460504e0L,
                            1.27045825245236838258e0L, 2.41780725177450611770e-1L, 2.27238449892691845833e-2L, 7.74545014278341407640e-4L},
                           r) /
                Polynomial({1.0L, 2.05319162663775882187e0L, 1.67638483018380384940e0L, 6.89767334985100004550e-1L,
                            1.48103976427480074590e-1L, 1.51986665636164571966e-2L, 5.47593808499534494600e-4L, 1.05075007164441684324e-9L},
                           r);
    } else {
        r -= 5;
        value =
            Polynomial({6.65790464350110377720e0L, 5.46378491116411436990e0L, 1.78482653991729133580e0L, 2.96560571828504891230e-1L,
                        2.65321895265761230930e-2L, 1.24266094738807843860e-3L, 2.71155556874348757815e-5L, 2.01033439929228813265e-7L},
                       r) /
            Polynomial({1.0L, 5.99832206555887937690e-1L, 1.36929880922735805310e-1L, 1.48753612908506148525e-2L,
                        7.86869131145613259100e-4L, 1.84631831751005468180e-5L, 1.42151175831644588870e-7L, 2.04426310338993978564e-15L},
                       r);
    }
    return q < 0 ? -value : value;
}

long double NormalUpperTail(long double z) { return std::erfc(z * Sqrt1_2) / 2; }

ShapiroWilkResult ShapiroWilk(std::span<const double> sample) {
    const std::size_t n = sample.size();
    if (n < 3) return {NaN, NaN};
    std::vector<double> x(sample.begin(), sample.end());
    if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); })) return {NaN, NaN};
    std::sort(x.begin(), x.end());
    if (x.front() == x.back()) return {NaN, NaN};

    Real sum = 0;
    for (double v : x) sum += v;
    const Real mean = sum / static_cast<Real>(n);
    Real squares = 0;
    for (double v : x) squares += (v - mean) * (v - mean);

    // W is the squared correlation of the ordered sample with the
    // coefficients; since these sum to 0, no centring is needed here.
    const std::vector<Real> a = Coefficients(n);
    Real product = 0, aSquares = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        product += a[i] * (Real{x[n - 1 - i]} - x[i]);
        aSquares += 2 * a[i] * a[i];
    }
    // 1 - W as a product of two factors keeps its digits when W is close to 1.
    const Real root = std::sqrt(aSquares * squares);
    const Real oneMinusW = std::max(Real{0}, (root - product) * (root + product) / (aSquares * squares));
    const Real w = 1 - oneMinusW;
    return {static_cast<double>(w), static_cast<double>(PValue(n, w, oneMinusW))};
}

}  // namespace brv
