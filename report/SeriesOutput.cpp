/*
 * Brings a control-chart run to its end: the figures are computed, then the series output, the PNG
 * charts and the report pages are made from them. FinishSeries() fixes the order, since charts and
 * texts need what run.Finish() works out and the batch pages follow the summary pages in one
 * report. Failures do not stop it: each is told through io.Complain and turns the exit status to
 * 2, and a failed report is given up by setting io.Report to null while the other outputs go on.
 */
#include "SeriesOutput.h"

#include "chart/SeriesChart.h"
#include "common/Numerals.h"
#include "render/ChartPng.h"
#include "render/ReportPdf.h"
#include "render/SeriesImage.h"
#include "render/SeriesPage.h"
#include "report/SeriesWriters.h"
#include "series/SeriesText.h"

namespace brv::report {
namespace {

constexpr int WriteFailed = 2;
// Many new files as a rule: only one that replaces a file waits for the disk.
constexpr SaveOptions ChartSave{SaveOptions::Sync::WhenReplacing, true};

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "№ 7 «Вал 7», рядок 9: 1 — …; 5 — …"
QString FlaggedLine(std::size_t index, const SeriesRun::Source& source, const series::Point& p) {
    std::string line = "№ ";
    line.append(DecimalText(index + 1)).append(" «");
    AppendVisibleText(line, source.Identification);
    line.append("», рядок ").append(DecimalText(source.Line)).append(": ");
    bool first = true;
    for (const std::string& words : series::RulesInWords(p.Rules, p.SOutside)) line.append(first ? "" : "; ").append(words), first = false;
    return Utf8(line);
}

// DIR/series-<number>-xbar.png, -s.png and -histogram.png.
bool WritePngs(const series::Series& series, long number, const SeriesOutputs& io) {
    std::string stem = *io.PngDirectory;
    // `out` and `out/` both give out/series-1-xbar.png.
    if (!stem.ends_with('/')) stem += '/';
    stem.append("series-").append(DecimalText(number));
    const std::pair<std::string, SeriesChart> charts[] = {
        {stem + "-xbar.png", DrawMeanChart(series, SeriesChartWidth, MeanChartHeight, io.Separator)},
        {stem + "-s.png", DrawSChart(series, SeriesChartWidth, SChartHeight, io.Separator)},
        {stem + "-histogram.png", DrawHistogram(series, SeriesChartWidth, HistogramHeight, io.Separator)},
    };
    // Each of the three charts is tried even after one has failed.
    bool written = true;
    for (const auto& [path, chart] : charts) {
        // An unset Conflict means no check. A conflict is settled before WriteChartPng() is
        // called, so the file at that path is left alone.
        const std::string conflict = io.Conflict ? io.Conflict(path) : std::string();
        SaveError failure;
        if (!conflict.empty() || !WriteChartPng(SeriesChartImage(chart), path, &failure, ChartSave)) {
            io.Complain(path + ": " + (conflict.empty() ? failure.Text() : conflict + "; the chart was not written"));
            written = false;
        }
    }
    return written;
}

bool AddSummaryPage(SeriesRun& run, const series::Series& series, long number, SeriesOutputs& io, SaveError& failure) {
    const SeriesChart mean = DrawMeanChart(series, SeriesPageChartWidth, SeriesPageMeanHeight, io.Separator);
    const SeriesChart s = DrawSChart(series, SeriesPageChartWidth, SeriesPageSHeight, io.Separator);
    const SeriesChart histogram = DrawHistogram(series, SeriesPageChartWidth, SeriesPageHistogramHeight, io.Separator);
    // page and the drawing callback below hold pointers and references to locals of this function,
    // so neither may be kept after it returns.
    SeriesPage page;
    page.Number = static_cast<int>(number);
    page.Series = &series;
    page.Date = io.Date;
    page.Separator = io.Separator;
    page.MeanChart = &mean;
    page.SChart = &s;
    page.Histogram = &histogram;
    const auto room = static_cast<std::size_t>(SeriesPageFlaggedRoom(series));
    for (std::size_t i = 0; i < series.Points.size(); ++i) {
        const series::Point& p = series.Points[i];
        if (p.Rules == 0 && !p.SOutside) continue;
        ++page.FlaggedTotal;
        // With room for 5 lines and 8 flagged batches, Flagged gets 5 and FlaggedTotal 8. The line
        // is built at once because the source is valid only until the next SourceOf() call.
        if (page.Flagged.size() < room) page.Flagged.push_back(FlaggedLine(i, run.SourceOf(p), p));
    }
    return io.Report->AddDrawnPage([&](QPainter& painter, int pageNumber) { DrawSeriesPage(painter, page, pageNumber); }, &failure);
}

}  // namespace

int FinishSeries(SeriesRun& run, SeriesOutputs& io) {
    int status = 0;
    run.Finish();
    // The writers call io.FlushIfFull after each point, so it must be set: an empty std::function
    // throws when called.
    WriteSeries(io.OutputFormat, run, io.Separator, io.Out, io.FlushIfFull);
    long number = 0;
    for (const series::Series& series : run.Set()) {
        ++number;
        if (io.PngDirectory && !WritePngs(series, number, io)) status = WriteFailed;
        SaveError failure;
        if (io.Report && !AddSummaryPage(run, series, number, io, failure)) {
            io.Complain(io.ReportName + ": " + failure.Text() + "; the report was not written");
            // With Report null, later series skip their summary page and the batch pages are left
            // out, so the message comes once.
            io.Report = nullptr;
            status = WriteFailed;
        }
    }
    if (io.Report) {
        SaveError failure;
        bool written = true;
        // A failing store ends this walk early and leaves `written` true; StoreError() below
        // covers that case.
        run.ForEachBatch([&](const files::BatchInput& batch) { return written = io.BatchPage(batch, &failure); });
        if (!written) {
            io.Complain(io.ReportName + ": " + failure.Text() + "; the report was not written");
            io.Report = nullptr;
            status = WriteFailed;
        }
    }
    if (run.StoreError() != 0) {
        io.Complain("brv-report: the temporary file of the series could not be written: " + SaveError{run.StoreError(), {}}.Text());
        status = WriteFailed;
    }
    return status;
}

}  // namespace brv::report
