#pragma once
// The capability figures as people read them in a report, a results sheet or
// the window's copied results: names in Ukrainian, numbers by FormatFixed with
// the regional separator. One place, so that every output shows the same text.
#include <string>
#include <string_view>
#include <vector>

#include "stats/Capability.h"

namespace brv {

struct TextRow {
    std::string_view Name;  // a fixed text of the program
    std::string Value;
};

// What every output shows for a figure that is not defined.
inline constexpr std::string_view NotDefinedText = "не визначено";

// A figure in fixed notation with exactly `decimals` places, rounded half
// away from zero on the exact binary value, however large (never the
// scientific form, so that figures side by side read alike); "∞" / "-∞" for
// infinities and NotDefinedText for NaN.
std::string FigureText(double value, int decimals, std::string_view separator);

// The figures as every output shows them. Indices that do not fit a double
// (Pp, Ppk or its interval infinite or missing while the figures count as
// defined: a spread negligible against the tolerance) cannot be shown, so
// they are not defined: the status becomes OutOfRange, the indices NaN and
// the verdict Undefined; the shares, counts and normality stay.
Capability ShownCapability(const Capability& capability);

// Pp, Ppk, Ppk's 95 % interval, the expected shares below Dmin and above
// Dmax (% and ppm), the observed counts and the Shapiro-Wilk W and p, in this
// order, of the figures as shown; always these seven rows, each
// NotDefinedText where its figure is not defined.
std::vector<TextRow> CapabilityRows(const Capability& capability, std::string_view separator);

// The verdict of the figures as shown (VerdictText), or why there is none;
// with the normality caution after it as one line (VerdictLine), or apart.
std::string ShownVerdictText(const Capability& capability, std::string_view separator);
std::string ShownVerdictLine(const Capability& capability, std::string_view separator);
std::string ShownNormalityCaution(const Capability& capability, std::string_view separator);

}  // namespace brv
