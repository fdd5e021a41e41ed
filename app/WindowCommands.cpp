/*
 * Connects the form's entries, shortcuts, dropped files and key presses to the work behind them.
 * Input comes in through the event filter or an action, is read from the fields as text and goes
 * either to a file, the clipboard or the history, or back through the form's model, which also
 * keeps the undo step. File dialogs, messages, today's date and the history settings pass through
 * replaceable functions. The two series windows are created on first use and then reused; they
 * call back here to load a batch into the form, save a chart or reread the history. Failures are
 * reported as messages, and the remembered folder moves only after a file was read or written.
 */
#include "WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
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
#include <QSettings>
#include <QUrl>
#include <string_view>

#include "app/HistoryText.h"
#include "app/ResultsText.h"
#include "app/SeriesData.h"
#include "app/SeriesWindow.h"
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
#include "store/Location.h"

namespace brv {
namespace {

// Held as UTF-8 bytes, so it has to be converted with QString::fromUtf8 before a dialog gets it.
// Two semicolons separate the choices.
const char* const MeasurementsFilter = "Вимірювання (*.csv *.txt);;Усі файли (*)";

// Both dialogs block until closed and give an empty string on cancel, which is what the callers
// test for.
QString DefaultChooser(QWidget* parent, const FileRequest& request) {
    if (request.Kind == FileRequest::Kind::Open)
        return QFileDialog::getOpenFileName(parent, request.Caption, request.Suggested, request.Filter);
    return QFileDialog::getSaveFileName(parent, request.Caption, request.Suggested, request.Filter);
}

void DefaultReporter(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ApplicationTitle), message, QMessageBox::Ok, parent);
    // Repeats the text as the accessible description, where a screen reader can pick it up.
    box.setAccessibleDescription(message);
    box.exec();
}

// The one local file a drag brings, or an empty string.
QString DroppedFile(const QMimeData* mime) {
    // Anything but exactly one local file gives an empty string: two files, a web link or a drag
    // without mime data are all left alone.
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

// The Enter of the number pad carries KeypadModifier, so that one is masked out. With Shift, Ctrl
// or Alt held the key does not count as Enter.
bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// An entry of an edit box's standard menu (`name` "edit-paste", "edit-undo"):
// named so by newer Qt, and always captioned with the edit box's own text for
// it (`caption`, "&Paste", as translated) and maybe a tab and its shortcut.
QAction* MenuEntry(const QMenu& menu, const char* name, const char* caption) {
    // The "QLineEdit" context makes Qt return the same translation that the edit box used for its
    // own menu. The comparison takes only the part before the tab, so "&Paste\tCtrl+V" matches
    // "&Paste".
    const QString text = QCoreApplication::translate("QLineEdit", caption);
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String(name) || action->text().section(QLatin1Char('\t'), 0, 0) == text) {
            // An entry found by its caption gets the name too, so that it can be looked up by name
            // afterwards whichever way it matched.
            action->setObjectName(name);
            return action;
        }
    // Null when the menu has no such entry; callers must test for it.
    return nullptr;
}

QString NotSaved(const QString& path, const SaveError& error, form::Saved what) {
    return QString::fromStdString(form::NotSaved(QDir::toNativeSeparators(path).toStdString(), error, what));
}

// One element for each code point: a character beyond the basic plane becomes a single char32_t,
// not the two surrogates that QString stores.
std::u32string Ucs4(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return std::u32string(chars.begin(), chars.end());
}

// The sizes keep their order, and an empty field stays an empty text, so positions still match the
// form's fields.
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
    // The length is passed explicitly, so the name does not need a terminating null.
    // SetResultsShown looks the actions up by this same name, so the suffix may change only here.
    return QString::fromLatin1(entry.Name.data(), static_cast<qsizetype>(entry.Name.size())) + QStringLiteral("Action");
}

// A key that was never written reads as an empty string, which HistorySettings takes as the
// default place and the host name.
HistorySettings LoadSettings() {
    const QSettings settings(QStringLiteral("BRV"), QStringLiteral("brv"));
    return {settings.value(QStringLiteral("history/address")).toString(), settings.value(QStringLiteral("history/station")).toString()};
}

// The organization, application and keys must match those in LoadSettings: SaveHistorySettings
// reads the values back through the loader right after saving.
void SaveSettings(const HistorySettings& history) {
    QSettings settings(QStringLiteral("BRV"), QStringLiteral("brv"));
    settings.setValue(QStringLiteral("history/address"), history.Address);
    settings.setValue(QStringLiteral("history/station"), history.Station);
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// How the place of the history was decided, for the history's view.
QString PlaceHow(store::HistoryPlace::Source from) {
    switch (from) {
        case store::HistoryPlace::Source::Environment:
            return QStringLiteral("(задано змінною середовища BRV_HISTORY)");
        case store::HistoryPlace::Source::Setting:
            return QStringLiteral("(з налаштувань)");
        // Leaves the switch for the text at the end. Without a default label, a compiler can warn
        // when a new source is added and not handled here.
        case store::HistoryPlace::Source::Default:
            break;
    }
    return QStringLiteral("(типове місце)");
}

// "рядок 4" for a file's batch.
std::string LineText(long line) { return "рядок " + QString::number(line).toStdString(); }

// A stored batch as a file's batch, for the calculation and the form.
files::BatchInput FromStored(const store::StoredBatch& stored) {
    files::BatchInput batch;
    // A batch typed in the window has no file, so a fixed label takes the place of the name.
    batch.File = stored.From.FromWindow() ? std::string("(вікно BRV)") : stored.From.File;
    batch.Line = stored.From.Line;
    // The row number is the batch's number in the history, not a position in the file it came
    // from.
    batch.RowNumber = static_cast<long>(stored.Number);
    batch.Stage = stored.Texts.Stage;
    batch.Identification = stored.Texts.Identification;
    batch.LowerLimit = stored.Texts.LowerLimit;
    batch.UpperLimit = stored.Texts.UpperLimit;
    batch.Sizes = stored.Texts.Sizes;
    // The positions are built, not read: identification, lower and upper limit count as columns 1
    // to 3 of the batch's line, and the sizes follow from column 4. The size at index 0 gets
    // column 4, the one at index 2 gets column 6.
    batch.IdentificationAt = {batch.Line, 1};
    batch.LowerLimitAt = {batch.Line, 2};
    batch.UpperLimitAt = {batch.Line, 3};
    for (std::size_t i = 0; i < batch.Sizes.size(); ++i) batch.SizesAt.push_back({batch.Line, static_cast<int>(i) + 4});
    return batch;
}

// Where a stored batch came from, for people: "№ 7, 18.12.2026 10:20 UTC, Дільниця 2, shifts.csv:4".
std::string StoredSource(const store::StoredBatch& stored) {
    // A time that parses is shown as local time; one that does not is shown exactly as stored, so
    // the batch still has a readable origin. The station is left out when empty.
    QDateTime added = QDateTime::fromString(QString::fromStdString(stored.AddedAt), Qt::ISODateWithMs);
    const QString when = added.isValid() ? added.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : Utf8(stored.AddedAt);
    std::string text = "№ " + QString::number(stored.Number).toStdString() + ", " + when.toStdString();
    if (!stored.Station.empty()) text += ", " + stored.Station;
    text +=
        stored.From.FromWindow() ? std::string(", вікно") : ", " + stored.From.File + ":" + QString::number(stored.From.Line).toStdString();
    return text;
}

// Opens the history where `place` says, as this station; its folders are made
// only for the default place. Null, with `error` saying why, when it cannot.
std::unique_ptr<store::History> OpenAt(const store::HistoryPlace& place, const HistorySettings& settings, store::Error& error) {
    // With no address there is nothing to open, so the error is set here and the store is not
    // called. Callers rely on a null result coming with a filled error.
    if (place.Address.empty()) {
        error.Kind = store::Failure::NoLocation;
        return nullptr;
    }
    store::OpenOptions options;
    options.Station = settings.Station.toStdString();
    options.CreateDirectories = place.From == store::HistoryPlace::Source::Default;
    return store::OpenHistory(place.Address, options, error);
}

}  // namespace

// The form is the QObject parent and so deletes this object. The chooser, reporter, date and
// settings functions start with the real ones and can be replaced through the setters.
WindowCommands::WindowCommands(TForm1& form)
    : QObject(&form),
      form_(form),
      chooser_(DefaultChooser),
      reporter_(DefaultReporter),
      today_([] { return QDate::currentDate(); }),
      directory_(QDir::homePath()),
      loadSettings_(LoadSettings),
      saveSettings_(SaveSettings) {
    using form::Command;
    copyChart_ = NewAction(Command::CopyChart, QStringLiteral("Копіювати графік"), &WindowCommands::CopyChart);
    saveChart_ = NewAction(Command::SaveChart, QStringLiteral("Зберегти графік…"), &WindowCommands::SaveChart);
    saveReport_ = NewAction(Command::SaveReport, QStringLiteral("Зберегти звіт (PDF)…"), &WindowCommands::SaveReport);
    copyResults_ = NewAction(Command::CopyResults, QStringLiteral("Копіювати результати"), &WindowCommands::CopyResults);
    openMeasurements_ = NewAction(Command::OpenMeasurements, QStringLiteral("Відкрити вимірювання…"), &WindowCommands::OpenMeasurements);
    saveMeasurements_ = NewAction(Command::SaveMeasurements, QStringLiteral("Зберегти вимірювання…"), &WindowCommands::SaveMeasurements);
    addToHistory_ = NewAction(Command::AddToHistory, QStringLiteral("Додати до історії"), &WindowCommands::AddToHistory);
    showHistory_ = NewAction(Command::ShowHistory, QStringLiteral("Історія партій…"), &WindowCommands::ShowHistory);
    // Has to come after the entries above, because it finds them by object name and uses the
    // result directly. An entry created below this line must therefore not be one that needs
    // results. The state is still unset here, so this first call is not skipped as unchanged.
    SetResultsShown(false);
    // Where no field takes Ctrl+Z itself (the focus on a check box or the button).
    NewAction(Command::Undo, QStringLiteral("Повернути вставлене або відкрите"), &WindowCommands::UndoStep);

    // The menus hold the same QAction objects as the window's shortcuts, so disabling an entry
    // once turns it off in both places. The history entry sits in both menus.
    chartMenu_ = new QMenu(&form_);
    chartMenu_->setObjectName("ChartMenu");
    chartMenu_->addActions({copyChart_, saveChart_, copyResults_, saveReport_});
    chartMenu_->addSeparator();
    chartMenu_->addActions({addToHistory_, showHistory_});
    areaMenu_ = new QMenu(&form_);
    areaMenu_->setObjectName("MeasurementsMenu");
    areaMenu_->addActions({openMeasurements_, saveMeasurements_});
    areaMenu_->addSeparator();
    areaMenu_->addAction(showHistory_);

    // Context menus and drops reach the window from every control that has no use for them.
    form_.setAcceptDrops(true);
    // The filter sits on the fields and the button as well as on the form, because these would
    // otherwise handle keys, drops and context menus themselves before the form saw them.
    form_.installEventFilter(this);
    for (int field = 1; field <= UpperLimitField; ++field) form_.Edit(field)->installEventFilter(this);
    // The button must already exist under this object name when the constructor runs.
    form_.findChild<QPushButton*>("BitBtn1")->installEventFilter(this);
}

// The name and shortcut come from the command table, so only the caption and the slot are given
// here. The action is a direct child of the form, which owns it and which SetResultsShown
// searches.
QAction* WindowCommands::NewAction(form::Command command, const QString& text, void (WindowCommands::*slot)()) {
    const form::CommandEntry& entry = form::EntryOf(command);
    auto* action = new QAction(text, &form_);
    action->setObjectName(ActionName(entry));
    // Each shortcut has Ctrl, and Shift is added only when the table says so. The table's key is
    // used as a Qt::Key value, which for a letter is its capital's code.
    const Qt::KeyboardModifiers modifiers = entry.Shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    action->setShortcut(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(entry.Key))));
    connect(action, &QAction::triggered, this, slot);
    form_.addAction(action);  // a window shortcut
    return action;
}

void WindowCommands::SetResultsShown(bool shown) {
    // Every keystroke clears the results: change the entries only when it matters.
    if (resultsShown_ == shown) return;
    // Holds no value until the first call, so neither true nor false can be mistaken for the
    // current state at the start.
    resultsShown_ = shown;
    // Each table entry marked as needing results must have its action among the form's direct
    // children. Marking a new one means creating its action before the first call.
    for (const form::CommandEntry& entry : form::Commands)
        if (entry.NeedsResults) form_.findChild<QAction*>(ActionName(entry), Qt::FindDirectChildrenOnly)->setEnabled(shown);
}

// Starts from the view's own list of controls and copies the live state of each from the form,
// matched by name. Nothing is cached, so the view is as current as the call.
ChartView WindowCommands::View() const {
    ChartView view;
    for (std::size_t i = 0; i < view.Controls().size(); ++i) {
        const std::string name(view.Controls()[i].Name);
        const QWidget* control = form_.Control(name);
        // Only labels with text give a caption; a control marked as a picture gives just its
        // position and visibility.
        if (const auto* label = qobject_cast<const QLabel*>(control); label && !view.Controls()[i].Picture)
            view.SetCaption(name, label->text().toStdString());
        view.SetLeft(name, control->x());
        view.SetTop(name, control->y());
        // isHidden() is true only for a control hidden itself, while isVisible() would also be
        // false whenever the window is not shown. The view thus stays right for a window that is
        // not on screen.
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
    // Stops at the first disabled size field: with fields 1 to 5 enabled and 6 disabled, five
    // sizes are returned. Empty enabled fields are kept as empty texts.
    for (int field = 1; field <= MostSizes && form_.Edit(field)->isEnabled(); ++field) texts.Sizes.append(form_.Edit(field)->text());
    return texts;
}

QString WindowCommands::ResultsText() const {
    ResultCaptions captions;  // T, mean, S, 6S, in the order of the layout's result labels
    const auto& labels = ResultValueLabels();
    // The label table must have at least as many names as there are captions, and each must belong
    // to a QLabel, since the cast does not check.
    for (std::size_t i = 0; i < captions.size(); ++i) captions[i] = static_cast<QLabel*>(form_.Control(labels[i].Name))->text();
    // The qualified name is needed: inside the class, plain ResultsText would find this method and
    // not the free function.
    return brv::ResultsText(Fields(), form_.State(), captions, DecimalSeparator());
}

void WindowCommands::CopyChart() {
    // The method is public and can be called without its menu entry, so the entry's enabled state
    // is checked here as the sign that there are results to export.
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
    // The folder changes only after a successful write, so a failed save does not move the next
    // dialog to a place that did not work.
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
    // The indices are computed anew from the form's state, not parsed back from the rounded
    // captions.
    const Capability capability = ComputeCapability(form_.State());
    ReportPage page;
    page.Identification = fields.Identification;
    page.Date = today_().toString(QStringLiteral("dd.MM.yyyy"));
    page.Sizes.assign(fields.Sizes.begin(), fields.Sizes.end());
    page.LowerLimit = fields.LowerLimit;
    page.UpperLimit = fields.UpperLimit;
    // The page holds pointers to the view and to the form's canvas, so both must stay alive until
    // AddPage has run.
    page.View = &view;
    page.Chart = &form_.Image3()->canvas();
    SetCapability(page, capability, separator);

    ReportPdf pdf;
    SaveError error;
    // The chain stops at the first step that fails, so the error reported below comes from that
    // step.
    if (pdf.Open(path, &error, WindowSave) && pdf.AddPage(page, &error) && pdf.Finish(&error)) {
        directory_ = QFileInfo(path).absolutePath();
        return;
    }
    Report(NotSaved(path, error, form::Saved::ReportPdf));
}

void WindowCommands::OpenMeasurements() {
    // An open dialog gets only the folder to start in; a save dialog would get a full suggested
    // path.
    const QString path = chooser_(
        &form_, {FileRequest::Kind::Open, QStringLiteral("Відкрити вимірювання"), directory_, QString::fromUtf8(MeasurementsFilter)});
    if (!path.isEmpty()) OpenMeasurementsFile(path);
}

bool WindowCommands::OpenMeasurementsFile(const QString& path) {
    // A file of several batches opens in the series view; one batch goes into the form.
    const QString file = path == QStringLiteral("-") ? QStringLiteral("./-") : path;
    const QString fileName = QFileInfo(path).fileName();
    // There are three outcomes: a message when the file cannot be used, a set of batches for the
    // series view, or neither, and then the single batch is read below for the form. The path goes
    // in the file system's encoding, while the display name is UTF-8. A file called just "-" gets
    // "./" in front, since a bare dash often means standard input.
    auto several = form::ReadSeveralBatches(QFile::encodeName(file).toStdString(), fileName.toStdString());
    if (const auto* message = std::get_if<std::string>(&several)) {
        Report(Utf8(*message));
        return false;
    }
    if (auto* batches = std::get_if<form::FileBatches>(&several)) {
        auto data = std::make_unique<SeriesData>();
        data->Refused = std::move(batches->Refused);
        for (files::BatchInput& batch : batches->Batches) {
            batch.File = fileName.toStdString();
            // Read before the batch is moved into the list, so its source text does not depend on
            // a moved-from object.
            const long line = batch.Line;
            data->Batches.push_back({std::move(batch), LineText(line)});
        }
        BuildSeries(*data, DecimalSeparator().toStdString());
        // Counted before the data is handed over: the order in which arguments are evaluated is
        // not fixed, and after the move the pointer is null.
        const long count = static_cast<long>(data->Batches.size());
        directory_ = QFileInfo(path).absolutePath();
        ShowSeries(std::move(data), QStringLiteral("Файл «%1»: партій прочитано — %2").arg(fileName).arg(count));
        return true;
    }
    const auto read = ReadMeasurements(path);
    if (const auto* message = std::get_if<QString>(&read)) {
        Report(*message);
        return false;
    }
    // The folder is remembered once the file has been read, whatever the form's model then
    // answers. That answer is the return value.
    directory_ = QFileInfo(path).absolutePath();
    return form_.Model().Open(FieldTextsOf(std::get<MeasurementTexts>(read)));
}

// Messages from here appear over the form. Those that concern a series window call the reporter
// directly with that window as the parent.
void WindowCommands::Report(const QString& message) { reporter_(&form_, message); }

void WindowCommands::SaveMeasurements() {
    const MeasurementTexts texts = Fields();
    // Checked before the dialog, so the user is not asked for a file name when the fields cannot
    // be saved anyway.
    if (const QString why = WhyNotSavable(texts); !why.isEmpty()) {
        Report(why);
        return;
    }
    // *.brv.csv: still a CSV file to spreadsheets, and the name by which file managers know it as BRV's.
    const QString path =
        ChooseSavePath(QStringLiteral("Зберегти вимірювання"), QString::fromUtf8(MeasurementsFilter), QStringLiteral("brv.csv"));
    if (path.isEmpty()) return;
    // Kept in a variable because the string_view passed to SaveBytes points into it and owns
    // nothing.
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

QString WindowCommands::ChooseSavePath(const QString& caption, const QString& filter, const QString& extension, QWidget* parent,
                                       const QString& name) {
    // Without a name the suggestion comes from the form's identification field; a series window
    // passes the name that fits its own chart.
    const QString suggested =
        name.isEmpty() ? SuggestedPath(extension) : QDir(directory_).filePath(SuggestedFileName(name, today_(), extension));
    QString path = chooser_(parent ? parent : &form_, {FileRequest::Kind::Save, caption, suggested, filter});
    // A new file gets the type's extension; a file, FIFO or device chosen as it is keeps its name.
    const QFileInfo chosen(path);
    // "part7" becomes "part7.png", but "part.7" stays, because "7" already counts as a suffix. The
    // symlink test is needed besides exists(), which is false for a link whose target is missing.
    // An empty path means cancelled and must stay empty.
    if (!path.isEmpty() && chosen.suffix().isEmpty() && !chosen.exists() && !chosen.isSymLink()) path += QLatin1Char('.') + extension;
    return path;
}

// Does for a series window what SaveChart does for the form: the image is passed in ready, and
// both the dialog and the message belong to the window that asked.
void WindowCommands::SaveImage(QWidget* parent, const QImage& image, const QString& name) {
    const QString path =
        ChooseSavePath(QStringLiteral("Зберегти графік"), QStringLiteral("Зображення PNG (*.png)"), QStringLiteral("png"), parent, name);
    if (path.isEmpty()) return;
    SaveError error;
    if (WriteChartPng(image, path, &error, WindowSave))
        directory_ = QFileInfo(path).absolutePath();
    else
        reporter_(parent, NotSaved(path, error, form::Saved::ChartPng));
}

SeriesWindow* WindowCommands::NewSeriesWindow(bool history) {
    auto* window = new SeriesWindow(history ? SeriesWindow::Kind::History : SeriesWindow::Kind::File, &form_);
    window->SetLoader([this](const files::BatchInput& batch) { LoadBatch(batch); });
    window->SetChartSaver([this](QWidget* parent, const QImage& image, const QString& name) { SaveImage(parent, image, name); });
    // Only the history view can be reread or change its settings; a file's view keeps what it was
    // given until another file replaces it.
    if (history) {
        window->SetRefresher([this] { ReadHistory(); });
        window->SetSettingsSaver([this](const QString& address, const QString& station) { SaveHistorySettings(address, station); });
    }
    return window;
}

void WindowCommands::SaveHistorySettings(const QString& address, const QString& station) {
    // Trimmed first, so that the address checked, the one saved and the one later opened are the
    // same text.
    const HistorySettings settings{address.trimmed(), station.trimmed()};
    // An address libpq cannot read, or one that holds a password, never goes into the settings.
    if (store::IsPostgresAddress(settings.Address.toStdString())) {
        store::Error error;
        store::OpenOptions options;
        // This opening is only a trial of the address, so it asks the store to create nothing.
        options.Create = false;
        store::OpenHistory(settings.Address.toStdString(), options, error);
        // Only these two failures block saving. With any other, such as a server that does not
        // answer now, the address is still kept, and the reading below reports the trouble.
        if (error.Kind == store::Failure::PasswordInAddress || error.Kind == store::Failure::BadAddress) {
            reporter_(history_, Utf8(HistoryFailureText(error)) + QStringLiteral(" Налаштування не збережено."));
            return;
        }
    }
    // Saving must come first, because ReadHistory takes the address from the stored settings and
    // not from the arguments.
    saveSettings_(settings);
    ReadHistory();
}

void WindowCommands::ShowSeries(std::unique_ptr<SeriesData> data, const QString& source) {
    // One window serves every file of several batches: the next file replaces its contents. It is
    // raised and activated because it may already be open behind others.
    if (!series_) series_ = NewSeriesWindow(false);
    series_->Show(std::move(data), source);
    series_->show();
    series_->raise();
    series_->activateWindow();
}

void WindowCommands::LoadBatch(const files::BatchInput& batch) {
    form::FieldTexts fields;
    for (const std::string& size : batch.Sizes) fields.Sizes.push_back(Ucs4(Utf8(size)));
    // The form's identification is one line.
    std::u32string identification = Ucs4(Utf8(batch.Identification));
    // Each line-breaking character becomes one space, so the length stays the same: "A\r\nB" turns
    // into "A", two spaces and "B".
    for (char32_t& c : identification)
        if (c == U'\r' || c == U'\n' || c == U'\u2028' || c == U'\u2029') c = U' ';
    fields.Identification = identification;
    fields.LowerLimit = Ucs4(Utf8(batch.LowerLimit));
    fields.UpperLimit = Ucs4(Utf8(batch.UpperLimit));
    form_.Model().Open(fields);
    form_.raise();
    form_.activateWindow();
}

void WindowCommands::AddToHistory() {
    if (!addToHistory_->isEnabled()) return;
    const MeasurementTexts texts = Fields();
    store::NewBatch batch;
    batch.Texts.Identification = texts.Identification.toStdString();
    batch.Texts.LowerLimit = texts.LowerLimit.toStdString();
    batch.Texts.UpperLimit = texts.UpperLimit.toStdString();
    for (const QString& size : texts.Sizes) batch.Texts.Sizes.push_back(size.toStdString());
    // The answer is the name of the offending field, or empty when all can be stored. It is asked
    // before the history is opened, so nothing has been touched on refusal.
    if (const std::string why = store::WhyNotStorable(batch); !why.empty()) {
        Report(QStringLiteral("Партію не додано до історії: поле «%1» містить символ, якого історія не може зберегти.").arg(Utf8(why)));
        return;
    }
    const HistorySettings settings = loadSettings_();
    const store::HistoryPlace place = store::WhereHistoryLives(settings.Address.toStdString());
    store::Error error;
    // Opened for this one addition and released when the function returns; no connection or file
    // is held between commands.
    std::unique_ptr<store::History> history = OpenAt(place, settings, error);
    store::Counts counts;
    // Both ways to fail leave their reason in the same error: a failed opening skips the adding
    // and is reported from here too.
    if (!history || !store::AddBatches(*history, std::span(&batch, 1), counts, error)) {
        Report(Utf8(HistoryFailureText(error)));
        return;
    }
    Report(Utf8(AddedText(counts, batch.Texts.Identification, history->Where())));
    // A hidden view is not reread, since ShowHistory reads again whenever it is opened.
    if (history_ && history_->isVisible()) ReadHistory();
}

void WindowCommands::ShowHistory() {
    if (!history_) history_ = NewSeriesWindow(true);
    // Shown before reading, so that a message from ReadHistory has a visible window to belong to.
    history_->show();
    history_->raise();
    history_->activateWindow();
    ReadHistory();
}

void WindowCommands::ReadHistory() {
    // The filter comes from the history view and the result goes back to it, so without the view
    // there is nothing to do.
    if (!history_) return;
    const HistorySettings settings = loadSettings_();
    const store::HistoryPlace place = store::WhereHistoryLives(settings.Address.toStdString());
    history_->ShowPlace(Utf8(place.Address), PlaceHow(place.From), place.From != store::HistoryPlace::Source::Environment,
                        settings.Station);
    store::Filter filter;
    QString why;
    // A filter that cannot be understood ends the reading before the history is opened, and the
    // batches listed earlier stay in view.
    if (!history_->Filter(filter, why)) {
        reporter_(history_, why);
        return;
    }
    store::Error error;
    std::unique_ptr<store::History> history = OpenAt(place, settings, error);
    auto data = std::make_unique<SeriesData>();
    if (history)
        history->Read(
            filter,
            [&data](const store::StoredBatch& stored) {
                data->Batches.push_back({FromStored(stored), StoredSource(stored)});
                return true;
            },
            error);
    // Catches a failed opening as well as a reading that broke off. Batches received before the
    // break are dropped, so a partial list is never shown as the whole. The code below relies on a
    // null history having set the error.
    if (error) {
        history_->Show(std::make_unique<SeriesData>(), QStringLiteral("Історію не прочитано."));
        reporter_(history_, Utf8(HistoryFailureText(error)));
        return;
    }
    BuildSeries(*data, DecimalSeparator().toStdString());
    // The count must be taken before the data is moved into the window.
    const long count = static_cast<long>(data->Batches.size());
    history_->Show(std::move(data), QStringLiteral("Історія «%1»: партій за фільтром — %2").arg(Utf8(history->Where())).arg(count));
}

bool WindowCommands::Undo() { return form_.Model().Undo(); }
bool WindowCommands::CanUndo() const { return form_.Model().CanUndo(); }
// Actions take a slot that returns nothing, so this wrapper drops Undo's answer; with nothing to
// undo, the command does nothing.
void WindowCommands::UndoStep() { Undo(); }

// Fields are numbered from 1, which leaves 0 free to mean "not one of the fields".
int WindowCommands::FieldOf(QObject* object) const {
    for (int field = 1; field <= UpperLimitField; ++field)
        if (form_.Edit(field) == object) return field;
    return 0;
}

// Returning true keeps the event from the control, and false lets it act as usual. Each branch
// therefore returns true only when it has dealt with the event itself.
bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return HandleDrop(event);
        case QEvent::ContextMenu:
            // A right click on a field gets the field's menu and one on the form's free area or
            // chart gets the window's; on the button the event passes on.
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
            // Paste returns false for text the model does not take over, and the edit box then
            // pastes it in its ordinary way.
            if (key.matches(QKeySequence::Paste)) return Paste(field, QGuiApplication::clipboard()->text());
            // The field's own typing is undone first, then the last paste or opened file as one step.
            if (key.matches(QKeySequence::Undo)) return !form_.Edit(field)->isUndoAvailable() && Undo();
            if (!IsEnter(key)) return false;
            // The key is used up whatever the model does with it, so Enter does not also trigger
            // the edit box's own handling.
            form_.Model().EnterPressed(field);
            return true;
        }
        default:
            return false;
    }
}

bool WindowCommands::HandleDrop(QEvent* event) {
    // The cast holds for all three events, as the drag enter and drag move events derive from
    // QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return false;  // text dropped on an edit box stays the edit box's
    // Enter and move have to be accepted too, or Qt would not deliver the drop. The file is opened
    // only at the drop itself.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) OpenMeasurementsFile(path);
    return true;
}

bool WindowCommands::Paste(int field, const QString& text) { return form_.Model().Paste(field, Ucs4(text)); }

void WindowCommands::ShowFieldMenu(int field, QContextMenuEvent* event) {
    TEdit* edit = form_.Edit(field);
    QMenu* menu = edit->createStandardContextMenu();
    // popup() returns at once, so the menu must outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Same order as for Ctrl+Z: while the field has typing of its own to undo, the standard entry
    // stays as it is.
    if (QAction* undo = MenuEntry(*menu, "edit-undo", "&Undo"); undo && !edit->isUndoAvailable() && CanUndo()) {
        // Nothing typed here to undo: the entry takes back the last paste or opened file.
        undo->setEnabled(true);
        // The edit box's own connection is removed first; otherwise one click would run both its
        // undo and ours.
        disconnect(undo, &QAction::triggered, nullptr, nullptr);
        connect(undo, &QAction::triggered, this, &WindowCommands::UndoStep);
    }
    if (QAction* paste = MenuEntry(*menu, "edit-paste", "&Paste")) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        // The clipboard is read when the entry is chosen, not when the menu opens. If the model
        // leaves the text alone, the edit box's paste has to be called here, since its own
        // connection was cut above.
        connect(paste, &QAction::triggered, edit, [this, field, edit] {
            if (!Paste(field, QGuiApplication::clipboard()->text())) edit->paste();
        });
    }
    menu->popup(event->globalPos());
}

void WindowCommands::ShowAreaMenu(QContextMenuEvent* event) {
    QWidget* chart = form_.Image3();
    // The chart's rectangle is converted to the form's coordinates, which holds even if the chart
    // sits inside another control. The click's global position is converted the same way before
    // comparing.
    const QRect chartArea(chart->mapTo(&form_, QPoint(0, 0)), chart->size());
    const bool onChart = chartArea.contains(form_.mapFromGlobal(event->globalPos()));
    (onChart ? chartMenu_ : areaMenu_)->popup(event->globalPos());
}

}  // namespace brv
