// The compact arrangement of the window's controls for narrow and touch
// screens: every control of the layout table placed once, nothing wider than
// the screen, every field, check box and the button large enough for a
// finger, no overlap the window does not have, the sizes in a grid in their
// order, and the chart scaled to the width with its aspect kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "form/CompactLayout.h"
#include "form/Layout.h"

namespace brv::form {
namespace {

// Phones (small, common, large), a tablet upright, and up to where the window's arrangement takes over.
const int Widths[] = {320, 360, 390, 414, 600, 768, 820, CompactBelowWidth - 1, 1360};

std::map<std::string_view, Placement> Placed(const CompactArrangement& a) {
    std::map<std::string_view, Placement> out;
    for (const Placement& p : a.Controls) out[p.Name] = p;
    return out;
}

bool Overlap(int l1, int t1, int w1, int h1, int l2, int t2, int w2, int h2) {
    return l1 < l2 + w2 && l2 < l1 + w1 && t1 < t2 + h2 && t2 < t1 + h1;
}

// The chart's captions and symbol lie in the chart's own coordinates, scaled with it.
bool OnTheChart(const Control& c) { return c.Parent == "GroupBox3"; }

class CompactLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(CompactLayoutTest, PlacesEveryControlOnceInsideItsParentAndTheScreen) {
    const int width = GetParam();
    const CompactArrangement a = ArrangeCompact(width);
    EXPECT_EQ(a.Width, width);
    ASSERT_EQ(a.Controls.size(), std::size(Controls));
    const auto placed = Placed(a);
    EXPECT_EQ(placed.size(), std::size(Controls)) << "a control placed twice";
    for (const Control& c : Controls) {
        SCOPED_TRACE(std::string(c.Name));
        ASSERT_TRUE(placed.count(c.Name));
        const Placement& p = placed.at(c.Name);
        if (OnTheChart(c)) continue;
        const int parentWidth = c.Parent.empty() ? a.Width : placed.at(c.Parent).Width;
        const int parentHeight = c.Parent.empty() ? a.Height : placed.at(c.Parent).Height;
        EXPECT_GE(p.Left, 0);
        EXPECT_GE(p.Top, 0);
        EXPECT_LE(p.Left + p.Width, parentWidth);
        EXPECT_LE(p.Top + p.Height, parentHeight);
    }
}

TEST_P(CompactLayoutTest, EveryFieldCheckBoxAndTheButtonIsFingerSized) {
    const auto placed = Placed(ArrangeCompact(GetParam()));
    int counted = 0;
    for (const Control& c : Controls) {
        if (c.Kind != ControlKind::Edit && c.Kind != ControlKind::CheckBox && c.Kind != ControlKind::Button) continue;
        ++counted;
        EXPECT_GE(placed.at(c.Name).Width, TouchSize) << c.Name;
        EXPECT_GE(placed.at(c.Name).Height, TouchSize) << c.Name;
    }
    EXPECT_EQ(counted, 28 + 10 + 1);
}

// Siblings that overlap in the compact arrangement overlap in the window too
// (a row number sits inside its "D    =" label there).
TEST_P(CompactLayoutTest, AddsNoOverlapTheWindowLacks) {
    const auto placed = Placed(ArrangeCompact(GetParam()));
    for (const Control& a : Controls)
        for (const Control& b : Controls) {
            if (&a >= &b || a.Parent != b.Parent || OnTheChart(a)) continue;
            const Placement& p = placed.at(a.Name);
            const Placement& q = placed.at(b.Name);
            if (!Overlap(p.Left, p.Top, p.Width, p.Height, q.Left, q.Top, q.Width, q.Height)) continue;
            // A label's width in the window is its caption's, as here.
            EXPECT_TRUE(Overlap(a.Left, a.Top, a.Kind == ControlKind::Label ? p.Width : a.Width, a.Height, b.Left, b.Top,
                                b.Kind == ControlKind::Label ? q.Width : b.Width, b.Height))
                << a.Name << " and " << b.Name << " at width " << GetParam();
        }
}

std::string Named(const char* prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// D1..D25 read left to right, line by line, in a grid of at least two columns
// from a common phone's width on.
TEST_P(CompactLayoutTest, SizesAreAGridInTheirOrder) {
    const auto placed = Placed(ArrangeCompact(GetParam()));
    std::set<int> columns;
    for (int field = 1; field <= 25; ++field) {
        const Placement& p = placed.at(Find(Named("Edit", field))->Name);
        columns.insert(p.Left);
        if (field == 1) continue;
        const Placement& q = placed.at(Find(Named("Edit", field - 1))->Name);
        EXPECT_TRUE((p.Top == q.Top && p.Left > q.Left) || (p.Top > q.Top && p.Left <= q.Left)) << "D" << field;
    }
    if (GetParam() < 360) return;
    ASSERT_GE(columns.size(), 2u);
    // Columns evenly spaced, as a grid's.
    const int pitch = *std::next(columns.begin()) - *columns.begin();
    int expected = *columns.begin();
    for (const int left : columns) {
        EXPECT_EQ(left, expected);
        expected += pitch;
    }
}

TEST_P(CompactLayoutTest, TheChartFillsItsBoxWithItsAspectKept) {
    const CompactArrangement a = ArrangeCompact(GetParam());
    const Placement box = Placed(a).at("GroupBox3");
    const double scale = a.ChartScale();
    EXPECT_DOUBLE_EQ(scale * ChartImageWidth, a.ChartWidth);
    const double left = a.ChartLeft, right = left + ChartImageWidth * scale;
    const double top = a.ChartTop, bottom = top + ChartImageHeight * scale;
    EXPECT_GE(left, 1);
    EXPECT_LE(right, box.Width - 1);
    EXPECT_GE(right - left, box.Width - 24) << "as wide as the box allows";
    EXPECT_GE(top, 15) << "under the box's caption";
    EXPECT_LE(bottom, box.Height - 1);
    EXPECT_GE(GetParam(), box.Left + box.Width);
}

// The boxes one below the other in the order a user goes: sizes, limits, identification, the button, results, chart.
TEST_P(CompactLayoutTest, OneColumnInTheOrderOfUse) {
    const auto placed = Placed(ArrangeCompact(GetParam()));
    int below = 0;
    for (std::string_view name : {"GroupBox1", "GroupBox8", "GroupBox4", "BitBtn1", "GroupBox2", "GroupBox3"}) {
        EXPECT_GE(placed.at(name).Top, below) << name;
        below = placed.at(name).Top + placed.at(name).Height;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CompactLayoutTest, ::testing::ValuesIn(Widths));

TEST(CompactLayout, OrdersEveryControlOfTheClientAreaOnce) {
    std::multiset<std::string_view> top;
    for (const Control& c : Controls)
        if (c.Parent.empty()) top.insert(c.Name);
    EXPECT_EQ(top, std::multiset<std::string_view>(std::begin(CompactOrder), std::end(CompactOrder)));
}

}  // namespace
}  // namespace brv::form
