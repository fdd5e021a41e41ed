// The chart scale and axis: tick positions, the size-to-pixel mapping, the
// axis range rule, the axis picture and the tick label placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fakes.h"
#include "chart/Axis.h"
#include "common/Checked.h"
#include "common/FloatError.h"

namespace brv {
namespace {

using test::AddRow;
using test::PixelSet;
using test::RecorderView;
using test::SamePixels;

struct TickCase {
    // Goes into the gtest name through the lambda at the instantiation, so it must be letters and
    // digits and unique within its suite. The same holds for Name in the other case structs here.
    std::string Name;
    int Width;
    std::vector<int> Expected;
};

class TickXTest : public ::testing::TestWithParam<TickCase> {};

// A tick sits at 100 + round(k * (Width - 220) / 10). For width 1129 the span is 909, so k = 1
// gives 90.9, rounded to 91, and the tick stands at 191; k = 0 and k = 10 land exactly on 100 and
// Width - 120.
TEST_P(TickXTest, ElevenTicksFromXHundredToWidthLessHundredTwenty) {
    const TickCase& c = GetParam();
    std::vector<int> ticks;
    for (int k = 0; k <= 10; ++k) ticks.push_back(TickX(k, c.Width));
    EXPECT_EQ(ticks, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, TickXTest,
    ::testing::Values(
        // 454.5 rounds to even: the middle tick is at 554.
        TickCase{"ChartImage", 1129, {100, 191, 282, 373, 464, 554, 645, 736, 827, 918, 1009}},
        // Quotients 0.5, 1, 1.5, ... 4.5: every half goes to the even neighbour.
        TickCase{"SpanOfFivePixels", 225, {100, 100, 101, 102, 102, 102, 103, 104, 104, 104, 105}}),
    [](const auto& row) { return row.param.Name; });

struct SizeToXCase {
    std::string Name;
    double AxisMin, AxisScale, Size;
    int Expected;
};

class SizeToXTest : public ::testing::TestWithParam<SizeToXCase> {};

// The position is 100 + (Size - AxisMin) * AxisScale. With AxisMin 20.0 and 909 / 0.7 pixels per
// unit, size 20.7 lies 909 pixels in and lands on 1009, the same pixel as the last tick of a chart
// 1129 wide.
TEST_P(SizeToXTest, RoundsThePositionToNearestWithTiesToEven) {
    const SizeToXCase& c = GetParam();
    CalcState s;
    s.AxisMin = c.AxisMin;
    s.AxisScale = c.AxisScale;
    EXPECT_EQ(SizeToX(s, c.Size), c.Expected);
}

// The rows with AxisMin 0 and scale 1 make the position simply 100 + Size, so each tie can be read
// off: 354.5 gives 454.5 and goes down to 454, 355.5 gives 455.5 and goes up to 456.
INSTANTIATE_TEST_SUITE_P(
    Positions, SizeToXTest,
    ::testing::Values(SizeToXCase{"AxisMinIsAtHundred", 20.0, 909 / 0.7, 20.0, 100},
                      SizeToXCase{"AxisMaxIsAtWidthLessHundredTwenty", 20.0, 909 / 0.7, 20.7, 1009},
                      // 0.35 mm is a hair above 0.35 as a double: just past the tie 554.5.
                      SizeToXCase{"JustPastTheTie", 20.0, 909 / 0.7, 20.35, 555},
                      SizeToXCase{"HalfGoesDownToEven", 0.0, 1.0, 354.5, 454},
                      SizeToXCase{"HalfGoesUpToEven", 0.0, 1.0, 355.5, 456},
                      SizeToXCase{"NegativeHalfToEvenZero", 0.0, 1.0, -100.5, 0},
                      SizeToXCase{"NegativeHalfToEvenMinusTwo", 0.0, 1.0, -102.5, -2},
                      SizeToXCase{"BelowHalfGoesDown", 0.0, 1.0, 0.49, 100},
                      SizeToXCase{"SizeBelowAxisMin", 10.0, 100.0, 8.0, -100},
                      // Beyond 32 bits but within 64: clamped, never wrapped.
                      SizeToXCase{"FarRightIsClamped", 0.0, 1.0, 1e12, PixelLimit},
                      SizeToXCase{"FarLeftIsClamped", 0.0, 1.0, -1e12, -PixelLimit},
                      SizeToXCase{"JustPastTheLimitIsClamped", 0.0, 1.0, PixelLimit - 99.0, PixelLimit},
                      SizeToXCase{"AtTheLimit", 0.0, 1.0, PixelLimit - 100.0, PixelLimit},
                      SizeToXCase{"JustInsideTheLimit", 0.0, 1.0, PixelLimit - 101.0, PixelLimit - 1},
                      SizeToXCase{"NearTheTopOfSixtyFourBits", 0.0, 1.0, 9.2e18, PixelLimit}),
    [](const auto& row) { return row.param.Name; });

// The clamp to PixelLimit covers positions that fit in a signed 64-bit integer, whose top is about
// 9.22e18. So 9.2e18 is still clamped in the table above, while 1e19 must throw.
TEST(SizeToX, PositionBeyondSixtyFourBitsIsAnInvalidOperation) {
    CalcState s;
    s.AxisMin = 0;
    s.AxisScale = 1;
    for (const double v : {1e19, -1e19, 1e300}) {
        try {
            SizeToX(s, v);
            // ADD_FAILURE does not leave the test, so the remaining values are still tried after
            // one of them fails to throw.
            ADD_FAILURE() << v << " gave no error";
        } catch (const FloatError& e) {
            EXPECT_EQ(e.kind(), FloatError::Kind::InvalidOperation) << v;
            EXPECT_STREQ(e.what(), "Invalid floating point operation");
        }
    }
}

// A calculation's state as the statistics leave it, with one size repeated
// in every field in use.
CalcState StateWith(double lower, double upper, double scatterLow, double scatterHigh, double size = 20.3) {
    CalcState s;
    s.LowerLimit = lower;
    s.UpperLimit = upper;
    s.ScatterLow = scatterLow;
    s.ScatterHigh = scatterHigh;
    s.SampleSize = 15;
    // Sizes is indexed by field number from 1, so entry 0 is left alone, as are the entries past
    // SampleSize.
    for (int i = 1; i <= 15; ++i) s.Sizes[static_cast<std::size_t>(i)] = size;
    return s;
}

// One chart of the real image size with a recording view. The width 1129 gives the 909-pixel span
// behind the tick positions and scales expected below, and the "," is the decimal separator that
// shows up in captions such as "20,00".
struct ChartRun {
    Canvas image{1129, 505};
    RecorderView view;
    void Prepare(CalcState& s) { PrepareChart(s, image, view, ","); }
};

TEST(PrepareChart, DrawsTheAxisAndElevenTicksInBlack) {
    CalcState s = StateWith(20.0, 20.7, 20.1, 20.6);
    ChartRun run;
    // Row 0 is far from the axis and tick rows 246 to 254, so a line left there would show as
    // extra pixels in the comparison below.
    run.image.MoveTo(0, 0);
    run.image.LineTo(1129, 0);  // a previous picture, to be cleared
    run.Prepare(s);
    EXPECT_EQ(s.AxisBaseline, 250);

    PixelSet expected;
    // Axis: rows 249..251 from x 30, tip at (1098, 250).
    AddRow(expected, 250, 30, 1098);
    AddRow(expected, 249, 30, 1095);
    AddRow(expected, 251, 30, 1095);
    // The arrowhead narrows away from the axis in mirrored pairs of rows, each pair ending further
    // left than the one nearer to row 250.
    for (const int y : {248, 252}) AddRow(expected, y, 1081, 1091);
    for (const int y : {247, 253}) AddRow(expected, y, 1080, 1087);
    for (const int y : {246, 254}) AddRow(expected, y, 1079, 1083);
    // Ticks: three columns wide, rows 246..254.
    for (const int x : {100, 191, 282, 373, 464, 554, 645, 736, 827, 918, 1009})
        for (int y = 246; y <= 254; ++y) AddRow(expected, y, x - 1, x + 1);

    // Two comparisons are needed: the first proves that nothing else is painted, the second that
    // every expected pixel is black and not some other colour.
    EXPECT_TRUE(SamePixels(test::PaintedPixels(run.image), expected));
    EXPECT_TRUE(SamePixels(test::PixelsOfColour(run.image, test::BlackArgb), expected));
}

struct RangeCase {
    std::string Name;
    CalcState State;
    double AxisMin, AxisMax;
    std::string FirstLabel;
};

// Takes the state by value and returns the changed copy, so calls can be nested to alter several
// fields of one StateWith() result.
CalcState WithSize(CalcState s, int field, double size) {
    s.Sizes[static_cast<std::size_t>(field)] = size;
    return s;
}

class AxisRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AxisRangeTest, SpansLowerLimitAndEveryPositiveCandidate) {
    const RangeCase& c = GetParam();
    // PrepareChart writes into the state it is given, so it works on a copy and c.State keeps the
    // inputs for the comparisons below.
    CalcState s = c.State;
    // For the rows with limits near 20, an old 7.0 still taken as a candidate would pull AxisMin
    // down to 7.
    s.RangeValues.fill(7.0);  // left over from an earlier calculation
    ChartRun run;
    run.Prepare(s);
    EXPECT_EQ(s.AxisMin, c.AxisMin);
    EXPECT_EQ(s.AxisMax, c.AxisMax);
    // The comparison is exact, so the expected value is worked out in long double and rounded to
    // double once, at the end. Subtracting in double first could change the last bit.
    EXPECT_EQ(s.AxisScale, static_cast<double>(909.0L / (static_cast<long double>(c.AxisMax) - c.AxisMin)));
    EXPECT_EQ(run.view["z0"].Caption, c.FirstLabel);

    EXPECT_EQ(s.RangeValues[1], c.State.LowerLimit);
    EXPECT_EQ(s.RangeValues[2], c.State.UpperLimit);
    EXPECT_EQ(s.RangeValues[3], c.State.ScatterLow);
    EXPECT_EQ(s.RangeValues[4], c.State.ScatterHigh);
    // Entries 5 to 29 mirror fields 1 to 25. Those past SampleSize must be 0.0 even where the
    // field holds a number: with 30.0 in field 16 and 15 sizes in use, entry 20 is 0.0.
    for (int i = 1; i <= 25; ++i) {
        const double expected = i <= c.State.SampleSize ? c.State.Sizes[static_cast<std::size_t>(i)] : 0.0;
        EXPECT_EQ(s.RangeValues[static_cast<std::size_t>(i + 4)], expected) << "entry " << i + 4;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, AxisRangeTest,
    ::testing::Values(
        RangeCase{"LimitsOutsideEverything", StateWith(20.0, 20.7, 20.1, 20.6), 20.0, 20.7, "20,00"},
        RangeCase{"ScatterBoundsOutsideTheLimits", StateWith(20.0, 20.7, 19.5, 21.25), 19.5, 21.25, "19,50"},
        RangeCase{"SizesOutsideTheScatter", WithSize(WithSize(StateWith(20.0, 20.7, 19.9, 20.8), 15, 21.5), 2, 19.25),
                  19.25, 21.5, "19,25"},
        RangeCase{"NegativeSizeDoesNotMoveTheRange", WithSize(StateWith(20.0, 20.7, 20.1, 20.6), 3, -5.0), 20.0, 20.7,
                  "20,00"},
        RangeCase{"NonPositiveScatterLowDoesNotWiden", StateWith(20.0, 20.7, -0.5, 20.6), 20.0, 20.7, "20,00"},
        RangeCase{"NegativeUpperLimitDoesNotWiden", StateWith(5.0, -3.0, 5.5, 6.0, 5.75), 5.0, 6.0, "5,00"},
        RangeCase{"LowerLimitZeroBecomesAxisMin", StateWith(0.0, 20.7, 20.1, 20.6), 0.0, 20.7, "0,00"},
        RangeCase{"NegativeLowerLimitBecomesAxisMin", StateWith(-1.0, 20.7, 20.1, 20.6), -1.0, 20.7, "-1,00"},
        // A size left in a field that is not in use is not a candidate.
        RangeCase{"FieldsBeyondTheSampleSizeAreIgnored",
                  WithSize(WithSize(StateWith(20.0, 20.7, 20.1, 20.6), 16, 30.0), 25, 10.0), 20.0, 20.7, "20,00"}),
    [](const auto& row) { return row.param.Name; });

TEST(PrepareChart, PlacesEachTickLabelByItsHalfWidthAndShowsTheCaption) {
    CalcState s = StateWith(20.0, 20.7, 20.1, 20.6);
    ChartRun run;
    // The widths must be set before Prepare, because the labels are placed from them during that
    // call.
    for (int k = 0; k <= 10; ++k) run.view.widths[test::TickLabel(k)] = 25;
    run.Prepare(s);

    // A 25-pixel label sits 12 pixels left of its tick: Left = 16 + TickX - 12.
    const int lefts[] = {104, 195, 286, 377, 468, 558, 649, 740, 831, 922, 1013};
    std::vector<std::string> order;
    for (int k = 0; k <= 10; ++k) {
        const std::string z = test::TickLabel(k);
        EXPECT_EQ(run.view[z].Left, lefts[k]) << z;
        EXPECT_EQ(run.view[z].Top, 282) << z;
        order.push_back(z);
    }
    EXPECT_EQ(run.view["Label86"].Top, 280);
    EXPECT_EQ(run.view["Label87"].Top, 284);
    order.insert(order.end(), {"Label86", "Label87"});
    // The whole list is compared, so a control shown twice, out of order or beyond these thirteen
    // fails the test.
    EXPECT_EQ(run.view.shown, order);
}

struct HalfWidthCase {
    std::string Name;
    int Width;
    int Left;
};

class TickLabelHalfWidthTest : public ::testing::TestWithParam<HalfWidthCase> {};

// The middle label, at tick 554: Left = 16 + 554 - round(width / 2).
TEST_P(TickLabelHalfWidthTest, HalfWidthRoundsToEven) {
    CalcState s = StateWith(20.0, 20.7, 20.1, 20.6);
    ChartRun run;
    run.view.widths["z5"] = GetParam().Width;
    run.Prepare(s);
    EXPECT_EQ(run.view["z5"].Left, GetParam().Left);
}

// Odd widths give ties: 25 halves to 12.5 and moves 12, 27 halves to 13.5 and moves 14. Width 1
// halves to 0.5, which goes to 0, so Left stays at 16 + 554 = 570.
INSTANTIATE_TEST_SUITE_P(Widths, TickLabelHalfWidthTest,
                         ::testing::Values(HalfWidthCase{"TwentyFiveMovesTwelve", 25, 558},
                                           HalfWidthCase{"TwentySevenMovesFourteen", 27, 556},
                                           HalfWidthCase{"TwentySixMovesThirteen", 26, 557},
                                           HalfWidthCase{"OneMovesNothing", 1, 570},
                                           HalfWidthCase{"ThreeMovesTwo", 3, 568}),
                         [](const auto& row) { return row.param.Name; });

// A state whose axis range has no width; Bound is the value both AxisMin and AxisMax must then
// have.
struct EmptySpanCase {
    std::string Name;
    CalcState State;
    double Bound;
};

class EmptyAxisSpanTest : public ::testing::TestWithParam<EmptySpanCase> {};

// The checks after the throw pin the order of work: the image is cleared, then the baseline, the
// range entries and both axis ends are stored, and the division fails before the scale is stored
// or a label is shown.
TEST_P(EmptyAxisSpanTest, DividesByZeroAfterClearingTheImage) {
    CalcState s = GetParam().State;
    s.AxisScale = 123.0;  // from an earlier calculation
    s.RangeValues.fill(7.0);
    ChartRun run;
    run.image.MoveTo(0, 400);
    run.image.LineTo(1129, 400);  // a previous picture
    try {
        run.Prepare(s);
        // FAIL returns from the test, so the state checks below run only after the expected error.
        FAIL() << "no error";
    } catch (const FloatError& e) {
        EXPECT_EQ(e.kind(), FloatError::Kind::DivisionByZero);
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    EXPECT_TRUE(test::PaintedPixels(run.image).empty());
    EXPECT_EQ(s.AxisBaseline, 250);
    EXPECT_EQ(s.AxisMin, GetParam().Bound);
    EXPECT_EQ(s.AxisMax, GetParam().Bound);
    // The old scale survives because the division throws before its result can be assigned.
    EXPECT_EQ(s.AxisScale, 123.0);
    EXPECT_EQ(s.RangeValues[1], s.LowerLimit);
    EXPECT_EQ(s.RangeValues[4], s.ScatterHigh);
    // Entry 19 is field 15, the last in use; entries 20 and 29 are the first and last unused
    // fields, which must be zeroed before the error too.
    EXPECT_EQ(s.RangeValues[19], s.Sizes[15]);
    EXPECT_EQ(s.RangeValues[20], 0.0);
    EXPECT_EQ(s.RangeValues[29], 0.0);
    EXPECT_TRUE(run.view.shown.empty());
    EXPECT_TRUE(run.view.controls.empty());
}

// In NoPositiveCandidate the upper scatter bound is 0.0, which is not positive and must not count.
// Taken as a candidate it would make AxisMax 0 and the span 1, and no division by zero would
// follow.
INSTANTIATE_TEST_SUITE_P(
    Spans, EmptyAxisSpanTest,
    ::testing::Values(EmptySpanCase{"EverythingEqual", StateWith(20.0, 20.0, 20.0, 20.0, 20.0), 20.0},
                      EmptySpanCase{"NoPositiveCandidate", StateWith(-1.0, -1.0, -2.0, 0.0, -1.0), -1.0}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace brv
