// Stage lines of the rows format: which comment lines name a stage and what
// label they give, and that a written stage line reads back as its label.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Fakes.h"
#include "files/StageLine.h"

namespace brv::files {
namespace {

// Each row pairs one input line with the exact result StageLabel must give; the parameterised test
// runs once per row, and a separate loop feeds the output of StageLine back through StageLabel.
struct StageCase {
    const char* Name;
    std::string Line;
    // nullopt means the line names no stage, while an empty string is a stage without a name:
    // "#stage:" gives "", "# stage 2 started" gives nullopt.
    std::optional<std::string> Label;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StageCase.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.Name; }

class StageLines : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageLines, NameTheirLabel) {
    const StageCase& c = GetParam();
    EXPECT_EQ(StageLabel(c.Line), c.Label);
}

// Keep the last row's spelling when editing: its e, t and a are Latin letters before a Cyrillic п.
const StageCase kStageCases[] = {
    {"EnglishKeyword", "#stage: after the tool change", "after the tool change"},
    {"UkrainianKeyword", "#етап: Після заміни різця", "Після заміни різця"},
    {"KeywordInAnyCase", "#STAGE:A", "A"},
    {"UkrainianCapitals", "#ЕТАП: Б", "Б"},
    {"MixedCaseUkrainian", "#Етап: 2", "2"},
    {"BlanksAroundKeywordAndColon", "#  \tstage \t:   x  ", "x"},
    {"SpreadsheetPaddingTrimmed", "#stage: нічна зміна;;;;\t;", "нічна зміна"},
    {"SeparatorsInsideTheLabelKept", "#stage: a;b\tc", "a;b\tc"},
    {"EmptyLabelIsTheUnnamedStage", "#stage:", ""},
    {"OnlyBlanksAfterTheColon", "# етап:   ", ""},
    {"ColonRequired", "# stage 2 started", std::nullopt},
    {"KeywordMustComeFirst", "# next stage: 3", std::nullopt},
    {"LongerWordIsNoKeyword", "#stages: 3", std::nullopt},
    {"LongerUkrainianWordIsNoKeyword", "#етапи: 3", std::nullopt},
    {"PlainComment", "# exported 2024-05-02", std::nullopt},
    {"NotAComment", "stage: 1", std::nullopt},
    {"LatinLookalikesAreNotUkrainian", "#etaп: 1", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, StageLines, ::testing::ValuesIn(kStageCases), test::CaseName());

TEST(StageLine, ReadsBackAsItsLabel) {
    // Labels that themselves look like stage or comment syntax must survive whole; a nullopt
    // result fails even for the empty label.
    for (const std::string label : {"", "Після заміни різця", "stage: 2", "# 3"}) EXPECT_EQ(StageLabel(StageLine(label)), label) << label;
}

}  // namespace
}  // namespace brv::files
