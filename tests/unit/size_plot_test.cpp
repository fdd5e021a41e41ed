// The measured-size plot: one marker per size in use, stacked 30 pixels
// apart where sizes repeat, blue within the limits and red outside. Only the
// sizes in use are plotted, so the empty fields leave no column at x(0).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fakes.h"
#include "calc/Calculate.h"
#include "chart/SizePlot.h"

namespace brv {
namespace {

using test::BlueArgb;
using test::PixelSet;
using test::PixelsOfColour;
using test::RedArgb;
using test::SamePixels;
using test::WhiteArgb;

struct CalculationRun {
    CalcState state;
    test::FakeFields fields;
    Canvas image{1129, 505};
    test::RecorderView view;

    explicit CalculationRun(int sampleSize) {
        fields.UseSizes(sampleSize);
        fields.Text8(26) = "Партія 7";
    }
    void Calculate() { brv::Calculate(state, fields, image, view, ","); }
};

// Columns of markers: x and how many high, the lowest centred at y 220.
PixelSet Columns(const std::vector<std::pair<int, int>>& columns) {
    PixelSet s;
    for (const auto& [x, height] : columns)
        for (int k = 1; k <= height; ++k) test::Merge(s, test::DiscPixels(x, 250 - 30 * k));
    return test::Clipped(s, 1129, 505);
}

// The plot lies above the ticks (rows 246..254); everything painted there.
PixelSet AboveTheAxis(const PixelSet& s) {
    PixelSet out;
    for (const auto& p : s)
        if (p.second < 246) out.insert(p);
    return out;
}

TEST(PlotSizes, DefaultInputsWithAllSizes) {
    CalculationRun run(25);
    run.Calculate();
    const Canvas& image = run.image;

    // 20.75, 20.80 and 21.00 lie above Dmax 20.70.
    EXPECT_TRUE(SamePixels(PixelsOfColour(image, RedArgb), Columns({{774, 1}, {811, 1}, {960, 1}})));
    // 20.10 .. 20.70 (the last equal to Dmax, so blue); 20.35 four high,
    // 20.45 (fields 14, 15 and 16) three high.
    const PixelSet blue = Columns({{292, 1}, {366, 2}, {440, 3}, {477, 4}, {514, 3},
                                   {552, 3}, {589, 2}, {626, 1}, {663, 2}, {737, 1}});
    EXPECT_TRUE(SamePixels(PixelsOfColour(image, BlueArgb), blue));
    PixelSet markers = blue;
    test::Merge(markers, Columns({{774, 1}, {811, 1}, {960, 1}}));
    EXPECT_TRUE(SamePixels(AboveTheAxis(test::PaintedPixels(image)), markers));

    for (const int x : {774, 811, 960}) {
        EXPECT_EQ(image.Pixel(x, 220), RedArgb) << x;
        EXPECT_EQ(image.Pixel(x - 7, 220), RedArgb) << x;
        EXPECT_EQ(image.Pixel(x + 7, 220), RedArgb) << x;
        EXPECT_EQ(image.Pixel(x, 213), RedArgb) << x;
        EXPECT_EQ(image.Pixel(x, 227), RedArgb) << x;
        EXPECT_EQ(image.Pixel(x - 8, 220), WhiteArgb) << x;
        EXPECT_EQ(image.Pixel(x + 8, 220), WhiteArgb) << x;
        EXPECT_EQ(image.Pixel(x, 212), WhiteArgb) << x;
        EXPECT_EQ(image.Pixel(x, 228), WhiteArgb) << x;
    }
    EXPECT_EQ(image.Pixel(737, 220), BlueArgb);
    EXPECT_EQ(image.Pixel(737, 190), WhiteArgb);
    for (const int y : {220, 190, 160, 130}) EXPECT_EQ(image.Pixel(477, y), BlueArgb) << y;
    EXPECT_EQ(image.Pixel(477, 122), WhiteArgb);
    EXPECT_EQ(image.Pixel(477, 100), WhiteArgb);
    for (const int y : {220, 190, 160}) EXPECT_EQ(image.Pixel(552, y), BlueArgb) << y;
    EXPECT_EQ(image.Pixel(552, 152), WhiteArgb);
    EXPECT_EQ(image.Pixel(552, 130), WhiteArgb);
}

TEST(PlotSizes, DefaultInputsWithFifteenSizes) {
    CalculationRun run(15);
    run.Calculate();
    const PixelSet blue = Columns({{230, 1}, {360, 2}, {490, 3}, {555, 4}, {619, 3}, {684, 2}});
    EXPECT_TRUE(SamePixels(PixelsOfColour(run.image, BlueArgb), blue));
    EXPECT_TRUE(PixelsOfColour(run.image, RedArgb).empty());
    EXPECT_TRUE(SamePixels(AboveTheAxis(test::PaintedPixels(run.image)), blue));
    EXPECT_EQ(run.image.Pixel(555, 130), BlueArgb);
    EXPECT_EQ(run.image.Pixel(555, 100), WhiteArgb);
}

// With Dmin 0 the axis starts at 0, so x(0) = 100 lies on the image: the ten
// empty fields must not stand there as a column of markers.
TEST(PlotSizes, EmptyFieldsLeaveNoColumnAtZero) {
    CalculationRun run(15);
    run.fields.Text8(27) = "0,00";
    run.Calculate();
    ASSERT_EQ(run.state.AxisMin, 0.0);
    ASSERT_EQ(run.state.AxisMax, 20.70);

    // 20.10 .. 20.45 at 909 / 20.7 pixels per mm: crowded at the right end.
    const PixelSet blue = Columns({{983, 1}, {987, 2}, {991, 3}, {994, 4}, {996, 3}, {998, 2}});
    EXPECT_TRUE(SamePixels(PixelsOfColour(run.image, BlueArgb), blue));
    EXPECT_TRUE(SamePixels(AboveTheAxis(test::PaintedPixels(run.image)), blue));
    for (const int y : {220, 190, 130, 10}) EXPECT_EQ(run.image.Pixel(100, y), WhiteArgb) << y;
}

// A state whose scale is easy to read: x = 100 * size + 100.
CalcState PlainScale(std::vector<double> sizes) {
    CalcState s;
    s.AxisMin = 0;
    s.AxisScale = 100;
    s.AxisBaseline = 250;
    s.LowerLimit = 2;
    s.UpperLimit = 8;
    s.SampleSize = static_cast<std::int32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) s.Sizes[i + 1] = sizes[i];
    return s;
}

TEST(PlotSizes, OnlyTheLowestEightOfATallColumnAreOnTheImage) {
    std::vector<double> sizes(10, 5.0);
    sizes.insert(sizes.end(), 5, 3.0);
    const CalcState s = PlainScale(sizes);
    Canvas image(1129, 505);
    PlotSizes(s, image);

    // 5.0 ten times at x 600: centres 220, 190, ..., 10 show; -20 and -50 do not.
    const PixelSet expected = Columns({{600, 10}, {400, 5}});
    EXPECT_TRUE(SamePixels(test::PaintedPixels(image), expected));
    EXPECT_TRUE(SamePixels(PixelsOfColour(image, BlueArgb), expected));
    EXPECT_EQ(image.Pixel(600, 10), BlueArgb);
    EXPECT_EQ(image.Pixel(600, 3), BlueArgb);
    EXPECT_EQ(image.Pixel(600, 17), BlueArgb);
    EXPECT_EQ(image.Pixel(600, 2), WhiteArgb);
    EXPECT_EQ(image.Pixel(600, 0), WhiteArgb);
    EXPECT_EQ(image.Pixel(600, 18), WhiteArgb);
    EXPECT_EQ(image.Pixel(400, 100), BlueArgb);
    EXPECT_EQ(image.Pixel(400, 70), WhiteArgb);
}

struct ColourCase {
    std::string Name;
    double Size;
    int X;
    std::uint32_t Colour;
};

class MarkerColourTest : public ::testing::TestWithParam<ColourCase> {};

// Limits 20.00 and 20.70 on a scale of 1000 pixels per mm from 19.90. The
// size under test is in field 1, the other fields hold 20.35 (x 550).
TEST_P(MarkerColourTest, RedOnlyStrictlyOutsideTheLimits) {
    const ColourCase& c = GetParam();
    CalcState s;
    s.AxisMin = 19.90;
    s.AxisScale = 1000;
    s.AxisBaseline = 250;
    s.LowerLimit = 20.00;
    s.UpperLimit = 20.70;
    s.SampleSize = 15;
    s.Sizes.fill(20.35);
    s.Sizes[1] = c.Size;
    Canvas image(1129, 505);
    PlotSizes(s, image);

    PixelSet near;
    for (const auto& p : test::PaintedPixels(image))
        if (p.first >= c.X - 20 && p.first <= c.X + 20) near.insert(p);
    EXPECT_TRUE(SamePixels(near, test::DiscPixels(c.X, 220)));
    EXPECT_TRUE(SamePixels(PixelsOfColour(image, c.Colour), c.Colour == RedArgb ? test::DiscPixels(c.X, 220) : Columns({{c.X, 1}, {550, 14}})));
    EXPECT_EQ(image.Pixel(c.X, 220), c.Colour);
    EXPECT_EQ(image.Pixel(c.X, 212), WhiteArgb);
    EXPECT_EQ(image.Pixel(c.X + 8, 220), WhiteArgb);
}

INSTANTIATE_TEST_SUITE_P(Limits, MarkerColourTest,
                         ::testing::Values(ColourCase{"EqualToLowerLimit", 20.00, 200, BlueArgb},
                                           ColourCase{"EqualToUpperLimit", 20.70, 900, BlueArgb},
                                           ColourCase{"JustBelowLowerLimit", 19.99, 190, RedArgb},
                                           ColourCase{"JustAboveUpperLimit", 20.71, 910, RedArgb}),
                         [](const auto& row) { return row.param.Name; });

struct SharedXCase {
    std::string Name;
    double First, Second;
    std::uint32_t Colour;
};

class SharedXTest : public ::testing::TestWithParam<SharedXCase> {};

// 8 (on the upper limit, blue) and 8.0000001 (above it, red) both map to
// x 900 and do not stack: the value whose pass comes last covers the other.
TEST_P(SharedXTest, TheLaterValueCoversTheEarlierOne) {
    std::vector<double> sizes{GetParam().First, GetParam().Second};
    sizes.insert(sizes.end(), 13, 5.0);
    const CalcState s = PlainScale(sizes);
    Canvas image(1129, 505);
    PlotSizes(s, image);

    PixelSet near, nearOfColour;
    for (const auto& p : test::PaintedPixels(image))
        if (p.first >= 880) near.insert(p);
    for (const auto& p : PixelsOfColour(image, GetParam().Colour))
        if (p.first >= 880) nearOfColour.insert(p);
    EXPECT_TRUE(SamePixels(near, test::DiscPixels(900, 220)));
    EXPECT_TRUE(SamePixels(nearOfColour, test::DiscPixels(900, 220)));
}

INSTANTIATE_TEST_SUITE_P(Order, SharedXTest,
                         ::testing::Values(SharedXCase{"RedDrawnLast", 8.0, 8.0000001, RedArgb},
                                           SharedXCase{"BlueDrawnLast", 8.0000001, 8.0, BlueArgb}),
                         [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace brv
