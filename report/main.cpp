// brv-report: batches of measured sizes from files to numbers, capability
// figures, charts and a printable report, without a window, on the window's
// own calculation.
#include <unistd.h>

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chart/Canvas.h"
#include "render/ChartLayout.h"
#include "render/Fonts.h"
#include "report/BatchReader.h"
#include "report/BatchRun.h"
#include "report/Options.h"
#include "report/Progress.h"
#include "report/Writers.h"

namespace {

using namespace brv;
using namespace brv::report;

enum Status { AllDone = 0, SomeRefused = 1, BadUsage = 2 };

// The widths of the zone captions, measured once in the layout font: the only
// widths that take part in the calculation's arithmetic when nothing is drawn.
std::vector<std::pair<std::string, int>> ZoneCaptionWidths() {
    std::vector<std::pair<std::string, int>> widths;
    for (const ChartControl& c : ChartControls())
        if (!c.Picture && c.Name.rfind("Label", 0) == 0)
            widths.emplace_back(c.Name, CaptionWidth(c.Size, QString::fromStdString(c.Caption)));
    widths.emplace_back("Image4", 52);
    return widths;
}

// Batches in the files, for the progress line's total; 0 when a file can't be counted.
long CountBatches(const Options& options) {
    long total = 0;
    for (const std::string& path : options.Files) {
        if (path == "-") return 0;
        BatchReader reader;
        std::string error;
        if (!reader.Open(path, options.Column, error)) continue;
        std::variant<BatchInput, Refusal> item;
        while (reader.Next(item)) ++total;
    }
    return total;
}

class Output {
public:
    explicit Output(std::FILE* file) : file_(file) { buffer_.reserve(1 << 17); }
    std::string& Buffer() { return buffer_; }
    void FlushIfFull() {
        if (buffer_.size() >= (1 << 16)) Flush();
    }
    bool Flush() {
        const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size() && std::fflush(file_) == 0;
        buffer_.clear();
        return ok;
    }

private:
    std::FILE* file_;
    std::string buffer_;
};

// Qt's own notes (a missing XDG_RUNTIME_DIR and the like) are not the user's
// business on the command line; real failures are reported by our own code.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg || type == QtCriticalMsg) {
        const QByteArray text = message.toLocal8Bit();
        std::fputs("brv-report: ", stderr);
        std::fputs(text.constData(), stderr);
        std::fputs("\n", stderr);
    }
}

void Complain(const std::string& line) {
    std::string text = line;
    text += '\n';
    std::fputs(text.c_str(), stderr);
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
    qInstallMessageHandler(QuietQtNotes);
    brv::UseLayoutFontOnly();
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    brv::LoadLayoutFont();
    QString point = QLocale::system().decimalPoint();
    const std::string separator = point.isEmpty() ? std::string(".") : point.toStdString();

    Canvas image = Canvas::WithoutPixels(ChartImageWidth, ChartImageHeight);
    CaptionRecorder view(nullptr, ZoneCaptionWidths());
    BatchRunner runner(image, view, separator);

    Output out(stdout);
    const std::unique_ptr<OutputWriter> writer = MakeWriter(options.OutputFormat, separator);
    writer->Begin(out.Buffer());
    std::FILE* terminal = !options.Quiet && isatty(STDERR_FILENO) ? stderr : nullptr;
    Progress progress(terminal, terminal ? CountBatches(options) : 0);

    int status = AllDone;
    for (const std::string& path : options.Files) {
        BatchReader reader;
        std::string error;
        if (!reader.Open(path, options.Column, error)) {
            out.Flush();
            Complain(error);
            status = BadUsage;
            continue;
        }
        std::variant<BatchInput, Refusal> item;
        while (reader.Next(item)) {
            progress.Step();
            if (const auto* refusal = std::get_if<Refusal>(&item)) {
                out.Flush();
                Complain(refusal->Text());
                status = std::max<int>(status, SomeRefused);
                continue;
            }
            const BatchInput& batch = std::get<BatchInput>(item);
            const BatchOutcome& outcome = runner.Run(batch);
            if (outcome.Result != BatchOutcome::Kind::Done) {
                out.Flush();
                Complain(ProblemLine(batch, outcome));
                status = std::max<int>(status, SomeRefused);
                if (outcome.Result == BatchOutcome::Kind::Refused) continue;
            }
            writer->Batch(batch, outcome, out.Buffer());
            out.FlushIfFull();
        }
        if (reader.failure() == Failure::Unreadable) {
            out.Flush();
            Complain(reader.error());
            status = BadUsage;
        }
    }
    writer->End(out.Buffer());
    progress.Finish();
    if (!out.Flush()) {
        Complain("brv-report: standard output could not be written");
        return BadUsage;
    }
    return status;
}
