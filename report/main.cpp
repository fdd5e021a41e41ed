// brv-report: batches of measured sizes from files to numbers, capability
// figures, charts and a printable report, without a window, on the window's
// own calculation.
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chart/Canvas.h"
#include "common/Numerals.h"
#include "common/SaveFile.h"
#include "common/VisibleText.h"
#include "files/BatchReader.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartPng.h"
#include "render/ChartView.h"
#include "render/FileNames.h"
#include "render/Fonts.h"
#include "render/ReportContent.h"
#include "render/ReportPdf.h"
#include "report/BatchRun.h"
#include "report/HistoryRun.h"
#include "report/Messages.h"
#include "report/Options.h"
#include "report/OutputGuard.h"
#include "report/Progress.h"
#include "report/SeriesOutput.h"
#include "report/SeriesRun.h"
#include "report/Writers.h"
#include "resources/Pictures.h"
#include "stats/CapabilityText.h"
#include "store/Location.h"

namespace {

using namespace brv;
using namespace brv::report;

enum Status { AllDone = 0, SomeRefused = 1, BadUsage = 2 };

// Charts are many and new files as a rule: only one that replaces a file waits for the disk.
constexpr SaveOptions ChartSave{SaveOptions::Sync::WhenReplacing, true};

// The widths of the zone captions, measured once in the layout font: the only
// widths that take part in the calculation's arithmetic when nothing is drawn.
std::vector<std::pair<std::string, int>> ZoneCaptionWidths() {
    std::vector<std::pair<std::string, int>> widths;
    for (const ChartControl& c : ChartControls())
        if (!c.Picture && c.Name.rfind("Label", 0) == 0)
            widths.emplace_back(c.Name, CaptionWidth(c.Size, QString::fromStdString(c.Caption)));
    widths.emplace_back("Image4", FormulaSize(Formula::ScatterSymbol).width());
    return widths;
}

// The progress line on the terminal, if any: erased before anything else is printed.
Progress* progressLine = nullptr;

void ClearProgress() {
    if (progressLine) progressLine->Clear();
}

// Standard output, written in large pieces. The first failure is kept: a
// later piece that goes through does not make the output whole again.
class Output {
public:
    explicit Output(std::FILE* file) : file_(file), terminal_(isatty(fileno(file)) != 0) { buffer_.reserve(1 << 17); }
    std::string& Buffer() { return buffer_; }
    void FlushIfFull() {
        if (buffer_.size() >= (1 << 16)) Flush();
    }
    bool Flush() {
        if (terminal_ && !buffer_.empty()) ClearProgress();  // the progress line may be on the same terminal
        errno = 0;
        if (discard_) buffer_.clear();
        if (!failure_ && (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() || std::fflush(file_) != 0))
            failure_ = errno != 0 ? errno : EIO;
        buffer_.clear();
        return failure_ == 0;
    }
    // The system's error number of the first failed write, 0 while none failed.
    int Failure() const { return failure_; }
    // Nothing more goes out: the report has standard output to itself.
    void Discard() { discard_ = true; }

private:
    std::FILE* file_;
    bool terminal_;
    std::string buffer_;
    int failure_ = 0;
    bool discard_ = false;
};

// One line on standard error. File names, cells and identifications in it
// are shown as the text output shows identifications: an escape sequence, a
// line break or a NUL byte in a name is written as \x1b, \x0a, \x00.
void Complain(std::string_view line) {
    ClearProgress();
    std::string text = Visible(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

// Qt's own notes (a missing XDG_RUNTIME_DIR and the like) are not the user's
// business on the command line; real failures are reported by our own code.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg || type == QtCriticalMsg) Complain("brv-report: " + message.toStdString());
}

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// DIR/<number>-<identification made safe>.png, as the file system's bytes
// (the directory as given); the number is the batch's place among all
// batches read, refused ones included, so names stay stable.
std::string ChartPath(const std::string& directory, long number, const std::string& identification) {
    QString name = QString::fromStdString(DecimalText(number));
    const QString stem = SafeFileStem(Utf8(identification));
    if (!stem.isEmpty()) name += QLatin1Char('-') + stem;
    std::string path = directory;
    if (!path.ends_with('/')) path += '/';
    return path + QFile::encodeName(name + QStringLiteral(".png")).toStdString();
}

// The name of what standard output carries, for a message.
std::string OutputName(Format format) {
    switch (format) {
        case Format::Json:
            return "JSON output";
        case Format::Csv:
            return "CSV output";
        case Format::Rows:
            return "rows output";
        case Format::Text:
            break;
    }
    return "text output";
}

ReportPage PageOf(const BatchInput& batch, const BatchOutcome& outcome, const ChartView& view, const Canvas& image,
                  const std::string& separator, const QString& date) {
    ReportPage page;
    page.Identification = Utf8(batch.Identification);
    page.Date = date;
    for (const std::string& size : batch.Sizes) page.Sizes.push_back(Utf8(size));
    page.LowerLimit = Utf8(batch.LowerLimit);
    page.UpperLimit = Utf8(batch.UpperLimit);
    page.View = &view;
    page.Chart = &image;
    SetCapability(page, outcome.Figures, separator);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string message;
    switch (ParseOptions(argc, argv, options, message)) {
        case ParseResult::Help:
            std::fputs(message.c_str(), stdout);
            return AllDone;
        case ParseResult::Usage:
            Complain(message);
            return BadUsage;
        case ParseResult::Run:
            break;
    }

    // Everything is drawn off screen, whatever display the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RemoveUnfinishedSavesOnSignals();
    qInstallMessageHandler(QuietQtNotes);
    brv::UseLayoutFontOnly();
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    brv::LoadLayoutFont();
    QString point = QLocale::system().decimalPoint();
    const std::string separator = point.isEmpty() ? std::string(".") : point.toStdString();

    // Pixels and the chart's controls only when a chart is written.
    // Series draw charts of their own: a batch's chart only for its report page.
    const bool drawing = (options.PngDirectory && !options.ControlCharts) || options.PdfFile;
    Canvas image = drawing ? Canvas(ChartImageWidth, ChartImageHeight) : Canvas::WithoutPixels(ChartImageWidth, ChartImageHeight);
    std::unique_ptr<ChartView> chart = drawing ? std::make_unique<ChartView>(ChartView::Widths::Measured) : nullptr;
    CaptionRecorder view(chart.get(), ChartImageLeft, ZoneCaptionWidths());
    BatchRunner runner(image, view, separator);

    // --history with input files: the batches done go into the history, a file
    // at a time; without input files the history is what is read.
    HistoryRecorder history;
    if (options.History && !options.Files.empty()) {
        std::string failure;
        if (!history.Open(*options.History, options.Station, failure)) {
            Complain(failure);
            return BadUsage;
        }
    }
    const std::vector<std::string> inputs = options.Files.empty() ? std::vector<std::string>{*options.History} : options.Files;
    std::string historyNote;

    int status = AllDone;
    // No output may overwrite an input, nor share a standard stream with
    // another output. A report that goes to standard output has it to itself
    // unless --format asks for the text, JSON or CSV output there too.
    // An output that cannot be written is given up; the others go on.
    // A history file is kept from being overwritten as an input is.
    std::vector<std::string> guarded = options.Files;
    if (options.History && !store::IsPostgresAddress(*options.History)) guarded.push_back(*options.History);
    const OutputGuard guard(guarded);
    bool reportOnStandardOutput = false;
    if (options.PngDirectory) {
        std::error_code error;
        if (!std::filesystem::create_directories(*options.PngDirectory, error) && error) {
            Complain(*options.PngDirectory + ": the directory cannot be created: " + SaveError{error.value(), {}}.Text() +
                     "; no chart was written");
            status = BadUsage;
            options.PngDirectory.reset();
        }
    }
    ReportPdf report;
    bool reporting = false;  // the report is open and nothing has failed
    if (options.PdfFile) {
        const std::string& pdf = *options.PdfFile;
        reportOnStandardOutput = !options.FormatGiven && guard.IsStandardOutput(pdf);
        const std::string conflict = guard.Conflict(pdf, reportOnStandardOutput ? std::string() : OutputName(options.OutputFormat));
        SaveError error;
        if (!conflict.empty()) {
            Complain(pdf + ": " + conflict + "; the report was not written");
            status = BadUsage;
        } else if (!report.Open(pdf, &error)) {
            Complain(pdf + ": " + error.Text() + "; the report was not written");
            status = BadUsage;
        } else {
            reporting = true;
        }
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    long number = 0;

    Output out(stdout);
    if (const std::string conflict = guard.StandardOutputConflict(); !conflict.empty()) {
        Complain("standard output: " + conflict + "; the " + OutputName(options.OutputFormat) + " was not written");
        status = BadUsage;
        out.Discard();
    }
    if (reportOnStandardOutput && reporting) out.Discard();
    const std::unique_ptr<OutputWriter> writer = MakeWriter(options.OutputFormat, separator);
    // --control-charts: the batches go into their series, written at the end.
    const std::unique_ptr<SeriesRun> seriesRun =
        options.ControlCharts ? std::make_unique<SeriesRun>(options.OutputFormat, reporting, options.PngDirectory || reporting) : nullptr;
    if (!seriesRun) writer->Begin(out.Buffer());
    // Every input is read once, as it comes: the progress knows a file's
    // length only when the file system tells it (a regular file).
    std::FILE* terminal = !options.Quiet && isatty(STDERR_FILENO) ? stderr : nullptr;
    Progress progress(terminal, static_cast<int>(inputs.size()));
    progressLine = &progress;

    int fileIndex = 0;
    for (const std::string& path : inputs) {
        ++fileIndex;
        BatchSource reader(options.Files.empty() ? options.History : std::nullopt);
        if (!reader.Open(path, options.Column)) {
            out.Flush();
            Complain(reader.FailureLine());
            status = BadUsage;
            continue;
        }
        if (history.IsOpen() && !history.StartFile(path, historyNote)) {
            out.Flush();
            Complain(historyNote);
            status = BadUsage;
        }
        progress.StartFile(fileIndex, reader.Size());
        const long numberBefore = number;
        files::Item item;
        while (reader.Next(item)) {
            if (const auto* warning = std::get_if<files::Warning>(&item)) {
                out.Flush();
                Complain(MessageLine(*warning));
                continue;
            }
            progress.Step(reader.BytesRead());
            ++number;
            if (const auto* refusal = std::get_if<Refusal>(&item)) {
                out.Flush();
                Complain(MessageLine(*refusal));
                status = std::max<int>(status, SomeRefused);
                continue;
            }
            const BatchInput& batch = std::get<BatchInput>(item);
            if (chart) chart->Reset();  // each batch as on a window just opened
            const BatchOutcome& outcome = runner.Run(batch);
            if (outcome.Result != BatchOutcome::Kind::Done) {
                out.Flush();
                Complain(ProblemLine(batch, outcome));
                status = std::max<int>(status, SomeRefused);
                if (outcome.Result == BatchOutcome::Kind::Refused) continue;
            }
            if (outcome.Result == BatchOutcome::Kind::Done && history.IsOpen() && !history.Add(batch, historyNote)) {
                out.Flush();
                Complain(historyNote);
                status = std::max<int>(status, SomeRefused);
            }
            if (seriesRun) {
                if (outcome.Result == BatchOutcome::Kind::Done) seriesRun->Add(batch, outcome);
                for (const std::string& warning : seriesRun->TakeWarnings()) Complain(warning);
                continue;
            }
            writer->Batch(batch, outcome, out.Buffer());
            for (const std::string& warning : writer->TakeWarnings()) {
                out.Flush();
                Complain(warning);
            }
            out.FlushIfFull();
            if (outcome.Result != BatchOutcome::Kind::Done) continue;
            SaveError failure;
            if (options.PngDirectory) {
                const std::string png = ChartPath(*options.PngDirectory, number, batch.Identification);
                const std::string conflict = guard.Conflict(png, OutputName(options.OutputFormat));
                if (!conflict.empty() || !WriteChartPng(ChartImage(image, *chart), png, &failure, ChartSave)) {
                    out.Flush();
                    Complain(png + ": " + (conflict.empty() ? failure.Text() : conflict + "; the chart was not written"));
                    status = BadUsage;
                }
            }
            // A report that cannot be written is given up; the batches still go to standard output.
            if (reporting && !report.AddPage(PageOf(batch, outcome, *chart, image, separator, today), &failure)) {
                out.Flush();
                Complain(*options.PdfFile + ": " + failure.Text() + "; the report was not written");
                status = BadUsage;
                reporting = false;
            }
        }
        if (reader.Failed()) {
            out.Flush();
            Complain(reader.FailureLine());
            status = BadUsage;
        } else if (number == numberBefore) {
            // Nothing to compute is not a success: the file was likely not the one meant.
            out.Flush();
            Complain(path + (options.Files.empty()     ? ": the history holds no batch"
                             : reader.BytesRead() == 0 ? ": the file is empty; no batch was read"
                                                       : ": no batch in the file, only a header, a title, comments or blank lines"));
            status = std::max<int>(status, SomeRefused);
        }
        if (history.IsOpen()) {
            const bool added = history.FinishFile(!reader.Failed(), historyNote);
            out.Flush();
            if (!historyNote.empty()) Complain(historyNote);
            if (!added) status = BadUsage;
        }
    }
    progress.Finish();
    if (seriesRun) {
        SeriesOutputs outputs(out.Buffer());
        outputs.OutputFormat = options.OutputFormat;
        outputs.Separator = separator;
        outputs.FlushIfFull = [&] { out.FlushIfFull(); };
        outputs.Complain = [&](const std::string& line) {
            out.Flush();
            Complain(line);
        };
        outputs.PngDirectory = options.PngDirectory;
        outputs.Conflict = [&](const std::string& path) { return guard.Conflict(path, OutputName(options.OutputFormat)); };
        if (reporting) {
            outputs.Report = &report;
            outputs.ReportName = *options.PdfFile;
            outputs.Date = today;
            outputs.BatchPage = [&](const BatchInput& batch, SaveError* failure) {
                if (chart) chart->Reset();
                const BatchOutcome& outcome = runner.Run(batch);
                return report.AddPage(PageOf(batch, outcome, *chart, image, separator, today), failure);
            };
        }
        status = std::max(status, FinishSeries(*seriesRun, outputs));
        reporting = reporting && outputs.Report != nullptr;
    } else {
        writer->End(out.Buffer());
    }
    if (reporting && report.Pages() == 0) {
        // A report without a batch would be an empty page over what the file held.
        report.Abandon();
        out.Flush();
        Complain(*options.PdfFile + ": no batch was done; the report was not written");
        status = BadUsage;
    } else if (reporting) {
        SaveError error;
        if (!report.Finish(&error)) {
            out.Flush();
            Complain(*options.PdfFile + ": " + error.Text() + "; the report was not written");
            status = BadUsage;
        }
    }
    if (!out.Flush()) {
        Complain(std::string("brv-report: standard output could not be written: ") + SaveError{out.Failure(), {}}.Text());
        return BadUsage;
    }
    return status;
}
