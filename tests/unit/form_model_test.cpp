// The window's event rules on a recording front-end: the cascade of the
// optional rows re-entered by its own changes, the result reset on every
// change, the Enter rule, column paste with its refusals, and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "FakeForm.h"
#include "chart/Canvas.h"
#include "common/FloatError.h"
#include "common/Numerals.h"
#include "form/Messages.h"
#include "form/PastedLines.h"

namespace brv {
namespace {

using test::CaseName;
using test::FakeForm;
using test::U32;

// The rows a sequence of user clicks leaves on, and how the fields of the rows look.
struct CascadeCase {
    std::string Name;
    std::vector<int> Clicks;  // check boxes clicked, in order
    // A value of 15 means that all ten optional rows are off, and 25 that all of them are on.
    int RowsOn;               // 16..RowsOn stay or come on, the rest go off
    // Rows that were off in between are checked by their colour alone, because switching a row off
    // empties its text.
    bool OnRowsKeepTexts;     // no row that ends on was ever off
};
class Cascade : public ::testing::TestWithParam<CascadeCase> {};
// The clicks run in order on a form that starts with all 25 rows on, each one flipping its box.
// For {16, 24, 19} the count goes 25, 15, 24, 18: box 16 takes rows 16 to 25 off, box 24 brings 16
// to 24 back, and box 19 takes 19 to 24 off.
TEST_P(Cascade, SwitchesRowsUpToOrFromTheClickedOne) {
    FakeForm form;
    for (int box : GetParam().Clicks) form.Click(box);
    const int on = GetParam().RowsOn;
    EXPECT_EQ(form.RowsOn(), on);
    for (int row = 16; row <= 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(form.checked[form.At(row)], row <= on);
        EXPECT_EQ(form.enabled[form.At(row)], row <= on);
        if (row > on) {
            EXPECT_EQ(form.colors[form.At(row)], clBtnFace);
            EXPECT_TRUE(form.texts[form.At(row)].empty());
        } else if (GetParam().OnRowsKeepTexts) {
            // DefaultTexts counts from 0 and the form's arrays by field number, so row 16 is
            // compared with entry 15.
            EXPECT_EQ(form.texts[form.At(row)], U32(test::DefaultTexts[form.At(row - 1)]));
        } else {
            EXPECT_EQ(form.colors[form.At(row)], clWhite);
        }
    }
}
const CascadeCase kCascadeCases[] = {
    {"OffInTheMiddleTakesTheRowsAfterIt", {20}, 19, true}, {"OffAtTheFirstLeavesFifteen", {16}, 15, true},
    {"OffAtTheLastTakesOnlyIt", {25}, 24, true},           {"OnBringsEveryRowBeforeIt", {16, 23}, 23, false},
    {"OnAtTheLastBringsThemAll", {18, 25}, 25, false},     {"OffAgainAfterOn", {16, 24, 19}, 18, false},
};
INSTANTIATE_TEST_SUITE_P(FormModel, Cascade, ::testing::ValuesIn(kCascadeCases), CaseName());

// A calculated batch, then one change: the results go.
struct ResetCase {
    std::string Name;
    // Has to be a change the model accepts, since a refused paste or batch changes nothing and so
    // would not reset the results.
    std::function<void(FakeForm&)> Change;
};
class ResultReset : public ::testing::TestWithParam<ResetCase> {};
TEST_P(ResultReset, EveryChangeHidesTheResultsAndWipesTheChart) {
    FakeForm form;
    // Field 26 is the identification. While it is empty the calculation stops before any result is
    // shown, so it is filled first.
    form.Type(26, "Іванов");
    Canvas chart(1129, 505);
    form.model.Calculate(chart, ",");
    // These checks are fatal because, with nothing shown to begin with, most expectations after
    // the change would hold without proving a reset.
    ASSERT_TRUE(form.model.ResultsShown());
    ASSERT_TRUE(form.visible.count("Label95") && form.visible.count("z0"));
    // Counted after the calculation, so that clears made during it are not taken for the one the
    // change must cause.
    const int clears = form.chartClears;
    GetParam().Change(form);
    EXPECT_FALSE(form.model.ResultsShown());
    // Exactly one show and one hide. A change that touches many fields, such as a pasted column or
    // an opened batch, still reports the hiding once.
    EXPECT_EQ(form.resultsShown, (std::vector<bool>{true, false}));
    EXPECT_GT(form.chartClears, clears);
    // The streamed name is evaluated only when the expectation fails, so begin() is not
    // dereferenced on an empty set.
    EXPECT_TRUE(form.visible.empty()) << *form.visible.begin();
}
const ResetCase kResetCases[] = {
    {"TypingInASize", [](FakeForm& f) { f.Type(3, "20,3"); }},
    {"TypingInTheIdentification", [](FakeForm& f) { f.Type(26, "Петров"); }},
    {"SwitchingARowOff", [](FakeForm& f) { f.Click(25); }},
    {"PastingAColumn", [](FakeForm& f) { f.model.Paste(20, U"1\n2\n"); }},
    {"OpeningABatch",
     [](FakeForm& f) {
         // Fifteen sizes are the smallest batch that Open takes; with fewer it would refuse and
         // leave the results standing.
         f.model.Open({std::vector<std::u32string>(15, U"20"), U"x", U"19", U"21"});
     }},
};
INSTANTIATE_TEST_SUITE_P(FormModel, ResultReset, ::testing::ValuesIn(kResetCases), CaseName());

TEST(FormModel, ResultsStayHiddenWhenTheGateStopsTheCalculation) {
    FakeForm form;  // the identification is empty
    Canvas chart(1129, 505);
    form.model.Calculate(chart, ",");
    EXPECT_FALSE(form.model.ResultsShown());
    // Empty rather than {false}: a calculation stopped with no results on show reports nothing to
    // the front-end.
    EXPECT_TRUE(form.resultsShown.empty());
    EXPECT_EQ(form.colors[26], InvalidFieldColor);
}

TEST(FormModel, AFaultGoesToTheCallerWithTheResultsHidden) {
    FakeForm form;
    form.Type(26, "Іванов");
    Canvas chart(1129, 505);
    form.model.Calculate(chart, ",");
    // The value lies beyond the largest double, about 1.8e308, so the next calculation ends in a
    // FloatError. Typing it has already hidden the first results.
    form.Type(3, "1e400");
    EXPECT_THROW(form.model.Calculate(chart, ","), FloatError);
    EXPECT_FALSE(form.model.ResultsShown());
    // The record still holds only the first show and the hide caused by typing, so the failed
    // calculation did not show results even for a moment.
    EXPECT_EQ(form.resultsShown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(form.visible.empty());
}

TEST(FormModel, ARedFieldSaysWhyAndTheTipGoesWithTheRed) {
    FakeForm form;
    // The tip counts characters from one and includes the comma, which makes the "a" number 5.
    form.Type(2, "20,1a");
    form.Type(20, "");
    form.Type(28, " -");
    Canvas chart(1129, 505);
    form.model.Calculate(chart, ",");
    EXPECT_EQ(form.tips[2], "Символ 5 («a») — не число");
    EXPECT_EQ(form.tips[20], "Поле порожнє — введіть число");
    EXPECT_EQ(form.tips[28], "Після знака «-» бракує числа");
    EXPECT_EQ(form.tips[26], "Поле порожнє — введіть ідентифікаційні дані");
    EXPECT_EQ(form.tips[1], "");
    form.Click(20);  // the row goes off, painted face: its tip goes
    EXPECT_EQ(form.tips[20], "");
    form.Type(26, "Іванов");
    form.Type(2, "20,1");
    form.Type(28, "20,7");
    // Switching 20 off also took rows 21 to 25, and this click brings back row 20 alone, with its
    // text gone. It needs a new text, or the calculation would mark it again. The loop at the end
    // also covers rows 21 to 25, which are empty but get no tip while they are off.
    form.Click(20);
    form.Type(20, "20,6");
    form.model.Calculate(chart, ",");
    for (int f = 1; f <= 28; ++f) EXPECT_EQ(form.tips[form.At(f)], "") << f;
}

struct EnterCase {
    std::string Name;
    int RowsOn, From;
    std::string Next;
};
class Enter : public ::testing::TestWithParam<EnterCase> {};
TEST_P(Enter, MovesToTheNextFieldInUse) {
    FakeForm form;
    // Clicking the first row that should go off leaves RowsOn rows: for 18, box 19 takes 19 to 25
    // with it. The form starts with 25, so that count needs no click.
    if (GetParam().RowsOn < 25) form.Click(GetParam().RowsOn + 1);
    form.model.EnterPressed(GetParam().From);
    EXPECT_EQ(form.focused, GetParam().Next);
}
// The order does not follow the field numbers: the sizes in use, then 27, 28 and 26, and last the
// button. Rows that are off are passed over, so with 18 rows on Enter goes from 18 straight to 27.
const EnterCase kEnterCases[] = {
    {"FirstToSecond", 25, 1, "Edit2"},
    {"LastSizeToDmin", 25, 25, "Edit27"},
    {"LastRowInUseToDmin", 18, 18, "Edit27"},
    {"FifteenthToSixteenth", 18, 15, "Edit16"},
    {"FifteenthToDminWithNoRowOn", 15, 15, "Edit27"},
    {"DminToDmax", 25, 27, "Edit28"},
    {"DmaxToIdentification", 25, 28, "Edit26"},
    {"IdentificationToTheButton", 25, 26, "BitBtn1"},
};
INSTANTIATE_TEST_SUITE_P(FormModel, Enter, ::testing::ValuesIn(kEnterCases), CaseName());

// The lines of the columns pasted below, as a spreadsheet copies them.
const std::u32string kColumnLines[] = {U"19,11", U"19,12", U"19,13", U"19,14", U"19,15", U"19,16", U"19,17", U"19,18", U"19,19",
                                       U"19,20", U"19,21", U"19,22", U"19,23", U"19,24", U"19,25", U"19,26", U"19,27", U"19,28",
                                       U"19,29", U"19,30", U"19,31", U"19,32", U"19,33", U"19,34", U"19,35", U"19,36"};

// The first `lines` of them, each ended by CR LF.
std::u32string Column(int lines) {
    // The count must not exceed 26, the length of kColumnLines. That is one more than the sizes
    // the window holds, which the too-long case relies on.
    std::u32string text;
    for (int i = 0; i < lines; ++i) text += kColumnLines[i] + U"\r\n";
    return text;
}

struct PasteCase {
    std::string Name;
    int RowsOn, Field;
    std::u32string Text;
    bool Taken;  // false: the field takes the text as typed
    int RowsOnAfter;
    std::string Message;      // a refusal changes nothing
    std::u32string Inserted;  // one line put in at the cursor
};
class Paste : public ::testing::TestWithParam<PasteCase> {};
// Four outcomes are told apart: text left to the field, one line inserted at the cursor, a refusal
// with a message, and a filled column. Only the filled column leaves a step to undo.
TEST_P(Paste, FillsRefusesOrLeavesItToTheField) {
    const PasteCase& c = GetParam();
    FakeForm form;
    if (c.RowsOn < 25) form.Click(c.RowsOn + 1);
    const auto before = form.texts;
    // A refused paste returns true as well: the model has dealt with it, and the field must not
    // take the text on top of that.
    EXPECT_EQ(form.model.Paste(c.Field, c.Text), c.Taken);
    EXPECT_EQ(form.RowsOn(), c.RowsOnAfter);
    EXPECT_EQ(form.messages, c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    if (!c.Inserted.empty()) {
        EXPECT_EQ(form.inserted, std::vector<std::u32string>{c.Inserted});
    }
    const bool filled = c.Taken && c.Message.empty() && c.Inserted.empty();
    EXPECT_EQ(form.model.CanUndo(), filled);
    if (!filled) {
        if (c.Inserted.empty()) {
            EXPECT_EQ(form.texts, before);
        }
        return;
    }
    // Every filled paste is Column(n): its line i lands in field c.Field + i.
    const auto n = static_cast<int>(std::count(c.Text.begin(), c.Text.end(), U'\n'));
    for (int k = 1; k <= 25; ++k) {
        // Counts the pasted lines from zero. With Column(3) at field 10, fields 10, 11 and 12 give
        // 0, 1 and 2. Field 9 gives -1 and field 13 gives 3, both outside the column, so they must
        // keep their texts.
        const int line = k - c.Field;
        if (line >= 0 && line < n) {
            EXPECT_EQ(form.texts[form.At(k)], kColumnLines[line]) << k;
        } else if (k <= c.RowsOnAfter) {
            EXPECT_EQ(form.texts[form.At(k)], before[form.At(k)]) << k;
        }
    }
}
// A column in field 1 is the whole batch, so its 15 to 25 lines set the number of rows, up or
// down. From another size field the column fills downwards, switching rows on where needed and
// leaving those below it on. It is refused when it is longer than the 25 - Field + 1 fields left:
// from D5 that is 21, so 22 lines are too many. Dmin takes no column, so its lines are joined with
// a space.
const PasteCase kPasteCases[] = {
    {"OneLineIsTyping", 25, 5, U"20,1", false, 25, "", U""},
    {"OneCellWithItsLineBreak", 25, 5, U"20,1\r\n", true, 25, "", U"20,1"},
    {"LinesIntoDminJoined", 25, 27, U"19\n20\n", true, 25, "", U"19 20"},
    {"ColumnInD1IsTheBatch", 25, 1, Column(17), true, 17, "", U""},
    {"ColumnInD1SwitchesRowsOn", 15, 1, Column(22), true, 22, "", U""},
    {"ColumnInD1OfFifteen", 25, 1, Column(15), true, 15, "", U""},
    {"ColumnBelowFillsDown", 25, 10, Column(3), true, 25, "", U""},
    {"ColumnBelowSwitchesItsRowsOn", 17, 16, Column(4), true, 19, "", U""},
    {"ColumnInD1TooShort", 25, 1, Column(14), true, 25,
     "Вставлений у поле D1 стовпчик має 14 рядків, а вибірка — це від 15 до 25 розмірів. Нічого не змінено.", U""},
    {"ColumnInD1TooLong", 25, 1, Column(26), true, 25,
     "Вставлений у поле D1 стовпчик має 26 рядків, а вибірка — це від 15 до 25 розмірів. Нічого не змінено.", U""},
    {"ColumnPastTheLastField", 25, 24, Column(3), true, 25,
     "Вставлений у поле D24 стовпчик має 3 рядки, а від D24 до D25 лише 2 поля. Нічого не змінено.", U""},
    {"ColumnIntoTheLastField", 25, 25, Column(2), true, 25,
     "Вставлений у поле D25 стовпчик має 2 рядки, а поле D25 останнє. Нічого не змінено.", U""},
    {"TwentyOneFieldsLeft", 25, 5, Column(22), true, 25,
     "Вставлений у поле D5 стовпчик має 22 рядки, а від D5 до D25 лише 21 поле. Нічого не змінено.", U""},
};
INSTANTIATE_TEST_SUITE_P(FormModel, Paste, ::testing::ValuesIn(kPasteCases), CaseName());

TEST(FormModel, UndoPutsBackTextsColoursTipsAndRowsOneStepAtATime) {
    FakeForm form;
    form.Click(21);  // rows 16..20 on
    // Set directly in the fake and not through Type, so that no rule of the model runs and the red
    // colour and its tip stay in place.
    form.texts[3] = U"2O,3";
    form.colors[3] = InvalidFieldColor;
    form.tips[3] = "Символ 2 («O») — не число";
    // Only the texts, colours and tips of this copy are read below, as the state that two undos
    // must restore.
    const FakeForm before = form;

    form.model.Paste(1, Column(24));
    form.model.Open({std::vector<std::u32string>(15, U"20"), U"x", U"19", U"21"});
    EXPECT_EQ(form.RowsOn(), 15);
    // The opened batch is the newer step and goes first: its 15 rows return to the 24 of the
    // paste, and the next undo returns to the 20 left by the click.
    ASSERT_TRUE(form.model.Undo());
    EXPECT_EQ(form.RowsOn(), 24);
    EXPECT_EQ(form.texts[1], U"19,11");
    ASSERT_TRUE(form.model.Undo());
    EXPECT_EQ(form.RowsOn(), 20);
    EXPECT_EQ(form.texts, before.texts);
    EXPECT_EQ(form.colors, before.colors);
    EXPECT_EQ(form.tips, before.tips);
    // The click at the top left no step of its own, so two undos use up the list.
    EXPECT_FALSE(form.model.CanUndo());
    EXPECT_FALSE(form.model.Undo());
}

// CR LF counts as one break, a lone CR or LF as one each, and a tab does not split. Only one break
// at the very end is dropped, so "a\n\n" still gives "a" and an empty line. An empty text gives
// one empty line, not an empty list.
TEST(PastedLines, SplitsAtEveryLineBreakButAddsNoLineForTheLastOne) {
    const struct {
        std::u32string Text;
        std::vector<std::u32string> Lines;
        // Needed besides the lines, because "20,1" and "20,1\n" split alike, yet a paste leaves
        // the first to the field and handles the second itself.
        bool HasLineBreak;
    } cases[] = {
        {U"", {U""}, false},
        {U"\n", {U""}, true},
        {U"20,1", {U"20,1"}, false},
        {U"20,1\n", {U"20,1"}, true},
        {U"20,1\r\n", {U"20,1"}, true},
        {U"20,1\r", {U"20,1"}, true},
        {U"a\nb", {U"a", U"b"}, true},
        {U"a\r\nb\r\n", {U"a", U"b"}, true},
        {U"a\rb\nc", {U"a", U"b", U"c"}, true},
        {U"a\n\n", {U"a", U""}, true},
        {U"\na", {U"", U"a"}, true},
        {U"a\tb\nc", {U"a\tb", U"c"}, true},
        {U"20,1\t20,2", {U"20,1\t20,2"}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(form::PastedLines(cases[i].Text), cases[i].Lines) << "case " << i;
        EXPECT_EQ(form::HasLineBreak(cases[i].Text), cases[i].HasLineBreak) << "case " << i;
    }
}

TEST(FormModel, OpenRefusesABatchTheFieldsCannotHold) {
    // 15 to 25 sizes fit the window; any other count changes nothing and leaves nothing to undo.
    const struct {
        std::size_t Sizes;
        bool Opened;
        int RowsOn;
    } cases[] = {{0, false, 25}, {14, false, 25}, {15, true, 15}, {20, true, 20}, {25, true, 25}, {26, false, 25}, {40, false, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sizes);
        // Each case gets a new form, or the rows and the undo step of an accepted batch would
        // carry over into the next case.
        FakeForm form;
        const auto before = form.texts;
        EXPECT_EQ(form.model.Open({std::vector<std::u32string>(c.Sizes, U"20,5"), U"Вал", U"19,9", U"21,1"}), c.Opened);
        EXPECT_EQ(form.RowsOn(), c.RowsOn);
        // A batch of 25 switches no row, but it still has to leave a step to undo.
        EXPECT_EQ(form.model.CanUndo(), c.Opened);
        if (!c.Opened) {
            EXPECT_EQ(form.texts, before);
            continue;
        }
        for (int k = 1; k <= c.RowsOn; ++k) EXPECT_EQ(form.texts[form.At(k)], U"20,5") << k;
        EXPECT_EQ(form.texts[form.At(26)], U"Вал");
        EXPECT_EQ(form.texts[form.At(27)], U"19,9");
        EXPECT_EQ(form.texts[form.At(28)], U"21,1");
    }
}

TEST(FormModel, UndoKeepsTheLastTwentySteps) {
    FakeForm form;
    // Two lines make this a column, and it just fits the last two size fields, 24 and 25. Each
    // paste is one step although it fills two fields. The texts put into field 24 run from "10"
    // for i = 0 to "124" for i = 24.
    for (int i = 0; i < 25; ++i) form.model.Paste(24, U32("1" + DecimalText(i)) + U"\n2\n");
    int steps = 0;
    while (form.model.Undo()) ++steps;
    // With 25 pastes and 20 steps kept, the first five can no longer be undone. Undoing the pastes
    // from i = 24 down to i = 5 ends at the text pasted with i = 4, which is "14".
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(form.texts[24], U"14");  // as the sixth paste left it
}

TEST(FormModel, FieldsAreTheSizesInUseAndTheOtherThree) {
    FakeForm form;
    // Rows 18 to 25 go off and 17 sizes remain. Sizes counts from zero, so its index 16 is field
    // 17, the last one in use.
    form.Click(18);
    form.Type(26, "Іванов");
    const form::FieldTexts fields = form.model.Fields();
    ASSERT_EQ(fields.Sizes.size(), 17u);
    EXPECT_EQ(fields.Sizes[16], U"20,50");
    EXPECT_EQ(fields.Identification, U"Іванов");
    EXPECT_EQ(fields.LowerLimit, U"20,00");
    EXPECT_EQ(fields.UpperLimit, U"20,70");
}

struct CountedCase {
    std::string Name;
    int N;
    std::string Text;
};
class Counted : public ::testing::TestWithParam<CountedCase> {};
// The three nouns are the forms for one, for a few and for many. The last digit decides, so 21
// goes like 1 and 22 like 2, but 11 to 14 take the third form, and so does 111 because it ends in
// 11.
TEST_P(Counted, TheNounAgreesWithTheNumber) { EXPECT_EQ(form::Counted(GetParam().N, "рядок", "рядки", "рядків"), GetParam().Text); }
const CountedCase kCountedCases[] = {
    {"One", 1, "1 рядок"},
    {"Two", 2, "2 рядки"},
    {"Four", 4, "4 рядки"},
    {"Five", 5, "5 рядків"},
    {"Eleven", 11, "11 рядків"},
    {"Twelve", 12, "12 рядків"},
    {"Fourteen", 14, "14 рядків"},
    {"TwentyOne", 21, "21 рядок"},
    {"TwentyTwo", 22, "22 рядки"},
    {"Zero", 0, "0 рядків"},
    {"OneHundredEleven", 111, "111 рядків"},
};
INSTANTIATE_TEST_SUITE_P(FormModel, Counted, ::testing::ValuesIn(kCountedCases), CaseName());

TEST(FormModel, TheSystemsRefusalIsWordedForReadingOrWriting) {
    using form::Access;
    const struct {
        // An error without a wording of its own is given by its number, as 4095 is, and 0 gives an
        // empty text because the system named no reason.
        int Error;
        // Changes the wording for the same error: with ENOENT a read says that the file does not
        // exist, while a write says that the folder or the file is missing.
        Access Doing;
        const char* Reason;
    } cases[] = {
        {EACCES, Access::Read, "немає дозволу на читання"},
        {EPERM, Access::Write, "немає дозволу на запис"},
        {ENOENT, Access::Read, "такого файлу немає"},
        {ENOENT, Access::Write, "немає такої теки або файлу"},
        {EISDIR, Access::Read, "це тека, а не файл"},
        {EIO, Access::Write, "помилка введення-виведення"},
        {ENOSPC, Access::Write, "на диску не лишилося місця"},
        {4095, Access::Read, "системна помилка 4095"},
        {0, Access::Read, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(form::SystemReason(c.Error, c.Doing), c.Reason) << c.Error;
}

TEST(FormModel, AFailedSaveSaysWhyOrWhatWasNotDone) {
    using form::Saved;
    // A nonzero error number puts the system's reason after the colon. SystemReason gives it
    // without a full stop, and NotSaved ends the sentence.
    EXPECT_EQ(form::NotSaved("/tmp/a.png", {ENOSPC, ""}, Saved::ChartPng),
              "Не вдалося зберегти файл «/tmp/a.png»: на диску не лишилося місця.");
    // Error 0 means the system gave no reason, so the message says instead what could not be done:
    // making the PDF or the PNG, or writing the file.
    EXPECT_EQ(form::NotSaved("a.pdf", {0, "painter"}, Saved::ReportPdf), "Не вдалося зберегти файл «a.pdf»: не вдалося створити звіт PDF.");
    EXPECT_EQ(form::NotSaved("a.png", {0, "encoder"}, Saved::ChartPng),
              "Не вдалося зберегти файл «a.png»: не вдалося створити зображення PNG.");
    EXPECT_EQ(form::NotSaved("b.csv", {0, "short"}, Saved::Measurements), "Не вдалося зберегти файл «b.csv»: не вдалося записати файл.");
    // The same kind of file as in the case before, but here there is an error number, so the
    // system's reason replaces the general wording.
    EXPECT_EQ(form::NotSaved("b.csv", {4095, ""}, Saved::Measurements), "Не вдалося зберегти файл «b.csv»: системна помилка 4095.");
}

}  // namespace
}  // namespace brv
