#pragma once
// What the window offers beyond its layout, each only when the user asks:
// the chart and the results out (context menu on the chart, shortcuts), a
// batch file of measurements in and out (context menu of the free area,
// shortcuts, a file dropped on the window), a column pasted into the size
// fields, one step back from a paste or an opened file, and Enter moving on
// through the fields as a gauge's data button does. File dialogs and messages go through replaceable functions, so that
// tests never meet a modal dialog.
#include <QDate>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/MeasurementsFile.h"
#include "files/Batch.h"
#include "form/Commands.h"

class QAction;
class QContextMenuEvent;
class QEvent;
class QImage;
class QMenu;
class QMimeData;
class QPoint;
class QWidget;
class TForm1;

namespace brv {

class ChartView;
class SeriesWindow;
struct SeriesData;

// Where the user set the history to live (empty: the default place) and the
// station's name (empty: the host name).
struct HistorySettings {
    QString Address;
    QString Station;
};

struct FileRequest {
    enum class Kind { Open, Save } Kind;
    QString Caption;
    QString Suggested;  // Open: a directory; Save: a path with the suggested name
    QString Filter;
};
// The chosen path, or an empty string when the user cancels.
using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;
using MessageReporter = std::function<void(QWidget* parent, const QString& message)>;

class WindowCommands : public QObject {
    Q_OBJECT

public:
    // Builds the entries and menus and watches the form's controls.
    explicit WindowCommands(TForm1& form);

    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    void SetMessageReporter(MessageReporter reporter) { reporter_ = std::move(reporter); }
    // Where the history settings are kept (the program's settings file by default).
    void SetHistorySettingsStore(std::function<HistorySettings()> load, std::function<void(const HistorySettings&)> save) {
        loadSettings_ = std::move(load);
        saveSettings_ = std::move(save);
    }
    // Today's date for suggested file names.
    void SetToday(std::function<QDate()> today) { today_ = std::move(today); }

    // The entries that export results are enabled only while results are shown.
    void SetResultsShown(bool shown);

    // The result controls as the window shows them.
    ChartView View() const;
    // The chart area as the window shows it: Image3 with the captions over it.
    QImage ChartArea() const;
    // The results on screen as "name<TAB>value" rows.
    QString ResultsText() const;
    // The fields in use as a batch.
    MeasurementTexts Fields() const;

    void CopyChart();
    void SaveChart();
    void CopyResults();
    // The one-page PDF report of the batch on screen.
    void SaveReport();
    void OpenMeasurements();
    void SaveMeasurements();
    // Sets the fields from the batch file at `path` as if typed; a bad file
    // changes nothing and is reported. False when nothing was opened.
    bool OpenMeasurementsFile(const QString& path);
    // Puts a batch of a series view into the form, as one step to undo.
    void LoadBatch(const files::BatchInput& batch);
    // Adds the batch on screen (after a calculation) to the history, and says whether it was there already.
    void AddToHistory();
    // Opens the history's series view, reading the history with its filter.
    void ShowHistory();
    // Reads the history again with the history view's filter.
    void ReadHistory();
    // Keeps where the history lives (empty: the default place) and the station's name (empty: the
    // host name), then reads the history from there; a PostgreSQL address that holds a password is refused.
    void SaveHistorySettings(const QString& address, const QString& station);
    // The series views, once opened; null before.
    SeriesWindow* Series() const { return series_; }
    SeriesWindow* History() const { return history_; }
    // Writes `image` as a PNG where the user chooses, suggesting `name` (as for the chart).
    void SaveImage(QWidget* parent, const QImage& image, const QString& name);

    // Puts back every field and check box as they were before the last column
    // paste or opened file not yet undone; false when there is none.
    bool Undo();
    bool CanUndo() const;

    // Shows a message through the reporter (a modal box, or a test's recorder).
    void Report(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* NewAction(form::Command command, const QString& text, void (WindowCommands::*slot)());
    int FieldOf(QObject* object) const;
    void UndoStep();
    // A paste of text with line breaks into `field`; false leaves the paste to the edit box.
    bool Paste(int field, const QString& text);
    void ShowFieldMenu(int field, QContextMenuEvent* event);
    bool HandleDrop(QEvent* event);
    void ShowAreaMenu(QContextMenuEvent* event);
    QString SuggestedPath(const QString& extension) const;
    QString ChooseSavePath(const QString& caption, const QString& filter, const QString& extension, QWidget* parent = nullptr,
                           const QString& name = {});
    void ShowSeries(std::unique_ptr<SeriesData> data, const QString& source);
    SeriesWindow* NewSeriesWindow(bool history);

    TForm1& form_;
    QMenu* chartMenu_ = nullptr;
    QMenu* areaMenu_ = nullptr;
    QAction* copyChart_ = nullptr;
    QAction* saveChart_ = nullptr;
    QAction* copyResults_ = nullptr;
    QAction* saveReport_ = nullptr;
    QAction* openMeasurements_ = nullptr;
    QAction* saveMeasurements_ = nullptr;
    QAction* addToHistory_ = nullptr;
    QAction* showHistory_ = nullptr;
    SeriesWindow* series_ = nullptr;
    SeriesWindow* history_ = nullptr;
    FileChooser chooser_;
    MessageReporter reporter_;
    std::function<QDate()> today_;
    QString directory_;  // where the last file was opened or saved
    std::optional<bool> resultsShown_;
    std::function<HistorySettings()> loadSettings_;
    std::function<void(const HistorySettings&)> saveSettings_;
};

}  // namespace brv
