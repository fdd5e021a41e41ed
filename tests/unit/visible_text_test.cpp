// Text shown to people as it is: what would act on a terminal or a page is
// written as an escape, every other character stays.
#include <gtest/gtest.h>

#include <string>

#include "Fakes.h"
#include "common/VisibleText.h"

namespace brv {
namespace {

struct VisibleCase {
    const char* Name;
    std::string Text;
    std::string Shown;
};

class VisibleTextCase : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleTextCase, ShowsWhatWouldAct) { EXPECT_EQ(Visible(GetParam().Text), GetParam().Shown); }

// The escapes are written out by hand from the characters' code points.
const VisibleCase kVisible[] = {
    {"PlainAsciiStays", "Партія 7, вал 20h9", "Партія 7, вал 20h9"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
    {"LineBreaks", "a\nb\rc", "a\\x0ab\\x0dc"},
    {"Tab", "a\tb", "a\\x09b"},
    {"EscapeSequence", "\x1b[2J", "\\x1b[2J"},
    {"Delete", "a\x7f", "a\\x7f"},
    {"C1ControlSequenceIntroducer", "\u009b2J", "\\u009b2J"},
    {"NextLine", "a\u0085b", "a\\u0085b"},
    {"LineAndParagraphSeparators", "a\u2028b\u2029", "a\\u2028b\\u2029"},
    {"RightToLeftOverride", "abc\u202efdp.exe", "abc\\u202efdp.exe"},
    {"EmbeddingsAndPop", "\u202a\u202b\u202c\u202d", "\\u202a\\u202b\\u202c\\u202d"},
    {"Isolates", "\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
    {"DirectionMarks", "\u200e\u200f\u061c", "\\u200e\\u200f\\u061c"},
    // Characters that only show: no-break space, zero-width joiner in a word, a combining accent, ⌀, an emoji.
    {"ShowingCharactersStay", "\u00a0\u200d\u0438\u0301\u2300\U0001f527", "\u00a0\u200d\u0438\u0301\u2300\U0001f527"},
    {"Windows1251Byte", "\xb9 7", "\\xb9 7"},
    {"CutSequence", "a\xd0", "a\\xd0"},
    {"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"BeyondUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
};
INSTANTIATE_TEST_SUITE_P(VisibleText, VisibleTextCase, ::testing::ValuesIn(kVisible), test::CaseName());

}  // namespace
}  // namespace brv
