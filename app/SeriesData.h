#pragma once
// The batches a series view shows (a file's, or the history's) run through
// the window's own calculation, each exactly as the button would run it, and
// gathered into their series by the series core. The batches are kept whole,
// so that any of them can go into the form again.
#include <string>
#include <string_view>
#include <vector>

#include "files/Batch.h"
#include "series/Series.h"

namespace brv {

struct SeriesBatch {
    files::BatchInput Batch;
    std::string Source;  // where it came from, for people: "рядок 4", or the history's number and time
};

struct SeriesData {
    std::vector<SeriesBatch> Batches;  // a point's tag is its index here
    std::vector<std::string> Refused;  // what was left out, one message each, in Ukrainian
    series::SeriesSet Set;
};

// Runs every batch of `data.Batches` through the calculation and builds the
// series from those that ran to their end; a batch whose number cells are not
// numbers by the window's rule, or whose calculation ended in a fault, is
// named in `data.Refused` (by its file and line) and left out.
void BuildSeries(SeriesData& data, std::string_view separator);

}  // namespace brv
