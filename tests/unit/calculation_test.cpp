// The whole calculation on the core with the window's default inputs: the
// documented captions, scale, pixel positions and caption placements.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "calc/Calculate.h"
#include "chart/Axis.h"
#include "chart/ZoneDimensions.h"
#include "common/FloatError.h"

#include <cstring>
#include <map>
#include <random>

namespace brv {
namespace {

using test::FakeFields;
using test::RecorderView;

// Runs the whole calculation on fake inputs and a recording view, then compares captions, state
// and pixel positions with fixed numbers. A CalculationRun owns everything one call touches, so
// each test starts afresh; changes to its fields or canvas have to come before Calculate(). The
// last test uses RunOn instead: it feeds one batch to a canvas with pixels and to one without, and
// the two Outcomes must match.
struct CalculationRun {
    CalcState state;
    FakeFields fields;
    Canvas image{1129, 505};
    RecorderView view;

    explicit CalculationRun(int sampleSize) {
        fields.UseSizes(sampleSize);
        // Field 26 holds free text, not a number, which is why the loops that overwrite number
        // fields jump from 25 to 27.
        fields.Text8(26) = "Іванов";
    }
    // The brv:: prefix is needed: inside the struct the plain name finds this member, which hides
    // the namespace function.
    void Calculate() { brv::Calculate(state, fields, image, view, ","); }
};

TEST(Calculation, DefaultInputsWithAllSizes) {
    CalculationRun run(25);
    run.Calculate();
    const CalcState& s = run.state;
    EXPECT_EQ(s.SampleSize, 25);
    EXPECT_EQ(run.view["Label95"].Caption, "= 0,700 мм");
    EXPECT_EQ(run.view["Label79"].Caption, "= 20,454 мм");
    EXPECT_EQ(run.view["Label80"].Caption, "= 0,2041 мм");
    EXPECT_EQ(run.view["Label81"].Caption, "= 1,2245 мм");
    EXPECT_NEAR(s.ScatterLow, 19.84175, 1e-5);
    EXPECT_NEAR(s.ScatterHigh, 21.06625, 1e-5);
    // The scatter, 20.454 -+ 0.61225, reaches past both limits (20.00 and 20.70), so the axis ends
    // are the scatter ends themselves and compare exactly.
    EXPECT_EQ(s.AxisMin, s.ScatterLow);
    EXPECT_EQ(s.AxisMax, s.ScatterHigh);
    EXPECT_NEAR(s.AxisScale, 742.34, 0.01);
    // At about 742.34 pixels per mm the 0.70 mm between the limits take 519.6 pixels, in line with
    // 737 - 217 = 520.
    EXPECT_EQ(SizeToX(s, s.LowerLimit), 217);
    EXPECT_EQ(SizeToX(s, s.UpperLimit), 737);

    const char* labels[] = {"19,84", "19,96", "20,09", "20,21", "20,33", "20,45", "20,58", "20,70", "20,82", "20,94", "21,07"};
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(run.view[test::TickLabel(k)].Caption, labels[k]) << "z" << k;

    EXPECT_EQ(run.view["Label82"].Left, 489);
    EXPECT_EQ(run.view["Label99"].Left, 442);
    EXPECT_EQ(run.view["Image4"].Left, 567);
    EXPECT_EQ(run.view["Label84"].Left, 811);
    EXPECT_EQ(run.view["Label82"].Top, 321);
    EXPECT_EQ(run.view["Label99"].Top, 359);
    EXPECT_EQ(run.view["Image4"].Top, 394);
    EXPECT_FALSE(run.view.Visible("Label85"));
    EXPECT_EQ(s.SmallestSize, 20.10);
    EXPECT_EQ(s.LargestSize, 21.00);
}

TEST(Calculation, DefaultInputsWithFifteenSizes) {
    CalculationRun run(15);
    run.Calculate();
    const CalcState& s = run.state;
    EXPECT_EQ(s.SampleSize, 15);
    for (int k = 16; k <= 25; ++k) EXPECT_EQ(s.Sizes[static_cast<std::size_t>(k)], 0.0);
    EXPECT_EQ(run.view["Label95"].Caption, "= 0,700 мм");
    EXPECT_EQ(run.view["Label79"].Caption, "= 20,327 мм");
    EXPECT_EQ(run.view["Label80"].Caption, "= 0,0980 мм");
    EXPECT_EQ(run.view["Label81"].Caption, "= 0,5877 мм");
    // Here the scatter, 20.3267 -+ 0.2939, stays inside the limits, so the axis takes the limits
    // instead and the ticks fall 0.07 apart.
    EXPECT_EQ(s.AxisMin, 20.00);
    EXPECT_EQ(s.AxisMax, 20.70);
    const char* labels[] = {"20,00", "20,07", "20,14", "20,21", "20,28", "20,35", "20,42", "20,49", "20,56", "20,63", "20,70"};
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(run.view[test::TickLabel(k)].Caption, labels[k]) << "z" << k;
    // Both captions sit 77 pixels further right than with 25 sizes (489 to 566, 442 to 519), as
    // does the middle of the limits, 20.35, on the new axis.
    EXPECT_EQ(run.view["Label82"].Left, 566);
    EXPECT_EQ(run.view["Label99"].Left, 519);
    EXPECT_FALSE(run.view.Visible("Label84"));
    EXPECT_FALSE(run.view.Visible("Label85"));
}

// Equal sizes give S = 0 and equal limits add no width, so both axis ends are 20.00 and the scale
// would divide by zero. The checks pin what is already done by then: four captions written and the
// old drawing wiped.
TEST(Calculation, EqualSizesAndLimitsStopAtTheScale) {
    CalculationRun run(25);
    for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28})
        run.fields.Text8(f) = "20,00";
    run.image.MoveTo(0, 0);
    run.image.LineTo(50, 0);  // something to be cleared
    try {
        run.Calculate();
        FAIL() << "no error";
    } catch (const FloatError& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    EXPECT_EQ(run.view["Label80"].Caption, "= 0,0000 мм");
    EXPECT_EQ(run.view.shown, (std::vector<std::string>{"Label95", "Label79", "Label80", "Label81"}));
    EXPECT_EQ(run.image.Pixel(10, 0), 0xFFFFFFFFu);
}

// What a calculation leaves behind: its answer or fault, the state, and every
// control the stages touched.
struct Outcome {
    std::string Result;
    CalcState State;
    RecorderView View;
};

// State and view are filled in place, so after a fault the Outcome still holds what was stored up
// to then. The inputs are copied so that both runs of a batch start from the same fields.
Outcome RunOn(Canvas image, const FakeFields& inputs) {
    Outcome o;
    FakeFields fields = inputs;
    try {
        o.Result = Calculate(o.State, fields, image, o.View, ",") ? "done" : "refused";
    } catch (const FloatError& e) {
        o.Result = e.what();
    }
    return o;
}

// Comparing bits lets a NaN match the same NaN, which == never does, and tells -0 from +0, which
// == takes as equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs that show numbers only draw on a canvas without pixels; every
// coordinate is still computed, so a batch ends at the same fault, with the
// same state and captions, as the window's calculation with its chart.
TEST(Calculation, ACanvasWithoutPixelsEndsExactlyAsTheChart) {
    // The extremes differ in kind: 1e400 is beyond the largest double, 1e155 fits but its square
    // does not, 4e-320 is subnormal, and 20,000000000000004 reads as the next double after 20.
    const char* texts[] = {"20,35", "20,1", "19,9", "20,7", "0", "-5", "1e300", "1e-300", "1e155", "-1e155", "1e400", "1e308",
                           "20,000000000000004", "7", "1a", "", "1e18", "-1e18", "4e-320"};
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(texts) - 1);
    std::uniform_int_distribution<int> sizeCount(15, 25), coin(0, 3);
    std::map<std::string, int> results;
    for (int round = 0; round < 3000; ++round) {
        FakeFields fields;
        fields.UseSizes(sizeCount(random));
        fields.Text8(26) = "x";
        // Mostly ordinary sizes with a few extremes, so that every stage is reached and can fault.
        // Every 20th batch holds one value throughout, so that the scale has no range.
        const bool flat = round % 20 == 0;
        const char* value = texts[pick(random)];
        // A flat round, 150 of the 3000, puts one text into every enabled number field, limits
        // included. Otherwise each enabled field is replaced with a chance of one in four.
        for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28})
            if (fields.enabled[static_cast<std::size_t>(f)] && (flat || coin(random) == 0)) fields.Text8(f) = flat ? value : texts[pick(random)];
        const Outcome drawn = RunOn(Canvas(1129, 505), fields);
        const Outcome counted = RunOn(Canvas::WithoutPixels(1129, 505), fields);
        ++results[drawn.Result];
        ASSERT_EQ(counted.Result, drawn.Result) << "round " << round;
        const CalcState &a = drawn.State, &b = counted.State;
        for (double CalcState::*member : {&CalcState::ToleranceField, &CalcState::MeanSize, &CalcState::StdDev, &CalcState::ScatterLow,
                                          &CalcState::ScatterHigh, &CalcState::AxisMin, &CalcState::AxisMax, &CalcState::AxisScale,
                                          &CalcState::SmallestSize, &CalcState::LargestSize})
            ASSERT_TRUE(SameBits(a.*member, b.*member)) << "round " << round;
        ASSERT_EQ(counted.View.shown, drawn.View.shown) << "round " << round;
        for (const auto& [name, control] : drawn.View.controls) {
            ASSERT_EQ(counted.View[name].Caption, control.Caption) << name;
            ASSERT_EQ(counted.View[name].Left, control.Left) << name;
            ASSERT_EQ(counted.View[name].Top, control.Top) << name;
        }
    }
    // The table reaches the end and every fault.
    EXPECT_GT(results["done"], 100);
    // Without these totals the comparison would also pass if nearly every batch stopped at an
    // early stage.
    EXPECT_GT(results["refused"], 100);
    for (const char* fault : {"Floating point division by zero", "Invalid floating point operation", "Floating point overflow"})
        EXPECT_GT(results[fault], 0) << fault;
}

}  // namespace
}  // namespace brv
