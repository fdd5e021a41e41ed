// The window on a scaled 1920 x 1080 screen (at 150 % it offers 1280 x 720
// layout pixels, less than the layout's 1362 x 719): the first size fits the
// screen, and the scroll area brings every field, check box and the button
// into view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/Unit_main.h"

namespace {

TEST(ScreenFitTest, FirstSizeFitsTheScreenAndScrollingReachesEveryControl) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    ASSERT_GT(form.devicePixelRatioF(), 1.0) << "the scale does not apply: the test proves nothing";
    const QRect available = form.screen()->availableGeometry();
    ASSERT_LT(available.width(), 1362) << "the screen holds the whole window: the test proves nothing";
    EXPECT_TRUE(available.contains(form.frameGeometry()))
        << "window " << form.frameGeometry().width() << " x " << form.frameGeometry().height() << " on " << available.width() << " x "
        << available.height();
    EXPECT_EQ(form.pos(), QPoint(2, 2));

    auto* scroll = form.findChild<QScrollArea*>("ScrollArea");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    std::vector<QWidget*> controls{form.findChild<QPushButton*>("BitBtn1")};
    for (QLineEdit* edit : form.findChildren<QLineEdit*>()) controls.push_back(edit);
    for (QCheckBox* check : form.findChildren<QCheckBox*>()) controls.push_back(check);
    ASSERT_EQ(controls.size(), 1u + 28u + 10u);
    const QWidget* viewport = scroll->viewport();
    for (QWidget* control : controls) {
        scroll->ensureWidgetVisible(control);
        const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
        EXPECT_TRUE(viewport->rect().contains(shown)) << control->objectName().toStdString();
    }
}

}  // namespace
