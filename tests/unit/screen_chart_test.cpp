// The chart drawn for a screen's pixels: at a scale of 1 the window's pixels
// exactly; at any other scale every figure where its layout pixels lie, no
// one-pixel line lost (a browser scaling the window's pixels to 80 % drops
// them), markers round, and the same pixels when drawn again at a new scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Fakes.h"
#include "calc/Calculate.h"
#include "chart/Grafika.h"
#include "common/Checked.h"

namespace brv {
namespace {

using test::BlackArgb;
using test::WhiteArgb;

bool SameBits(const Canvas& a, const Canvas& b) {
    return a.PixelWidth() == b.PixelWidth() && a.PixelHeight() == b.PixelHeight() &&
           std::memcmp(a.Bits(), b.Bits(),
                       sizeof(std::uint32_t) * static_cast<std::size_t>(a.PixelWidth()) * static_cast<std::size_t>(a.PixelHeight())) == 0;
}

// The default batch calculated onto `image`; `lowerLimit` moves Dmin so that
// sizes fall below it as well as above Dmax.
void Calculate(Canvas& image, const char* lowerLimit = "20,00") {
    CalcState state;
    test::FakeFields fields;
    test::RecorderView view;
    fields.Text8(26) = "Партія 1";
    fields.Text8(27) = lowerLimit;
    ASSERT_TRUE(brv::Calculate(state, fields, image, view, ","));
}

std::uint32_t At(const Canvas& c, long x, long y) {
    if (x < 0 || y < 0 || x >= c.PixelWidth() || y >= c.PixelHeight()) return WhiteArgb;
    return c.Pixel(static_cast<int>(x), static_cast<int>(y));
}

// Holds a screen's canvas against the window's pixels of the same drawing,
// without knowing how the screen's figures are painted:
//  - a window pixel inside an area of one colour (its eight neighbours alike)
//    has that colour at its middle on the screen;
//  - a painted screen pixel has its colour at or next to the window pixel it lies in;
//  - every pixel of a straight one-pixel black line (six or more) shows
//    black on the screen across the line, within a window pixel of it.
::testing::AssertionResult Resembles(const Canvas& window, const Canvas& screen) {
    const double s = screen.Scale();
    std::vector<std::string> faults;
    const auto fault = [&](std::string what) {
        if (faults.size() < 8) faults.push_back(std::move(what));
    };
    const auto windowAt = [&](int x, int y) { return At(window, x, y); };
    for (int y = 0; y < window.Height(); ++y)
        for (int x = 0; x < window.Width(); ++x) {
            const std::uint32_t colour = windowAt(x, y);
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform &= x + dx < 0 || y + dy < 0 || x + dx >= window.Width() || y + dy >= window.Height() ||
                               windowAt(x + dx, y + dy) == colour;
            const long mx = static_cast<long>(std::floor((x + 0.5) * s)), my = static_cast<long>(std::floor((y + 0.5) * s));
            if (uniform && At(screen, mx, my) != colour) fault("area pixel " + std::to_string(x) + "," + std::to_string(y));
            if (colour != BlackArgb) continue;
            // A one-pixel line: six black pixels in a row, white on both sides across it.
            const auto thin = [&](int px, int py, bool alongRow) {
                const std::uint32_t before = alongRow ? windowAt(px, py - 1) : windowAt(px - 1, py);
                const std::uint32_t after = alongRow ? windowAt(px, py + 1) : windowAt(px + 1, py);
                return windowAt(px, py) == BlackArgb && before == WhiteArgb && after == WhiteArgb;
            };
            const auto onLine = [&](bool alongRow) {
                int run = 1;
                for (int d = 1; d < 6 && thin(alongRow ? x - d : x, alongRow ? y : y - d, alongRow); ++d) ++run;
                for (int d = 1; d < 6 && thin(alongRow ? x + d : x, alongRow ? y : y + d, alongRow); ++d) ++run;
                return thin(x, y, alongRow) && run >= 6;
            };
            const bool horizontal = onLine(true), vertical = onLine(false);
            const auto blackAcross = [&](bool acrossRows) {
                for (long d = static_cast<long>(std::floor((acrossRows ? y : x) * s - s));
                     d <= static_cast<long>(std::ceil((acrossRows ? y : x) * s + 2 * s)); ++d)
                    if (At(screen, acrossRows ? mx : d, acrossRows ? d : my) == BlackArgb) return true;
                return false;
            };
            if (horizontal && !blackAcross(true)) fault("line lost across row " + std::to_string(y) + " at x " + std::to_string(x));
            if (vertical && !blackAcross(false)) fault("line lost across column " + std::to_string(x) + " at y " + std::to_string(y));
        }
    for (int py = 0; py < screen.PixelHeight(); ++py)
        for (int px = 0; px < screen.PixelWidth(); ++px) {
            const std::uint32_t colour = screen.Pixel(px, py);
            if (colour == WhiteArgb) continue;
            const int x = static_cast<int>(std::floor((px + 0.5) / s)), y = static_cast<int>(std::floor((py + 0.5) / s));
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near |= windowAt(x + dx, y + dy) == colour;
            if (!near) fault("stray pixel " + std::to_string(px) + "," + std::to_string(py));
        }
    if (faults.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "at scale " << s << ":";
    for (const std::string& f : faults) failure << " " << f << ";";
    return failure;
}

// A browser's device pixel ratios: zoomed out, the common laptop and phone ratios, zoomed in.
const double Scales[] = {0.8, 1.25, 1.5, 1.75, 2, 2.625, 3};

TEST(ScreenChart, AtScaleOneIsTheWindowsCanvasPixelForPixel) {
    for (const char* lowerLimit : {"20,00", "20,15"}) {
        Canvas window(1129, 505);
        Calculate(window, lowerLimit);
        Canvas screen = Canvas::ForScreen(1129, 505, 1);
        Calculate(screen, lowerLimit);
        EXPECT_TRUE(SameBits(window, screen)) << lowerLimit;
        // Back from another scale, the same pixels again.
        Redraw(screen, 3);
        Redraw(screen, 1);
        EXPECT_TRUE(SameBits(window, screen)) << lowerLimit;
    }
}

TEST(ScreenChart, AtEachScaleResemblesTheWindowsChart) {
    for (const char* lowerLimit : {"20,00", "20,15"}) {
        Canvas window(1129, 505);
        Calculate(window, lowerLimit);
        for (const double scale : Scales) {
            Canvas screen = Canvas::ForScreen(1129, 505, scale);
            Calculate(screen, lowerLimit);
            EXPECT_EQ(screen.Width(), 1129);
            EXPECT_EQ(screen.PixelWidth(), std::lround(1129 * scale));
            EXPECT_EQ(screen.PixelHeight(), std::lround(505 * scale));
            EXPECT_TRUE(Resembles(window, screen)) << lowerLimit;
        }
    }
}

TEST(ScreenChart, DrawnAgainAtANewScaleAsIfDrawnThere) {
    Canvas screen = Canvas::ForScreen(1129, 505, 1);
    Calculate(screen, "20,15");
    for (const double scale : Scales) {
        Canvas fresh = Canvas::ForScreen(1129, 505, scale);
        Calculate(fresh, "20,15");
        Redraw(screen, scale);
        EXPECT_TRUE(SameBits(fresh, screen)) << scale;
    }
    // Each calculation starts from a clear canvas: what is kept does not grow.
    const std::size_t kept = screen.Marks().size();
    Calculate(screen, "20,15");
    EXPECT_EQ(screen.Marks().size(), kept);
}

// One figure alone on a small canvas, at the window's pixels and at a scale.
struct FigureCase {
    std::string Name;
    std::function<void(Canvas&)> Draw;
};

class ScreenFigureTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(ScreenFigureTest, ResemblesTheWindowsFigureAtEachScale) {
    Canvas window(120, 40);
    GetParam().Draw(window);
    for (const double scale : Scales) {
        Canvas screen = Canvas::ForScreen(120, 40, scale);
        GetParam().Draw(screen);
        EXPECT_TRUE(Resembles(window, screen));
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, ScreenFigureTest,
                         ::testing::Values(FigureCase{"DimensionLine", [](Canvas& c) { DrawDimensionLine(c, 20, 80, 20); }},
                                           FigureCase{"DimensionLineReversed", [](Canvas& c) { DrawDimensionLine(c, 80, 20, 20); }},
                                           FigureCase{"DimensionLineOfZeroLength", [](Canvas& c) { DrawDimensionLine(c, 50, 50, 20); }},
                                           FigureCase{"Axis", [](Canvas& c) { DrawAxis(c, 5, 110, 20); }},
                                           FigureCase{"Tick", [](Canvas& c) { DrawTick(c, 10, 20); }},
                                           FigureCase{"VerticalLine", [](Canvas& c) { DrawSolidLine(c, 40, 3, 40, 37); }},
                                           FigureCase{"RedPoint",
                                                      [](Canvas& c) {
                                                          c.pen().Color = clRed;
                                                          DrawPoint(c, 30, 20);
                                                      }},
                                           FigureCase{"ClippedAtTheEdges",
                                                      [](Canvas& c) {
                                                          DrawPoint(c, 2, 38);
                                                          DrawDimensionLine(c, -PixelLimit, PixelLimit, 0);
                                                          DrawAxis(c, 100, PixelLimit, 39);
                                                          DrawTick(c, 119, 20);
                                                      }},
                                           FigureCase{"FarOffTheImage",
                                                      [](Canvas& c) {
                                                          DrawPoint(c, -PixelLimit, 10);
                                                          DrawPoint(c, 10, PixelLimit);
                                                          DrawAxis(c, PixelLimit, PixelLimit, PixelLimit);
                                                          DrawDimensionLine(c, -PixelLimit, PixelLimit, -PixelLimit);
                                                          DrawLine(c, -PixelLimit, 5, -PixelLimit, 25);
                                                      }}),
                         test::CaseName());

// The marker is the disc 15 layout pixels across around the middle of its
// centre pixel: every device pixel well inside is painted, none well outside.
TEST(ScreenChart, MarkersAreRoundAtEveryScale) {
    for (const double scale : Scales) {
        Canvas screen = Canvas::ForScreen(60, 60, scale);
        screen.pen().Color = clBlue;
        DrawPoint(screen, 30, 30);
        const double centre = 30.5 * scale, radius = 7.5 * scale;
        for (int y = 0; y < screen.PixelHeight(); ++y)
            for (int x = 0; x < screen.PixelWidth(); ++x) {
                const double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
                const bool painted = screen.Pixel(x, y) == test::BlueArgb;
                if (d <= radius - 1) {
                    EXPECT_TRUE(painted) << "scale " << scale << " at " << x << "," << y;
                } else if (d >= radius + 1) {
                    EXPECT_FALSE(painted) << "scale " << scale << " at " << x << "," << y;
                }
            }
    }
}

// A one-pixel line is between one device pixel and the scale rounded up thick, at any scale.
TEST(ScreenChart, OnePixelLinesKeepAtLeastOneDevicePixel) {
    for (const double scale : {0.26, 0.5, 0.8, 0.9, 1.1, 1.25, 1.5, 3.0, 3.9}) {
        for (int row = 10; row < 20; ++row) {
            Canvas screen = Canvas::ForScreen(100, 30, scale);
            DrawDimensionLine(screen, 0, 100, row);
            const int column = static_cast<int>(50 * scale);
            int black = 0;
            for (int y = 0; y < screen.PixelHeight(); ++y) black += screen.Pixel(column, y) == BlackArgb;
            EXPECT_GE(black, 1) << "scale " << scale << ", row " << row;
            EXPECT_LE(black, static_cast<int>(std::ceil(scale))) << "scale " << scale << ", row " << row;
        }
    }
}

TEST(ScreenChart, ScaleHeldWithinItsRange) {
    struct Case {
        double Asked, Taken;
    };
    for (const Case c : {Case{0.1, Canvas::MinScale}, Case{100, Canvas::MaxScale}, Case{NAN, Canvas::MinScale}, Case{1.5, 1.5}}) {
        const Canvas screen = Canvas::ForScreen(100, 10, c.Asked);
        EXPECT_EQ(screen.Scale(), c.Taken) << c.Asked;
        EXPECT_EQ(screen.PixelWidth(), std::lround(100 * c.Taken)) << c.Asked;
    }
}

}  // namespace
}  // namespace brv
