#pragma once
// A fresh main window per test on the offscreen platform, with the error box
// replaced by a recorder and helpers to find controls by name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/Platform.h"
#include "app/Unit_main.h"
#include "app/WindowCommands.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(' ').toStdString(); }

namespace brv::gui {

// Messages the error box would have shown, in order.
std::vector<QString>& RecordedErrors();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordedErrors().clear();
        messages.clear();
        form = std::make_unique<TForm1>();
        // No modal dialog may stop a test: a file dialog fails it, messages are recorded.
        form->Commands().SetFileChooser([](QWidget*, const FileRequest& request) {
            ADD_FAILURE() << "unexpected file dialog \"" << request.Caption.toStdString() << '"';
            return QString();
        });
        form->Commands().SetMessageReporter([this](QWidget*, const QString& message) { messages.push_back(message); });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { form.reset(); }

    template <class T = QWidget>
    T* Find(const QString& name) const {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    TEdit* Edit(int n) const { return Find<TEdit>(QString("Edit%1").arg(n)); }
    QCheckBox* Check(int n) const { return Find<QCheckBox>(QString("CheckBox%1").arg(n)); }
    QLabel* Label(const QString& name) const { return Find<QLabel>(name); }
    QString Caption(const QString& name) const { return Label(name)->text(); }

    // Replaces a field's text the way a user does: select all, type.
    void Type(int field, const QString& text) {
        QLineEdit* e = Edit(field);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    void Calculate() { QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton); }
    QRgb ChartPixel(int x, int y) const { return form->Image3()->canvas().Pixel(x, y); }
    // The chart as it is on screen.
    QImage ChartOnScreen() const { return form->Image3()->grab().toImage(); }

    std::unique_ptr<TForm1> form;
    std::vector<QString> messages;  // what the window's message box would have shown
};

}  // namespace brv::gui
