// What a red field says when the pointer rests on it, and what a screen
// reader reads: the names of the fields and check boxes, the result labels
// and the error box.
#include <QAccessible>
#include <QHelpEvent>
#include <QMessageBox>
#include <QToolTip>

#include "GuiFixture.h"
#include "form/FieldHints.h"
#include "input/ReadInputs.h"

namespace brv::gui {
namespace {

// Each test gives fields their texts, runs Calculate, and compares the complete list of tips, so a
// tip on a field that should have none fails as well as a missing or wrong one.
class FieldHintsTest : public GuiTest {
protected:
    // Walks the fields by number and leaves out those with an empty tip, so an expected list must
    // be in numeric field order: "Edit3: ..." before "Edit18: ...".
    QStringList ToolTips() const {
        QStringList tips;
        for (int f = 1; f <= 28; ++f)
            if (!Edit(f)->toolTip().isEmpty()) tips << QString("Edit%1: %2").arg(f).arg(Edit(f)->toolTip());
        return tips;
    }
};

TEST_F(FieldHintsTest, ARedFieldTellsWhereTheNumberRuleBroke) {
    // Positions count from 1 and name the first character that breaks the number: in "20.70 mm"
    // the point passes and the space, character 6, is reported, not the "m". Text that merely
    // stops too early gets a message about what is missing instead of a position.
    const struct {
        int Field;
        QString Text;
        const char* Tip;
    } cases[] = {
        {2, "20,1a", "Символ 5 («a») — не число"},
        {3, "", "Поле порожнє — введіть число"},
        {4, "1e", "Після «e» бракує цифр порядку"},
        {5, "1E-", "Після «E-» бракує цифр порядку"},
        {6, "   ", "Лише пробіли — бракує числа"},
        {7, " -", "Після знака «-» бракує числа"},
        {8, "20,35 ", "Символ 6 (пробіл) — не число"},
        {9, "\t20", "Символ 1 (табуляція) — не число"},
        {10, QString::fromUtf8("2😀5"), "Символ 2 («😀») — не число"},  // characters, not UTF-16 units
        {11, QString::fromUtf8("20\u00A05"), "Символ 3 (U+00A0) — не число"},
        {12, "20,3,5", "Символ 5 («,») — не число"},
        {27, "2o", "Символ 2 («o») — не число"},
        {28, "20.70 mm", "Символ 6 (пробіл) — не число"},
    };
    // Edit26 is not in the table: it stays empty and is checked for that alone, with wording of
    // its own.
    QStringList expected{"Edit26: Поле порожнє — введіть ідентифікаційні дані"};
    for (const auto& c : cases) {
        Edit(c.Field)->setText(c.Text);
        expected << QString("Edit%1: %2").arg(c.Field).arg(QString::fromUtf8(c.Tip));
    }
    // Edit26 was put in first, so the list is sorted to match ToolTips(). The key is the number
    // after "Edit"; compared as strings, "Edit10" would come before "Edit2".
    std::sort(expected.begin(), expected.end(),
              [](const QString& a, const QString& b) { return a.section(':', 0, 0).mid(4).toInt() < b.section(':', 0, 0).mid(4).toInt(); });
    EXPECT_TRUE(ToolTips().isEmpty()) << "typing alone paints nothing";
    Calculate();
    EXPECT_EQ(ToolTips(), expected);

    // The tip shows where the pointer rests, and a screen reader reads it as the field's description.
    QHelpEvent rest(QEvent::ToolTip, {10, 10}, Edit(2)->mapToGlobal(QPoint(10, 10)));
    // sendEvent handles the event before it returns, so the tip's text can be read on the next
    // line without waiting.
    QApplication::sendEvent(Edit(2), &rest);
    EXPECT_EQ(QToolTip::text(), "Символ 5 («a») — не число");
    QToolTip::hideText();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Edit(2))->text(QAccessible::Description), "Символ 5 («a») — не число");
}

// Colour and tip are set by a calculation or by the check boxes, not by typing, so between
// calculations both may describe a text the field no longer holds.
TEST_F(FieldHintsTest, TheTipBelongsToTheRedState) {
    Type(26, "id");
    Type(3, "20,1a");
    Type(18, "x");
    Calculate();
    ASSERT_EQ(ToolTips(), (QStringList{"Edit3: Символ 5 («a») — не число", "Edit18: Символ 1 («x») — не число"}));
    // Corrected but not yet calculated: still red, still the tip of that red state.
    Type(3, "20,10");
    EXPECT_EQ(Edit(3)->Color(), InvalidFieldColor);
    EXPECT_EQ(Edit(3)->toolTip(), "Символ 5 («a») — не число");
    // A calculation that ends on an overflow before Edit3 leaves it as it was.
    Type(1, "1e400");
    Calculate();
    // An ASSERT, because the unchanged tip below proves something only if the calculation really
    // stopped. 1e400 is past the range of a double, about 1.8e308.
    ASSERT_EQ(RecordedErrors().size(), 1u);
    EXPECT_EQ(Edit(3)->toolTip(), "Символ 5 («a») — не число");
    // Painted good, the tip goes; so does the tip of a row the check boxes switch off.
    Type(1, "20,10");
    QTest::mouseClick(Check(18), Qt::LeftButton);
    QTest::mouseClick(Check(18), Qt::LeftButton);
    EXPECT_EQ(Edit(18)->Color(), clWhite);
    Calculate();
    // The hint is now about an empty field, not about "x": switching the row off and on again also
    // cleared its text.
    EXPECT_EQ(ToolTips(), QStringList{"Edit18: Поле порожнє — введіть число"});
    Type(18, "20,50");
    Calculate();
    EXPECT_EQ(ToolTips(), QStringList{});
    // A field accepted by a calculation gets clWindow, while the check box above left clWhite; the
    // two are separate states.
    EXPECT_EQ(Edit(3)->Color(), clWindow);
}

TEST_F(FieldHintsTest, ScreenReadersNameEveryFieldAndCheckBoxAndReadTheResults) {
    // This switch is global to the process, so it is turned off again at the end of the test. The
    // checks in between are EXPECTs, which let a failing test still reach that line.
    QAccessible::setActive(true);
    const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    for (int f = 1; f <= 25; ++f) EXPECT_EQ(name(Edit(f)), QString("D%1").arg(f));
    EXPECT_EQ(name(Edit(26)), "Ідентифікаційні дані користувача");
    EXPECT_EQ(name(Edit(27)), "Dmin");
    EXPECT_EQ(name(Edit(28)), "Dmax");
    for (int k = 16; k <= 25; ++k) {
        EXPECT_EQ(name(Check(k)), QString("D%1 у вибірці").arg(k));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(Check(k))->role(), QAccessible::CheckBox);
    }
    EXPECT_EQ(name(Find("BitBtn1")), "Розрахувати");

    Type(26, "Ivanenko");
    Calculate();
    // Only the identification is typed, so these results come from the sizes and limits the window
    // starts with. 6S is computed from the unrounded deviation: six times the displayed 0,2041
    // would give 1,2246, not 1,2245.
    const struct {
        const char* Label;
        const char* Caption;
        const char* Of;
    } results[] = {
        {"Label95", "= 0,700 мм", "Поле допуску"},
        {"Label79", "= 20,454 мм", "Середнє арифметичне"},
        {"Label80", "= 0,2041 мм", "Середньоквадратичне відхилення"},
        {"Label81", "= 1,2245 мм", "поле розсіювання 6S"},
    };
    for (const auto& r : results) {
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(Find(r.Label));
        EXPECT_EQ(label->role(), QAccessible::StaticText) << r.Label;
        EXPECT_EQ(label->text(QAccessible::Name), QString::fromUtf8(r.Caption)) << r.Label;
        // The description only has to contain the quantity's name; other text around it is
        // allowed.
        EXPECT_TRUE(label->text(QAccessible::Description).contains(QString::fromUtf8(r.Of))) << r.Label;
        EXPECT_FALSE(label->state().invisible) << r.Label;
    }
    QAccessible::setActive(false);
}

TEST_F(FieldHintsTest, TheErrorBoxIsReadAsAnAlertWithItsMessage) {
    QAccessible::setActive(true);
    const auto box = NewErrorBox("Floating point overflow.");
    // show() returns at once, where exec() would block the test until someone closed the box.
    box->show();
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(box.get());
    EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
    EXPECT_EQ(alert->text(QAccessible::Name), "BRV");
    EXPECT_EQ(alert->text(QAccessible::Description), "Floating point overflow.");
    QStringList texts;
    // The message must also be found as a static text among the box's direct children, not only as
    // the alert's description. Other static texts may be there too, hence contains().
    for (int i = 0; i < alert->childCount(); ++i)
        if (alert->child(i)->role() == QAccessible::StaticText) texts << alert->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(texts.contains("Floating point overflow.")) << texts.join('|').toStdString();
    box->close();
    QAccessible::setActive(false);
}

// Calls the hint functions directly, without a window. The second argument is the 1-based place
// where the number breaks: 0 means it is good and gives an empty hint, and one past the end, as 2
// for "+", means the text stopped too early.
TEST(FieldHints, NumberHintsAndFieldNames) {
    EXPECT_EQ(form::NumberHint(U"20,35", 0), "");
    EXPECT_EQ(form::NumberHint(U"+", 2), "Після знака «+» бракує числа");
    EXPECT_EQ(form::NumberHint(U"e", 2), "Після «e» бракує цифр порядку");
    EXPECT_EQ(form::NumberHint(U"20\x0001", 3), "Символ 3 (U+0001) — не число");
    EXPECT_EQ(form::NumberHint(U"20\n", 3), "Символ 3 (перенесення рядка) — не число");
    const std::pair<int, const char*> names[] = {
        {1, "D1"}, {9, "D9"}, {10, "D10"}, {25, "D25"}, {26, "Ідентифікаційні дані користувача"}, {27, "Dmin"}, {28, "Dmax"}};
    // The pairs cover both ends of the D range, the step from one digit to two, and the three
    // fields after 25 that don't follow the D-number pattern.
    for (const auto& [field, name] : names) EXPECT_EQ(FieldName(field), name) << field;
}

}  // namespace
}  // namespace brv::gui
