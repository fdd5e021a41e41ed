// The zone dimensions under the axis: extreme sizes, the dimension and
// extension lines of each zone, where their captions go, and how far-off
// positions behave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fakes.h"
#include "calc/Calculate.h"
#include "chart/ZoneDimensions.h"
#include "common/Checked.h"
#include "common/FloatError.h"

namespace brv {
namespace {

using test::AddColumn;
using test::AddRow;
using test::PixelSet;
using test::RecorderView;
using test::SamePixels;

// Dimension lines as (X1, X2, row) and extension lines as (x, last row),
// each running down from the axis row 250.
struct Dimension {
    int X1, X2, Row;
};
struct Extension {
    // In these tests LastRow is four rows below the dimension line that the extension serves: 320
    // gives 324, 355 gives 359 and 390 gives 394.
    int X, LastRow;
};
// The result is a union, so pixels shared by two lines count once and the order of the lists does
// not matter. Clipping comes last because a line may run past the image, and its size must match
// the canvas the test draws on.
PixelSet Picture(const std::vector<Dimension>& dimensions, const std::vector<Extension>& extensions) {
    PixelSet s;
    for (const Dimension& d : dimensions) test::Merge(s, test::DimensionLinePixels(d.X1, d.X2, d.Row));
    for (const Extension& e : extensions) AddColumn(s, e.X, 250, e.LastRow);
    return test::Clipped(s, 1129, 505);
}

// Keeps firstRow itself and everything below it. The tests that run the full calculation need
// this, because the canvas then also holds what the earlier steps drew around the axis.
PixelSet FromRow(const PixelSet& s, int firstRow) {
    PixelSet out;
    for (const auto& p : s)
        if (p.second >= firstRow) out.insert(p);
    return out;
}

// A state on a scale of one pixel per mm from 0, so that x = size + 100.
CalcState Plain(double lower, double upper, double scatterLow, double scatterHigh, std::vector<double> sizes) {
    CalcState s;
    s.AxisMin = 0;
    s.AxisScale = 1;
    s.AxisBaseline = 250;
    s.LowerLimit = lower;
    s.UpperLimit = upper;
    s.ScatterLow = scatterLow;
    s.ScatterHigh = scatterHigh;
    s.SampleSize = static_cast<std::int32_t>(sizes.size());
    // Fields count from 1, so element 0 of the vector goes into Sizes[1] and Sizes[0] is left
    // alone.
    for (std::size_t i = 0; i < sizes.size(); ++i) s.Sizes[i + 1] = sizes[i];
    return s;
}

// Fifteen sizes: `first` in field 1, `others` in fields 2.., the rest 500.
std::vector<double> Sizes(double first, std::vector<double> others = {}) {
    std::vector<double> v{first};
    v.insert(v.end(), others.begin(), others.end());
    // Pads a short list with 500 and would cut a longer one, so at most fourteen others fit. The
    // filler takes part in the search for extremes: Sizes(-20, {-30}) has 500 as its largest size
    // only because of it.
    v.resize(15, 500.0);
    return v;
}

// Gives each test a blank canvas and a view with nothing recorded. The canvas size repeats the one
// Picture clips to, so change both together. Draw takes the state by reference because the step
// writes SmallestSize and LargestSize back into it.
struct Drawing {
    Canvas image{1129, 505};
    RecorderView view;
    void Draw(CalcState& s) { DrawZoneDimensions(s, image, view); }
};

struct ExtremeCase {
    std::string Name;
    std::vector<double> Sizes;
    double Smallest, Largest;
};

class ExtremeSizesTest : public ::testing::TestWithParam<ExtremeCase> {};

// Field 1 seeds both extremes whatever its sign, and a later field can replace them only when it
// is above zero. So -20 followed by -30 keeps -20 as the smallest.
TEST_P(ExtremeSizesTest, OnlyPositiveSizesCountButFieldOneStartsBoth) {
    const ExtremeCase& c = GetParam();
    CalcState s = Plain(300, 700, 200, 800, c.Sizes);
    Drawing d;
    d.Draw(s);
    EXPECT_EQ(s.SmallestSize, c.Smallest);
    EXPECT_EQ(s.LargestSize, c.Largest);
}

// SmallestInTheLastField passes fourteen others, which fills the sample up to field 15, so a scan
// ending one field early would miss 499.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExtremeSizesTest,
    ::testing::Values(ExtremeCase{"AllPositive", Sizes(500, {450, 650, 480}), 450, 650},
                      ExtremeCase{"SmallestInTheLastField", Sizes(500, {501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 499}), 499, 513},
                      ExtremeCase{"ZeroInALaterFieldIgnored", Sizes(500, {0, 450, 600}), 450, 600},
                      ExtremeCase{"NegativeInALaterFieldIgnored", Sizes(500, {-5, 450, 600}), 450, 600},
                      ExtremeCase{"ZeroInFieldOneStaysSmallest", Sizes(0, {450, 600}), 0, 600},
                      ExtremeCase{"NegativeInFieldOneStaysSmallest", Sizes(-20, {450, 600}), -20, 600},
                      ExtremeCase{"NegativeInFieldOneNeverLargest", Sizes(-20, {-30}), -20, 500}),
    [](const auto& row) { return row.param.Name; });

TEST(DrawZoneDimensions, FieldsBeyondTheSampleSizeAreIgnored) {
    CalcState s = Plain(300, 700, 200, 800, Sizes(500));
    // Both values lie outside the limits, past field 15. Reading field 16 would raise the largest
    // size to 900 and show Label84; reading field 25 would lower the smallest to 50 and show
    // Label85.
    s.Sizes[16] = 900;
    s.Sizes[25] = 50;
    Drawing d;
    d.Draw(s);
    EXPECT_EQ(s.SmallestSize, 500);
    EXPECT_EQ(s.LargestSize, 500);
    EXPECT_FALSE(d.view.Visible("Label84"));
    EXPECT_FALSE(d.view.Visible("Label85"));
}

// Limits 300 and 700 (x 400 and 800), scatter 200..800 (x 300 and 900),
// sizes down to 150 (x 250) and up to 900 (x 1000): all five zones.
TEST(DrawZoneDimensions, BothRejectZones) {
    CalcState s = Plain(300, 700, 200, 800, Sizes(500, {150, 900}));
    Drawing d;
    d.image.pen().Color = clRed;  // as the plot leaves it
    d.Draw(s);

    // The reject lines share row 355 with the second tolerance line: smallest size to lower limit
    // is x 250 to 400, upper limit to largest size is x 800 to 1000.
    const PixelSet expected = Picture({{400, 800, 320}, {400, 800, 355}, {300, 900, 390}, {250, 400, 355}, {800, 1000, 355}},
                                      {{400, 324}, {800, 324}, {400, 359}, {800, 359}, {300, 394}, {900, 394},
                                       {250, 359}, {1000, 359}});
    EXPECT_TRUE(SamePixels(test::PaintedPixels(d.image), expected));
    // A line still drawn with the red pen would count as painted but be missing from the black
    // pixels.
    EXPECT_TRUE(SamePixels(test::PixelsOfColour(d.image, test::BlackArgb), expected));
    EXPECT_EQ(d.image.pen().Color, clBlack);

    // Left = round(((a + b) * 1 + 200 - width) / 2) + 16.
    struct Placed {
        const char* Name;
        int Left, Top;
    };
    // For Label85 the sum is 150 + 300 + 200 - 122 = 528, half of it is 264, and 16 more gives
    // 280. Halves go to the even neighbour, so 595.5 rises to 596 while 548.5 falls to 548.
    for (const Placed& p : {Placed{"Label82", 612, 321},   // 1191 / 2 = 595.5 -> 596
                            Placed{"Label99", 564, 359},   // 1097 / 2 = 548.5 -> 548
                            Placed{"Image4", 612, 394},    // 1193 / 2 = 596.5 -> 596, by Label83's width
                            Placed{"Label85", 280, 359},   // (150 + 300 + 200 - 122) / 2 = 264
                            Placed{"Label84", 863, 359}})  // (700 + 900 + 200 - 106) / 2 = 847
    {
        EXPECT_EQ(d.view[p.Name].Left, p.Left) << p.Name;
        EXPECT_EQ(d.view[p.Name].Top, p.Top) << p.Name;
    }
    // The order counts too: the three captions present in every picture come first, then Label85
    // for the zone below the lower limit, then Label84.
    EXPECT_EQ(d.view.shown, (std::vector<std::string>{"Label82", "Label99", "Image4", "Label85", "Label84"}));
}

struct RejectCase {
    std::string Name;
    std::vector<double> Sizes;
    std::vector<Dimension> RejectLines;  // on row 355
    std::vector<Extension> RejectExtensions;
    std::vector<std::string> Shown;
};

class RejectZoneTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectZoneTest, ShownOnlyForSizesStrictlyOutsideTheLimits) {
    const RejectCase& c = GetParam();
    CalcState s = Plain(300, 700, 200, 800, c.Sizes);
    Drawing d;
    // Marker positions that no case computes for these captions, so moving a hidden one is
    // noticed.
    d.view.controls["Label84"].Left = 5;
    d.view.controls["Label85"].Left = 6;
    d.Draw(s);

    std::vector<Dimension> lines{{400, 800, 320}, {400, 800, 355}, {300, 900, 390}};
    lines.insert(lines.end(), c.RejectLines.begin(), c.RejectLines.end());
    std::vector<Extension> extensions{{400, 324}, {800, 324}, {400, 359}, {800, 359}, {300, 394}, {900, 394}};
    extensions.insert(extensions.end(), c.RejectExtensions.begin(), c.RejectExtensions.end());
    EXPECT_TRUE(SamePixels(test::PaintedPixels(d.image), Picture(lines, extensions)));
    EXPECT_EQ(d.view.shown, c.Shown);
    // A zone not drawn leaves its caption where it was.
    if (!d.view.Visible("Label84")) {
        EXPECT_EQ(d.view["Label84"].Left, 5);
    }
    if (!d.view.Visible("Label85")) {
        EXPECT_EQ(d.view["Label85"].Left, 6);
    }
}

// A size equal to a limit is accepted and the next one out opens a zone: 299 against 300 draws
// from x 399 to 400, while the 700 beside it adds nothing. Only the outer end needs a new
// extension line, since the one at the limit already reaches row 359.
INSTANTIATE_TEST_SUITE_P(
    Zones, RejectZoneTest,
    ::testing::Values(RejectCase{"SizesOnBothLimits", Sizes(300, {700}), {}, {}, {"Label82", "Label99", "Image4"}},
                      RejectCase{"AllWithin", Sizes(500, {301, 699}), {}, {}, {"Label82", "Label99", "Image4"}},
                      RejectCase{"JustBelowLowerLimit", Sizes(500, {299, 700}), {{399, 400, 355}}, {{399, 359}},
                                 {"Label82", "Label99", "Image4", "Label85"}},
                      RejectCase{"JustAboveUpperLimit", Sizes(500, {300, 701}), {{800, 801, 355}}, {{801, 359}},
                                 {"Label82", "Label99", "Image4", "Label84"}},
                      // A negative size in field 1 starts the zone at its own x.
                      RejectCase{"NegativeSizeInFieldOne", Sizes(-50, {500}), {{50, 400, 355}}, {{50, 359}},
                                 {"Label82", "Label99", "Image4", "Label85"}}),
    [](const auto& row) { return row.param.Name; });

// Dmin 700 above Dmax 300: lines drawn right to left with the arrowheads
// inwards, captions still centred between the ends.
TEST(DrawZoneDimensions, SwappedLimits) {
    // Each size is 500, which is below the lower limit 700 and above the upper limit 300 at once,
    // so both reject zones appear. They run left to right, x 600 to 800 and x 400 to 600, unlike
    // the tolerance lines.
    CalcState s = Plain(700, 300, 450, 550, Sizes(500));
    Drawing d;
    d.Draw(s);

    const PixelSet expected = Picture({{800, 400, 320}, {800, 400, 355}, {550, 650, 390}, {600, 800, 355}, {400, 600, 355}},
                                      {{800, 324}, {400, 324}, {800, 359}, {400, 359}, {550, 394}, {650, 394}, {600, 359}});
    EXPECT_TRUE(SamePixels(test::PaintedPixels(d.image), expected));
    // The tolerance line: 401..800 on row 320, no pixel at 400 but the extension line.
    EXPECT_EQ(d.image.Pixel(800, 320), test::BlackArgb);
    EXPECT_EQ(d.image.Pixel(399, 320), test::WhiteArgb);
    EXPECT_EQ(d.image.Pixel(801, 320), test::WhiteArgb);

    EXPECT_EQ(d.view["Label82"].Left, 612);  // 1191 / 2 = 595.5 -> 596
    EXPECT_EQ(d.view["Label99"].Left, 564);
    EXPECT_EQ(d.view["Image4"].Left, 612);   // (1000 + 193) / 2 = 596.5 -> 596
    // Here 78 is 200 less Label85's width of 122, and 639 + 16 = 655. Label84 has 200 - 106 = 94
    // in the same place.
    EXPECT_EQ(d.view["Label85"].Left, 655);  // (500 + 700 + 78) / 2 = 639
    EXPECT_EQ(d.view["Label84"].Left, 463);  // (300 + 500 + 94) / 2 = 447
}

struct CaptionCase {
    std::string Name;
    double AxisMin, AxisScale, A, B;
    int Width, Left;
};

class CaptionLeftTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionLeftTest, CentresOnTheMidpointOfTheExactPositions) {
    const CaptionCase& c = GetParam();
    CalcState s;
    s.AxisMin = c.AxisMin;
    s.AxisScale = c.AxisScale;
    // The expected value is ((A + B - 2 * AxisMin) * AxisScale + 200 - Width) / 2, rounded to the
    // nearest integer with ties to even, plus the 16 passed last.
    EXPECT_EQ(CaptionLeft(s, c.A, c.B, c.Width, 16), c.Left);
}

// AxisMinTakenOffBothEnds works out as (2 + 4) * 2 + 200 - 10 = 202, half is 101, and 16 more
// gives 117. Taking AxisMin off only once would give 127.
INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionLeftTest,
    ::testing::Values(CaptionCase{"TieGoesDownToEven", 0, 1, 0, 1, 0, 116},   // 100.5
                      CaptionCase{"TieGoesUpToEven", 0, 1, 0, 3, 0, 118},     // 101.5
                      CaptionCase{"OddWidthTieUp", 0, 1, 0, 0, 1, 116},       // 99.5
                      CaptionCase{"OddWidthTieDown", 0, 1, 0, 0, 3, 114},     // 98.5
                      CaptionCase{"ReversedEnds", 0, 1, 3, 0, 0, 118},        // 101.5
                      // 98.9 -> 99; rounding each end first would give 98.5 -> 98.
                      CaptionCase{"MidpointBeforeRounding", 0, 1, 0.4, 0.4, 3, 115},
                      CaptionCase{"AxisMinTakenOffBothEnds", 10, 2, 12, 14, 10, 117}),  // 202 / 2
    [](const auto& row) { return row.param.Name; });

TEST(DrawZoneDimensions, DefaultInputsWithFifteenSizes) {
    CalcState s;
    test::FakeFields fields;
    fields.UseSizes(15);
    fields.Text8(26) = "Вал 12";
    Canvas image(1129, 505);
    RecorderView view;
    Calculate(s, fields, image, view, ",");

    // Limits at x 100 and 1009; the scatter 20.0328 .. 20.6205 at x 143 and 906.
    const PixelSet expected = Picture({{100, 1009, 320}, {100, 1009, 355}, {143, 906, 390}},
                                      {{100, 359}, {1009, 359}, {143, 394}, {906, 394}});
    EXPECT_TRUE(SamePixels(FromRow(test::PaintedPixels(image), 255), FromRow(expected, 255)));
    // The comparison above starts at row 255, so the scatter's extension lines are checked
    // separately on these rows nearer the axis.
    for (const int y : {252, 253, 254}) {
        EXPECT_EQ(image.Pixel(143, y), test::BlackArgb) << y;
        EXPECT_EQ(image.Pixel(906, y), test::BlackArgb) << y;
    }
    EXPECT_EQ(s.SmallestSize, 20.10);
    EXPECT_EQ(s.LargestSize, 20.45);
    // (42.594 + 805.806 + 200 - 7) / 2 = 520.7
    EXPECT_EQ(view["Image4"].Left, 537);
    EXPECT_EQ(view["Image4"].Top, 394);
}

TEST(DrawZoneDimensions, DefaultInputsWithAllSizes) {
    CalcState s;
    test::FakeFields fields;
    fields.Text8(26) = "Вал 12";
    Canvas image(1129, 505);
    RecorderView view;
    Calculate(s, fields, image, view, ",");

    // Tolerance 217..737, scatter 100..1009, correctable rejects 737..960.
    const PixelSet expected = Picture({{217, 737, 320}, {217, 737, 355}, {100, 1009, 390}, {737, 960, 355}},
                                      {{217, 359}, {737, 359}, {100, 394}, {1009, 394}, {960, 359}});
    EXPECT_TRUE(SamePixels(FromRow(test::PaintedPixels(image), 255), FromRow(expected, 255)));
    EXPECT_TRUE(SamePixels(FromRow(test::PixelsOfColour(image, test::BlackArgb), 255), FromRow(expected, 255)));
    // Each pair of rows pins where an extension line ends: black on 359 and white on 360 for the
    // lines of row 355, black on 394 and white on 395 for the scatter.
    EXPECT_EQ(image.Pixel(217, 324), test::BlackArgb);
    EXPECT_EQ(image.Pixel(217, 359), test::BlackArgb);
    EXPECT_EQ(image.Pixel(217, 360), test::WhiteArgb);
    EXPECT_EQ(image.Pixel(960, 359), test::BlackArgb);
    EXPECT_EQ(image.Pixel(960, 360), test::WhiteArgb);
    EXPECT_EQ(image.Pixel(1009, 394), test::BlackArgb);
    EXPECT_EQ(image.Pixel(1009, 395), test::WhiteArgb);
    EXPECT_EQ(view["Label84"].Top, 359);
}

struct HugeCase {
    std::string Name;
    double AxisScale, Lower;
};

class HugePositionTest : public ::testing::TestWithParam<HugeCase> {};

// A position past 2^63 cannot become a pixel: the step stops at the first
// line, with nothing drawn or shown.
TEST_P(HugePositionTest, IsAnInvalidOperation) {
    // The lower limit times the scale decides the case: 1 * 1e19 is above 2^63, about 9.22e18, and
    // -1 * 1e19 is as far below zero. Even 1e300 is a finite double, so it is the conversion to an
    // integer that fails, not the multiplication.
    CalcState s = Plain(GetParam().Lower, 2, 0.5, 2.5, Sizes(1.5));
    s.AxisScale = GetParam().AxisScale;
    Drawing d;
    try {
        d.Draw(s);
        FAIL() << "no error";
    } catch (const FloatError& e) {
        EXPECT_EQ(e.kind(), FloatError::Kind::InvalidOperation);
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    EXPECT_TRUE(test::PaintedPixels(d.image).empty());
    EXPECT_TRUE(d.view.shown.empty());
    // The extremes are found before the first line is drawn, and they stay in the state after the
    // error.
    EXPECT_EQ(s.SmallestSize, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Scales, HugePositionTest,
                         ::testing::Values(HugeCase{"FarRight", 1e19, 1},
                                           HugeCase{"FarLeft", 1e19, -1},
                                           HugeCase{"BeyondDoubleSquared", 1e300, 1}),
                         [](const auto& row) { return row.param.Name; });

// Positions of about 5e11 and 1e12 pixels fit 64 bits but not 32: they are
// clamped far off the image, and nothing wraps back onto it.
TEST(DrawZoneDimensions, PositionsBeyondThirtyTwoBitsAreClamped) {
    CalcState s = Plain(0, 1, -1, 1, std::vector<double>(15, 0.5));
    s.AxisScale = 1e12;
    Drawing d;
    d.Draw(s);

    PixelSet expected;
    for (const int row : {320, 355}) {
        AddRow(expected, row, 100, 1128);  // on to x 2^24
        for (const int side : {-1, 1}) {
            // The left arrowhead widens away from its tip at x 100, reaching three rows above and
            // below the line. The right one sits at the clamped end, off the image, so it adds no
            // pixels.
            AddRow(expected, row + side, 103, 112);
            AddRow(expected, row + 2 * side, 107, 113);
            AddRow(expected, row + 3 * side, 111, 115);
        }
    }
    AddColumn(expected, 100, 250, 359);
    // Both ends are off the image, which leaves a bare line across the full width without
    // arrowheads or extension lines.
    AddRow(expected, 390, 0, 1128);  // scatter from -2^24 to 2^24
    EXPECT_TRUE(SamePixels(test::PaintedPixels(d.image), expected));
    EXPECT_EQ(d.view.shown, (std::vector<std::string>{"Label82", "Label99", "Image4"}));
}

}  // namespace
}  // namespace brv
