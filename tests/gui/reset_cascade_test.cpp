// The check boxes of the optional rows 16..25 as one cascade, and the reset
// of every result whenever an input changes.
#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Fakes.h"
#include "GuiFixture.h"

namespace brv::gui {
namespace {

// The labels the reset hides, besides Image4.
const char* const ResultNames[] = {"z0",      "z1",      "z2",      "z3",      "z4",      "z5",      "z6",
                                   "z7",      "z8",      "z9",      "z10",     "Label79", "Label80", "Label81",
                                   "Label82", "Label84", "Label85", "Label86", "Label87", "Label95", "Label99"};

QString DefaultText(int field) { return QString::fromUtf8(test::DefaultTexts[static_cast<std::size_t>(field - 1)]); }

class ResetCascadeTest : public GuiTest {
protected:
    // A click on the box by mouse, or the space bar while it has focus.
    void ClickBox(int number, bool keyboard = false) {
        QCheckBox* box = Check(number);
        if (keyboard) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    }
    void TypeIdentification() { Type(26, "Petrenko"); }
    // The default inputs with one size below Dmin, so that a calculation shows every result.
    void UseInputsShowingEveryResult() {
        TypeIdentification();
        Type(1, "19,90");
    }
    std::vector<std::string> ShownResults() const {
        std::vector<std::string> shown;
        for (const char* name : ResultNames)
            if (Find(name)->isVisible()) shown.emplace_back(name);
        if (Find("Image4")->isVisible()) shown.emplace_back("Image4");
        return shown;
    }
    bool ChartIsWhite() const {
        const Canvas& c = form->Image3()->canvas();
        const std::uint32_t* bits = c.Bits();
        return std::all_of(bits, bits + c.Width() * c.Height(), [](std::uint32_t p) { return p == 0xFFFFFFFFu; });
    }
    ::testing::AssertionResult EveryResultShown() const {
        const std::vector<std::string> shown = ShownResults();
        if (shown.size() != std::size(ResultNames) + 1)
            return ::testing::AssertionFailure() << shown.size() << " of 22 result controls shown";
        if (ChartIsWhite()) return ::testing::AssertionFailure() << "chart is blank";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult NoResultShown() const {
        const std::vector<std::string> shown = ShownResults();
        if (!shown.empty()) return ::testing::AssertionFailure() << shown.front() << " and " << shown.size() - 1 << " more shown";
        if (!ChartIsWhite()) return ::testing::AssertionFailure() << "chart not blank";
        return ::testing::AssertionSuccess();
    }
    // Every label that is not a result (captions, "мм" labels, formula texts,
    // pictures but Image4) and is visible at start.
    std::vector<QLabel*> OtherLabels() const {
        std::vector<QLabel*> others;
        for (QLabel* l : form->findChildren<QLabel*>()) {
            const std::string name = l->objectName().toStdString();
            if (name == "Image4" || name == "Label83" || std::find_if(std::begin(ResultNames), std::end(ResultNames), [&](const char* r) {
                                                             return name == r;
                                                         }) != std::end(ResultNames))
                continue;
            others.push_back(l);
        }
        return others;
    }
    void ExpectOtherLabelsVisible() const {
        for (QLabel* l : OtherLabels()) EXPECT_TRUE(l->isVisible()) << l->objectName().toStdString();
        EXPECT_FALSE(Find("Label83")->isVisible());
    }
};

// What the documented state machine on m gives for each optional row after a
// sequence of clicks, starting from all ten rows in use with their defaults.
struct RowState {
    bool On = true;
    bool KeepsDefault = true;
    TColor Colour = clWindow;
};
struct CascadeOutcome {
    int M = 10;
    std::array<RowState, 11> Rows{};  // 1..10
};
CascadeOutcome ApplyClicks(const std::vector<int>& boxes) {
    CascadeOutcome out;
    for (int box : boxes) {
        const int k = box - 15;
        if (k <= out.M) {
            for (int j = k; j <= 10; ++j) out.Rows[static_cast<std::size_t>(j)] = {false, false, clBtnFace};
            out.M = k - 1;
        } else {
            for (int j = 1; j <= k; ++j)
                out.Rows[static_cast<std::size_t>(j)].On = true, out.Rows[static_cast<std::size_t>(j)].Colour = clWhite;
            out.M = k;
        }
    }
    return out;
}

TEST_F(ResetCascadeTest, ClickSequencesLeaveTheRowsInTheirDocumentedState) {
    struct Case {
        const char* Name;
        std::vector<int> Boxes;  // clicked in this order
        bool Keyboard;
        int M;
    };
    const Case cases[] = {
        {"unchecking 16 switches every row off", {16}, false, 0},
        {"unchecking 25 changes only row 25", {25}, false, 9},
        {"checking 23 after unchecking 21 fills the gap", {21, 23}, false, 8},
        {"space bar unchecks 19 and below", {19}, true, 3},
        {"rechecking 20 switches on only row 20", {20, 20}, false, 5},
        {"checking 16 from none", {16, 16}, true, 1},
        {"checking 25 from none switches all on empty", {16, 25}, false, 10},
        {"unchecking 18 after 22", {22, 18}, false, 2},
        {"checking 24 repaints rows still in use", {22, 19, 24}, false, 9},
        {"rechecking 25 brings it back empty", {25, 25}, true, 10},
        {"checking 17 after unchecking 24 then 16", {24, 16, 17}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        UseInputsShowingEveryResult();
        Calculate();
        ASSERT_TRUE(EveryResultShown());
        for (int box : c.Boxes) ClickBox(box, c.Keyboard);

        const CascadeOutcome expected = ApplyClicks(c.Boxes);
        ASSERT_EQ(expected.M, c.M);
        for (int j = 1; j <= 10; ++j) {
            SCOPED_TRACE("row " + std::to_string(15 + j));
            const RowState& row = expected.Rows[static_cast<std::size_t>(j)];
            EXPECT_EQ(Check(15 + j)->isChecked(), j <= c.M);
            EXPECT_TRUE(Check(15 + j)->isEnabled());
            EXPECT_EQ(Edit(15 + j)->isEnabled(), row.On);
            EXPECT_EQ(Edit(15 + j)->text(), row.KeepsDefault ? DefaultText(15 + j) : QString());
            EXPECT_EQ(Edit(15 + j)->Color(), row.Colour);
        }
        for (int f : {2, 3, 15, 27, 28}) {
            EXPECT_EQ(Edit(f)->text(), DefaultText(f)) << f;
            EXPECT_EQ(Edit(f)->Color(), clWindow) << f;
        }
        EXPECT_TRUE(NoResultShown());

        // The next calculation uses the enabled rows: empty ones stop it.
        Calculate();
        EXPECT_EQ(form->State().SampleSize, 15 + c.M);
        bool emptyInUse = false;
        for (int j = 1; j <= 10; ++j) {
            const RowState& row = expected.Rows[static_cast<std::size_t>(j)];
            const std::size_t k = static_cast<std::size_t>(15 + j);
            if (!row.On) {
                EXPECT_EQ(form->State().Sizes[k], 0.0) << k;
                EXPECT_EQ(Edit(15 + j)->Color(), clBtnFace) << k;
            } else {
                EXPECT_EQ(Edit(15 + j)->Color(), row.KeepsDefault ? clWindow : InvalidFieldColor) << k;
                emptyInUse = emptyInUse || !row.KeepsDefault;
            }
        }
        EXPECT_EQ(Find("Label95")->isVisible(), !emptyInUse);
        EXPECT_TRUE(RecordedErrors().empty());
    }
}

TEST_F(ResetCascadeTest, FifteenSizesAfterUncheckingTheFirstBox) {
    TypeIdentification();
    Calculate();  // n = 25 leaves sizes 16..25 in the state
    ASSERT_EQ(form->State().SampleSize, 25);
    ASSERT_EQ(form->State().Sizes[25], 20.55);

    ClickBox(16);
    Calculate();
    EXPECT_EQ(form->State().SampleSize, 15);
    EXPECT_EQ(Caption("Label95"), "= 0,700 мм");
    EXPECT_EQ(Caption("Label79"), "= 20,327 мм");
    EXPECT_EQ(Caption("Label80"), "= 0,0980 мм");
    EXPECT_EQ(Caption("Label81"), "= 0,5877 мм");
    for (const char* name : {"Label95", "Label79", "Label80", "Label81"}) EXPECT_TRUE(Find(name)->isVisible()) << name;
    for (std::size_t k = 16; k <= 25; ++k) EXPECT_EQ(form->State().Sizes[k], 0.0) << k;
    EXPECT_EQ(form->State().Sizes[15], 20.45);
    EXPECT_TRUE(RecordedErrors().empty());
}

// Thousands of clicks on random boxes against the state machine on m: after
// each click the boxes 16..15+m are checked and the rest not, exactly those
// fields are enabled, disabled fields are empty, the fields the click
// switched are painted for it and every other field keeps text and colour.
TEST_F(ResetCascadeTest, RandomClicksFollowTheStateMachine) {
    constexpr unsigned Seed = 160525;
    std::mt19937 random(Seed);
    TypeIdentification();
    int m = 10;
    for (int step = 0; step < 3000; ++step) {
        const int k = std::uniform_int_distribution<int>(1, 10)(random);
        const bool keyboard = random() % 2 == 0;
        std::ostringstream trace;
        trace << "seed " << Seed << ", step " << step << ", m " << m << ", click on CheckBox" << 15 + k << (keyboard ? " by space" : "");
        SCOPED_TRACE(trace.str());

        // Now and then a size typed into a row in use, or a calculation that paints the fields.
        if (m > 0 && random() % 4 == 0) {
            const int j = std::uniform_int_distribution<int>(1, m)(random);
            Edit(15 + j)->setText(random() % 3 == 0 ? QString("x") : QString("20,%1").arg(10 + j));
        }
        if (random() % 40 == 0) Calculate();

        std::array<QString, 11> textBefore;
        std::array<TColor, 11> colourBefore{};
        for (std::size_t j = 1; j <= 10; ++j) {
            textBefore[j] = Edit(15 + static_cast<int>(j))->text();
            colourBefore[j] = Edit(15 + static_cast<int>(j))->Color();
        }
        const bool checks = k > m;
        ClickBox(15 + k, keyboard);
        m = checks ? k : k - 1;

        for (int j = 1; j <= 10; ++j) {
            const std::size_t s = static_cast<std::size_t>(j);
            TEdit* e = Edit(15 + j);
            ASSERT_EQ(Check(15 + j)->isChecked(), j <= m) << "box " << 15 + j;
            ASSERT_EQ(e->isEnabled(), j <= m) << "field " << 15 + j;
            const bool switched = checks ? j <= k : j >= k;
            const TColor colour = switched ? (checks ? clWhite : clBtnFace) : colourBefore[s];
            ASSERT_EQ(e->Color(), colour) << "field " << 15 + j << (switched ? " switched" : " untouched");
            ASSERT_EQ(e->text(), j <= m ? textBefore[s] : QString()) << "field " << 15 + j;
        }
        ASSERT_TRUE(ShownResults().empty());
    }
    EXPECT_TRUE(RecordedErrors().empty());
}

TEST_F(ResetCascadeTest, TypingIntoAnyFieldHidesEveryResultUntilTheNextCalculation) {
    UseInputsShowingEveryResult();
    for (int f = 1; f <= 28; ++f) {
        SCOPED_TRACE("Edit" + std::to_string(f));
        Calculate();
        ASSERT_TRUE(EveryResultShown());
        const QString before = Edit(f)->text();
        Edit(f)->end(false);
        QTest::keyClick(Edit(f), '7');
        ASSERT_EQ(Edit(f)->text(), before + "7");
        EXPECT_TRUE(NoResultShown());
        ExpectOtherLabelsVisible();
        QTest::keyClick(Edit(f), Qt::Key_Backspace);
        ASSERT_EQ(Edit(f)->text(), before);
        EXPECT_TRUE(NoResultShown());
    }
    Calculate();
    EXPECT_TRUE(EveryResultShown());
    ExpectOtherLabelsVisible();
    EXPECT_TRUE(RecordedErrors().empty());
}

TEST_F(ResetCascadeTest, ClickOnAnyBoxHidesEveryResult) {
    UseInputsShowingEveryResult();
    // Unchecking 25, 24, .., 16 one at a time, each after a calculation.
    for (int box = 25; box >= 16; --box) {
        SCOPED_TRACE("unchecking CheckBox" + std::to_string(box));
        Calculate();
        ASSERT_TRUE(Find("Label95")->isVisible());
        ASSERT_TRUE(Find("Image4")->isVisible());
        ASSERT_FALSE(ChartIsWhite());
        ClickBox(box, box % 2 == 0);
        EXPECT_FALSE(Check(box)->isChecked());
        EXPECT_TRUE(NoResultShown());
        ExpectOtherLabelsVisible();
    }
    // Checking 16, 17, .., 25 one at a time; each newly enabled field gets a size.
    for (int box = 16; box <= 25; ++box) {
        SCOPED_TRACE("checking CheckBox" + std::to_string(box));
        Calculate();
        ASSERT_TRUE(Find("Label95")->isVisible());
        ASSERT_FALSE(ChartIsWhite());
        ClickBox(box, box % 2 == 1);
        EXPECT_TRUE(Check(box)->isChecked());
        EXPECT_TRUE(NoResultShown());
        ExpectOtherLabelsVisible();
        Type(box, "20,50");
    }
    EXPECT_TRUE(RecordedErrors().empty());
}

TEST_F(ResetCascadeTest, ResetOnBlankScreenChangesNothingVisible) {
    Type(5, "20,31");
    EXPECT_TRUE(NoResultShown());
    ExpectOtherLabelsVisible();
    // A calculation that stops at the gate shows nothing either.
    Calculate();
    EXPECT_TRUE(NoResultShown());
    EXPECT_EQ(Edit(26)->Color(), InvalidFieldColor);
}

TEST_F(ResetCascadeTest, TypingNeverChangesAFieldsColour) {
    Type(3, "20,1a");
    Type(17, "abc");
    Calculate();  // no identification either
    ASSERT_EQ(Edit(3)->Color(), InvalidFieldColor);
    ASSERT_EQ(Edit(17)->Color(), InvalidFieldColor);
    ASSERT_EQ(Edit(26)->Color(), InvalidFieldColor);
    ASSERT_EQ(Edit(4)->Color(), clWindow);

    // Corrected by typing: still red; a wrong text in a good field: still clWindow.
    Type(3, "20,15");
    Type(17, "20,35");
    TypeIdentification();
    Type(4, "zz");
    EXPECT_EQ(Edit(3)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(17)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(26)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(4)->Color(), clWindow);
    Type(4, "20,30");
    EXPECT_EQ(Edit(4)->Color(), clWindow);

    // A box that does not reach a field leaves its colour; checking one above repaints it white.
    ClickBox(20);
    EXPECT_EQ(Edit(17)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(3)->Color(), InvalidFieldColor);
    ClickBox(20);
    EXPECT_EQ(Edit(17)->Color(), clWhite);
    EXPECT_EQ(Edit(20)->Color(), clWhite);
    EXPECT_EQ(Edit(3)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(26)->Color(), InvalidFieldColor);

    // Only the next calculation paints them by their new texts.
    Type(20, "20,60");
    Calculate();
    for (int f : {3, 4, 17, 20, 26}) EXPECT_EQ(Edit(f)->Color(), clWindow) << f;
    EXPECT_EQ(Edit(21)->Color(), clBtnFace);
    EXPECT_TRUE(Find("Label95")->isVisible());
    EXPECT_EQ(form->State().SampleSize, 20);
}

}  // namespace
}  // namespace brv::gui
