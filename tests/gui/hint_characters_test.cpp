// The characters a field's hint names by code instead of showing them come
// from a table generated from the Unicode Character Database; they are the
// ones Qt's own character data calls invisible, for every code point.
#include <QChar>

#include "GuiFixture.h"
#include "form/FieldHints.h"

namespace brv::gui {
namespace {

bool InvisibleToQt(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_NotAssigned:
        case QChar::Other_Surrogate:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

TEST(HintCharacters, EveryCodePointIsShownOrNamedAsQtSeesIt) {
    std::string differ;
    int count = 0;
    for (char32_t c = 0x21; c <= 0x10FFFF; ++c)
        if (form::Invisible(c) != InvisibleToQt(c) && ++count <= 10) differ += form::NumberHint(std::u32string(1, c), 1) + "; ";
    EXPECT_EQ(count, 0) << differ;
}

}  // namespace
}  // namespace brv::gui
