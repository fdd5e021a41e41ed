#pragma once
// A series' figures as people read them, in Ukrainian with the regional
// decimal separator: one place for the text report, the printed summary,
// the window and the page.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "series/Series.h"
#include "stats/CapabilityText.h"

namespace brv::series {

// Places after the separator: means and limits, sigmas, z.
inline constexpr int MeanDecimals = 4, SigmaDecimals = 5, ZDecimals = 2;

// "Етап «після заміни різця»", or "Етап без назви" for the empty label.
std::string StageName(std::string_view label);

// The stage's figures in order: batches, sizes, X̿, σ̂, overall S, Cp, Cpk,
// Pp, Ppk, each index followed by its 95 % interval; NotDefinedText where a
// figure is not defined, with the reason after it.
std::vector<TextRow> StageRows(const Series& series, const Stage& stage, std::string_view separator);

// A batch's row in a table of the series, as people read it: its number in
// the series (from 1), n, mean, S, z ("—" without limits) and the rules met
// ("—" for none). The identification is the caller's (by the point's tag).
struct PointRow {
    std::string Number, N, Mean, S, Z, Rules;
};
PointRow RowOfPoint(const Series& series, std::size_t point, std::string_view separator);

// The rules met at a point as numbers, "1, 5" (the S chart's as "S"); empty when none.
std::string RuleNumbers(std::uint8_t rules, bool sOutside);

// Each rule met in words, one per entry: "1 — точка за контрольною межею (|z| > 3)".
std::vector<std::string> RulesInWords(std::uint8_t rules, bool sOutside);

// Why a stage has no control limits ("одна партія", "розкид нульовий"); empty when it has.
std::string_view ChartsMissing(ChartStatus status);

}  // namespace brv::series
