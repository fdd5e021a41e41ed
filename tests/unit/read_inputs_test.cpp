// The input step of a calculation: which fields are read into which targets
// and slots, how each is painted, when the gate lets the calculation go on,
// where an overflow stops the step, and the sample size from enabled fields.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Fakes.h"
#include "common/FloatError.h"
#include "input/ReadInputs.h"

namespace brv {
namespace {

using test::CaseName;

using test::FakeFields;

// Edit26 is missing because it holds the identification text and has no parse slot. From there on
// slot and field numbers differ by one: Edit27 reports in slot 26 and Edit28 in slot 27.
constexpr int NumberFieldList[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28};

// A colour neither of the two the input step paints, so that every paint shows.
constexpr TColor PreviousColor = clBtnFace;

// Field and slot numbers count from 1 and are used as indexes unchanged, so element 0 stays unused
// and nothing is subtracted here.
std::size_t At(int index) { return static_cast<std::size_t>(index); }

// gtest builds a new fixture object for each test, so the values seeded here never carry over from
// one test to the next.
struct InputStep : ::testing::Test {
    CalcState state;
    FakeFields fields;

    // The seeds are values the step itself would not leave: a 7 still in a slot means it was not
    // cleared, a 99.5 still in a size means nothing was stored there. The number fields keep the
    // readable texts that FakeFields starts with.
    InputStep() {
        for (int f = 1; f <= 28; ++f) fields.color[At(f)] = PreviousColor;
        state.ParseCodes.fill(7);
        state.Sizes.fill(99.5);
    }
    // The identification starts empty, which alone closes the gate, so tests that expect the step
    // to pass or to get further call this first.
    void Identify(const char* text = "Іванов") { fields.Text8(IdentificationField) = text; }
    // The text is set as well, so a test can give a disabled field something that would fail if it
    // were read.
    void Disable(int field, const char* text) {
        fields.enabled[At(field)] = false;
        fields.Text8(field) = text;
    }
};

// The number fields parse here, so the false result comes from the empty identification alone. The
// codes must drop from the seeded 7 to 0.
TEST_F(InputStep, StartStatePaintsOnlyTheIdentificationRed) {
    EXPECT_FALSE(ReadInputs(state, fields));
    EXPECT_EQ(fields.color[IdentificationField], InvalidFieldColor);
    for (int f : NumberFieldList) {
        EXPECT_EQ(fields.color[At(f)], clWindow) << "Edit" << f;
        EXPECT_EQ(fields.paints[At(f)], 1) << "Edit" << f;
    }
    for (int slot = 1; slot <= NumberFields; ++slot) EXPECT_EQ(state.ParseCodes[At(slot)], 0) << slot;
}

// Each field gets a different value, so two swapped targets would show: Edit3 holds "3,5" and must
// arrive as 3.5 in Sizes[3]. Halves are exact in binary, which lets EXPECT_EQ compare them without
// a tolerance.
TEST_F(InputStep, ReadsEachFieldIntoItsOwnTarget) {
    Identify();
    for (int k = 1; k <= 25; ++k) fields.Text8(k) = std::to_string(k) + ",5";
    fields.Text8(LowerLimitField) = "-3";
    fields.Text8(UpperLimitField) = "1e3";
    EXPECT_TRUE(ReadInputs(state, fields));
    for (int k = 1; k <= 25; ++k) EXPECT_EQ(state.Sizes[At(k)], k + 0.5) << "Sizes[" << k << "]";
    EXPECT_EQ(state.LowerLimit, -3.0);
    EXPECT_EQ(state.UpperLimit, 1000.0);
    EXPECT_EQ(fields.color[IdentificationField], clWindow);
}

struct IdentificationCase {
    const char* Name;
    const char* Text;
    bool Passes;
};

class Identification : public ::testing::TestWithParam<IdentificationCase> {};

// The text is not trimmed before the check, so a single blank or tab counts as filled in. The
// field is painted once whether it passes or not.
TEST_P(Identification, OnlyAnEmptyTextStopsTheCalculation) {
    const IdentificationCase& c = GetParam();
    CalcState state;
    FakeFields fields;
    fields.Text8(IdentificationField) = c.Text;
    EXPECT_EQ(ReadInputs(state, fields), c.Passes);
    EXPECT_EQ(fields.color[IdentificationField], c.Passes ? clWindow : InvalidFieldColor);
    EXPECT_EQ(fields.paints[IdentificationField], 1);
}

const IdentificationCase kIdentificationCases[] = {
    {"Empty", "", false},
    {"SingleBlank", " ", true},
    {"SingleTab", "\t", true},
    {"Name", "Іванов", true},
};

INSTANTIATE_TEST_SUITE_P(InputStep, Identification, ::testing::ValuesIn(kIdentificationCases), CaseName());

// Slot is given apart from Field because the two differ for the limits. Code is the position,
// counted from 1, of the first wrong character, or one past the end when the text stops too early.
struct WrongField {
    int Field;
    const char* Typed;
    int Slot;
    std::int32_t Code;
};

struct WrongFieldsCase {
    const char* Name;
    std::vector<WrongField> Wrong;
};

void PrintTo(const WrongFieldsCase& c, std::ostream* os) { *os << c.Name; }

class WrongFields : public ::testing::TestWithParam<WrongFieldsCase> {
protected:
    CalcState state;
    FakeFields fields;
};

// Every number field is read and painted, only the wrong ones red, and each
// wrong field leaves its own position in its own slot.
TEST_P(WrongFields, PaintEveryFieldAndStopAtTheGate) {
    const WrongFieldsCase& c = GetParam();
    for (int f = 1; f <= 28; ++f) fields.color[At(f)] = PreviousColor;
    // With the identification filled in, a false result can come from the parse codes alone.
    fields.Text8(IdentificationField) = "Іванов";
    for (const WrongField& w : c.Wrong) fields.Text8(w.Field) = w.Typed;

    EXPECT_FALSE(ReadInputs(state, fields));

    // Slots not named by the case must read 0, so a code written to a neighbouring slot fails the
    // test too.
    std::vector<std::int32_t> expectedCodes(NumberFields + 1, 0);
    for (const WrongField& w : c.Wrong) expectedCodes[At(w.Slot)] = w.Code;
    for (int slot = 1; slot <= NumberFields; ++slot)
        EXPECT_EQ(state.ParseCodes[At(slot)], expectedCodes[At(slot)]) << "slot " << slot;
    for (int f : NumberFieldList) {
        bool wrong = false;
        for (const WrongField& w : c.Wrong) wrong = wrong || w.Field == f;
        EXPECT_EQ(fields.color[At(f)], wrong ? InvalidFieldColor : clWindow) << "Edit" << f;
        EXPECT_EQ(fields.paints[At(f)], 1) << "Edit" << f;
    }
    EXPECT_EQ(fields.color[IdentificationField], clWindow);
}

// In "20,1a" the characters 2, 0, comma and 1 take positions 1 to 4, so the letter gives code 5 in
// slot 3. The lone "-" ends too early and gives 2, one past its end. An empty optional field is an
// error while it is enabled.
const WrongFieldsCase kWrongFieldsCases[] = {
    {"LetterAfterNumberInEdit3", {{3, "20,1a", 3, 5}}},
    {"EmptyEdit1", {{1, "", 1, 1}}},
    {"EnabledEmptyOptionalField", {{20, "", 20, 1}}},
    {"TrailingBlankInEdit25", {{25, "20,55 ", 25, 6}}},
    {"LoneSignInLowerLimit", {{27, "-", 26, 2}}},
    {"TwoCommasInUpperLimit", {{28, "20,7,0", 27, 5}}},
    {"FirstAndLastFieldTogether", {{1, "x", 1, 1}, {28, "1e", 27, 3}}},
    {"BothLimits", {{27, "20.00.", 26, 6}, {28, "мм", 27, 1}}},
};

INSTANTIATE_TEST_SUITE_P(InputStep, WrongFields, ::testing::ValuesIn(kWrongFieldsCases), CaseName());

// The store of Edit3's value overflows: Edit26, Edit1 and Edit2 are painted,
// nothing from Edit3 on is painted or read, and the codes were cleared first.
TEST_F(InputStep, OverflowStopsAtTheField) {
    Identify();
    fields.Text8(3) = "1e400";
    fields.Text8(5) = "abc";  // would be red if it were read
    try {
        ReadInputs(state, fields);
        // FAIL returns from the test at once, so the checks below run only after the overflow was
        // thrown.
        FAIL() << "no overflow";
    } catch (const FloatError& e) {
        EXPECT_EQ(e.kind(), FloatError::Kind::Overflow);
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    // The identification is painted although its number is 26, so it is handled before Edit3 is
    // reached.
    for (int f : {IdentificationField, 1, 2}) {
        EXPECT_EQ(fields.paints[At(f)], 1) << "Edit" << f;
        EXPECT_EQ(fields.color[At(f)], clWindow) << "Edit" << f;
    }
    for (int f = 3; f <= 28; ++f) {
        if (f == IdentificationField) continue;
        EXPECT_EQ(fields.paints[At(f)], 0) << "Edit" << f;
        EXPECT_EQ(fields.color[At(f)], PreviousColor) << "Edit" << f;
    }
    for (int slot = 1; slot <= NumberFields; ++slot) EXPECT_EQ(state.ParseCodes[At(slot)], 0) << "slot " << slot;
    // Values stored before the overflow stay: the step does not roll back. Sizes[3] keeps its seed
    // because the failing store writes nothing, and Sizes[4] because its field is never reached.
    EXPECT_EQ(state.Sizes[1], 20.10);
    EXPECT_EQ(state.Sizes[2], 20.20);
    EXPECT_EQ(state.Sizes[3], 99.5);
    EXPECT_EQ(state.Sizes[4], 99.5);
}

// A disabled optional field is neither read nor painted, whatever its text,
// its size becomes 0 and its slot stays cleared.
TEST_F(InputStep, DisabledOptionalFieldsAreLeftAlone) {
    Identify();
    // These texts would give a wrong character, an overflow and an empty-field error if they were
    // read, while "20,00" would store a size other than 0.
    Disable(18, "abc");
    Disable(19, "1e400");
    Disable(20, "");
    for (int f = 21; f <= 25; ++f) Disable(f, "20,00");
    // A field that was red before it was disabled keeps that colour, since the step does not paint
    // it.
    fields.color[At(20)] = InvalidFieldColor;

    EXPECT_TRUE(ReadInputs(state, fields));
    for (int k = 18; k <= 25; ++k) {
        EXPECT_EQ(state.Sizes[At(k)], 0.0) << "Sizes[" << k << "]";
        EXPECT_EQ(state.ParseCodes[At(k)], 0) << "slot " << k;
        EXPECT_EQ(fields.paints[At(k)], 0) << "Edit" << k;
    }
    EXPECT_EQ(fields.color[At(19)], PreviousColor);
    EXPECT_EQ(fields.color[At(20)], InvalidFieldColor);
    // Edit16 and Edit17 are still enabled and must be read as usual beside the disabled ones.
    EXPECT_EQ(state.Sizes[16], 20.45);
    EXPECT_EQ(state.Sizes[17], 20.50);
    EXPECT_EQ(fields.paints[At(17)], 1);
}

// Code 0 paints clWindow and a nonzero code paints the invalid colour, however large it is. The
// paint counter grows even when the colour stays the same.
TEST(MarkInputField, PaintsByCodeEveryTime) {
    FakeFields fields;
    fields.color[4] = InvalidFieldColor;
    MarkInputField(fields, 4, 0);
    EXPECT_EQ(fields.color[4], clWindow);
    MarkInputField(fields, 4, 0);
    EXPECT_EQ(fields.paints[4], 2) << "painted again although already clWindow";
    MarkInputField(fields, 4, 100002);
    EXPECT_EQ(fields.color[4], InvalidFieldColor);
}

// A good field read again after a wrong one loses its red colour.
TEST(ReadField, RepaintsACorrectedField) {
    FakeFields fields;
    double target = 0;
    std::int32_t slot = 0;
    fields.Text8(9) = "20,35a";
    ReadField(fields, 9, target, slot);
    EXPECT_EQ(fields.color[9], InvalidFieldColor);
    // Five good characters come before the letter, so its position is 6. The second read must set
    // the slot back to 0 as well as the colour.
    EXPECT_EQ(slot, 6);
    fields.Text8(9) = "20,35";
    ReadField(fields, 9, target, slot);
    EXPECT_EQ(fields.color[9], clWindow);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(target, 20.35);
}

struct SampleSizeCase {
    const char* Name;
    std::vector<int> EnabledOptional;
    std::int32_t Expected;
};

class SampleSize : public ::testing::TestWithParam<SampleSizeCase> {};

TEST_P(SampleSize, IsTheHighestEnabledOptionalField) {
    const SampleSizeCase& c = GetParam();
    FakeFields fields;
    // All optional fields are switched off first, so the enabled set is exactly the one the case
    // lists.
    for (int f = FirstOptionalField; f <= LastOptionalField; ++f) fields.enabled[At(f)] = false;
    for (int f : c.EnabledOptional) fields.enabled[At(f)] = true;
    EXPECT_EQ(SampleSizeRule(fields), c.Expected);
}

// The result is the highest enabled field number, not a count: 16, 17 and 22 give 22, although
// just three optional fields are enabled. With none enabled it is 15, one below the first optional
// field.
const SampleSizeCase kSampleSizeCases[] = {
    {"NoneEnabled", {}, 15},
    {"FirstOnly", {16}, 16},
    {"UpToTwenty", {16, 17, 18, 19, 20}, 20},
    {"AllEnabled", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 25},
    {"LastOnly", {25}, 25},
    {"HighestWinsOverAGap", {16, 17, 22}, 22},
};

INSTANTIATE_TEST_SUITE_P(InputStep, SampleSize, ::testing::ValuesIn(kSampleSizeCases), CaseName());

}  // namespace
}  // namespace brv
