#include "WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <string_view>

#include "app/ResultsText.h"
#include "app/SuggestedFileName.h"
#include "app/Unit_main.h"
#include "common/SaveFile.h"
#include "form/Commands.h"
#include "form/Messages.h"
#include "input/ReadInputs.h"
#include "render/ChartImage.h"
#include "render/ChartLayout.h"
#include "render/ChartPng.h"
#include "render/ChartView.h"
#include "render/ReportContent.h"
#include "render/ReportPdf.h"
#include "stats/Capability.h"
#include "stats/CapabilityText.h"

namespace brv {
namespace {

const char* const MeasurementsFilter = "Вимірювання (*.csv *.txt);;Усі файли (*)";

QString DefaultChooser(QWidget* parent, const FileRequest& request) {
    if (request.Kind == FileRequest::Kind::Open)
        return QFileDialog::getOpenFileName(parent, request.Caption, request.Suggested, request.Filter);
    return QFileDialog::getSaveFileName(parent, request.Caption, request.Suggested, request.Filter);
}

void DefaultReporter(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), message, QMessageBox::Ok, parent);
    box.setAccessibleDescription(message);
    box.exec();
}

// The one local file a drag brings, or an empty string.
QString DroppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// An entry of an edit box's standard menu (`name` "edit-paste", "edit-undo"):
// named so by newer Qt, and always captioned with the edit box's own text for
// it (`caption`, "&Paste", as translated) and maybe a tab and its shortcut.
QAction* MenuEntry(const QMenu& menu, const char* name, const char* caption) {
    const QString text = QCoreApplication::translate("QLineEdit", caption);
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String(name) || action->text().section(QLatin1Char('\t'), 0, 0) == text) {
            action->setObjectName(name);
            return action;
        }
    return nullptr;
}

QString NotSaved(const QString& path, const SaveError& error, form::Saved what) {
    return QString::fromStdString(form::NotSaved(QDir::toNativeSeparators(path).toStdString(), error, what));
}

std::u32string Ucs4(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return std::u32string(chars.begin(), chars.end());
}

form::FieldTexts FieldTextsOf(const MeasurementTexts& texts) {
    form::FieldTexts fields;
    for (const QString& size : texts.Sizes) fields.Sizes.push_back(Ucs4(size));
    fields.Identification = Ucs4(texts.Identification);
    fields.LowerLimit = Ucs4(texts.LowerLimit);
    fields.UpperLimit = Ucs4(texts.UpperLimit);
    return fields;
}

// A save from the window never waits for a reader of a FIFO: the window would freeze.
constexpr SaveOptions WindowSave{SaveOptions::Sync::Always, false};

// The entry's object name: "CopyChartAction".
QString ActionName(const form::CommandEntry& entry) {
    return QString::fromLatin1(entry.Name.data(), static_cast<qsizetype>(entry.Name.size())) + QStringLiteral("Action");
}

}  // namespace

WindowCommands::WindowCommands(TForm1& form)
    : QObject(&form),
      form_(form),
      chooser_(DefaultChooser),
      reporter_(DefaultReporter),
      today_([] { return QDate::currentDate(); }),
      directory_(QDir::homePath()) {
    using form::Command;
    copyChart_ = NewAction(Command::CopyChart, QStringLiteral("Копіювати графік"), &WindowCommands::CopyChart);
    saveChart_ = NewAction(Command::SaveChart, QStringLiteral("Зберегти графік…"), &WindowCommands::SaveChart);
    saveReport_ = NewAction(Command::SaveReport, QStringLiteral("Зберегти звіт (PDF)…"), &WindowCommands::SaveReport);
    copyResults_ = NewAction(Command::CopyResults, QStringLiteral("Копіювати результати"), &WindowCommands::CopyResults);
    openMeasurements_ = NewAction(Command::OpenMeasurements, QStringLiteral("Відкрити вимірювання…"), &WindowCommands::OpenMeasurements);
    saveMeasurements_ = NewAction(Command::SaveMeasurements, QStringLiteral("Зберегти вимірювання…"), &WindowCommands::SaveMeasurements);
    SetResultsShown(false);
    // Where no field takes Ctrl+Z itself (the focus on a check box or the button).
    NewAction(Command::Undo, QStringLiteral("Повернути вставлене або відкрите"), &WindowCommands::UndoStep);

    chartMenu_ = new QMenu(&form_);
    chartMenu_->setObjectName("ChartMenu");
    chartMenu_->addActions({copyChart_, saveChart_, copyResults_, saveReport_});
    areaMenu_ = new QMenu(&form_);
    areaMenu_->setObjectName("MeasurementsMenu");
    areaMenu_->addActions({openMeasurements_, saveMeasurements_});

    // Context menus and drops reach the window from every control that has no use for them.
    form_.setAcceptDrops(true);
    form_.installEventFilter(this);
    for (int field = 1; field <= UpperLimitField; ++field) form_.Edit(field)->installEventFilter(this);
    form_.findChild<QPushButton*>("BitBtn1")->installEventFilter(this);
}

QAction* WindowCommands::NewAction(form::Command command, const QString& text, void (WindowCommands::*slot)()) {
    const form::CommandEntry& entry = form::EntryOf(command);
    auto* action = new QAction(text, &form_);
    action->setObjectName(ActionName(entry));
    const Qt::KeyboardModifiers modifiers = entry.Shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    action->setShortcut(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(entry.Key))));
    connect(action, &QAction::triggered, this, slot);
    form_.addAction(action);  // a window shortcut
    return action;
}

void WindowCommands::SetResultsShown(bool shown) {
    // Every keystroke clears the results: change the entries only when it matters.
    if (resultsShown_ == shown) return;
    resultsShown_ = shown;
    for (const form::CommandEntry& entry : form::Commands)
        if (entry.NeedsResults) form_.findChild<QAction*>(ActionName(entry), Qt::FindDirectChildrenOnly)->setEnabled(shown);
}

ChartView WindowCommands::View() const {
    ChartView view;
    for (std::size_t i = 0; i < view.Controls().size(); ++i) {
        const std::string name(view.Controls()[i].Name);
        const QWidget* control = form_.Control(name);
        if (const auto* label = qobject_cast<const QLabel*>(control); label && !view.Controls()[i].Picture)
            view.SetCaption(name, label->text().toStdString());
        view.SetLeft(name, control->x());
        view.SetTop(name, control->y());
        if (!control->isHidden()) view.Show(name);
    }
    return view;
}

QImage WindowCommands::ChartArea() const { return ChartImage(form_.Image3()->canvas(), View()); }

MeasurementTexts WindowCommands::Fields() const {
    MeasurementTexts texts;
    texts.Identification = form_.Edit(IdentificationField)->text();
    texts.LowerLimit = form_.Edit(LowerLimitField)->text();
    texts.UpperLimit = form_.Edit(UpperLimitField)->text();
    for (int field = 1; field <= MostSizes && form_.Edit(field)->isEnabled(); ++field) texts.Sizes.append(form_.Edit(field)->text());
    return texts;
}

QString WindowCommands::ResultsText() const {
    ResultCaptions captions;  // T, mean, S, 6S, in the order of the layout's result labels
    const auto& labels = ResultValueLabels();
    for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = static_cast<QLabel*>(form_.Control(labels[i].Name))->text();
    return brv::ResultsText(Fields(), form_.State(), captions, DecimalSeparator());
}

void WindowCommands::CopyChart() {
    if (copyChart_->isEnabled()) QGuiApplication::clipboard()->setImage(ChartArea());
}

void WindowCommands::CopyResults() {
    if (copyResults_->isEnabled()) QGuiApplication::clipboard()->setText(ResultsText());
}

void WindowCommands::SaveChart() {
    if (!saveChart_->isEnabled()) return;
    // Taken before the dialog, which may cover the chart.
    const QImage chart = ChartArea();
    const QString path = ChooseSavePath(QStringLiteral("Зберегти графік"), QStringLiteral("Зображення PNG (*.png)"), QStringLiteral("png"));
    if (path.isEmpty()) return;
    SaveError error;
    if (WriteChartPng(chart, path, &error, WindowSave))
        directory_ = QFileInfo(path).absolutePath();
    else
        Report(NotSaved(path, error, form::Saved::ChartPng));
}

void WindowCommands::SaveReport() {
    if (!saveReport_->isEnabled()) return;
    const QString path = ChooseSavePath(QStringLiteral("Зберегти звіт"), QStringLiteral("Звіт PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    const MeasurementTexts fields = Fields();
    const ChartView view = View();
    const std::string separator = DecimalSeparator().toStdString();
    const Capability capability = ComputeCapability(form_.State());
    ReportPage page;
    page.Identification = fields.Identification;
    page.Date = today_().toString(QStringLiteral("dd.MM.yyyy"));
    page.Sizes.assign(fields.Sizes.begin(), fields.Sizes.end());
    page.LowerLimit = fields.LowerLimit;
    page.UpperLimit = fields.UpperLimit;
    page.View = &view;
    page.Chart = &form_.Image3()->canvas();
    SetCapability(page, capability, separator);

    ReportPdf pdf;
    SaveError error;
    if (pdf.Open(path, &error, WindowSave) && pdf.AddPage(page, &error) && pdf.Finish(&error)) {
        directory_ = QFileInfo(path).absolutePath();
        return;
    }
    Report(NotSaved(path, error, form::Saved::ReportPdf));
}

void WindowCommands::OpenMeasurements() {
    const QString path = chooser_(
        &form_, {FileRequest::Kind::Open, QStringLiteral("Відкрити вимірювання"), directory_, QString::fromUtf8(MeasurementsFilter)});
    if (!path.isEmpty()) OpenMeasurementsFile(path);
}

bool WindowCommands::OpenMeasurementsFile(const QString& path) {
    const auto read = ReadMeasurements(path);
    if (const auto* message = std::get_if<QString>(&read)) {
        Report(*message);
        return false;
    }
    directory_ = QFileInfo(path).absolutePath();
    return form_.Model().Open(FieldTextsOf(std::get<MeasurementTexts>(read)));
}

void WindowCommands::Report(const QString& message) { reporter_(&form_, message); }

void WindowCommands::SaveMeasurements() {
    const MeasurementTexts texts = Fields();
    if (const QString why = WhyNotSavable(texts); !why.isEmpty()) {
        Report(why);
        return;
    }
    // *.brv.csv: still a CSV file to spreadsheets, and the name by which file managers know it as BRV's.
    const QString path =
        ChooseSavePath(QStringLiteral("Зберегти вимірювання"), QString::fromUtf8(MeasurementsFilter), QStringLiteral("brv.csv"));
    if (path.isEmpty()) return;
    const QByteArray bytes = MeasurementsFileText(texts);
    SaveError error;
    if (SaveBytes(QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), std::size_t(bytes.size())), error, WindowSave))
        directory_ = QFileInfo(path).absolutePath();
    else
        Report(NotSaved(path, error, form::Saved::Measurements));
}

QString WindowCommands::SuggestedPath(const QString& extension) const {
    return QDir(directory_).filePath(SuggestedFileName(form_.Edit(IdentificationField)->text(), today_(), extension));
}

QString WindowCommands::ChooseSavePath(const QString& caption, const QString& filter, const QString& extension) {
    QString path = chooser_(&form_, {FileRequest::Kind::Save, caption, SuggestedPath(extension), filter});
    // A new file gets the type's extension; a file, FIFO or device chosen as it is keeps its name.
    const QFileInfo chosen(path);
    if (!path.isEmpty() && chosen.suffix().isEmpty() && !chosen.exists() && !chosen.isSymLink()) path += QLatin1Char('.') + extension;
    return path;
}

bool WindowCommands::Undo() { return form_.Model().Undo(); }
bool WindowCommands::CanUndo() const { return form_.Model().CanUndo(); }
void WindowCommands::UndoStep() { Undo(); }

int WindowCommands::FieldOf(QObject* object) const {
    for (int field = 1; field <= UpperLimitField; ++field)
        if (form_.Edit(field) == object) return field;
    return 0;
}

bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return HandleDrop(event);
        case QEvent::ContextMenu:
            if (const int field = FieldOf(watched)) {
                ShowFieldMenu(field, static_cast<QContextMenuEvent*>(event));
            } else if (watched == &form_) {
                ShowAreaMenu(static_cast<QContextMenuEvent*>(event));
            } else {
                return false;
            }
            return true;
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(*event);
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                if (!IsEnter(key)) return false;
                // Pressed by Enter as by Space; a held key does not repeat the calculation.
                if (!key.isAutoRepeat()) button->click();
                return true;
            }
            const int field = FieldOf(watched);
            if (field == 0) return false;
            if (key.matches(QKeySequence::Paste)) return Paste(field, QGuiApplication::clipboard()->text());
            // The field's own typing is undone first, then the last paste or opened file as one step.
            if (key.matches(QKeySequence::Undo)) return !form_.Edit(field)->isUndoAvailable() && Undo();
            if (!IsEnter(key)) return false;
            form_.Model().EnterPressed(field);
            return true;
        }
        default:
            return false;
    }
}

bool WindowCommands::HandleDrop(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return false;  // text dropped on an edit box stays the edit box's
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) OpenMeasurementsFile(path);
    return true;
}

bool WindowCommands::Paste(int field, const QString& text) { return form_.Model().Paste(field, Ucs4(text)); }

void WindowCommands::ShowFieldMenu(int field, QContextMenuEvent* event) {
    TEdit* edit = form_.Edit(field);
    QMenu* menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* undo = MenuEntry(*menu, "edit-undo", "&Undo"); undo && !edit->isUndoAvailable() && CanUndo()) {
        // Nothing typed here to undo: the entry takes back the last paste or opened file.
        undo->setEnabled(true);
        disconnect(undo, &QAction::triggered, nullptr, nullptr);
        connect(undo, &QAction::triggered, this, &WindowCommands::UndoStep);
    }
    if (QAction* paste = MenuEntry(*menu, "edit-paste", "&Paste")) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, edit, [this, field, edit] {
            if (!Paste(field, QGuiApplication::clipboard()->text())) edit->paste();
        });
    }
    menu->popup(event->globalPos());
}

void WindowCommands::ShowAreaMenu(QContextMenuEvent* event) {
    QWidget* chart = form_.Image3();
    const QRect chartArea(chart->mapTo(&form_, QPoint(0, 0)), chart->size());
    const bool onChart = chartArea.contains(form_.mapFromGlobal(event->globalPos()));
    (onChart ? chartMenu_ : areaMenu_)->popup(event->globalPos());
}

}  // namespace brv
