// What the window and the page share about their commands and the error box:
// the command table (each command once, each shortcut once), the full stop an
// error box adds to a fault's text, and the fields as a file's UTF-8 texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "Fakes.h"
#include "form/Commands.h"
#include "form/ErrorBox.h"
#include "form/FieldMeasurements.h"

namespace brv::form {
namespace {

using test::CaseName;

TEST(CommandTable, EveryCommandHasOneEntryAndEveryShortcutOneCommand) {
    std::set<Command> ids;
    std::set<std::string_view> names;
    std::set<std::pair<char, bool>> chords;
    for (const CommandEntry& c : Commands) {
        SCOPED_TRACE(std::string(c.Name));
        EXPECT_TRUE(ids.insert(c.Id).second) << "a command listed twice";
        EXPECT_TRUE(names.insert(c.Name).second) << "a name given twice";
        EXPECT_TRUE(chords.insert({c.Key, c.Shift}).second) << "a shortcut given twice";
        // The page and the window both name a key by its upper-case Latin letter.
        EXPECT_TRUE(c.Key >= 'A' && c.Key <= 'Z');
        EXPECT_EQ(&EntryOf(c.Id), &c);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(Command::ShowHistory) + 1) << "a command without an entry";
}

struct FullStopCase {
    const char* Name;
    std::string_view What, Shown;
};
class ErrorBoxFullStop : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorBoxFullStop, FollowsALetterOnly) { EXPECT_EQ(ErrorBoxText(GetParam().What), GetParam().Shown); }

// '.' is 0x2E: a character sorting after it gets one, one at or before it not.
const FullStopCase kFullStop[] = {
    {"TheFaultsEndInALetter", "Floating point overflow", "Floating point overflow."},
    {"AlreadyAFullStop", "Done.", "Done."},
    {"AParenthesisSortsBeforeIt", "overflow (x)", "overflow (x)"},
    {"ADigitSortsAfterIt", "code 7", "code 7."},
    {"ACyrillicLetterOfTwoBytes", "переповнення", "переповнення."},
    {"Empty", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Texts, ErrorBoxFullStop, ::testing::ValuesIn(kFullStop), CaseName());

TEST(FieldMeasurements, TheFieldsAsUtf8TextsAndBack) {
    const FieldTexts fields{{U"20,1", U"2\u00B3"}, U"Партія «А»", U"20,00", U"20,70"};
    const Measurements texts{
        "\xD0\x9F\xD0\xB0\xD1\x80\xD1\x82\xD1\x96\xD1\x8F \xC2\xAB\xD0\x90\xC2\xBB", "20,00", "20,70", {"20,1", "2\xC2\xB3"}};
    EXPECT_EQ(ToMeasurements(fields), texts);
    const FieldTexts back = ToFieldTexts(texts);
    EXPECT_EQ(back.Sizes, fields.Sizes);
    EXPECT_EQ(back.Identification, fields.Identification);
    EXPECT_EQ(back.LowerLimit, fields.LowerLimit);
    EXPECT_EQ(back.UpperLimit, fields.UpperLimit);
}

}  // namespace
}  // namespace brv::form
