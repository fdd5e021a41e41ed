#pragma once
// A file of several batches in the page: each batch runs through the
// window's own calculation (numbers only), the done ones go into their
// series (series/), and the page's series section is told what to show:
// per series its limits, each stage's figures and a row per batch; the
// charts are drawn by chart/SeriesChart as in the window and brv-report.
// A batch of the table goes back into the form as the form's own fields.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chart/SeriesChart.h"
#include "files/Batch.h"
#include "form/FormModel.h"
#include "series/Series.h"

namespace brv::web {

// Whether the file at `path` holds more than one batch (refused rows
// counted): such a file opens in the series section, not in the form.
bool HoldsSeveralBatches(const std::string& path);

enum class SeriesChartKind { Mean = 0, S = 1, Histogram = 2 };

class PageSeries {
public:
    // Reads and computes the file at `path`, named `fileName` in messages.
    // False, with `why` in Ukrainian, when no batch of it could be calculated.
    bool Read(const std::string& path, std::string_view fileName, std::string& why);

    // The section's content as JSON: the file's name, the rows left out, and
    // per series its limits, its stages' figures and its batches' rows.
    std::string Json() const;

    std::size_t size() const { return set_.size(); }
    // The chart of series `index` (0-based) at width × height.
    SeriesChart Draw(std::size_t index, SeriesChartKind kind, int width, int height) const;
    // The batch of point `point` of series `index` as the form's fields.
    form::FieldTexts Fields(std::size_t index, std::size_t point) const;
    // What a saved chart is named after: the file's name and the series' number.
    std::string ChartName(std::size_t index, SeriesChartKind kind) const;

private:
    std::string fileName_;
    std::vector<files::BatchInput> batches_;  // the done ones, in reading order: a point's tag is its index here
    std::vector<long> leftOut_;               // the lines of the rows refused or ended by a fault
    series::SeriesSet set_;
};

}  // namespace brv::web
