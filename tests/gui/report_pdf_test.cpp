// The report PDF read back with poppler's tools: the page's text, its chart
// rendered where one chart pixel is 2 x 2 device pixels against the chart
// image, a long report written page by page, and the refusals.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sstream>

#include "Fakes.h"
#include "GuiFixture.h"
#include "calc/Calculate.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartView.h"
#include "render/ReportPdf.h"

namespace brv::gui {
namespace {

// One calculated batch of the window's default texts and the page showing it.
struct Batch {
    CalcState State;
    Canvas Chart{ChartImageWidth, ChartImageHeight};
    ChartView View;
    ReportPage Page;

    Batch(const Batch&) = delete;  // the page points into the batch
    explicit Batch(int sampleSize) {
        test::FakeFields fields;
        fields.UseSizes(sampleSize);
        fields.Text8(26) = "Партія 7 — вал 16К20";
        Calculate(State, fields, Chart, View, ",");
        Page.Identification = QString::fromStdString(fields.text[26]);
        Page.Date = "16.12.2026";
        for (int i = 1; i <= sampleSize; ++i) Page.Sizes.push_back(QString::fromStdString(fields.text[static_cast<std::size_t>(i)]));
        Page.LowerLimit = QString::fromStdString(fields.text[27]);
        Page.UpperLimit = QString::fromStdString(fields.text[28]);
        Page.View = &View;
        Page.Chart = &Chart;
        Page.Capability = {{"Індекс придатності Cp", "0,57"},
                           {"Індекс придатності Cpk", "0,40"},
                           {"Нормальність (Шапіро–Уілк)", "W = 0,9492; p = 0,2404"}};
        Page.Verdict = "Процес непридатний (Cpk < 1,00)";
    }
};

// Runs a poppler tool; its standard output, or a failure.
::testing::AssertionResult RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " failed (poppler-utils installed?): " << process.readAllStandardError().toStdString();
    if (output) *output = process.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}

bool WriteReport(const QString& path, const std::vector<const Batch*>& batches) {
    ReportPdf pdf;
    SaveError error;
    bool written = pdf.Open(path, &error);
    for (const Batch* b : batches) written = written && pdf.AddPage(b->Page, &error);
    written = written && pdf.Finish(&error);
    EXPECT_TRUE(written) << error.Text();
    return written;
}

TEST(ReportPdfTest, PageHoldsInputsResultsAndVerdictAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const Batch batch(25);
    ASSERT_TRUE(WriteReport(path, {&batch}));
    QByteArray bytes;
    ASSERT_TRUE(RunTool("pdftotext", {"-layout", path, "-"}, &bytes));
    const QString text = QString::fromUtf8(bytes);
    std::vector<QString> expected{batch.Page.Identification,
                                  "16.12.2026",
                                  "n = 25",
                                  "20,10 мм",
                                  "21,00 мм",
                                  "20,55 мм",
                                  "= 20,00 мм",
                                  "= 20,70 мм",
                                  "Індекс придатності Cpk",
                                  "W = 0,9492; p = 0,2404",
                                  "Процес непридатний (Cpk < 1,00)"};
    // The four results exactly as the window captions them.
    for (const char* label : {"Label95", "Label79", "Label80", "Label81"})
        expected.push_back(QString::fromStdString(batch.View[label].Caption));
    EXPECT_EQ(expected[11], "= 0,700 мм");
    for (const QString& piece : expected) EXPECT_TRUE(text.contains(piece)) << piece.toStdString();
}

TEST(ReportPdfTest, ChartOnThePageIsTheChartImageAtTwiceItsSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const Batch batch(25);
    ASSERT_TRUE(WriteReport(path, {&batch}));
    // At 320 dpi a chart pixel of 1/160 inch is 2 x 2 device pixels; crop the chart where the page puts it.
    constexpr int Scale = 2;
    const int left = ReportChartLeftPixels * Scale, top = ReportChartTopPixels * Scale;
    const int width = ChartImageWidth * Scale, height = ChartImageHeight * Scale;
    ASSERT_TRUE(RunTool("pdftoppm", {"-r",        "320",
                                     "-f",        "1",
                                     "-l",        "1",
                                     "-x",        QString::number(left),
                                     "-y",        QString::number(top),
                                     "-W",        QString::number(width),
                                     "-H",        QString::number(height),
                                     "-aaVector", "no",
                                     "-png",      "-singlefile",
                                     path,        dir.filePath("page")}));
    QImage page(dir.filePath("page.png"));
    ASSERT_EQ(page.size(), QSize(width, height));
    page = page.convertToFormat(QImage::Format_RGB32);
    const QImage expected = ChartImage(batch.Chart, batch.View).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    // Text is drawn by another rasterizer: inside a caption's rectangle only ink is asked for.
    std::vector<QRect> captions;
    for (std::size_t i = 0; i < ChartControls().size(); ++i) {
        const ChartView::Control& c = batch.View.Controls()[i];
        if (c.Visible)
            captions.emplace_back((c.Left - ChartImageLeft) * Scale, (c.Top - ChartImageTop) * Scale, c.Width * Scale, c.Height * Scale);
    }
    ASSERT_EQ(captions.size(), 17u);
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPoint at(x, y);
            if (std::any_of(captions.begin(), captions.end(), [&](const QRect& r) { return r.contains(at); })) continue;
            if (page.pixel(at) != expected.pixel(at) && ++differing <= 8)
                first << " (" << x << "," << y << ") " << std::hex << page.pixel(at) << " vs " << expected.pixel(at) << std::dec;
        }
    EXPECT_EQ(differing, 0) << first.str();
    for (const QRect& r : captions) {
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ink += qGray(page.pixel(x, y)) < 128;
        EXPECT_GT(ink, 4) << "caption at " << r.x() << "," << r.y();
    }
}

TEST(ReportPdfTest, LongReportIsWrittenPageByPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const Batch batches[] = {Batch(25), Batch(15)};
    ReportPdf pdf;
    SaveError error;
    ASSERT_TRUE(pdf.Open(path, &error)) << error.Text();
    qint64 previous = 0;
    constexpr int Pages = 40;
    for (int k = 1; k <= Pages; ++k) {
        ASSERT_TRUE(pdf.AddPage(batches[k % 2].Page, &error)) << error.Text();
        // Starting page k wrote page k - 1 into the new file beside the report, which takes its place only when finished.
        const QFileInfoList unfinished = QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(unfinished.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(path));
        const qint64 size = unfinished.front().size();
        if (k >= 3) {
            EXPECT_GT(size, previous) << "page " << k;
        }
        previous = size;
    }
    ASSERT_TRUE(pdf.Finish(&error)) << error.Text();
    EXPECT_EQ(pdf.Pages(), Pages);
    QByteArray info;
    ASSERT_TRUE(RunTool("pdfinfo", {path}, &info));
    EXPECT_TRUE(info.contains("Pages:           40")) << info.toStdString();
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
}

TEST(ReportPdfTest, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    const Batch batch(15);
    struct Case {
        const char* Name;
        std::function<bool(ReportPdf&, SaveError*)> Step;
    };
    const QString missing = dir.filePath("missing/report.pdf");
    const Case cases[] = {
        {"a file in a missing directory", [&](ReportPdf& pdf, SaveError* error) { return pdf.Open(missing, error); }},
        {"a page before opening", [&](ReportPdf& pdf, SaveError* error) { return pdf.AddPage(batch.Page, error); }},
        {"finishing before opening", [&](ReportPdf& pdf, SaveError* error) { return pdf.Finish(error); }},
        {"opening twice keeps the first report",
         [&](ReportPdf& pdf, SaveError* error) {
             const bool second = pdf.Open(dir.filePath("first.pdf"), error) && pdf.Open(dir.filePath("second.pdf"), error);
             return second || !pdf.AddPage(batch.Page) || !pdf.Finish() || !QFileInfo::exists(dir.filePath("first.pdf")) ||
                    QFileInfo::exists(dir.filePath("second.pdf"));
         }},
        {"a page after finishing",
         [&](ReportPdf& pdf, SaveError* error) {
             return pdf.Open(dir.filePath("done.pdf"), error) && pdf.Finish(error) && pdf.AddPage(batch.Page, error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ReportPdf pdf;
        SaveError error;
        EXPECT_FALSE(c.Step(pdf, &error));
        EXPECT_TRUE(error.Failed());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
}  // namespace brv::gui
