#pragma once
// brv-report --control-charts on standard output, one series after another:
//  - text: per series its limits, per stage its figures and a table of its
//    batches (number, line, n, mean, S, z, rules met, identification), then
//    the batches that broke a rule with the rules in words;
//  - JSON: an array of series objects (the stage figures of the series' last
//    stage at the top, every stage in "stages", one object per batch in
//    "points"), numbers in full precision, null where not defined;
//  - CSV: one row per batch with its series' and stage's figures.
#include <functional>
#include <string>
#include <string_view>

#include "report/SeriesRun.h"
#include "report/Writers.h"

namespace brv::report {

// Appends to `out`, calling `flushIfFull` after each batch so that the
// caller can pass large pieces on.
void WriteSeries(Format format, SeriesRun& run, std::string_view separator, std::string& out, const std::function<void()>& flushIfFull);

}  // namespace brv::report
