/*
 * Turns finished stages and points into Ukrainian text for tables and reports. StageRows writes a
 * stage's figures, and RowOfPoint works out a point's z again through StageOf and FiguresAt and
 * joins it with the rule flags stored in the point. NaN is what marks a missing figure here;
 * WhyNot then reads the stage's two statuses to pick the reason. The flags and statuses are set by
 * SeriesSet::Finish, so it has to run first.
 */
#include "SeriesText.h"

#include <cmath>

#include "common/Numerals.h"
#include "series/Rules.h"
#include "stats/FormatFixed.h"

namespace brv::series {
namespace {

std::string Interval(double low, double high, std::string_view separator) {
    return FigureText(low, IndexDecimals, separator) + " … " + FigureText(high, IndexDecimals, separator);
}

// The reason an index is not defined, after NotDefinedText.
std::string WhyNot(const Stage& s, bool within) {
    // The order of the tests sets which reason wins when several hold. Limits out of order come
    // first because they rule out each index, within or overall; a status that explains nothing
    // leaves the bare text.
    std::string text(NotDefinedText);
    if (s.Capability == CapabilityStatus::LimitsNotOrdered) return text.append(" (Dmax не більший за Dmin)");
    // Only within figures depend on the charts. For a single batch with spread, Cp reports "одна
    // партія" while Pp still shows its number.
    if (within && s.Charts != ChartStatus::Defined) return text.append(" (").append(ChartsMissing(s.Charts)).append(")");
    if (s.Capability == CapabilityStatus::ZeroSpread) return text.append(" (розкид нульовий)");
    if (s.Capability == CapabilityStatus::OutOfRange)
        return text.append(" (поза межами чисел: розкид нехтовно малий порівняно з допуском)");
    return text;
}

std::string Index(double value, const Stage& s, bool within, std::string_view separator) {
    return std::isnan(value) ? WhyNot(s, within) : FigureText(value, IndexDecimals, separator);
}

}  // namespace

std::string StageName(std::string_view label) {
    std::string name = label.empty() ? "Етап без назви" : "Етап «";
    if (!label.empty()) name.append(label).append("»");
    return name;
}

std::vector<TextRow> StageRows(const Series& series, const Stage& s, std::string_view separator) {
    (void)series;
    std::vector<TextRow> rows;
    rows.push_back({"Партій", DecimalText(static_cast<long>(s.Count))});
    rows.push_back({"Розмірів", DecimalText(s.Sizes)});
    rows.push_back({"Загальне середнє X̿", FigureText(s.GrandMean, MeanDecimals, separator) + " мм"});
    // Batches without spread can still have a number here, since only a NaN sigma is replaced by a
    // reason; their Cp is undefined all the same.
    std::string within = std::isnan(s.SigmaWithin) ? WhyNot(s, true) : FigureText(s.SigmaWithin, SigmaDecimals, separator) + " мм";
    rows.push_back({"σ̂ усередині партій", within});
    rows.push_back({"S загальне", FigureText(s.SigmaOverall, SigmaDecimals, separator) + " мм"});
    // Adds two rows for an index, the value and its interval. An undefined index gives its reason
    // in the value row only, so the interval row does not repeat it.
    const auto add = [&](std::string_view name, std::string_view range, double value, double low, double high, bool withinIndex) {
        rows.push_back({name, Index(value, s, withinIndex, separator)});
        rows.push_back({range, std::isnan(value) ? std::string(NotDefinedText) : Interval(low, high, separator)});
    };
    add("Cp", "Cp, довірчий інтервал 95 %", s.Cp, s.CpLow, s.CpHigh, true);
    add("Cpk", "Cpk, довірчий інтервал 95 %", s.Cpk, s.CpkLow, s.CpkHigh, true);
    add("Pp", "Pp, довірчий інтервал 95 %", s.Pp, s.PpLow, s.PpHigh, false);
    add("Ppk", "Ppk, довірчий інтервал 95 %", s.Ppk, s.PpkLow, s.PpkHigh, false);
    return rows;
}

PointRow RowOfPoint(const Series& series, std::size_t point, std::string_view separator) {
    const Point& p = series.Points[point];
    // For a stage without charts the figures are NaN, which becomes a dash in the Z column below.
    const PointFigures f = FiguresAt(StageOf(series, point), p);
    PointRow row;
    row.Number = DecimalText(static_cast<long>(point + 1));
    row.N = DecimalText(static_cast<int>(p.N));
    row.Mean = FormatFixed(p.Mean, MeanDecimals, separator);
    row.S = FormatFixed(p.S, MeanDecimals, separator);
    row.Z = std::isnan(f.Z) ? std::string("—") : FormatFixed(f.Z, ZDecimals, separator);
    row.Rules = RuleNumbers(p.Rules, p.SOutside);
    if (row.Rules.empty()) row.Rules = "—";
    return row;
}

// Rules come out in rising order with S last: rules = 17 has bits 0 and 4 set, giving "1, 5", or
// "1, 5, S" when S is outside too. Adding to '0' makes one digit, which holds only while RuleCount
// is at most 9.
std::string RuleNumbers(std::uint8_t rules, bool sOutside) {
    std::string text;
    for (int rule = 1; rule <= RuleCount; ++rule)
        if (HasRule(rules, rule)) text.append(text.empty() ? "" : ", ").append(1, static_cast<char>('0' + rule));
    if (sOutside) text.append(text.empty() ? "S" : ", S");
    return text;
}

// Keeps the order of RuleNumbers, so the entries match its numbers one for one, and relies on the
// same single digit.
std::vector<std::string> RulesInWords(std::uint8_t rules, bool sOutside) {
    std::vector<std::string> words;
    for (int rule = 1; rule <= RuleCount; ++rule)
        if (HasRule(rules, rule)) words.push_back(std::string(1, static_cast<char>('0' + rule)).append(" — ").append(RuleText(rule)));
    if (sOutside) words.push_back(std::string("S — ").append(SRuleText()));
    return words;
}

std::string_view ChartsMissing(ChartStatus status) {
    // Without a default label, compilers can warn when a new ChartStatus is not handled here.
    switch (status) {
        case ChartStatus::OneBatch:
            return "одна партія";
        case ChartStatus::ZeroSpread:
            return "розкид у партіях нульовий";
        case ChartStatus::Defined:
            break;
    }
    return "";
}

}  // namespace brv::series
