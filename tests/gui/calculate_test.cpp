// The calculate button on the real window: the gate and field colours, the
// statistics captions, the chart and its captions, and the error box.
#include <cmath>

#include "GuiFixture.h"

namespace brv::gui {
namespace {

// Types into the fields of a shown window, clicks the calculate button and then reads back field
// colours, label text, visibility and position, and chart pixels. Most tests fill field 26 first,
// because an empty identification blocks the result; the other fields start with values that can
// be read. Expected chart columns are either fixed numbers for the default inputs or computed from
// the axis start and scale that the form's state holds after the click. The colours here are
// opaque ARGB values, so they compare directly with what QImage::pixel returns.
constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Blue = 0xFF0000FF, Red = 0xFFFF0000;

class CalculateTest : public GuiTest {
protected:
    TColor ColorOf(int field) const { return Edit(field)->Color(); }
    // isVisible also needs every parent to be shown, so this depends on the fixture having shown
    // the form.
    bool Shown(const QString& name) const { return Find(name)->isVisible(); }
    // Every number field's colour, fields 1..28 (26 is the identification).
    std::vector<TColor> Colors() const {
        // Field f lands at index f - 1, the same layout AllWindowExcept builds, so the two vectors
        // compare directly.
        std::vector<TColor> colors;
        for (int f = 1; f <= 28; ++f) colors.push_back(ColorOf(f));
        return colors;
    }
    // Takes field numbers counted from 1, as on the form: {26} changes index 25. Numbers must lie
    // in 1..28, since the index is not checked.
    static std::vector<TColor> AllWindowExcept(std::initializer_list<int> invalid) {
        std::vector<TColor> colors(28, clWindow);
        for (int f : invalid) colors[static_cast<std::size_t>(f - 1)] = InvalidFieldColor;
        return colors;
    }
    // Covers statistics, axis and zone captions alike; Image4 is found too because Find looks for
    // a plain QWidget by default.
    void ExpectNoResultShown() const {
        for (const char* name : {"Label95", "Label79", "Label80", "Label81", "z0", "Label86", "Label82", "Label99", "Image4"})
            EXPECT_FALSE(Shown(name)) << name;
    }
};

TEST_F(CalculateTest, StartStateClickPaintsOnlyTheIdentificationField) {
    Calculate();
    EXPECT_EQ(Colors(), AllWindowExcept({26}));
    ExpectNoResultShown();
    // A rejected field is reported by its colour alone; the error box is kept for failures during
    // the calculation.
    EXPECT_TRUE(RecordedErrors().empty());
}

TEST_F(CalculateTest, GateCases) {
    struct Case {
        const char* Name;
        // Pairs of field number and text to type; fields not listed keep their start values.
        std::vector<std::pair<int, const char*>> Texts;
        std::vector<TColor> Colors;
        bool Passes;
    };
    // The passing cases mark the edges of the gate: one blank is enough for an identification, and
    // 2035E-2 is read as 20.35. An empty size, in contrast, is rejected and not left out of the
    // sample.
    const Case cases[] = {
        {"letter in Edit3 paints only Edit3", {{26, "x"}, {3, "20,1a"}}, AllWindowExcept({3}), false},
        {"bad Edit1 and Edit28 both painted", {{26, "x"}, {1, "abc"}, {28, "20.70 mm"}}, AllWindowExcept({1, 28}), false},
        {"blank identification passes", {{26, " "}}, AllWindowExcept({}), true},
        {"point and comma both read", {{26, "id"}, {1, "20.10"}, {2, "2035E-2"}}, AllWindowExcept({}), true},
        {"empty size field is wrong", {{26, "id"}, {25, ""}}, AllWindowExcept({25}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each case, with the recorded errors cleared, so neither colours nor text
        // carry over from the case before.
        SetUp();
        for (const auto& [field, text] : c.Texts) Type(field, QString::fromUtf8(text));
        Calculate();
        EXPECT_EQ(Colors(), c.Colors);
        // One statistics label and one axis caption stand for the two halves of the result: both
        // appear or neither does.
        EXPECT_EQ(Shown("Label95"), c.Passes);
        EXPECT_EQ(Shown("z0"), c.Passes);
        EXPECT_TRUE(RecordedErrors().empty());
    }
}

TEST_F(CalculateTest, OverflowingValueStopsReadingAtItsField) {
    // A failed calculation paints every field red first, so "untouched" shows.
    for (int f = 1; f <= 28; ++f)
        if (f != 26) Type(f, "bad");
    // Field 26 is still empty here, so it is painted along with the 27 unreadable number fields.
    Calculate();
    ASSERT_EQ(Colors(), AllWindowExcept({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}));

    Type(26, "id");
    for (int f = 1; f <= 28; ++f)
        if (f != 26) Type(f, "20,5");
    // Well formed, but beyond the range of a double (about 1.8e308), so it raises an overflow
    // where a malformed text would only be painted.
    Type(3, "1e400");
    Calculate();
    EXPECT_EQ(RecordedErrors(), std::vector<QString>{"Floating point overflow."});
    // Fields 1, 2 and 26 have lost their red. Field 3 and the number fields after it still carry
    // the red of the first click although their text is now good, which shows that reading ended
    // at field 3.
    EXPECT_EQ(Colors(), AllWindowExcept({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28}));
    ExpectNoResultShown();

    // The program carries on: the corrected field keeps its colour until the next click.
    Type(3, "20,5");
    EXPECT_EQ(ColorOf(3), InvalidFieldColor);
    Calculate();
    EXPECT_EQ(Colors(), AllWindowExcept({}));
    EXPECT_TRUE(Shown("Label95"));
}

TEST_F(CalculateTest, CorrectedFieldKeepsItsColourUntilTheNextClick) {
    Type(26, "id");
    // Two decimal commas make the text unreadable as a number.
    Type(7, "20,3,5");
    Calculate();
    ASSERT_EQ(ColorOf(7), InvalidFieldColor);
    Type(7, "20,35");
    EXPECT_EQ(ColorOf(7), InvalidFieldColor);
    // The same rule in the other direction: emptying a good field does not paint it before the
    // next click.
    Type(26, "");
    EXPECT_EQ(ColorOf(26), clWindow);
    Calculate();
    EXPECT_EQ(ColorOf(7), clWindow);
    EXPECT_EQ(ColorOf(26), InvalidFieldColor);
}

TEST_F(CalculateTest, DefaultInputsShowTheFourStatistics) {
    Type(26, "Ivanenko");
    Calculate();
    // The captions use a decimal comma. The fourth value is six times the third before rounding:
    // 1,2245 / 6 = 0,20408, shown as 0,2041.
    EXPECT_EQ(Caption("Label95"), QString::fromUtf8("= 0,700 мм"));
    EXPECT_EQ(Caption("Label79"), QString::fromUtf8("= 20,454 мм"));
    EXPECT_EQ(Caption("Label80"), QString::fromUtf8("= 0,2041 мм"));
    EXPECT_EQ(Caption("Label81"), QString::fromUtf8("= 1,2245 мм"));
    for (const char* name : {"Label95", "Label79", "Label80", "Label81"}) {
        EXPECT_TRUE(Shown(name)) << name;
        // The label must fit its text exactly, without slack or clipping.
        EXPECT_EQ(Label(name)->width(), QFontMetrics(Label(name)->font()).horizontalAdvance(Caption(name))) << name;
    }
    EXPECT_EQ(form->State().SampleSize, 25);
}

TEST_F(CalculateTest, OverflowInTheStatisticsKeepsTheLabelsAlreadySet) {
    Type(26, "id");
    // Each value fits a double, so both pass the gate, but their sum of 2.7e308 is past the limit
    // of about 1.8e308.
    Type(1, "1e308");
    Type(2, "1,7e308");
    Calculate();
    EXPECT_EQ(RecordedErrors(), std::vector<QString>{"Floating point overflow."});
    EXPECT_TRUE(Shown("Label95"));
    // Still the default value, although two sizes are now huge: this figure does not depend on the
    // sizes.
    EXPECT_EQ(Caption("Label95"), QString::fromUtf8("= 0,700 мм"));
    EXPECT_FALSE(Shown("Label79"));
    EXPECT_FALSE(Shown("z0"));
}

// Documented tick positions of the 1129-pixel chart.
const int Ticks[11] = {100, 191, 282, 373, 464, 554, 645, 736, 827, 918, 1009};

TEST_F(CalculateTest, ChartOfTheDefaultInputsWithAllSizes) {
    Type(26, "id");
    Calculate();
    const QImage chart = ChartOnScreen();
    // Axis: three rows from x 30, arrow tip at 1098.
    for (int x : {30, 500, 1080}) {
        // Black checks are paired with white ones just outside, here and below, so a line that is
        // too thick or too long fails as well as a missing one.
        for (int y : {249, 250, 251}) EXPECT_EQ(chart.pixel(x, y), Black) << x << "," << y;
        EXPECT_EQ(chart.pixel(x, 248), White) << x;
    }
    EXPECT_EQ(chart.pixel(29, 250), White);
    EXPECT_EQ(chart.pixel(1098, 250), Black);
    EXPECT_EQ(chart.pixel(1099, 250), White);
    for (int x : Ticks) {
        // A tick is three columns wide, x - 1 to x + 1, and reaches four rows above and below the
        // axis centre at 250.
        EXPECT_EQ(chart.pixel(x - 1, 246), Black) << x;
        EXPECT_EQ(chart.pixel(x + 1, 254), Black) << x;
        EXPECT_EQ(chart.pixel(x + 2, 246), White) << x;
    }
    // Markers: red beyond Dmax, blue at it; 20.35 four high.
    for (int x : {774, 811, 960}) EXPECT_EQ(chart.pixel(x, 220), Red) << x;
    // A size equal to the upper limit still counts as good.
    EXPECT_EQ(chart.pixel(737, 220), Blue);
    // Column of a size: its distance from the axis start times the scale, plus the left margin of
    // 100. With the default statistics the axis starts near 19.842 at about 742.3 columns per mm,
    // so 20.75 gives 100 + 674.2, the red marker at 774.
    const int x2035 = static_cast<int>(std::nearbyint((20.35L - form->State().AxisMin) * form->State().AxisScale + 100));
    // Markers stack upwards in steps of 30 rows from the axis at 250; row 100 would be a fifth.
    for (int y : {220, 190, 160, 130}) EXPECT_EQ(chart.pixel(x2035, y), Blue) << y;
    EXPECT_EQ(chart.pixel(x2035, 100), White);
    // Dimension lines: tolerance and good parts 217..737, scatter 100..1009, correctable rejects 737..960.
    for (int y : {320, 355}) {
        EXPECT_EQ(chart.pixel(217, y), Black);
        EXPECT_EQ(chart.pixel(736, y), Black);
        EXPECT_EQ(chart.pixel(215, y), White);
    }
    EXPECT_EQ(chart.pixel(959, 355), Black);
    EXPECT_EQ(chart.pixel(961, 355), White);
    EXPECT_EQ(chart.pixel(100, 390), Black);
    EXPECT_EQ(chart.pixel(1008, 390), Black);
    EXPECT_EQ(chart.pixel(1010, 390), White);
    // Extension lines run from the axis to 4 rows below their dimension line.
    EXPECT_EQ(chart.pixel(217, 324), Black);
    EXPECT_EQ(chart.pixel(217, 359), Black);
    EXPECT_EQ(chart.pixel(960, 359), Black);
    EXPECT_EQ(chart.pixel(960, 360), White);
    EXPECT_EQ(chart.pixel(100, 394), Black);
    EXPECT_EQ(chart.pixel(100, 395), White);

    // Some default sizes exceed the upper limit and none lies below the lower one, so only one
    // reject caption appears.
    EXPECT_TRUE(Shown("Label84"));
    EXPECT_FALSE(Shown("Label85"));
    EXPECT_FALSE(Shown("Label83"));
    // The scatter caption is placed by the width of the epsilon label, not its own.
    const CalcState& s = form->State();
    // The epsilon label is hidden here, yet its width still decides where the caption goes.
    const int epsilon = Label("Label83")->width();
    const long double span = (static_cast<long double>(s.ScatterLow) + s.ScatterHigh - 2 * static_cast<long double>(s.AxisMin)) * s.AxisScale;
    EXPECT_NEAR(static_cast<double>(span), 909, 1e-9);
    // The 200 is the left margin of 100 counted once for each end of the line; 16 shifts a chart
    // column to a label position.
    EXPECT_EQ(Find("Image4")->x(), static_cast<int>(std::nearbyint((span + 200 - epsilon) / 2)) + 16);
    EXPECT_EQ(Find("Image4")->y(), 394);
}

TEST_F(CalculateTest, ChartCaptionsOfTheDefaultInputsWithFifteenSizes) {
    // Has to come before the calculation, which then works with fifteen sizes in place of 25.
    QTest::mouseClick(Check(16), Qt::LeftButton);
    Type(26, "id");
    Calculate();
    const char* texts[11] = {"20,00", "20,07", "20,14", "20,21", "20,28", "20,35", "20,42", "20,49", "20,56", "20,63", "20,70"};
    for (int k = 0; k <= 10; ++k) {
        const QString name = QString("z%1").arg(k);
        SCOPED_TRACE(name.toStdString());
        QLabel* z = Label(name);
        EXPECT_EQ(z->text(), texts[k]);
        EXPECT_TRUE(z->isVisible());
        EXPECT_EQ(z->width(), QFontMetrics(z->font()).horizontalAdvance(z->text()));
        // Dividing by 2.0 keeps the half, and nearbyint rounds ties to even: a width of 33 gives
        // 16 and one of 35 gives 18, where integer division would give 17.
        EXPECT_EQ(z->x(), 16 + Ticks[k] - static_cast<int>(std::nearbyint(z->width() / 2.0)));
        EXPECT_EQ(z->y(), 282);
    }
    EXPECT_EQ(Find("Label86")->pos(), QPoint(1088, 280));
    EXPECT_EQ(Find("Label87")->pos(), QPoint(1100, 284));
    EXPECT_TRUE(Shown("Label86") && Shown("Label87"));
    // Tolerance and good-parts captions centred over x 100..1009.
    for (const char* name : {"Label82", "Label99"}) {
        const int w = Find(name)->width();
        // For a width of 100 this is 1009 / 2 = 504.5, rounded to the even 504, then 520 with the
        // shift.
        EXPECT_EQ(Find(name)->x(), static_cast<int>(std::nearbyint((909.0 + 200 - w) / 2)) + 16) << name;
        EXPECT_TRUE(Shown(name)) << name;
    }
    EXPECT_EQ(Find("Label82")->y(), 321);
    EXPECT_EQ(Find("Label99")->y(), 359);
    EXPECT_FALSE(Shown("Label84"));
    EXPECT_FALSE(Shown("Label85"));
    // Six blue columns, no red marker anywhere.
    const int columns[6][2] = {{230, 1}, {360, 2}, {490, 3}, {555, 4}, {619, 3}, {684, 2}};
    // The axis now runs from 20.00 to 20.70 over 909 columns, so 20.20 falls at 100 + 0.20 * 909 /
    // 0.70 = 359.7, column 360. The heights add up to the fifteen sizes.
    for (const auto& [x, height] : columns) {
        for (int i = 1; i <= height; ++i) EXPECT_EQ(ChartPixel(x, 250 - 30 * i), Blue) << x << " marker " << i;
        EXPECT_EQ(ChartPixel(x, 250 - 30 * (height + 1)), White) << x;
    }
    const QImage chart = ChartOnScreen();
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) ASSERT_NE(chart.pixel(x, y), Red) << x << "," << y;
}

TEST_F(CalculateTest, SizesOutsideBothLimitsShowBothRejectZones) {
    Type(26, "id");
    Type(1, "19,90");
    Type(24, "20,90");
    Calculate();
    ASSERT_TRUE(Shown("Label85"));
    ASSERT_TRUE(Shown("Label84"));
    const CalcState& s = form->State();
    // Exact comparison is intended: the typed text must give the same double as the literal.
    EXPECT_EQ(s.SmallestSize, 19.90);
    EXPECT_EQ(s.LargestSize, 20.90);
    // Uses the form's own axis start and scale, because the extreme sizes change both from the
    // default picture.
    const auto x = [&](double v) { return static_cast<int>(std::nearbyint((static_cast<long double>(v) - s.AxisMin) * s.AxisScale + 100)); };
    // Uncorrectable rejects from the smallest size to Dmin, correctable from Dmax to the largest, on the good-parts row.
    EXPECT_EQ(ChartPixel(x(19.90), 355), Black);
    EXPECT_EQ(ChartPixel(x(19.90) - 1, 355), White);
    // The line's last column is one short of its end coordinate.
    EXPECT_EQ(ChartPixel(x(20.90) - 1, 355), Black);
    EXPECT_EQ(ChartPixel(x(19.90), 220), Red);
    EXPECT_EQ(ChartPixel(x(20.90), 220), Red);
    for (const auto& [name, a, b] : {std::tuple{"Label85", 19.90, 20.00}, std::tuple{"Label84", 20.70, 20.90}}) {
        const int w = Find(name)->width();
        // Half of both end columns' sum less the caption's width. Each end contributes one axis
        // start and one margin of 100, hence the 2 * AxisMin and the 200.
        const long double mid = ((static_cast<long double>(a) + b - 2 * static_cast<long double>(s.AxisMin)) * s.AxisScale + 200 - w) / 2;
        EXPECT_EQ(Find(name)->x(), static_cast<int>(std::nearbyint(mid)) + 16) << name;
        EXPECT_EQ(Find(name)->y(), 359) << name;
    }
}

TEST_F(CalculateTest, EqualSizesAndLimitsGiveTheDivisionByZeroBox) {
    Type(26, "id");
    for (int f = 1; f <= 28; ++f)
        if (f != 26) Type(f, "20,00");
    Calculate();
    // Comparing the whole list also proves that the box came up only once.
    EXPECT_EQ(RecordedErrors(), std::vector<QString>{"Floating point division by zero."});
    // The statistics are finished, with a deviation of zero, before the division fails, so their
    // labels stay visible.
    for (const char* name : {"Label95", "Label79", "Label80", "Label81"}) EXPECT_TRUE(Shown(name)) << name;
    EXPECT_EQ(Caption("Label80"), QString::fromUtf8("= 0,0000 мм"));
    for (const char* name : {"z0", "z10", "Label86", "Label87", "Label82", "Label99", "Image4", "Label84", "Label85"})
        EXPECT_FALSE(Shown(name)) << name;
    // The failure comes before anything is drawn, so the chart must be entirely white. ASSERT ends
    // the test at the first wrong pixel and avoids a message for each one.
    const QImage chart = ChartOnScreen();
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) ASSERT_EQ(chart.pixel(x, y), White) << x << "," << y;
}

TEST_F(CalculateTest, SecondClickGivesTheIdenticalPicture) {
    Type(26, "id");
    Calculate();
    const QImage first = ChartOnScreen();
    QStringList captions;
    // Records name, text, x and visibility; y and width are not compared. The second list must be
    // built with the same expression, or the two would differ for no reason on the form.
    for (QLabel* l : form->findChildren<QLabel*>()) captions << l->objectName() + ":" + l->text() + QString::number(l->x()) + QString::number(l->isVisible());
    Calculate();
    QStringList again;
    for (QLabel* l : form->findChildren<QLabel*>()) again << l->objectName() + ":" + l->text() + QString::number(l->x()) + QString::number(l->isVisible());
    // Compares the full image, so anything left over from the first drawing or shifted by the
    // second click shows up.
    EXPECT_EQ(ChartOnScreen(), first);
    EXPECT_EQ(again, captions);
}

}  // namespace
}  // namespace brv::gui
