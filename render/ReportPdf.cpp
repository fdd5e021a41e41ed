#include "ReportPdf.h"

#include <QFile>
#include <QFontDatabase>
#include <QIODevice>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "chart/Canvas.h"
#include "common/VisibleText.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartView.h"
#include "render/Fonts.h"
#include "render/PageText.h"
#include "resources/Pictures.h"

namespace brv {
namespace {

// Text aligned with the chart's left and right edges.
constexpr double Left = ReportChartLeft;
constexpr double Right = Left + ChartImageWidth * ReportChartPixel;
// Formula pictures are drawn at this many points per layout pixel: the
// window's proportions beside 11.5 pt formula text.
constexpr double PictureScale = 0.72;

// Headings are set in the bold face of the layout font, compiled in beside it.
void LoadBoldFont() {
    static const bool loaded = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/OpenSans-Bold.ttf")) >= 0;
    if (!loaded) qWarning("brv: the compiled-in bold font could not be loaded; headings will be drawn in the regular face");
}

// An identification as the page shows it: line breaks, control characters
// and bidirectional controls as escapes (\x0a, \u202e), seen on the page and
// never acting on it, as the text output shows them.
QString Shown(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string visible = Visible(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return QString::fromUtf8(visible.data(), static_cast<qsizetype>(visible.size()));
}

// A result caption as the window shows it, or a dash when the calculation
// did not get that far.
QString ResultCaption(const ChartView* view, std::string_view label) {
    if (!view || !(*view)[label].Visible) return QString::fromUtf8("—");
    return QString::fromStdString((*view)[label].Caption);
}

// The canvas as filled rectangles, one path per colour: every run of one
// colour along a row, merged with identical runs of the rows below. Filled
// once per colour, the shapes have no seams at any zoom.
//
// Each rectangle, and each caption's clip, lies a hair inside its pixel
// edges: a renderer that paints every device pixel a shape touches (poppler
// does) would otherwise paint one more row or column wherever a coordinate
// falls a rounding error past an edge; one that samples pixel centres is not
// affected.
constexpr double Inset = 2e-4;  // chart pixels: 1/10000 of a point

void DrawCanvas(QPainter& p, const Canvas& canvas) {
    const std::uint32_t white = 0xFFFFFFFFu;
    p.fillRect(QRectF(0, 0, canvas.Width(), canvas.Height()), Qt::white);
    struct Run {
        int From, To;  // [From, To)
        std::uint32_t Argb;
        int FirstRow;
    };
    std::map<std::uint32_t, QPainterPath> shapes;
    const auto close = [&](const Run& r, int endRow) {
        shapes[r.Argb].addRect(QRectF(r.From + Inset, r.FirstRow + Inset, r.To - r.From - 2 * Inset, endRow - r.FirstRow - 2 * Inset));
    };
    std::vector<Run> open, next;
    for (int y = 0; canvas.HasPixels() && y <= canvas.Height(); ++y) {
        next.clear();
        std::size_t o = 0;  // runs of the row above, in x order
        for (int x = 0; y < canvas.Height() && x < canvas.Width();) {
            const std::uint32_t argb = canvas.Pixel(x, y);
            int end = x + 1;
            while (end < canvas.Width() && canvas.Pixel(end, y) == argb) ++end;
            if (argb != white) {
                while (o < open.size() && open[o].From < x) close(open[o++], y);
                if (o < open.size() && open[o].From == x && open[o].To == end && open[o].Argb == argb)
                    next.push_back(open[o++]);
                else
                    next.push_back({x, end, argb, y});
            }
            x = end;
        }
        while (o < open.size()) close(open[o++], y);
        std::swap(open, next);
    }
    p.setPen(Qt::NoPen);
    for (const auto& [argb, shape] : shapes) p.fillPath(shape, QColor::fromRgba(argb));
}

void DrawChart(QPainter& p, const Canvas& canvas, const ChartView& view) {
    p.save();
    p.translate(ReportChartLeft, ReportChartTop);
    p.scale(ReportChartPixel, ReportChartPixel);
    // A hairline frame just outside the chart, where the window shows its grey face.
    p.setPen(QPen(PageRuleColor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-0.5, -0.5, canvas.Width() + 1, canvas.Height() + 1));
    DrawCanvas(p, canvas);
    DrawChartControls(p, view, Inset);
    p.restore();
}

// A formula picture with its top-left corner at (x, top); returns its right edge.
double Picture(QPainter& p, double x, double top, Formula formula) {
    p.save();
    p.translate(x, top);
    p.scale(PictureScale, PictureScale);
    DrawFormula(p, formula, Qt::white);
    p.restore();
    return x + FormulaSize(formula).width() * PictureScale;
}

void DrawPage(QPainter& p, const ReportPage& page, int number) {
    PageText pen(p, Left, Right);
    const QFont body = PageFont(10), bodyBold = PageFont(10, true), small = PageFont(8.5);

    // Title, identification and date. A long identification wraps onto up to
    // three lines beside its label; the title moves up to make room, so that
    // nothing under the rule moves.
    const QString idLabel = QString::fromUtf8("Ідентифікаційні дані: "), date = QString::fromUtf8("Дата: ") + page.Date;
    const double idLeft = Left + pen.Width(idLabel, body), lineHeight = 12.5;
    const QStringList identification =
        pen.Wrapped(Shown(page.Identification), bodyBold, Right - idLeft - pen.Width(date, body) - 16, Right - idLeft, 3);
    const double firstLine = 84 - lineHeight * static_cast<double>(std::max<qsizetype>(identification.size() - 1, 0));
    pen.Text(Left, firstLine - 22, QString::fromUtf8("Протокол розрахунку сумарної похибки оброблення"), PageFont(15, true));
    pen.Text(Left, firstLine, idLabel, body, PageMuted);
    for (qsizetype i = 0; i < identification.size(); ++i)
        pen.Text(idLeft, firstLine + lineHeight * static_cast<double>(i), identification[i], bodyBold);
    pen.TextRight(Right, firstLine, date, body, PageMuted);
    pen.Rule(94, 1);

    // Measured sizes and limit sizes, as typed.
    const int n = static_cast<int>(page.Sizes.size());
    double x = 0;
    pen.Heading(118, QString::fromUtf8("Результати вимірювань"));
    pen.Text(Left, 136, QString::fromUtf8("Кількість деталей у вибірці: n = ") + QString::number(n), body);
    const double column = (Right - Left) / 5;  // five sizes down each column
    for (int i = 0; i < n; ++i) {
        const double cx = Left + (i / 5) * column, baseline = 150 + (i % 5) * 13;
        double at = pen.SubscriptedD(cx, baseline, QString::number(i + 1), 10);
        at = pen.Text(at + 2, baseline, "= ", body);
        pen.Text(at, baseline, pen.Elided(page.Sizes[static_cast<std::size_t>(i)] + QString::fromUtf8(" мм"), body, cx + column - 6 - at),
                 body);
    }
    constexpr double limits = 222;
    x = pen.Text(Left, limits, QString::fromUtf8("Граничні розміри деталі:   "), body);
    x = pen.SubscriptedD(x, limits, "min", 10);
    x = pen.Text(x + 2, limits, QString::fromUtf8("= ") + page.LowerLimit + QString::fromUtf8(" мм      "), body);
    x = pen.SubscriptedD(x, limits, "max", 10);
    pen.Text(x + 2, limits, QString::fromUtf8("= ") + page.UpperLimit + QString::fromUtf8(" мм"), body);

    // The four results: the window's box caption, its formula and the value caption.
    pen.Heading(246, QString::fromUtf8("Розрахунки"));
    const QFont formula = PageFont(11.5);
    const double names = Left, formulas = Left + 205;
    double top = 250;
    // A row's name, on one line or two, beside the row's middle.
    const auto row = [&](const char* name, const char* second, double height) {
        const double middle = top + height / 2;
        if (second) {
            pen.Text(names, middle - 2.5, QString::fromUtf8(name), body, PageMuted);
            pen.Text(names, middle + 9.5, QString::fromUtf8(second), body, PageMuted);
        } else {
            pen.Text(names, middle + 3.5, QString::fromUtf8(name), body, PageMuted);
        }
        top += height;
        return middle;
    };
    double middle = row("Поле допуску", nullptr, 22);
    x = pen.Text(formulas, middle + 4, "T = ", formula);
    x = pen.SubscriptedD(x, middle + 4, "max", 11.5);
    x = pen.Text(x + 1, middle + 4, QString::fromUtf8(" − "), formula);
    x = pen.SubscriptedD(x, middle + 4, "min", 11.5);
    pen.Text(x + 5, middle + 4, ResultCaption(page.View, "Label95"), formula);
    for (const auto& [name, picture, label] : {std::tuple{"Середнє арифметичне значення", Formula::Mean, "Label79"},
                                               std::tuple{"Середньоквадратичне відхилення", Formula::StdDev, "Label80"}}) {
        const double height = FormulaSize(picture).height() * PictureScale + 4;
        middle = row(name, nullptr, height);
        x = Picture(p, formulas, middle - FormulaSize(picture).height() * PictureScale / 2, picture);
        pen.Text(x + 6, middle + 4, ResultCaption(page.View, label), formula);
    }
    middle = row("Сумарна похибка оброблення", "(поле розсіювання)", 26);
    x = Picture(p, formulas, middle - FormulaSize(Formula::ScatterSymbol).height() * PictureScale / 2, Formula::ScatterSymbol);
    x = pen.Text(x + 6, middle + 4, QString::fromUtf8("= ± 3S "), formula);
    pen.Text(x + 2, middle + 4, ResultCaption(page.View, "Label81"), formula);

    // The chart, where ReportChartLeft and ReportChartTop say.
    pen.Heading(ReportChartTop - 10, QString::fromUtf8("Розсіювання дійсних розмірів деталей відносно поля допуску"));
    if (page.Chart && page.View) DrawChart(p, *page.Chart, *page.View);
    const double chartBottom = ReportChartTop + ChartImageHeight * ReportChartPixel;

    // Capability figures and the verdict; a second column when the rows do not fit in one.
    pen.Heading(chartBottom + 24, QString::fromUtf8("Показники придатності процесу"));
    const double firstRow = chartBottom + 40, lastRow = PageHeight - 70, rowHeight = 14;
    const int perColumn = std::max(1, static_cast<int>((lastRow - firstRow) / rowHeight) + 1);
    const bool twoColumns = static_cast<int>(page.Capability.size()) > perColumn;
    const double tableWidth = twoColumns ? (Right - Left - 20) / 2 : Right - Left;
    int rows = 0;
    for (std::size_t i = 0; i < page.Capability.size(); ++i) {
        const int columnIndex = static_cast<int>(i) / perColumn, rowIndex = static_cast<int>(i) % perColumn;
        if (columnIndex > 1) break;  // more rows than a page holds
        const double cx = Left + columnIndex * (tableWidth + 20), baseline = firstRow + rowIndex * rowHeight;
        const double valueX = cx + tableWidth * 0.55;
        pen.Text(cx, baseline, pen.Elided(page.Capability[i].first, body, valueX - cx - 8), body, PageMuted);
        pen.Text(valueX, baseline, pen.Elided(page.Capability[i].second, body, cx + tableWidth - valueX), body);
        rows = std::max(rows, rowIndex + 1);
    }
    if (!page.Verdict.isEmpty()) {
        const double baseline = firstRow + rows * rowHeight + 8;
        const QStringList lines = page.Verdict.split(QLatin1Char('\n'));
        x = pen.Text(Left, baseline, QString::fromUtf8("Висновок: "), bodyBold);
        pen.Text(x, baseline, pen.Elided(lines[0], bodyBold, Right - x), bodyBold);
        for (qsizetype i = 1; i < lines.size(); ++i)
            pen.Text(Left, baseline + static_cast<double>(i) * rowHeight, pen.Elided(lines[i], body, Right - Left), body);
    }

    // Footer.
    pen.Rule(PageHeight - 40);
    pen.Text(Left, PageHeight - 28, QString::fromUtf8("BRV — сумарна похибка оброблення"), small, PageMuted);
    pen.TextRight(Right, PageHeight - 28, QString::fromUtf8("Сторінка ") + QString::number(number), small, PageMuted);
}

}  // namespace

void DrawCanvasShapes(QPainter& painter, const Canvas& canvas) { DrawCanvas(painter, canvas); }

// The PDF writer's output: its many small writes gathered into large ones.
class ReportPdf::SaveDevice final : public QIODevice {
public:
    SaveDevice(std::string path, SaveOptions options) : file_(std::move(path), options) {}
    bool Start() { return file_.Open() && open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Writes what is gathered; false once anything failed.
    bool Flush() {
        const bool written = file_.Write(gathered_);
        gathered_.clear();
        return written;
    }
    SaveFile& File() { return file_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        gathered_.append(data, static_cast<std::size_t>(size));
        if (gathered_.size() >= GatherLimit && !Flush()) return -1;
        return size;
    }

private:
    static constexpr std::size_t GatherLimit = 1 << 16;
    SaveFile file_;
    std::string gathered_;
};

struct ReportPdf::Writer {
    SaveDevice Device;
    QPdfWriter Pdf;
    QPainter Painter;
    Writer(std::string path, SaveOptions options) : Device(std::move(path), options), Pdf(&Device) {}
};

ReportPdf::ReportPdf() = default;
ReportPdf::~ReportPdf() { Abandon(); }

bool ReportPdf::Refuse(const char* reason, SaveError* error) {
    if (error) *error = SaveError{0, reason};
    return false;
}

bool ReportPdf::Fail(const SaveError& reason, SaveError* error) {
    if (error) *error = reason;
    Abandon();
    return false;
}

void ReportPdf::Abandon() {
    if (!writer_) return;
    writer_->Device.File().Discard();  // first: ending the painter writes no more
    if (writer_->Painter.isActive()) writer_->Painter.end();
    writer_.reset();
}

bool ReportPdf::Open(const QString& path, SaveError* error, SaveOptions options) {
    return Open(QFile::encodeName(path).toStdString(), error, options);
}

bool ReportPdf::Open(const std::string& path, SaveError* error, SaveOptions options) {
    if (writer_) return Refuse("the report is already open", error);
    LoadBoldFont();
    writer_ = std::make_unique<Writer>(path, options);
    pages_ = 0;
    if (!writer_->Device.Start()) return Fail(writer_->Device.File().Error(), error);
    QPdfWriter& pdf = writer_->Pdf;
    pdf.setCreator(QStringLiteral("BRV"));
    pdf.setTitle(QString::fromUtf8("Протокол розрахунку сумарної похибки оброблення"));
    pdf.setResolution(72);  // painter units are points
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (!writer_->Painter.begin(&pdf)) {
        const SaveError& failure = writer_->Device.File().Error();
        return Fail(failure.Failed() ? failure : SaveError{0, "the PDF writer could not start"}, error);
    }
    return true;
}

bool ReportPdf::AddPage(const ReportPage& page, SaveError* error) {
    if (!writer_) return Refuse("the report is not open", error);
    // Starting a page writes the one before it: a full disk shows now, not at the end.
    if (pages_ > 0 && (!writer_->Pdf.newPage() || !writer_->Device.Flush())) return Fail(writer_->Device.File().Error(), error);
    QPainter& painter = writer_->Painter;
    painter.save();
    DrawPage(painter, page, ++pages_);
    painter.restore();
    return true;
}

bool ReportPdf::AddDrawnPage(const std::function<void(QPainter&, int)>& draw, SaveError* error) {
    if (!writer_) return Refuse("the report is not open", error);
    if (pages_ > 0 && (!writer_->Pdf.newPage() || !writer_->Device.Flush())) return Fail(writer_->Device.File().Error(), error);
    QPainter& painter = writer_->Painter;
    painter.save();
    draw(painter, ++pages_);
    painter.restore();
    return true;
}

bool ReportPdf::Finish(SaveError* error) {
    if (!writer_) return Refuse("the report is not open", error);
    writer_->Painter.end();
    SaveFile& file = writer_->Device.File();
    if (!writer_->Device.Flush() || !file.Commit()) return Fail(file.Error(), error);
    writer_.reset();
    return true;
}

}  // namespace brv
