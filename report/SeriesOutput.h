#pragma once
// The end of a --control-charts run: the series on standard output, their
// charts as PNG files and their summary pages in the report, followed by the
// batches' pages.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "common/SaveFile.h"
#include "files/Batch.h"
#include "report/SeriesRun.h"
#include "report/Writers.h"

namespace brv {
class ReportPdf;
}

namespace brv::report {

struct SeriesOutputs {
    explicit SeriesOutputs(std::string& out) : Out(out) {}

    Format OutputFormat = Format::Text;
    std::string Separator;
    std::string& Out;  // standard output's buffer
    std::function<void()> FlushIfFull;
    std::function<void(const std::string&)> Complain;  // a line on standard error
    std::optional<std::string> PngDirectory;  // as given, the file system's bytes
    // Why a chart file may not be written (it would replace an input); empty when it may.
    std::function<std::string(const std::string&)> Conflict;
    ReportPdf* Report = nullptr;  // the open report; null when there is none or once it was given up
    std::string ReportName;
    QString Date;
    // Runs a batch again and adds its page to the report.
    std::function<bool(const files::BatchInput&, SaveError*)> BatchPage;
};

// Computes the series and writes every output; the exit status the run
// deserves from it (0, or 2 when a file could not be written).
int FinishSeries(SeriesRun& run, SeriesOutputs& outputs);

}  // namespace brv::report
