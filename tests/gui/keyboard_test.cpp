// The keyboard as on the desktop the window was designed for: the start
// focus selects the sample text, Enter presses a focused button, and Enter
// in a field moves on as a gauge's data button expects.
#include <QScrollArea>

#include "Fakes.h"
#include "GuiFixture.h"

namespace brv::gui {
namespace {

class KeyboardTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    static QString FocusName() { return Focus() ? Focus()->objectName() : QString("nothing"); }
    // What a gauge sends: the reading's characters, then Enter.
    static void Reading(const QString& text) {
        QTest::keyClicks(Focus(), text);
        QTest::keyClick(Focus(), Qt::Key_Return);
    }
};

TEST_F(KeyboardTest, StartFocusSelectsTheSampleTextSoTheFirstReadingReplacesIt) {
    ASSERT_EQ(Focus(), Edit(1));
    EXPECT_EQ(Edit(1)->selectedText(), "20,10");
    QTest::keyClicks(Focus(), "19,95");
    EXPECT_EQ(Edit(1)->text(), "19,95");
}

TEST_F(KeyboardTest, EnterOnTheFocusedButtonCalculatesAsSpaceDoes) {
    Type(26, "Ivanenko");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        Type(3, "20,20");  // results hidden again
        ASSERT_TRUE(Find("Label95")->isHidden());
        Find("BitBtn1")->setFocus();
        QTest::keyClick(Focus(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_FALSE(Find("Label95")->isHidden());
        EXPECT_EQ(Caption("Label95"), "= 0,700 мм");
    }
}

TEST_F(KeyboardTest, ReadingsTypedWithEnterFillTheEnabledSizeFieldsThenLimitsIdentificationAndButton) {
    QTest::mouseClick(Check(21), Qt::LeftButton);  // n = 20: Edit21..Edit25 off
    Edit(1)->setFocus();
    Edit(1)->selectAll();
    QStringList readings;
    for (int k = 1; k <= 20; ++k) {
        readings << QString("20,%1").arg(k + 20);
        Reading(readings.back());
        if (k < 20) {
            ASSERT_EQ(Focus(), Edit(k + 1)) << "after reading " << k;
        }
    }
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(Edit(k)->text(), readings[k - 1]) << "Edit" << k;
    for (int k = 21; k <= 25; ++k) EXPECT_TRUE(Edit(k)->text().isEmpty()) << "Edit" << k;
    EXPECT_EQ(FocusName(), "Edit27") << "past the last enabled size field";
    Reading("20,00");
    EXPECT_EQ(FocusName(), "Edit28");
    Reading("20,70");
    EXPECT_EQ(FocusName(), "Edit26");
    Reading("Batch 7");
    EXPECT_EQ(FocusName(), "BitBtn1");
    QTest::keyClick(Focus(), Qt::Key_Return);
    EXPECT_FALSE(Find("Label95")->isHidden());
    EXPECT_EQ(form->State().SampleSize, 20);
    EXPECT_EQ(form->State().Sizes[20], 20.40);
}

TEST_F(KeyboardTest, EnterMovesOnWithTheNextTextSelectedAndTabKeepsItsOrder) {
    const struct {
        int From;
        int RowsOn;  // optional rows switched on
        const char* To;
    } cases[] = {
        {1, 10, "Edit2"},   {15, 10, "Edit16"}, {15, 0, "Edit27"},  {17, 2, "Edit27"},   {24, 10, "Edit25"},
        {25, 10, "Edit27"}, {27, 10, "Edit28"}, {28, 10, "Edit26"}, {26, 10, "BitBtn1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.From);
        SetUp();
        if (c.RowsOn < 10) Check(16 + c.RowsOn)->click();
        Edit(c.From)->setFocus();
        QTest::keyClick(Focus(), Qt::Key_Return);
        ASSERT_EQ(FocusName(), c.To);
        if (auto* e = qobject_cast<QLineEdit*>(Focus())) {
            EXPECT_EQ(e->selectedText(), e->text());
        }
        EXPECT_EQ(Edit(c.From)->text(), QString::fromUtf8(test::DefaultTexts[c.From - 1])) << "Enter changes no text";
    }
    // Enter from Edit20 to Edit21; Tab from there still follows the tab order (Edit21, Edit22).
    SetUp();
    Edit(20)->setFocus();
    QTest::keyClick(Focus(), Qt::Key_Return);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "Edit22");
    // Shift+Enter is not a reading's end: the focus stays.
    QTest::keyClick(Focus(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "Edit22");
}

TEST_F(KeyboardTest, EnterScrollsTheFieldItMovesToIntoViewInASmallWindow) {
    // Smaller than the layout both ways: each step down the column and on to the
    // limits, identification and button needs the scroll area to follow.
    form->resize(260, 180);
    QApplication::processEvents();
    const QWidget* viewport = Find<QScrollArea>("ScrollArea")->viewport();
    Edit(1)->setFocus();
    QStringList unseen;
    for (int step = 0; step < 28 && Focus() && Focus()->objectName() != "BitBtn1"; ++step) {
        QTest::keyClick(Focus(), Qt::Key_Return);
        const QRect shown(Focus()->mapTo(viewport, QPoint(0, 0)), Focus()->size());
        if (!viewport->rect().contains(shown)) unseen << FocusName();
    }
    EXPECT_EQ(FocusName(), "BitBtn1");
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(' ').toStdString();
}

}  // namespace
}  // namespace brv::gui
