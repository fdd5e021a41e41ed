// The report PDF read back with poppler's tools: the page's text, its chart
// rendered where one chart pixel is 2 x 2 device pixels against the chart
// image, a long identification wrapped in the header, a long report written
// page by page, and the refusals.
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
    // Fills the fields for the given sample size and runs the calculation core once, which writes
    // State, Chart and View. The page then takes its texts from the same fields and points at View
    // and Chart, so a test can compare the PDF with what the core produced. A test may still
    // replace a text in Page afterwards, since only these two pointers tie the page to the batch.
    explicit Batch(int sampleSize) {
        test::FakeFields fields;
        fields.UseSizes(sampleSize);
        fields.Text8(26) = "Партія 7 — вал 16К20";
        Calculate(State, fields, Chart, View, ",");
        Page.Identification = QString::fromStdString(fields.text[26]);
        Page.Date = "16.12.2026";
        // Fields count from 1, so a sample of 25 takes the texts of fields 1 to 25; the limits
        // follow from fields 27 and 28.
        for (int i = 1; i <= sampleSize; ++i) Page.Sizes.push_back(QString::fromStdString(fields.text[static_cast<std::size_t>(i)]));
        Page.LowerLimit = QString::fromStdString(fields.text[27]);
        Page.UpperLimit = QString::fromStdString(fields.text[28]);
        Page.View = &View;
        Page.Chart = &Chart;
        // These rows and the verdict are fixed texts, not results of the batch, so they read the
        // same for 15 sizes as for 25.
        Page.Capability = {{"Індекс продуктивності процесу Pp", "0,57"},
                           {"Індекс продуктивності процесу Ppk", "0,40"},
                           {"Нормальність (Шапіро–Уілк)", "W = 0,9492; p = 0,2404"}};
        // The longest second line the page is given: the caution of sizes that are not normal.
        Page.Verdict =
            "Процес непридатний (Ppk < 1,00)\nУвага: розподіл не нормальний (Шапіро–Уілк p < 0,05), очікувані частки лише для "
            "нормального закону";
    }
};

// Runs a poppler tool; its standard output, or a failure.
::testing::AssertionResult RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // The wait also returns false when the program could not be started, so a missing tool ends in
    // the failure text below. The limit is 600000 ms, ten minutes. A crash and a non-zero exit
    // code count as failures too.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString()
                                             << " failed (poppler-utils installed?): " << process.readAllStandardError().toStdString();
    if (output) *output = process.readAllStandardOutput();
    return ::testing::AssertionSuccess();
}

// Opens, adds the pages in the order given and finishes. Each step runs only if all before it
// succeeded, so the error shown is that of the first step that failed. The failure is recorded
// here, and the returned value lets the caller stop with ASSERT_TRUE before a tool reads the file.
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
    // The "-" sends the text to standard output, where RunTool collects it; -layout keeps pieces
    // that stand side by side on the page on one line of text.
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
                                  "Індекс продуктивності процесу Ppk",
                                  "W = 0,9492; p = 0,2404",
                                  "Процес непридатний (Ppk < 1,00)",
                                  "Увага: розподіл не нормальний (Шапіро–Уілк p < 0,05), очікувані частки лише для нормального закону"};
    // The four results exactly as the window captions them.
    for (const char* label : {"Label95", "Label79", "Label80", "Label81"})
        expected.push_back(QString::fromStdString(batch.View[label].Caption));
    // The list starts with twelve fixed entries, 0 to 11, so entry 12 is the first caption
    // appended, that of Label95. Comparing it with a literal pins one figure that does not come
    // from the view itself.
    EXPECT_EQ(expected[12], "= 0,700 мм");
    // A piece must occur unbroken, so the long caution has to stand on a single line of the page.
    for (const QString& piece : expected) EXPECT_TRUE(text.contains(piece)) << piece.toStdString();
}

// The text with every run of white space as one blank.
QString Simplified(const QByteArray& bytes) { return QString::fromUtf8(bytes).simplified(); }

// The number of the first line of `text` that contains `piece`, or -1.
qsizetype LineOf(const QString& text, const QString& piece) {
    // Line numbers count from 0 and mean something only against others from the same text.
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(piece)) return i;
    return -1;
}

TEST(ReportPdfTest, LongIdentificationWrapsInTheHeader) {
    QTemporaryDir dir;
    QString words;  // "вал⌀32-1 вал⌀32-2 …": every word unique, with a glyph Open Sans lacks
    // A blank follows every word, the sixtieth too. The longest case is therefore trimmed:
    // otherwise its last section would be the empty text after that blank, which every line
    // contains.
    for (int k = 1; k <= 60; ++k) words += QString("вал⌀32-%1 ").arg(k);
    const struct {
        const char* Name;
        QString Identification;
        bool Whole;  // else it ends in an ellipsis after three lines
    } cases[] = {
        {"two lines", words.section(' ', 0, 11), true},
        {"three lines", words.section(' ', 0, 17), true},
        {"more than three lines", words.trimmed(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Batch batch(15);
        batch.Page.Identification = c.Identification;
        const QString path = dir.filePath(QString("%1.pdf").arg(c.Name));
        ASSERT_TRUE(WriteReport(path, {&batch}));
        QByteArray plain, laidOut, fonts;
        ASSERT_TRUE(RunTool("pdftotext", {path, "-"}, &plain));
        ASSERT_TRUE(RunTool("pdftotext", {"-layout", path, "-"}, &laidOut));
        // Simplifying turns line breaks into blanks, so a wrapped identification reads as one run
        // again. The date stands beside its first line and can come out between two words; it is
        // removed with its trailing blank so that exactly one blank stays between them.
        const QString text = Simplified(plain).remove("Дата: 16.12.2026 ");
        const QString layout = QString::fromUtf8(laidOut);
        // The first word, ending in 32-1, is also the beginning of those ending in 32-10 to 32-18,
        // but LineOf returns the earliest line, which is where the first word stands.
        const QString first = c.Identification.section(' ', 0, 0), last = c.Identification.section(' ', -1);
        if (c.Whole) {
            EXPECT_TRUE(text.contains(c.Identification)) << text.toStdString();
            EXPECT_GT(LineOf(layout, last), LineOf(layout, first)) << "on a line of its own";
        } else {
            EXPECT_FALSE(text.contains(last));
            // The blank after the eighteenth word demands that the word is complete and that
            // something follows it.
            EXPECT_TRUE(text.contains(words.section(' ', 0, 17) + " ")) << "three lines' worth";
            EXPECT_TRUE(text.contains("…"));
        }
        // Above the rule: the title and the first line of the identification with the date.
        EXPECT_EQ(LineOf(layout, first), LineOf(layout, "16.12.2026"));
        EXPECT_LT(LineOf(layout, "Протокол розрахунку"), LineOf(layout, first));
        EXPECT_LT(LineOf(layout, c.Whole ? last : "…"), LineOf(layout, "Результати вимірювань"));
        // ⌀ comes from the fallback font, embedded beside Open Sans.
        ASSERT_TRUE(RunTool("pdffonts", {path}, &fonts));
        EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    }
}

TEST(ReportPdfTest, ChartOnThePageIsTheChartImageAtTwiceItsSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    const Batch batch(25);
    ASSERT_TRUE(WriteReport(path, {&batch}));
    // At 320 dpi a chart pixel of 1/160 inch is 2 x 2 device pixels; crop the chart where the page puts it.
    constexpr int Scale = 2;
    // The crop is given to pdftoppm in device pixels, so the chart's place and size on the page
    // are doubled like the chart itself.
    const int left = ReportChartLeftPixels * Scale, top = ReportChartTopPixels * Scale;
    const int width = ChartImageWidth * Scale, height = ChartImageHeight * Scale;
    // Without "-aaVector no" the edges of lines and areas would be smoothed and could not match
    // pixel for pixel. With -singlefile the tool adds no page number to the name, so "page"
    // becomes page.png.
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
    // The fast transformation repeats pixels without blending: chart pixel (10, 5) becomes the
    // block from (20, 10) to (21, 11).
    const QImage expected = ChartImage(batch.Chart, batch.View).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    // Text is drawn by another rasterizer: inside a caption's rectangle only ink is asked for.
    std::vector<QRect> captions;
    for (std::size_t i = 0; i < ChartControls().size(); ++i) {
        // Relies on the view's controls having the same indices as ChartControls(). Their
        // positions are not relative to the chart image, so its left and top are subtracted before
        // scaling.
        const ChartView::Control& c = batch.View.Controls()[i];
        if (c.Visible)
            captions.emplace_back((c.Left - ChartImageLeft) * Scale, (c.Top - ChartImageTop) * Scale, c.Width * Scale, c.Height * Scale);
    }
    // Every rectangle in this list is left out of the exact comparison, so their number is pinned.
    ASSERT_EQ(captions.size(), 17u);
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPoint at(x, y);
            if (std::any_of(captions.begin(), captions.end(), [&](const QRect& r) { return r.contains(at); })) continue;
            // The counter goes up only on a mismatch, and every mismatch counts, but only the
            // first eight are written to the message.
            if (page.pixel(at) != expected.pixel(at) && ++differing <= 8)
                first << " (" << x << "," << y << ") " << std::hex << page.pixel(at) << " vs " << expected.pixel(at) << std::dec;
        }
    EXPECT_EQ(differing, 0) << first.str();
    for (const QRect& r : captions) {
        int ink = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // inclusive comparisons.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ink += qGray(page.pixel(x, y)) < 128;
        EXPECT_GT(ink, 4) << "caption at " << r.x() << "," << r.y();
    }
}

TEST(ReportPdfTest, LongReportIsWrittenPageByPage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    // Batch can be neither copied nor moved; the elements are built in place from these
    // temporaries, so their pages' pointers stay valid.
    const Batch batches[] = {Batch(25), Batch(15)};
    ReportPdf pdf;
    SaveError error;
    ASSERT_TRUE(pdf.Open(path, &error)) << error.Text();
    qint64 previous = 0;
    constexpr int Pages = 40;
    for (int k = 1; k <= Pages; ++k) {
        // Odd pages show the batch of 15 sizes and even ones that of 25, so neighbouring pages
        // differ.
        ASSERT_TRUE(pdf.AddPage(batches[k % 2].Page, &error)) << error.Text();
        // Starting page k wrote page k - 1 into the new file beside the report, which takes its place only when finished.
        const QFileInfoList unfinished = QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so the unfinished file is found whatever its name, and a
        // second leftover file would fail here.
        ASSERT_EQ(unfinished.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(path));
        const qint64 size = unfinished.front().size();
        // The first two passes only record the size; from the third on each must be larger than
        // the one before, which shows that pages reach the disk as the report goes on instead of
        // piling up until Finish.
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
    // A4 is 210 x 297 mm, which at 72 points to the inch is 595.3 x 841.9, rounded here.
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
}

TEST(ReportPdfTest, RefusesWhatItCannotWrite) {
    QTemporaryDir dir;
    const Batch batch(15);
    struct Case {
        const char* Name;
        // Returns true when the call that had to be refused went through; the loop expects false
        // together with an error that is set.
        std::function<bool(ReportPdf&, SaveError*)> Step;
    };
    const QString missing = dir.filePath("missing/report.pdf");
    const Case cases[] = {
        {"a file in a missing directory", [&](ReportPdf& pdf, SaveError* error) { return pdf.Open(missing, error); }},
        {"a page before opening", [&](ReportPdf& pdf, SaveError* error) { return pdf.AddPage(batch.Page, error); }},
        {"finishing before opening", [&](ReportPdf& pdf, SaveError* error) { return pdf.Finish(error); }},
        {"opening twice keeps the first report",
         [&](ReportPdf& pdf, SaveError* error) {
             // Only the second Open may fail. Were the first to fail, AddPage below would fail as
             // well and the step would return true, failing the case.
             const bool second = pdf.Open(dir.filePath("first.pdf"), error) && pdf.Open(dir.filePath("second.pdf"), error);
             // AddPage and Finish get no error object here, so the error checked by the loop is
             // the one the second Open left. The first report must still take a page, finish and
             // appear under its name, and the second must leave no file.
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
        // Each case gets a new writer and a new error, so neither an open report nor an earlier
        // failure carries over.
        ReportPdf pdf;
        SaveError error;
        EXPECT_FALSE(c.Step(pdf, &error));
        EXPECT_TRUE(error.Failed());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
}  // namespace brv::gui
