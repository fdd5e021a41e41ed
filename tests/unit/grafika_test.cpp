// The drawing primitives, pixel by pixel: the end-point rule of a segment,
// the offset tables of the figures, clipping at the image edges and the pen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Fakes.h"
#include "chart/Grafika.h"
#include "common/Checked.h"

namespace brv {
namespace {

using test::AddColumn;
using test::AddRow;
using test::PaintedPixels;
using test::PixelSet;
using test::SamePixels;

// Pixel-exact tests of the chart's drawing functions, mostly table-driven: a case holds the call
// to make and what it must leave on the image. Each test draws on a fresh Canvas, reads the
// painted pixels back as a set and compares that with pixels worked out by hand, so a stray pixel
// fails just as a missing one does. Later tests hold the pen to the same standard, since every
// figure takes its colour and style from the canvas it draws on. The expected sets depend on the
// canvas sizes chosen here, because clipping at the edges is part of what is tested.
struct LineCase {
    std::string Name;
    int X1, Y1, X2, Y2;
    PixelSet Expected;
};

class DrawLineTest : public ::testing::TestWithParam<LineCase> {};

// Swapping the ends of a segment gives a different set: 5 to 8 paints 5, 6, 7, while 8 to 5 paints
// 8, 7, 6. Segments laid end to end therefore share no pixel.
TEST_P(DrawLineTest, PaintsFromTheStartUpToButNotIncludingTheEnd) {
    const LineCase& c = GetParam();
    Canvas image(20, 20);
    DrawLine(image, c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_TRUE(SamePixels(PaintedPixels(image), c.Expected));
}

// The clipped cases rely on the 20 x 20 image. From -3 to 2 the segment covers -3..1, of which 0
// and 1 remain; from 21 to 18 it covers 21, 20, 19, of which only 19 remains.
INSTANTIATE_TEST_SUITE_P(
    Segments, DrawLineTest,
    ::testing::Values(LineCase{"Rightwards", 5, 10, 8, 10, {{5, 10}, {6, 10}, {7, 10}}},
                      LineCase{"Leftwards", 8, 10, 5, 10, {{8, 10}, {7, 10}, {6, 10}}},
                      LineCase{"Downwards", 3, 4, 3, 7, {{3, 4}, {3, 5}, {3, 6}}},
                      LineCase{"Upwards", 3, 7, 3, 4, {{3, 7}, {3, 6}, {3, 5}}},
                      LineCase{"OnePixel", 0, 0, 1, 0, {{0, 0}}},
                      LineCase{"CoincidingEnds", 9, 9, 9, 9, {}},
                      LineCase{"ClippedAtTheLeftEdge", -3, 2, 2, 2, {{0, 2}, {1, 2}}},
                      LineCase{"ClippedAtTheBottomEdge", 19, 17, 19, 25, {{19, 17}, {19, 18}, {19, 19}}},
                      LineCase{"EndingJustPastTheRightEdge", 17, 0, 20, 0, {{17, 0}, {18, 0}, {19, 0}}},
                      LineCase{"StartingPastTheRightEdge", 21, 0, 18, 0, {{19, 0}}},
                      LineCase{"AboveTheImage", -5, -1, 30, -1, {}}),
    [](const auto& row) { return row.param.Name; });

// Per row, the painted column ranges of a figure, both ends included.
struct Run {
    int Y, From, To;
};
// Several runs may share a row, as the two arrowheads of a dimension line do, and their order does
// not matter because the result is a set. An empty list gives the empty set, which stands for a
// figure wholly off the image.
PixelSet FromRuns(const std::vector<Run>& runs) {
    PixelSet s;
    for (const Run& r : runs) AddRow(s, r.Y, r.From, r.To);
    return s;
}

struct FigureCase {
    std::string Name;
    // Wrapping the call lets figures with different parameters share one test body.
    std::function<void(Canvas&)> Draw;
    std::vector<Run> Expected;
};

class FigureTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(FigureTest, PaintsExactlyTheDocumentedPixels) {
    const FigureCase& c = GetParam();
    // The width shows in the expected runs: a line across the whole row ends at column 119. A
    // change of size means recounting the clipped cases.
    Canvas image(120, 30);
    c.Draw(image);
    EXPECT_TRUE(SamePixels(PaintedPixels(image), FromRuns(c.Expected)));
    // The second comparison looks at black pixels alone. Together with the first it proves that
    // the whole figure has the default pen's colour, not just the right shape.
    EXPECT_TRUE(SamePixels(test::PixelsOfColour(image, test::BlackArgb), FromRuns(c.Expected)));
}

// The arrowhead strokes keep fixed offsets from their own end, whichever way the line runs. One
// row from the line they cover X1+3..X1+12 and X2-13..X2-4: for 20 and 80 that is 23..32 and
// 67..76, for the reversed 80 and 20 it is 83..92 and 7..16. Only the main segment depends on the
// order of the ends, and it vanishes when they coincide.
INSTANTIATE_TEST_SUITE_P(
    Figures, FigureTest,
    ::testing::Values(
        // X1 = 20, X2 = 80: arrowhead tips at 20 and 79.
        FigureCase{"DimensionLine",
                   [](Canvas& c) { DrawDimensionLine(c, 20, 80, 10); },
                   {{10, 20, 79},
                    {9, 23, 32}, {9, 67, 76}, {11, 23, 32}, {11, 67, 76},
                    {8, 27, 33}, {8, 66, 72}, {12, 27, 33}, {12, 66, 72},
                    {7, 31, 35}, {7, 64, 68}, {13, 31, 35}, {13, 64, 68}}},
        // No main segment; the strokes stay right of X1 and left of X2.
        FigureCase{"DimensionLineOfZeroLength",
                   [](Canvas& c) { DrawDimensionLine(c, 50, 50, 10); },
                   {{9, 53, 62}, {9, 37, 46}, {11, 53, 62}, {11, 37, 46},
                    {8, 57, 63}, {8, 36, 42}, {12, 57, 63}, {12, 36, 42},
                    {7, 61, 65}, {7, 34, 38}, {13, 61, 65}, {13, 34, 38}}},
        // Reversed: main segment X2+1..X1, arrowheads outside the ends, pointing inwards.
        FigureCase{"DimensionLineReversed",
                   [](Canvas& c) { DrawDimensionLine(c, 80, 20, 10); },
                   {{10, 21, 80},
                    {9, 83, 92}, {9, 7, 16}, {11, 83, 92}, {11, 7, 16},
                    {8, 87, 93}, {8, 6, 12}, {12, 87, 93}, {12, 6, 12},
                    {7, 91, 95}, {7, 4, 8}, {13, 91, 95}, {13, 4, 8}}},
        // Three rows thick from X1 = 5; arrowhead tip at (59, 10).
        FigureCase{"Axis",
                   [](Canvas& c) { DrawAxis(c, 5, 60, 10); },
                   {{10, 5, 59}, {9, 5, 56}, {11, 5, 56},
                    {8, 42, 52}, {12, 42, 52},
                    {7, 41, 48}, {13, 41, 48},
                    {6, 40, 44}, {14, 40, 44}}},
        FigureCase{"Tick",
                   [](Canvas& c) { DrawTick(c, 10, 15); },
                   {{11, 9, 11}, {12, 9, 11}, {13, 9, 11}, {14, 9, 11}, {15, 9, 11},
                    {16, 9, 11}, {17, 9, 11}, {18, 9, 11}, {19, 9, 11}}},
        FigureCase{"Point",
                   [](Canvas& c) { DrawPoint(c, 30, 15); },
                   {{8, 28, 32}, {9, 26, 34}, {10, 25, 35}, {11, 24, 36}, {12, 24, 36},
                    {13, 23, 37}, {14, 23, 37}, {15, 23, 37}, {16, 23, 37}, {17, 23, 37},
                    {18, 24, 36}, {19, 24, 36}, {20, 25, 35}, {21, 26, 34}, {22, 28, 32}}},
        // The far ends lie off the image; only the part on it is painted.
        FigureCase{"DimensionLineFromFarLeft",
                   [](Canvas& c) { DrawDimensionLine(c, -PixelLimit, 40, 10); },
                   {{10, 0, 39},
                    {9, 27, 36}, {11, 27, 36}, {8, 26, 32}, {12, 26, 32}, {7, 24, 28}, {13, 24, 28}}},
        FigureCase{"DimensionLineAcrossTheWholeRow",
                   [](Canvas& c) { DrawDimensionLine(c, -PixelLimit, PixelLimit, 10); },
                   {{10, 0, 119}}},
        FigureCase{"AxisToFarRight",
                   [](Canvas& c) { DrawAxis(c, 100, PixelLimit, 10); },
                   {{9, 100, 119}, {10, 100, 119}, {11, 100, 119}}},
        FigureCase{"FiguresFarOffTheImage",
                   [](Canvas& c) {
                       // All these calls paint on one canvas, so a single stray pixel from any of
                       // them fails the case. A tick reaches from X-1 to X+1 and from Y-4 to Y+4,
                       // so the figure's offsets are added to coordinates already at the limit.
                       DrawTick(c, PixelLimit, 10);
                       DrawTick(c, 10, -PixelLimit);
                       DrawPoint(c, -PixelLimit, 10);
                       DrawPoint(c, 10, PixelLimit);
                       DrawAxis(c, PixelLimit, PixelLimit, PixelLimit);
                       // The columns do cross the image here; only the row keeps the figure off
                       // it. The next call is the opposite: its rows 5..24 are on the image and
                       // only the column is not.
                       DrawDimensionLine(c, -PixelLimit, PixelLimit, -PixelLimit);
                       DrawLine(c, -PixelLimit, 5, -PixelLimit, 25);
                   },
                   {}}),
    [](const auto& row) { return row.param.Name; });

TEST(DrawDimensionLine, RightArrowheadMirrorsTheLeftOneAboutTheCentre) {
    Canvas image(120, 30);
    DrawDimensionLine(image, 21, 90, 12);
    const PixelSet painted = PaintedPixels(image);
    // The last painted column is X2-1, so the mirror of x is X1 + X2 - 1 - x: here 110 - x, which
    // pairs 21 with 89 and the arrowhead column 24 with 86.
    for (const auto& [x, y] : painted) EXPECT_TRUE(painted.count({21 + 90 - 1 - x, y})) << x << "," << y;
    // Symmetry alone would also hold for an empty or a shorter figure, so the end columns are
    // pinned separately.
    EXPECT_TRUE(painted.count({21, 12}));
    EXPECT_TRUE(painted.count({89, 12}));
    EXPECT_FALSE(painted.count({90, 12}));
}

// A marker near or across the edges paints the documented disc cut at the
// edge; the counts are the disc's row widths that stay on a 40 x 40 image.
struct PointCase {
    std::string Name;
    int X, Y;
    std::size_t Pixels;
};

class DrawPointClipTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(DrawPointClipTest, PaintsOnlyThePartOnTheImage) {
    const PointCase& c = GetParam();
    Canvas image(40, 40);
    DrawPoint(image, c.X, c.Y);
    const PixelSet painted = PaintedPixels(image);
    // The count is a fixed number, independent of the helpers that build the expected disc in the
    // next check. It still catches a wrong size if those helpers and DrawPoint were changed alike.
    EXPECT_EQ(painted.size(), c.Pixels);
    EXPECT_TRUE(SamePixels(painted, test::Clipped(test::DiscPixels(c.X, c.Y), 40, 40)));
}

// The disc reaches 7 pixels from its centre each way, so a centre at -7 still shows one row or
// column and one at -8 shows none. At the far edge of the 40-pixel image the same limits are 46
// and 47. Centred on a side edge, the rows keep 3+5+6+7+7+8*5+7+7+6+5+3 = 96 pixels.
INSTANTIATE_TEST_SUITE_P(
    Edges, DrawPointClipTest,
    ::testing::Values(PointCase{"Inside", 20, 20, 177},
                      // Rows Y-3 .. Y+7 remain: 13 + 5 * 15 + 13 + 13 + 11 + 9 + 5.
                      PointCase{"ThreePixelsInsideTheTopEdge", 20, 3, 139},
                      PointCase{"OnlyTheBottomRowInside", 20, -7, 5},
                      PointCase{"JustAboveTheImage", 20, -8, 0},
                      PointCase{"OnlyTheTopRowInside", 20, 46, 5},
                      PointCase{"JustBelowTheImage", 20, 47, 0},
                      // Columns X .. X+7: each row's half width plus one.
                      PointCase{"CentredOnTheLeftEdge", 0, 20, 96},
                      PointCase{"CentredOnTheRightEdge", 39, 20, 96},
                      PointCase{"OnlyTheRightmostColumnInside", -7, 20, 5},
                      PointCase{"JustLeftOfTheImage", -8, 20, 0},
                      PointCase{"OnlyTheLeftmostColumnInside", 46, 20, 5},
                      PointCase{"JustRightOfTheImage", 47, 20, 0},
                      PointCase{"FarLeft", -PixelLimit, 20, 0},
                      PointCase{"FarRight", PixelLimit, 20, 0},
                      PointCase{"FarAbove", 20, -PixelLimit, 0},
                      PointCase{"FarBelow", 20, PixelLimit, 0}),
    [](const auto& row) { return row.param.Name; });

TEST(DrawPoint, IsSymmetricAboutItsRowAndColumn) {
    Canvas image(40, 40);
    DrawPoint(image, 20, 20);
    const PixelSet painted = PaintedPixels(image);
    for (const auto& [x, y] : painted) {
        // The centre is a pixel of its own at 20, so the mirror of x is 2 * 20 - x, without the
        // minus one that the half-open dimension line needs.
        EXPECT_TRUE(painted.count({40 - x, y})) << x << "," << y;
        EXPECT_TRUE(painted.count({x, 40 - y})) << x << "," << y;
    }
    // A disc of any radius would pass the symmetry checks, so the row widths fix its actual shape.
    // The rows run from 20-7 to 20+7, and the widest ones hold 7 + 1 + 7 = 15 pixels.
    std::vector<int> widths;
    for (int y = 13; y <= 27; ++y) {
        int width = 0;
        for (int x = 0; x < 40; ++x) width += painted.count({x, y}) ? 1 : 0;
        widths.push_back(width);
    }
    EXPECT_EQ(widths, (std::vector<int>{5, 9, 11, 13, 13, 15, 15, 15, 15, 15, 13, 13, 11, 9, 5}));
}

// No expected pixels are listed: the shapes are covered by the figure cases, and here only the
// colour and the pen's state matter.
struct PenCase {
    std::string Name;
    std::function<void(Canvas&)> Draw;
};

class PenTest : public ::testing::TestWithParam<PenCase> {};

// Each figure paints in the pen's colour and leaves the pen as it found it.
TEST_P(PenTest, FigureUsesTheCurrentPenAndLeavesItUnchanged) {
    Canvas image(120, 30);
    // A colour other than the default black shows whether a figure really uses the pen. In the
    // image it reads back as 0xFF008000: opaque, with green 128 = 0x80.
    image.pen().Color = RgbColor(0, 128, 0);
    GetParam().Draw(image);
    const PixelSet painted = PaintedPixels(image);
    // Two empty sets are equal, so without this check a figure that painted nothing would pass the
    // colour comparison below.
    EXPECT_FALSE(painted.empty());
    EXPECT_TRUE(SamePixels(test::PixelsOfColour(image, 0xFF008000u), painted));
    EXPECT_EQ(image.pen().Color, RgbColor(0, 128, 0));
    EXPECT_EQ(image.pen().Style, PenStyle::Solid);
    EXPECT_EQ(image.pen().Width, 1);

    // A clear pen stays clear: nothing is painted.
    Canvas hidden(120, 30);
    // The colour stays at its visible default, so only the style can keep the figure from showing.
    hidden.pen().Style = PenStyle::Clear;
    GetParam().Draw(hidden);
    EXPECT_TRUE(PaintedPixels(hidden).empty());
    EXPECT_EQ(hidden.pen().Style, PenStyle::Clear);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, PenTest,
    ::testing::Values(PenCase{"Line", [](Canvas& c) { DrawLine(c, 2, 2, 50, 2); }},
                      PenCase{"DimensionLine", [](Canvas& c) { DrawDimensionLine(c, 10, 90, 10); }},
                      PenCase{"Axis", [](Canvas& c) { DrawAxis(c, 10, 110, 10); }},
                      PenCase{"Tick", [](Canvas& c) { DrawTick(c, 10, 10); }},
                      PenCase{"Point", [](Canvas& c) { DrawPoint(c, 20, 15); }}),
    [](const auto& row) { return row.param.Name; });

// Unlike the figures above, this function changes the pen and leaves it changed. Style and width
// start from other values than the expected ones, so the checks cannot pass by default.
TEST(DrawSolidLine, MakesThePenSolidAndOnePixelWideAndKeepsItsColour) {
    Canvas image(20, 20);
    image.pen().Color = clRed;
    image.pen().Style = PenStyle::Clear;
    image.pen().Width = 3;
    DrawSolidLine(image, 5, 2, 5, 9);

    PixelSet expected;
    // Both ends are included here, so the rows 2..8 match a line drawn from 2 up to but not
    // including 9.
    AddColumn(expected, 5, 2, 8);
    EXPECT_TRUE(SamePixels(PaintedPixels(image), expected));
    EXPECT_TRUE(SamePixels(test::PixelsOfColour(image, test::RedArgb), expected));
    EXPECT_EQ(image.pen().Color, clRed);
    EXPECT_EQ(image.pen().Style, PenStyle::Solid);
    EXPECT_EQ(image.pen().Width, 1);

    // The settings stay for what is drawn next.
    DrawLine(image, 10, 12, 13, 12);
    // The line is added to the earlier pixels because both are on the same image. It would be
    // absent if the pen had gone back to clear, and thicker than one row if it had gone back to
    // width 3.
    AddRow(expected, 12, 10, 12);
    EXPECT_TRUE(SamePixels(PaintedPixels(image), expected));
}

// Other tests rest on these defaults: the figure cases expect black pixels without ever setting
// the pen.
TEST(Canvas, StartsWhiteWithABlackSolidOnePixelPen) {
    Canvas image(7, 5);
    EXPECT_TRUE(PaintedPixels(image).empty());
    EXPECT_EQ(image.pen().Color, clBlack);
    EXPECT_EQ(image.pen().Style, PenStyle::Solid);
    EXPECT_EQ(image.pen().Width, 1);
}

TEST(Canvas, FillRectClearsItsRectangleToWhite) {
    Canvas image(30, 20);
    // Ending at 30 is what paints column 29, as the end point is left out. Twenty rows of 30
    // pixels give the 600 checked next; the clearing below proves something only on a fully
    // painted image.
    for (int y = 0; y < 20; ++y) DrawLine(image, 0, y, 30, y);
    ASSERT_EQ(PaintedPixels(image).size(), 600u);

    image.FillRect(5, 4, 10, 6);  // columns 5..9, rows 4..5
    PixelSet expected;
    for (int y = 0; y < 20; ++y) AddRow(expected, y, 0, 29);
    for (int y = 4; y <= 5; ++y)
        for (int x = 5; x <= 9; ++x) expected.erase({x, y});
    EXPECT_TRUE(SamePixels(PaintedPixels(image), expected));

    image.FillRect(0, 0, 30, 20);
    EXPECT_TRUE(PaintedPixels(image).empty());
    // The last corner is read directly, so the cleared colour is known to be exactly the white
    // value, at the pixel an off-by-one in either direction would miss.
    EXPECT_EQ(image.Pixel(29, 19), test::WhiteArgb);
}

}  // namespace
}  // namespace brv
