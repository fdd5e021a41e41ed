// Qt's own texts in the window are Ukrainian, as the rest of it: a field's
// context menu, message box buttons and Qt's own file dialog with its
// question before replacing a file.
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "GuiFixture.h"

namespace brv::gui {
namespace {

// A caption as read: without the shortcut after the tab and without the '&' that marks the access key.
QString Read(const QString& text) { return text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')); }

TEST_F(GuiTest, FieldContextMenuIsUkrainian) {
    for (const int field : {1, 26}) {
        SCOPED_TRACE(field);
        QContextMenuEvent click(QContextMenuEvent::Mouse, {5, 5}, Edit(field)->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(Edit(field), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << Read(action->text());
        menu->close();
        EXPECT_EQ(entries, QStringList({"Повернути", "Повторити", "Вирізати", "Копіювати", "Вставити", "Видалити", "Виділити все"}));
    }
}

TEST_F(GuiTest, MessageBoxAndFileDialogAreUkrainian) {
    QMessageBox box(QMessageBox::Warning, "BRV", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, form.get());
    EXPECT_EQ(Read(box.button(QMessageBox::Yes)->text()), "Так");
    EXPECT_EQ(Read(box.button(QMessageBox::No)->text()), "Ні");
    EXPECT_EQ(Read(box.button(QMessageBox::Cancel)->text()), "Скасувати");

    // Qt's own dialog, as the window gets where the desktop offers no native one.
    QFileDialog dialog(form.get(), "Зберегти графік");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList buttons;
    for (const QDialogButtonBox* row : dialog.findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* button : row->buttons()) buttons << Read(button->text());
    EXPECT_EQ(buttons, QStringList({"Зберегти", "Скасувати"}));
    EXPECT_EQ(Read(dialog.findChild<QLabel*>("fileNameLabel")->text()), "Ім'я файлу:");
    // The question the dialog asks before it replaces a file.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              "%1 вже існує.\nБажаєте перезаписати його?");
}

}  // namespace
}  // namespace brv::gui
