// The chart rendered without a window (ChartView + ChartImage) against the
// window's own chart area after the same inputs: every pixel, and every
// caption, place and visibility of the controls over the chart. Then the
// chart as a PNG file.
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <vector>

#include "Fakes.h"
#include "GuiFixture.h"
#include "calc/Calculate.h"
#include "common/FloatError.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartPng.h"
#include "render/ChartView.h"

namespace brv::gui {
namespace {

struct Batch {
    const char* Name;
    int SampleSize;  // 25, or 15 with CheckBox16 unchecked
    std::vector<std::pair<int, const char*>> Texts;
    bool Drawn;  // false: the calculation stops with the division by zero, the chart stays white
};

std::vector<std::pair<int, const char*>> AllSizesAndLimits(const char* text) {
    std::vector<std::pair<int, const char*>> texts{{26, "Batch 7"}};
    for (int f = 1; f <= 25; ++f) texts.emplace_back(f, text);
    texts.emplace_back(27, text);
    texts.emplace_back(28, text);
    return texts;
}

const Batch Batches[] = {
    {"default batch, 25 sizes", 25, {{26, "Ivanenko I. I."}}, true},
    {"default batch, 15 sizes", 15, {{26, "Ivanenko I. I."}}, true},
    {"division by zero", 25, AllSizesAndLimits("20,00"), false},
};

class ChartImageTest : public GuiTest {
protected:
    // Runs the batch through the core on a view and a canvas of our own.
    void CalculateOffWindow(const Batch& b, ChartView& view, Canvas& canvas) {
        test::FakeFields fields;
        fields.UseSizes(b.SampleSize);
        for (const auto& [field, text] : b.Texts) fields.Text8(field) = text;
        CalcState state;
        try {
            brv::Calculate(state, fields, canvas, view, QLocale::system().decimalPoint().toStdString());
        } catch (const FloatError&) {
        }
    }
    // The same batch typed into the window.
    void CalculateOnWindow(const Batch& b) {
        if (b.SampleSize == 15) QTest::mouseClick(Check(16), Qt::LeftButton);
        for (const auto& [field, text] : b.Texts) Type(field, QString::fromUtf8(text));
        Calculate();
    }
    QImage WindowChartArea() const {
        return Find("GroupBox3")->grab(QRect(ChartImageLeft, ChartImageTop, ChartImageWidth, ChartImageHeight)).toImage();
    }
};

// Equal images, or a failure naming the count and the first differing pixels.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected " << expected.width()
                                             << "x" << expected.height();
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && ++differing <= 8)
                first << " (" << x << "," << y << ") " << std::hex << actual.pixel(x, y) << " vs " << expected.pixel(x, y) << std::dec;
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first.str();
}

TEST_F(ChartImageTest, RenderedChartEqualsTheWindowsChartArea) {
    // One view for all batches, reset between them, as brv-report uses it.
    ChartView view, numbersOnly(ChartView::Widths::NumbersOnly);
    ASSERT_EQ(view.Left("Image3"), 16);
    for (const Batch& b : Batches) {
        SCOPED_TRACE(b.Name);
        SetUp();
        view.Reset();
        numbersOnly.Reset();
        Canvas canvas(ChartImageWidth, ChartImageHeight), numbersCanvas(ChartImageWidth, ChartImageHeight);
        CalculateOffWindow(b, view, canvas);
        CalculateOffWindow(b, numbersOnly, numbersCanvas);
        CalculateOnWindow(b);
        EXPECT_EQ(RecordedErrors().size(), b.Drawn ? 0u : 1u);

        const QImage rendered = ChartImage(canvas, view);
        ASSERT_EQ(rendered.format(), QImage::Format_RGB32);
        EXPECT_TRUE(SameImage(rendered, WindowChartArea().convertToFormat(QImage::Format_RGB32)));

        int shown = 0;
        for (const ChartView::Control& c : view.Controls()) {
            const QString name = QString::fromUtf8(c.Name.data(), static_cast<qsizetype>(c.Name.size()));
            SCOPED_TRACE(name.toStdString());
            QWidget* w = Find(name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(c.Visible, !w->isHidden());
            EXPECT_EQ(QRect(c.Left, c.Top, c.Width, c.Height), w->geometry());
            if (!c.Picture) {
                EXPECT_EQ(QString::fromStdString(c.Caption), Label(name)->text());
            }
            shown += c.Visible;

            // Without measuring, everything but the tick labels' widths and places is the same.
            const ChartView::Control& n = numbersOnly[c.Name];
            EXPECT_EQ(n.Caption, c.Caption);
            EXPECT_EQ(n.Visible, c.Visible);
            EXPECT_EQ(n.Top, c.Top);
            if (c.Name[0] != 'z') {
                EXPECT_EQ(n.Left, c.Left);
            }
        }
        // 4 results, 11 tick labels, D and ", мм", T, good parts, the symbol, correctable rejects.
        EXPECT_EQ(shown, b.Drawn ? (b.SampleSize == 25 ? 21 : 20) : 4);
    }
}

TEST_F(ChartImageTest, DivisionByZeroLeavesTheChartWhiteWithoutCaptions) {
    ChartView view;
    Canvas canvas(ChartImageWidth, ChartImageHeight);
    CalculateOffWindow(Batches[2], view, canvas);
    const QImage rendered = ChartImage(canvas, view);
    QImage white(rendered.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(SameImage(rendered, white));
}

TEST_F(ChartImageTest, CanvasWithoutPixelsRendersAsAWhiteChart) {
    const QImage rendered = ChartImage(Canvas::WithoutPixels(ChartImageWidth, ChartImageHeight), ChartView());
    QImage white(ChartImageWidth, ChartImageHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(SameImage(rendered, white));
}

// A chart-sized image of exactly `colours` distinct colours.
QImage Colours(int colours) {
    QImage image(ChartImageWidth, ChartImageHeight, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int i = (y * image.width() + x) % colours;
            image.setPixel(x, y, qRgb(i % 256, i / 256 * 50, 90));
        }
    return image;
}

// Runs of two colours of every length from 1 to 600, laid end to end across
// the rows: every match length, and runs that cross from one row into the next.
QImage RunsOfEveryLength(int width) {
    std::vector<QRgb> pixels;
    for (int length = 1; length <= 600; ++length)
        pixels.insert(pixels.end(), std::size_t(length), length % 2 ? qRgb(255, 255, 255) : qRgb(200, 0, 0));
    const int height = int((pixels.size() + std::size_t(width) - 1) / std::size_t(width));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        image.setPixel(int(i % std::size_t(width)), int(i / std::size_t(width)), pixels[i]);
    return image;
}

QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(ChartPngTest, DecodesToExactlyTheImagesPixels) {
    Canvas canvas(ChartImageWidth, ChartImageHeight);
    ChartView view;
    test::FakeFields fields;
    fields.Text8(26) = "Ivanenko";
    CalcState state;
    brv::Calculate(state, fields, canvas, view, ",");
    struct Case {
        const char* Name;
        QImage Image;
        int ColourType;  // PNG colour type: 3 with a palette, 2 RGB
    };
    const Case cases[] = {
        {"the default chart, with a palette", ChartImage(canvas, view), 3},
        {"256 colours, the most a palette holds", Colours(256), 3},
        {"257 colours, written as RGB", Colours(257), 2},
        {"runs of every length, chart wide", RunsOfEveryLength(ChartImageWidth), 3},
        {"runs of every length, 7 pixels wide", RunsOfEveryLength(7), 3},
        {"one pixel", Filled(1, 1, qRgb(10, 20, 30)), 3},
        {"one column", Filled(1, ChartImageHeight, qRgb(255, 255, 255)), 3},
        {"one colour, chart sized", Filled(ChartImageWidth, ChartImageHeight, qRgb(0, 0, 255)), 3},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath("chart.png");
        SaveError error;
        ASSERT_TRUE(WriteChartPng(c.Image, path, &error)) << error.Text();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 26);
        EXPECT_EQ(bytes.mid(12, 4), "IHDR");
        EXPECT_EQ(int(bytes[25]), c.ColourType);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(bytes, "png"));
        EXPECT_TRUE(SameImage(decoded.convertToFormat(QImage::Format_RGB32), c.Image));
    }
}

TEST(ChartPngTest, UnwritablePathGivesTheReasonAndNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/chart.png");
    SaveError error;
    EXPECT_FALSE(WriteChartPng(Colours(4), path, &error));
    EXPECT_TRUE(error.Failed());
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace brv::gui
