#pragma once
// The series view, a window of its own beside the form: for a file of
// several batches ("Серії партій") or for the history ("Історія партій").
// Per series, the X̄ chart, the S chart and the histogram as the core draws
// them, each stage's Cp, Cpk, Pp and Ppk, and a table of the series'
// batches; Enter or a double click on a row puts that batch into the form.
// The history's view also shows where the history lives and filters its
// batches by identification and by the dates they were added.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/SeriesData.h"
#include "store/History.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace brv {

class SeriesChartView;

class SeriesWindow : public QWidget {
    Q_OBJECT

public:
    enum class Kind { File, History };
    enum class Chart { Mean, S, Histogram };

    // `parent` is the form: the view closes with it.
    SeriesWindow(Kind kind, QWidget* parent);

    // Puts a batch into the form.
    void SetLoader(std::function<void(const files::BatchInput&)> load) { load_ = std::move(load); }
    // Copies and saves a chart as the form's chart is copied and saved.
    void SetChartSaver(std::function<void(QWidget*, const QImage&, const QString& name)> save) { save_ = std::move(save); }
    // History: reads the history again with the filter (the filter's button, Enter in its fields).
    void SetRefresher(std::function<void()> refresh) { refresh_ = std::move(refresh); }
    // History: keeps the place and the station typed in the settings (the settings' button).
    void SetSettingsSaver(std::function<void(const QString& address, const QString& station)> save) { saveSettings_ = std::move(save); }

    // Shows `data`, about `source` ("Файл «shifts.csv»: 12 партій").
    void Show(std::unique_ptr<SeriesData> data, const QString& source);
    // History: where it lives, how that was decided, and the station.
    void ShowPlace(const QString& address, const QString& how, bool editable, const QString& station);

    // The filter as typed; false, with a message in Ukrainian, when a date is not one.
    bool Filter(store::Filter& filter, QString& why) const;

    const SeriesData* Data() const { return data_.get(); }
    int CurrentSeries() const;
    void SelectSeries(int index);
    QImage ChartImage(Chart chart) const;

    void CopyChart();
    void SaveChart();
    // Puts the batch of the table's current row into the form.
    void LoadCurrentRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSeries(int index);
    void FillTable(const series::Series& series);
    void FillFigures(const series::Series& series);
    SeriesChartView* TargetChart() const;
    QString ChartFileName(const SeriesChartView& chart) const;

    Kind kind_;
    std::unique_ptr<SeriesData> data_;
    QLabel* source_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* addressHow_ = nullptr;
    QLineEdit* station_ = nullptr;
    QLineEdit* filterText_ = nullptr;
    QLineEdit* filterFrom_ = nullptr;
    QLineEdit* filterTo_ = nullptr;
    QComboBox* seriesChoice_ = nullptr;
    SeriesChartView* mean_ = nullptr;
    SeriesChartView* s_ = nullptr;
    SeriesChartView* histogram_ = nullptr;
    SeriesChartView* menuChart_ = nullptr;  // the chart whose context menu is open
    QLabel* figures_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* refused_ = nullptr;
    std::function<void(const files::BatchInput&)> load_;
    std::function<void(QWidget*, const QImage&, const QString&)> save_;
    std::function<void()> refresh_;
    std::function<void(const QString&, const QString&)> saveSettings_;
};

}  // namespace brv
