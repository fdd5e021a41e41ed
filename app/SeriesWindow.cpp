/*
 * Shows batches grouped into series as three charts, a block of figures and a table; the history
 * kind adds fields for its place and a filter. Show takes over a SeriesData, refills the series
 * box and calls ShowSeries, which fills the charts, figures and table from data_; a later choice
 * in the box reaches ShowSeries through its signal. Table rows carry the batch's index in
 * data_->Batches, by which LoadCurrentRow hands the batch to load_. Loading, saving and refreshing
 * are callbacks that may be unset, so each is tested before its call.
 */
#include "SeriesWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "chart/SeriesChart.h"
#include "render/SeriesImage.h"
#include "series/SeriesText.h"
#include "stats/FormatFixed.h"

namespace brv {

// A chart of the series as the core drew it; a stop in the tab order, so
// that the keyboard reaches its copy and save commands.
class SeriesChartView : public QWidget {
public:
    SeriesChartView(const char* name, const QString& accessibleName, QWidget* parent) : QWidget(parent) {
        setObjectName(name);
        setAccessibleName(accessibleName);
        setFocusPolicy(Qt::StrongFocus);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    void SetImage(QImage image) {
        image_ = std::move(image);
        // The widget is the image plus Frame pixels on each side: an image of 720 by 250 gives 724
        // by 254, and a null image leaves 4 by 4.
        setFixedSize(image_.size() + QSize(2 * Frame, 2 * Frame));
        update();
    }
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(Frame, Frame, image_);
        // A frame in the highlight colour says which chart the keyboard's commands take.
        painter.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid), 1));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so the right and bottom edges are pulled in by 1 to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // The second line lies one pixel further in and fills the rest of Frame without touching
        // the picture.
        if (hasFocus()) painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    static constexpr int Frame = 2;
    QImage image_;
};

namespace {

// The charts' sizes in the view.
constexpr int ViewChartWidth = 720, ViewMeanHeight = 250, ViewSHeight = 190, ViewHistogramHeight = 220;

// The enumerators are the table's column numbers, and Columns, being last, is their count. The
// header labels in the constructor and the `texts` array in FillTable follow the same order, so a
// new column has to go into all three places.
enum Column { NumberColumn, IdentificationColumn, SizesColumn, MeanColumn, SColumn, ZColumn, RulesColumn, SourceColumn, Columns };

// The length is passed along because a string_view need not end in a zero.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string Separator() {
    const QString separator = QLocale::system().decimalPoint();
    return separator.isEmpty() ? std::string(".") : separator.toStdString();
}

// For text that goes into the rich-text label figures_, where a raw "<" or "&" would be read as
// markup.
QString HtmlEscaped(std::string_view text) { return Utf8(text).toHtmlEscaped(); }

// "Dmin 19,948 мм, Dmax 20,000 мм": the limits as the series' figures show numbers.
QString Limits(const series::Series& s, const std::string& separator) {
    return QStringLiteral("Dmin %1 мм, Dmax %2 мм")
        .arg(Utf8(FormatFixed(s.LowerLimit, series::MeanDecimals, separator)),
             Utf8(FormatFixed(s.UpperLimit, series::MeanDecimals, separator)));
}

// A date typed as ДД.ММ.РРРР or РРРР-ММ-ДД; invalid when it is neither.
QDate TypedDate(const QString& text) {
    // Each pattern is tried only if the one before it gave no valid date; the second is there for
    // days and months without a leading zero, such as 5.3.2024. An invalid result is passed on for
    // the caller to test.
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid()) date = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!date.isValid()) date = QDate::fromString(t, Qt::ISODate);
    return date;
}

// The start of a local day as the store's UTC time.
std::string DayStartUtc(const QDate& day) {
    // Local midnight is converted, so the UTC date can differ from the typed one: in a zone two
    // hours ahead, 05.03.2024 becomes 2024-03-04T22:00:00Z. The format prints no zone, hence the
    // "Z" added at the end.
    const QDateTime local(day, QTime(0, 0), QTimeZone::systemTimeZone());
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() + "Z";
}

QLineEdit* NewField(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// The buddy link lets the mnemonic in the caption, such as the one in "&Історія:", move the focus
// to the field.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Builds the widgets once; Show and ShowSeries only fill them later. Qt::Window makes this a
// separate window even when it has a parent, which still owns it. The address, station and filter
// fields are created only for Kind::History, so methods that use them test address_ or filterText_
// first.
SeriesWindow::SeriesWindow(Kind kind, QWidget* parent) : QWidget(parent, Qt::Window), kind_(kind) {
    const bool history = kind == Kind::History;
    setObjectName(history ? "HistoryWindow" : "SeriesWindow");
    setWindowTitle(history ? QStringLiteral("Історія партій") : QStringLiteral("Серії партій"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    source_ = new QLabel(this);
    source_->setObjectName("SeriesSource");
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(source_);

    if (history) {
        auto* place = new QGridLayout;
        address_ = NewField("HistoryAddress", QStringLiteral("Де зберігається історія"), this);
        address_->setToolTip(QStringLiteral("Шлях до файлу SQLite або адреса postgresql://; пароль — у ~/.pgpass, не тут"));
        addressHow_ = new QLabel(this);
        addressHow_->setObjectName("HistoryAddressSource");
        station_ = NewField("HistoryStation", QStringLiteral("Назва станції"), this);
        station_->setPlaceholderText(QStringLiteral("ім'я комп'ютера"));
        auto* keep = new QPushButton(QStringLiteral("Зберегти налаштування"), this);
        keep->setObjectName("HistorySettingsButton");
        keep->setAccessibleName(QStringLiteral("Зберегти налаштування історії"));
        place->addWidget(Caption(QStringLiteral("&Історія:"), address_, this), 0, 0);
        place->addWidget(address_, 0, 1);
        place->addWidget(addressHow_, 0, 2);
        place->addWidget(Caption(QStringLiteral("С&танція:"), station_, this), 1, 0);
        place->addWidget(station_, 1, 1);
        place->addWidget(keep, 1, 2);
        place->setColumnStretch(1, 1);
        layout->addLayout(place);
        // The callback is looked up at the click, so it may be set after construction; until then
        // the button does nothing.
        connect(keep, &QPushButton::clicked, this, [this] {
            if (saveSettings_) saveSettings_(address_->text(), station_->text());
        });

        auto* filter = new QHBoxLayout;
        filterText_ = NewField("FilterText", QStringLiteral("Ідентифікація містить"), this);
        filterFrom_ = NewField("FilterFrom", QStringLiteral("Додано від дати"), this);
        filterTo_ = NewField("FilterTo", QStringLiteral("Додано до дати включно"), this);
        for (QLineEdit* date : {filterFrom_, filterTo_}) {
            date->setPlaceholderText(QStringLiteral("ДД.ММ.РРРР"));
            date->setMaximumWidth(110);
        }
        auto* apply = new QPushButton(QStringLiteral("Показати"), this);
        apply->setObjectName("FilterButton");
        apply->setAccessibleName(QStringLiteral("Показати партії за фільтром"));
        filter->addWidget(Caption(QStringLiteral("Ідентифікація &містить:"), filterText_, this));
        filter->addWidget(filterText_, 1);
        filter->addWidget(Caption(QStringLiteral("Додано &від:"), filterFrom_, this));
        filter->addWidget(filterFrom_);
        filter->addWidget(Caption(QStringLiteral("&до:"), filterTo_, this));
        filter->addWidget(filterTo_);
        filter->addWidget(apply);
        layout->addLayout(filter);
        // The button and Enter in any of the three filter fields share this request. It passes no
        // values: Filter reads them from the fields.
        const auto refresh = [this] {
            if (refresh_) refresh_();
        };
        connect(apply, &QPushButton::clicked, this, refresh);
        for (QLineEdit* field : {filterText_, filterFrom_, filterTo_}) connect(field, &QLineEdit::returnPressed, this, refresh);
    }

    auto* choice = new QHBoxLayout;
    seriesChoice_ = new QComboBox(this);
    seriesChoice_->setObjectName("SeriesChoice");
    seriesChoice_->setAccessibleName(QStringLiteral("Серія"));
    choice->addWidget(Caption(QStringLiteral("&Серія:"), seriesChoice_, this));
    choice->addWidget(seriesChoice_, 1);
    layout->addLayout(choice);
    // Qt also sends this signal for a change made by code, and with -1 when the box becomes empty,
    // so ShowSeries has to accept both.
    connect(seriesChoice_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowSeries(index); });

    auto* body = new QHBoxLayout;
    auto* charts = new QWidget;
    auto* chartColumn = new QVBoxLayout(charts);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    mean_ = new SeriesChartView("MeanChart", QStringLiteral("Контрольна карта середніх X̄"), charts);
    s_ = new SeriesChartView("SChart", QStringLiteral("Контрольна карта S"), charts);
    histogram_ = new SeriesChartView("HistogramChart", QStringLiteral("Гістограма розмірів"), charts);
    for (SeriesChartView* chart : {mean_, s_, histogram_}) chartColumn->addWidget(chart);
    chartColumn->addStretch(1);
    auto* chartScroll = new QScrollArea(this);
    chartScroll->setObjectName("ChartScroll");
    // The container was created without a parent; from here on the scroll area owns it, and the
    // charts with it.
    chartScroll->setWidget(charts);
    chartScroll->setWidgetResizable(true);
    // Keeps the scroll area itself out of the tab order, so that Tab goes straight to the charts
    // inside it.
    chartScroll->setFocusPolicy(Qt::NoFocus);
    // A chart needs its drawn width plus 4 pixels of frame; the other 26 are left for the area's
    // own border and a vertical scroll bar.
    chartScroll->setMinimumWidth(ViewChartWidth + 30);
    body->addWidget(chartScroll);

    auto* right = new QVBoxLayout;
    figures_ = new QLabel(this);
    figures_->setObjectName("SeriesFigures");
    // FillFigures sets an HTML table here, so any data put into it must be escaped first.
    figures_->setTextFormat(Qt::RichText);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    right->addWidget(figures_);
    table_ = new QTableWidget(0, Columns, this);
    table_->setObjectName("BatchTable");
    table_->setAccessibleName(QStringLiteral("Партії серії"));
    table_->setAccessibleDescription(QStringLiteral("Enter або подвійне клацання відкриває партію у формі"));
    table_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Ідентифікація"), QStringLiteral("n"),
                                       QStringLiteral("Середнє, мм"), QStringLiteral("S, мм"), QStringLiteral("z"),
                                       QStringLiteral("Правила"), QStringLiteral("Звідки")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the table's own Tab handling on, Tab would walk from cell to cell and not leave for the
    // charts.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Key presses reach eventFilter before the table, which is where Enter opens the batch.
    table_->installEventFilter(this);
    // The signal's row and column are not needed: the double click has already made its cell the
    // current one.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { LoadCurrentRow(); });
    right->addWidget(table_, 1);
    refused_ = new QLabel(this);
    refused_->setObjectName("SeriesRefused");
    refused_->setWordWrap(true);
    refused_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(refused_);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    // Adding the action to the window itself makes its shortcut work without the menu being open.
    // The window is also its parent and deletes it.
    const auto action = [this](const char* name, const QString& text, const QKeySequence& key, void (SeriesWindow::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    auto* copy = action("CopySeriesChartAction", QStringLiteral("Копіювати графік"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                        &SeriesWindow::CopyChart);
    auto* save = action("SaveSeriesChartAction", QStringLiteral("Зберегти графік…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                        &SeriesWindow::SaveChart);
    for (SeriesChartView* chart : {mean_, s_, histogram_}) {
        // Replaces the default policy set in the view's constructor; only the custom policy emits
        // the signal connected below.
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart, copy, save](const QPoint& at) {
            // Pins the chart the menu was opened on, which need not have the focus, so that
            // TargetChart returns it. exec returns only after the menu has closed and the chosen
            // action has run, so the pointer is cleared after the copy or save, not before.
            menuChart_ = chart;
            QMenu menu(this);
            menu.setObjectName("SeriesChartMenu");
            menu.addActions({copy, save});
            menu.exec(chart->mapToGlobal(at));
            menuChart_ = nullptr;
        });
    }

    // Each call puts its second widget right after its first, so the chain is built from front to
    // back. Both must already be in the same window, which for the charts holds only after
    // setWidget above.
    QWidget::setTabOrder(seriesChoice_, table_);
    QWidget::setTabOrder(table_, mean_);
    QWidget::setTabOrder(mean_, s_);
    QWidget::setTabOrder(s_, histogram_);
    resize(1380, 860);
}

// Takes ownership of the data and releases the set shown before. `shown` must not be null, as it
// is read right away.
void SeriesWindow::Show(std::unique_ptr<SeriesData> shown, const QString& source) {
    data_ = std::move(shown);
    source_->setText(source);
    const std::string separator = Separator();
    {
        // Without the blocker, clear and the first addItem would emit currentIndexChanged and run
        // ShowSeries while the box is still being filled.
        const QSignalBlocker quiet(seriesChoice_);
        seriesChoice_->clear();
        for (std::size_t i = 0; i < data_->Set.size(); ++i) {
            const series::Series& s = data_->Set[i];
            // Series are numbered from 1 for the reader, while the box's index and data_->Set
            // count from 0.
            seriesChoice_->addItem(QStringLiteral("Серія %1: %2, партій: %3")
                                       .arg(i + 1)
                                       .arg(Limits(s, separator))
                                       .arg(static_cast<qulonglong>(s.Points.size())));
        }
    }
    QStringList refused;
    for (const std::string& why : data_->Refused) refused.append(Utf8(why));
    refused_->setText(refused.isEmpty() ? QString() : QStringLiteral("Не взято до серій:\n") + refused.join(QLatin1Char('\n')));
    refused_->setVisible(!refused.isEmpty());
    // The box already stands at its first entry, but its signal was blocked, so the view is filled
    // by a direct call. With no series, -1 asks for the empty view.
    ShowSeries(data_->Set.size() > 0 ? 0 : -1);
    // The keyboard starts in the table: arrows choose a batch, Enter opens it.
    table_->setFocus(Qt::OtherFocusReason);
}

void SeriesWindow::ShowPlace(const QString& address, const QString& how, bool editable, const QString& station) {
    // The place widgets are created together, so this one test covers them all; a window without
    // them ignores the call.
    if (!address_) return;
    address_->setText(address);
    address_->setReadOnly(!editable);
    addressHow_->setText(how);
    station_->setText(station);
}

// Returns false only when a date field holds something that is not a date, with the message in
// `why`; on success `why` is left untouched. After false `filter` may be partly filled, and the
// second date is not looked at if the first one fails. A window without filter fields gives an
// empty filter and true.
bool SeriesWindow::Filter(store::Filter& filter, QString& why) const {
    filter = {};
    if (!filterText_) return true;
    filter.IdentificationContains = filterText_->text().toStdString();
    const auto bound = [&why](QLineEdit* field, int days, std::string& out) {
        // An empty field sets no bound: `out` keeps the value from the reset above.
        if (field->text().trimmed().isEmpty()) return true;
        const QDate date = TypedDate(field->text());
        if (!date.isValid()) {
            why = QStringLiteral("«%1» — не дата: введіть її як ДД.ММ.РРРР.").arg(field->text().trimmed());
            return false;
        }
        // The shift is made on the calendar day before the conversion to UTC, so a day of 23 or 25
        // hours is still covered whole. For "05.03.2024" and a shift of 1 the bound is the local
        // start of 06.03.2024.
        out = DayStartUtc(date.addDays(days));
        return true;
    };
    // "до" takes its whole day: the bound is the next day's start.
    return bound(filterFrom_, 0, filter.AddedFrom) && bound(filterTo_, 1, filter.AddedBefore);
}

int SeriesWindow::CurrentSeries() const { return seriesChoice_->currentIndex(); }

// The change of index runs ShowSeries through the box's signal; choosing the index that is already
// current redraws nothing.
void SeriesWindow::SelectSeries(int index) { seriesChoice_->setCurrentIndex(index); }

void SeriesWindow::ShowSeries(int index) {
    // The old rows go first, because their tags may belong to a SeriesData that Show has just
    // replaced.
    table_->setRowCount(0);
    // Covers a call before the first Show, the -1 of an empty box and an index past the end. The
    // "no batches" text appears only when there is data without a series; in the other cases the
    // label is emptied.
    if (!data_ || index < 0 || static_cast<std::size_t>(index) >= data_->Set.size()) {
        for (SeriesChartView* chart : {mean_, s_, histogram_}) chart->SetImage(QImage());
        figures_->setText(data_ && data_->Set.size() == 0 ? QStringLiteral("Жодної партії для серій.") : QString());
        return;
    }
    const series::Series& s = data_->Set[static_cast<std::size_t>(index)];
    const std::string separator = Separator();
    // The images are drawn once per choice; painting, copying and saving then reuse them.
    mean_->SetImage(SeriesChartImage(DrawMeanChart(s, ViewChartWidth, ViewMeanHeight, separator)));
    s_->SetImage(SeriesChartImage(DrawSChart(s, ViewChartWidth, ViewSHeight, separator)));
    histogram_->SetImage(SeriesChartImage(DrawHistogram(s, ViewChartWidth, ViewHistogramHeight, separator)));
    FillFigures(s);
    FillTable(s);
}

// Works in two passes: it first gathers one value per stage for every line, then writes the lines
// out as table rows. Values of different stages are matched by position, not by name, so StageRows
// has to give the same rows in the same order for each stage.
void SeriesWindow::FillFigures(const series::Series& s) {
    // One column per stage, an index and its 95 % interval on one line.
    const std::string separator = Separator();
    struct Line {
        QString Name;
        QStringList Values;
    };
    std::vector<Line> lines;
    QStringList heads, missing;
    for (const series::Stage& stage : s.Stages) {
        heads << HtmlEscaped(series::StageName(stage.Label));
        const std::vector<TextRow> rows = series::StageRows(s, stage, separator);
        std::size_t line = 0;
        for (std::size_t i = 0; i < rows.size(); ++i, ++line) {
            QString value = HtmlEscaped(rows[i].Value);
            // The next row is this one's interval if its name is this name followed by a comma, as
            // "A, ..." after "A".
            const bool interval = i + 1 < rows.size() && rows[i + 1].Name.starts_with(std::string(rows[i].Name) + ",");
            if (interval) value += QStringLiteral(" <small>(%1)</small>").arg(HtmlEscaped(rows[++i].Value));
            // After an interval i has already moved on; `interval` then counts as 1 and leads back
            // to the main row's name. Only the first stage to reach a position adds the line.
            if (lines.size() <= line) lines.push_back({HtmlEscaped(rows[i - interval].Name), {}});
            lines[line].Values << value;
        }
        if (const std::string_view why = series::ChartsMissing(stage.Charts); !why.empty())
            missing << HtmlEscaped(series::StageName(stage.Label)) + QStringLiteral(": контрольні межі і правила не визначені (") +
                           HtmlEscaped(why) + QStringLiteral(")");
    }
    QString html =
        QStringLiteral("<table cellspacing=0 cellpadding=2><tr><th align=left>%1</th>").arg(Limits(s, separator).toHtmlEscaped());
    // Heads, names and values were escaped when they were gathered; escaping them again would show
    // the entities as text.
    for (const QString& head : heads) html += QStringLiteral("<th align=left>%1</th>").arg(head);
    html += QStringLiteral("</tr>");
    for (const Line& line : lines) {
        html += QStringLiteral("<tr><td>%1:</td>").arg(line.Name);
        for (const QString& value : line.Values) html += QStringLiteral("<td>%1</td>").arg(value);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    if (!missing.isEmpty()) html += missing.join(QStringLiteral("<br>"));
    figures_->setText(html);
}

void SeriesWindow::FillTable(const series::Series& s) {
    const std::string separator = Separator();
    table_->setRowCount(static_cast<int>(s.Points.size()));
    for (std::size_t i = 0; i < s.Points.size(); ++i) {
        const series::Point& point = s.Points[i];
        // BuildSeries made the tag from the batch's index, so the order of Batches must not change
        // while this set is shown.
        const SeriesBatch& batch = data_->Batches[point.Tag];
        const series::PointRow row = series::RowOfPoint(s, i, separator);
        const QString texts[Columns] = {
            Utf8(row.Number),  Utf8(batch.Batch.Identification), Utf8(row.N), Utf8(row.Mean), Utf8(row.S), Utf8(row.Z), Utf8(row.Rules),
            Utf8(batch.Source)};
        // Either condition alone turns the whole row red.
        const bool flagged = point.Rules != 0 || point.SOutside;
        QStringList words;
        for (const std::string& rule : series::RulesInWords(point.Rules, point.SOutside)) words.append(Utf8(rule));
        for (int column = 0; column < Columns; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // The row number cannot serve as the batch's index, since refused batches and those of
            // other series have no row here. LoadCurrentRow reads the tag back from this column.
            if (column == NumberColumn) item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(point.Tag));
            if (column != IdentificationColumn && column != SourceColumn) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (flagged) item->setForeground(QColor(200, 0, 0));
            if (column == RulesColumn && !words.isEmpty()) item->setToolTip(words.join(QLatin1Char('\n')));
            // The table owns the item from here on and deletes it when ShowSeries removes the
            // rows.
            table_->setItem(static_cast<int>(i), column, item);
        }
    }
    table_->resizeColumnsToContents();
    // Makes the first row current, so that Enter can open a batch before any arrow key is pressed.
    if (table_->rowCount() > 0) table_->setCurrentCell(0, 0);
}

void SeriesWindow::LoadCurrentRow() {
    const int row = table_->currentRow();
    // The current row is -1 while the table is empty.
    if (!data_ || row < 0 || !load_) return;
    // The item exists for each row, because FillTable sets every column.
    const auto tag = table_->item(row, NumberColumn)->data(Qt::UserRole).toULongLong();
    if (tag < data_->Batches.size()) load_(data_->Batches[tag].Batch);
}

bool SeriesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Enter on the numeric keypad arrives with KeypadModifier, so that flag is masked out
        // first; Enter with Ctrl, Shift or Alt is left to the table. Returning true keeps the
        // table from handling the key as well.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            LoadCurrentRow();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Prefers the chart whose menu is open, then the one with the focus, then the mean chart, so a
// shortcut pressed in the table acts on the mean chart.
SeriesChartView* SeriesWindow::TargetChart() const {
    if (menuChart_) return menuChart_;
    // The chart that has the focus in this window, even while another window is active.
    for (SeriesChartView* chart : {mean_, s_, histogram_})
        if (focusWidget() == chart) return chart;
    return mean_;
}

// The image is null until a series has been shown, and again when there is none to show.
QImage SeriesWindow::ChartImage(Chart chart) const {
    switch (chart) {
        case Chart::Mean:
            return mean_->Image();
        case Chart::S:
            return s_->Image();
        case Chart::Histogram:
            break;
    }
    return histogram_->Image();
}

QString SeriesWindow::ChartFileName(const SeriesChartView& chart) const {
    // The views are compared by address, so `chart` must be one of this window's own three. For
    // the second series the mean chart gives "серія-2-xbar"; no extension is added here.
    const QString kind = &chart == mean_ ? QStringLiteral("xbar") : &chart == s_ ? QStringLiteral("s") : QStringLiteral("histogram");
    return QStringLiteral("серія-%1-%2").arg(CurrentSeries() + 1).arg(kind);
}

void SeriesWindow::CopyChart() {
    const SeriesChartView* chart = TargetChart();
    // With no series shown the image is null, and the clipboard keeps what it held.
    if (!chart->Image().isNull()) QGuiApplication::clipboard()->setImage(chart->Image());
}

void SeriesWindow::SaveChart() {
    const SeriesChartView* chart = TargetChart();
    // Writing the picture is left to the callback, which gets this window, the image and the name
    // without an extension.
    if (!chart->Image().isNull() && save_) save_(this, chart->Image(), ChartFileName(*chart));
}

}  // namespace brv
