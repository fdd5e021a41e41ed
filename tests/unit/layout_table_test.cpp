// The layout table both front-ends build from: every control named once,
// parents before children and every control inside its parent, the focus
// order through the inputs, and places the window is known to have.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Fakes.h"
#include "form/Layout.h"

namespace brv::form {
namespace {

using test::CaseName;

// "Edit" + number, built by appending (GCC 12 at -O3 warns falsely on "literal" + std::string).
std::string Named(const char* prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

// One pass in table order: the set holds the names met so far, so a parent listed further down is
// not found yet. Code that creates controls in this order can rely on the parent being there when
// a child needs it.
TEST(LayoutTable, NamesAreUniqueAndParentsAreEarlierGroupBoxes) {
    std::set<std::string_view> seen;
    for (const Control& c : Controls) {
        SCOPED_TRACE(std::string(c.Name));
        EXPECT_TRUE(seen.insert(c.Name).second) << "named twice";
        // A control without a parent lies directly in the client area, so there is no group box to
        // look up.
        if (c.Parent.empty()) continue;
        EXPECT_TRUE(seen.count(c.Parent)) << "parent not before it";
        const Control* parent = Find(c.Parent);
        // The pointer is dereferenced on the next line, so a failed lookup has to end the test
        // here instead of only being recorded.
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->Kind, ControlKind::GroupBox);
    }
}

TEST(LayoutTable, EveryControlLiesInsideItsParent) {
    for (const Control& c : Controls) {
        SCOPED_TRACE(std::string(c.Name));
        const Control* parent = Find(c.Parent);
        // Places are relative to the parent. A top-level control finds no parent and is measured
        // against the client area instead.
        const int width = parent ? parent->Width : ClientWidth, height = parent ? parent->Height : ClientHeight;
        // A label's width follows its caption: its place must be inside at least.
        EXPECT_GE(c.Left, 0);
        EXPECT_GE(c.Top, 0);
        EXPECT_LE(c.Left + c.Width, width);
        EXPECT_LE(c.Top + c.Height, height);
        // The comparison works both ways: a label with a fixed width fails, and so does any other
        // control without one. For labels the width check above therefore covers only the left
        // edge.
        EXPECT_EQ(c.Width == 0, c.Kind == ControlKind::Label) << "only labels size themselves";
    }
}

TEST(LayoutTable, EveryFieldAndCheckBoxIsThereAndNamedForScreenReaders) {
    // The field numbers are shared by the whole form: 1 to 25 are the sizes, 26 the
    // identification, 27 and 28 the limits.
    for (int field = 1; field <= 28; ++field) {
        const Control* edit = Find(Named("Edit", field));
        ASSERT_NE(edit, nullptr) << field;
        EXPECT_EQ(edit->Kind, ControlKind::Edit);
        const std::string name = field <= 25   ? Named("D", field)
                                 : field == 26 ? "Ідентифікаційні дані користувача"
                                 : field == 27 ? "Dmin"
                                               : "Dmax";
        EXPECT_EQ(edit->AccessibleName, name);
        const Control* check = Find(Named("CheckBox", field));
        // A box must exist for exactly these ten fields, so an extra CheckBox15 fails as surely as
        // a missing CheckBox16. A batch has 15 to 25 sizes, which makes D16 to D25 the ones that
        // may be left out.
        EXPECT_EQ(check != nullptr, field >= 16 && field <= 25) << field;
        if (check) {
            EXPECT_EQ(check->AccessibleName, name + " у вибірці");
        }
    }
    EXPECT_EQ(Find("Edit29"), nullptr);
}

TEST(LayoutTable, FocusOrderVisitsEveryInputOnceEndingAtTheButton) {
    std::set<std::string_view> order(std::begin(TabOrder), std::end(TabOrder));
    // Putting the names in a set drops repeats, so equal counts mean that no control is visited
    // twice.
    EXPECT_EQ(order.size(), std::size(TabOrder));
    std::set<std::string_view> inputs;
    for (const Control& c : Controls)
        if (c.Kind == ControlKind::Edit || c.Kind == ControlKind::CheckBox || c.Kind == ControlKind::Button) inputs.insert(c.Name);
    // Equality catches both an input that the focus never reaches and a stop that is not an input,
    // such as a label. A new edit, check box or button must therefore be added to the focus order
    // too.
    EXPECT_EQ(order, inputs);
    EXPECT_EQ(TabOrder[0], "Edit1");
    EXPECT_EQ(TabOrder[15], "CheckBox16");
    EXPECT_EQ(std::end(TabOrder)[-1], "BitBtn1");
}

struct PlaceCase {
    std::string Name;
    int Left, Top;  // in the client area
};
class ClientPlace : public ::testing::TestWithParam<PlaceCase> {};
// The table stores each place relative to the parent, while these numbers are absolute within the
// client area. Moving a group box shifts everything inside it, and the expected places here have
// to follow.
TEST_P(ClientPlace, AddsTheParentsPlaces) {
    const Control* c = Find(GetParam().Name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ClientPosition(*c).Left, GetParam().Left);
    EXPECT_EQ(ClientPosition(*c).Top, GetParam().Top);
}
const PlaceCase kPlaces[] = {
    {"Edit1", 90, 32},     {"Edit25", 90, 608},    {"CheckBox16", 24, 394}, {"Image3", 216, 32},  {"z0", 256, 392},
    {"Label95", 520, 622}, {"Label81", 1235, 625}, {"Edit26", 16, 664},     {"Edit28", 275, 612}, {"BitBtn1", 242, 655},
};
INSTANTIATE_TEST_SUITE_P(LayoutTable, ClientPlace, ::testing::ValuesIn(kPlaces), CaseName());

TEST(LayoutTable, ChartControlsAndResultLabelsStartHidden) {
    for (std::string_view name : ChartControlNames) EXPECT_TRUE(Find(name)->Hidden) << name;
    for (std::string_view name : ResultValueNames) EXPECT_TRUE(Find(name)->Hidden) << name;
    EXPECT_EQ(ChartImageWidth, 1129);
    EXPECT_EQ(ChartImageHeight, 505);
}

}  // namespace
}  // namespace brv::form
