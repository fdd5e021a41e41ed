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

// A figure with `decimals` places; "∞" / "-∞" for infinities (never a
// figure of a defined batch, but never shown as a number either) and
// NotDefinedText for NaN.
std::string FigureText(double value, int decimals, std::string_view separator);

// Pp, Ppk, Ppk's 95 % interval, the expected shares below Dmin and above
// Dmax (% and ppm), the observed counts and the Shapiro-Wilk W and p, in this
// order; always these seven rows, each NotDefinedText where its figure is not defined.
std::vector<TextRow> CapabilityRows(const Capability& capability, std::string_view separator);

}  // namespace brv
