// The series views: a file of several batches opens "Серії партій" beside
// the form, the history's batches open "Історія партій"; a row of either
// goes into the form as one step that Ctrl+Z takes back; the batch on screen
// goes into the history once.
#include <sqlite3.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

#include "GuiFixture.h"
#include "app/SeriesWindow.h"
#include "store/History.h"

namespace brv::gui {
namespace {

// A batch of 15 sizes about `base` (thousandths of a millimetre): seven
// 0,010 below, `base` itself and seven 0,010 above, so that its mean is
// `base` and its S is 0,0100 exactly as a hand computes it.
QByteArray Row(const QString& identification, int dmin, int dmax, int base) {
    const auto mm = [](int thousandths) { return QString("%1,%2").arg(thousandths / 1000).arg(thousandths % 1000, 3, 10, QChar('0')); };
    QStringList cells{identification, mm(dmin), mm(dmax)};
    for (int k = 0; k < 7; ++k) cells << mm(base - 10);
    cells << mm(base);
    for (int k = 0; k < 7; ++k) cells << mm(base + 10);
    return cells.join(';').toUtf8() + "\n";
}

// Field texts and check boxes: what a batch in the form is.
QStringList FormFields(const TForm1& w) {
    QStringList lines;
    for (int f = 1; f <= 28; ++f) lines << QString("Edit%1 \"%2\"%3").arg(f).arg(w.Edit(f)->text(), w.Edit(f)->isEnabled() ? "" : " off");
    for (int k = 16; k <= 25; ++k) lines << QString("CheckBox%1 %2").arg(k).arg(w.CheckBox(k)->isChecked());
    return lines;
}

QStringList TableColumn(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
    return texts;
}

class SeriesViewTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    SeriesWindow* OpenSeries(const QByteArray& bytes) {
        EXPECT_TRUE(form->Commands().OpenMeasurementsFile(WriteFile("shifts.csv", bytes)));
        SeriesWindow* window = form->Commands().Series();
        EXPECT_NE(window, nullptr);
        return window;
    }
    QTableWidget* Table(SeriesWindow* window) const { return window->findChild<QTableWidget*>("BatchTable"); }
    // A field's text replaced as by a paste (keyClicks types Latin letters only).
    void Put(int field, const QString& text) {
        form->Edit(field)->selectAll();
        form->Edit(field)->insert(text);
    }

    QTemporaryDir dir;
};

// Two series (by their limits), the first of four batches whose means and S
// are known by construction, and a row whose size is not a number.
const QByteArray Shifts = "Ідентифікація;Dmin;Dmax;D1\n" + Row("А-1", 20000, 20200, 20100) + Row("Б-1", 19900, 20100, 20000) +
                          Row("А-2", 20000, 20200, 20110) + Row("А-3", 20000, 20200, 20090) +
                          Row("А-4", 20000, 20200, 20120).replace(";20,130\n", ";20,13O\n") + Row("А-5", 20000, 20200, 20120) +
                          Row("Б-2", 19900, 20100, 20020);

TEST_F(SeriesViewTest, AFileOfSeveralBatchesOpensItsSeriesWithTheirFigures) {
    const QStringList before = FormFields(*form);
    SeriesWindow* window = OpenSeries(Shifts);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Серії партій");
    EXPECT_EQ(FormFields(*form), before) << "opening a series changes no field";
    EXPECT_TRUE(messages.empty());

    auto* choice = window->findChild<QComboBox*>("SeriesChoice");
    ASSERT_EQ(choice->count(), 2);
    EXPECT_TRUE(choice->itemText(0).contains("Dmin 20,0000 мм, Dmax 20,2000 мм")) << choice->itemText(0).toStdString();
    EXPECT_TRUE(choice->itemText(1).contains("Dmin 19,9000 мм, Dmax 20,1000 мм")) << choice->itemText(1).toStdString();

    QTableWidget* table = Table(window);
    EXPECT_EQ(TableColumn(*table, 1), QStringList({"А-1", "А-2", "А-3", "А-5"}));
    EXPECT_EQ(TableColumn(*table, 2), QStringList({"15", "15", "15", "15"}));
    EXPECT_EQ(TableColumn(*table, 3), QStringList({"20,1000", "20,1100", "20,0900", "20,1200"}));
    EXPECT_EQ(TableColumn(*table, 4), QStringList({"0,0100", "0,0100", "0,0100", "0,0100"}));
    // z = (x̄ − X̿) / (σ̂ / √15): −1,90, 1,90, −5,71 and 5,71; beyond 3 is rule 1.
    EXPECT_EQ(TableColumn(*table, 5), QStringList({"-1,90", "1,90", "-5,71", "5,71"}));
    EXPECT_EQ(TableColumn(*table, 6), QStringList({"—", "—", "1", "1"}));
    EXPECT_EQ(TableColumn(*table, 7), QStringList({"рядок 2", "рядок 4", "рядок 5", "рядок 7"}));

    // X̿ = 20,105; σ̂ = 0,0100 / c4(15) = 0,0101800; the overall S of the 60
    // sizes about X̿ is √((4·14·0,0001 + 15·0,0005) / 59) = 0,0149008.
    const QString figures = window->findChild<QLabel*>("SeriesFigures")->text();
    for (const char* part :
         {"20,1050 мм", "0,01018 мм", "0,01490 мм", "Cp:</td><td>3,27 ", "Cpk:</td><td>3,11 ", "Pp:</td><td>2,24 ", "Ppk:</td><td>2,13 "})
        EXPECT_TRUE(figures.contains(QString::fromUtf8(part))) << part << "\n" << figures.toStdString();

    const QString refused = window->findChild<QLabel*>("SeriesRefused")->text();
    EXPECT_TRUE(refused.contains("Файл «shifts.csv», рядок 6, клітинка 18: D15 «20,13O»")) << refused.toStdString();

    // The charts are the core's, drawn at the view's size: the X̄ chart has its points in blue.
    const QImage mean = window->ChartImage(SeriesWindow::Chart::Mean);
    ASSERT_FALSE(mean.isNull());
    EXPECT_GT(mean.width(), 600);
    bool blue = false;
    for (int y = 0; y < mean.height() && !blue; ++y)
        for (int x = 0; x < mean.width() && !blue; ++x) blue = mean.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue);
    EXPECT_FALSE(window->ChartImage(SeriesWindow::Chart::S).isNull());
    EXPECT_FALSE(window->ChartImage(SeriesWindow::Chart::Histogram).isNull());

    window->SelectSeries(1);
    EXPECT_EQ(TableColumn(*table, 1), QStringList({"Б-1", "Б-2"}));
    EXPECT_EQ(TableColumn(*table, 3), QStringList({"20,0000", "20,0200"}));
}

TEST_F(SeriesViewTest, ARowGoesIntoTheFormAsOneStepThatCtrlZTakesBack) {
    Put(26, "Перед відкриттям");
    const QStringList before = FormFields(*form);
    SeriesWindow* window = OpenSeries(Shifts);
    ASSERT_NE(window, nullptr);
    QTableWidget* table = Table(window);

    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "double click");
        table->setFocus();
        if (byEnter) {
            table->setCurrentCell(1, 0);
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            const QRect cell = table->visualRect(table->model()->index(2, 1));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        const QString id = byEnter ? "А-2" : "А-3", low = byEnter ? "20,100" : "20,080", high = byEnter ? "20,120" : "20,100";
        EXPECT_EQ(form->Edit(26)->text(), id);
        EXPECT_EQ(form->Edit(27)->text(), "20,000");
        EXPECT_EQ(form->Edit(28)->text(), "20,200");
        for (int f = 1; f <= 7; ++f) EXPECT_EQ(form->Edit(f)->text(), low) << f;
        for (int f = 9; f <= 15; ++f) EXPECT_EQ(form->Edit(f)->text(), high) << f;
        for (int k = 16; k <= 25; ++k) {
            EXPECT_FALSE(form->CheckBox(k)->isChecked()) << k;
            EXPECT_FALSE(form->Edit(k)->isEnabled()) << k;
        }
        // The batch computes in the form as in the table.
        Calculate();
        EXPECT_TRUE(form->Control("Label79")->isVisible());

        QTest::keyClick(form->Edit(1), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(FormFields(*form), before);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SeriesViewTest, ChartsAreCopiedAndSavedAsTheFormsChartIs) {
    SeriesWindow* window = OpenSeries(Shifts);
    ASSERT_NE(window, nullptr);
    window->findChild<QWidget*>("SChart")->setFocus();
    QGuiApplication::clipboard()->clear();
    window->findChild<QAction*>("CopySeriesChartAction")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              window->ChartImage(SeriesWindow::Chart::S).convertToFormat(QImage::Format_RGB32));

    const QString path = dir.filePath("s.png");
    QString suggested;
    form->Commands().SetFileChooser([&](QWidget*, const FileRequest& request) {
        suggested = request.Suggested;
        return path;
    });
    window->findChild<QAction*>("SaveSeriesChartAction")->trigger();
    EXPECT_TRUE(suggested.endsWith(QString("серія-1-s_%1.png").arg(QDate::currentDate().toString("yyyy-MM-dd"))))
        << suggested.toStdString();
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              window->ChartImage(SeriesWindow::Chart::S).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SeriesViewTest, AFileOfOneBatchStillGoesIntoTheForm) {
    EXPECT_TRUE(form->Commands().OpenMeasurementsFile(WriteFile("one.csv", "# one batch\n" + Row("А-1", 20000, 20200, 20100))));
    EXPECT_EQ(form->Commands().Series(), nullptr);
    EXPECT_EQ(form->Edit(26)->text(), "А-1");
}

TEST_F(SeriesViewTest, AFileWithoutABatchToTakeChangesNothingAndSaysWhy) {
    const QStringList before = FormFields(*form);
    EXPECT_FALSE(form->Commands().OpenMeasurementsFile(WriteFile("bad.csv", "a;1\nb;2\n")));
    EXPECT_EQ(FormFields(*form), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("«bad.csv»")) << messages[0].toStdString();
    EXPECT_EQ(form->Commands().Series(), nullptr);
}

// The history lives where BRV_HISTORY says, in a folder of the test's own.
class HistoryViewTest : public SeriesViewTest {
protected:
    void SetUp() override {
        SeriesViewTest::SetUp();
        address = dir.filePath("history.sqlite");
        qputenv("BRV_HISTORY", QFile::encodeName(address));
        form->Commands().SetHistorySettingsStore([this] { return settings; }, [this](const HistorySettings& s) { settings = s; });
    }
    void TearDown() override {
        qunsetenv("BRV_HISTORY");
        SeriesViewTest::TearDown();
    }
    // Types the identification, calculates and adds the batch with Ctrl+D.
    void CalculateAndAdd(const QString& identification) {
        Put(26, identification);
        Calculate();
        QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    }
    // What the history holds, read with the store's own reader.
    std::vector<store::StoredBatch> Stored() const {
        store::Error error;
        store::OpenOptions options;
        options.Create = false;
        auto history = store::OpenHistory(address.toStdString(), options, error);
        std::vector<store::StoredBatch> batches;
        if (!history) {
            ADD_FAILURE() << "the history cannot be opened";
            return batches;
        }
        EXPECT_TRUE(history->Read(
            {}, [&](const store::StoredBatch& b) { return batches.push_back(b), true; }, error));
        return batches;
    }
    void Filter(SeriesWindow* window, const QString& text, const QString& from, const QString& to) {
        window->findChild<QLineEdit*>("FilterText")->setText(text);
        window->findChild<QLineEdit*>("FilterFrom")->setText(from);
        window->findChild<QLineEdit*>("FilterTo")->setText(to);
        QTest::mouseClick(window->findChild<QPushButton*>("FilterButton"), Qt::LeftButton);
    }

    // A history as a later BRV might leave it: this one's layout with a higher version.
    void MakeNewerHistory(const QString& place) {
        {
            store::Error error;
            ASSERT_NE(store::OpenHistory(place.toStdString(), {}, error), nullptr);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(place).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE brv_schema_version SET version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    QString address;
    HistorySettings settings{QString(), QStringLiteral("Дільниця 2")};
};

TEST_F(HistoryViewTest, TheBatchOnScreenIsAddedOnceAndTheSecondTimeSaysItIsThere) {
    // Nothing calculated: nothing to add.
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(QFile::exists(address));

    CalculateAndAdd("Вал \"1\"; DROP TABLE brv_batches;--");
    QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].contains("додано до історії «" + address + "»")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("вже є в історії")) << messages[1].toStdString();

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Texts.Identification, "Вал \"1\"; DROP TABLE brv_batches;--");
    EXPECT_EQ(stored[0].Texts.LowerLimit, "20,00");
    EXPECT_EQ(stored[0].Texts.UpperLimit, "20,70");
    EXPECT_EQ(static_cast<int>(stored[0].Texts.Sizes.size()), 25);
    EXPECT_EQ(stored[0].Texts.Sizes[0], form->Edit(1)->text().toStdString());
    EXPECT_TRUE(stored[0].From.FromWindow());
    EXPECT_EQ(stored[0].Station, "Дільниця 2");

    // The entry is in the chart's menu, enabled with the results, and goes with them.
    auto* add = form->findChild<QAction*>("AddToHistoryAction");
    EXPECT_TRUE(form->findChild<QMenu*>("ChartMenu")->actions().contains(add));
    EXPECT_TRUE(add->isEnabled());
    Type(1, "20,5");
    EXPECT_FALSE(add->isEnabled());
}

TEST_F(HistoryViewTest, TheHistoryViewFiltersByIdentificationAndDateAndLoadsARow) {
    for (const char* id : {"Вал 1", "Втулка 7", "Вал 2"}) CalculateAndAdd(id);
    ASSERT_EQ(messages.size(), 3u);
    messages.clear();

    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
    SeriesWindow* window = form->Commands().History();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Історія партій");
    auto* where = window->findChild<QLineEdit*>("HistoryAddress");
    EXPECT_EQ(where->text(), address);
    EXPECT_TRUE(where->isReadOnly()) << "BRV_HISTORY overrides the setting";
    EXPECT_TRUE(window->findChild<QLabel*>("HistoryAddressSource")->text().contains("BRV_HISTORY"));
    QTableWidget* table = Table(window);
    EXPECT_EQ(TableColumn(*table, 1), QStringList({"Вал 1", "Втулка 7", "Вал 2"}));
    EXPECT_TRUE(table->item(0, 7)->text().contains("Дільниця 2")) << table->item(0, 7)->text().toStdString();

    const QString today = QDate::currentDate().toString("dd.MM.yyyy"), tomorrow = QDate::currentDate().addDays(1).toString("dd.MM.yyyy"),
                  yesterday = QDate::currentDate().addDays(-1).toString("dd.MM.yyyy");
    struct Case {
        QString Text, From, To;
        QStringList Shown;
    };
    const Case cases[] = {
        {"Вал", "", "", {"Вал 1", "Вал 2"}},
        {"тулка", today, today, {"Втулка 7"}},
        {"", tomorrow, "", {}},
        {"", "", yesterday, {}},
        {"", yesterday, QDate::currentDate().toString("yyyy-MM-dd"), {"Вал 1", "Втулка 7", "Вал 2"}},
        {"вал", "", "", {}},  // exactly as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Text + " " + c.From + " " + c.To).toStdString());
        Filter(window, c.Text, c.From, c.To);
        EXPECT_EQ(table->rowCount() == 0 ? QStringList() : TableColumn(*table, 1), c.Shown);
    }
    EXPECT_TRUE(messages.empty());

    Filter(window, "", "32.13.2026", "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("«32.13.2026» — не дата")) << messages[0].toStdString();

    Filter(window, "Втулка", "", "");
    Put(26, "інша");
    const QStringList before = FormFields(*form);
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Enter);
    EXPECT_EQ(form->Edit(26)->text(), "Втулка 7");
    QTest::keyClick(form->Edit(26), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FormFields(*form), before);
}

TEST_F(HistoryViewTest, AHistoryThatCannotBeOpenedIsReportedInUkrainian) {
    struct Case {
        const char* Name;
        QByteArray Bytes;  // the file at the history's place; a folder when empty
        const char* Says;
    };
    const Case cases[] = {
        {"not a database", QByteArray("Ідентифікація;Dmin;Dmax\n").repeated(200), "це не база даних SQLite"},
        {"a folder", QByteArray(), "не вдалося відкрити файл"},
        {"newer", "newer", "створена новішою версією BRV (схема 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString place = dir.filePath(c.Name);
        if (c.Bytes.isEmpty())
            ASSERT_TRUE(QDir(dir.path()).mkpath(c.Name));
        else if (c.Bytes == "newer")
            ASSERT_NO_FATAL_FAILURE(MakeNewerHistory(place));
        else
            WriteFile(c.Name, c.Bytes);
        qputenv("BRV_HISTORY", QFile::encodeName(place));
        messages.clear();
        CalculateAndAdd("Вал 1");
        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        ASSERT_EQ(messages.size(), 2u);
        for (const QString& message : messages) EXPECT_TRUE(message.contains(QString::fromUtf8(c.Says))) << message.toStdString();
        if (!c.Bytes.isEmpty() && c.Bytes != "newer") {
            QFile file(place);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.Bytes) << "left as it is";
        }
    }
}

TEST_F(HistoryViewTest, WhereTheHistoryLivesIsASettingThatTheEnvironmentOverrides) {
    qunsetenv("BRV_HISTORY");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const auto where = [this] { return form->Commands().History()->findChild<QLineEdit*>("HistoryAddress"); };
    const auto how = [this] { return form->Commands().History()->findChild<QLabel*>("HistoryAddressSource")->text(); };

    // Nothing set: the default file, its folders made on first use.
    const QString byDefault = dir.filePath("data/brv/history.sqlite");
    CalculateAndAdd("Вал 1");
    EXPECT_TRUE(QFile::exists(byDefault));
    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(where()->text(), byDefault);
    EXPECT_FALSE(where()->isReadOnly());
    EXPECT_TRUE(how().contains("типове місце")) << how().toStdString();
    EXPECT_EQ(Table(form->Commands().History())->rowCount(), 1);

    // Another place and station typed in the view and kept.
    const QString chosen = dir.filePath("chosen.sqlite");
    where()->setText(chosen);
    form->Commands().History()->findChild<QLineEdit*>("HistoryStation")->setText("Дільниця 5");
    QTest::mouseClick(form->Commands().History()->findChild<QPushButton*>("HistorySettingsButton"), Qt::LeftButton);
    EXPECT_EQ(settings.Address, chosen);
    EXPECT_EQ(settings.Station, "Дільниця 5");
    EXPECT_TRUE(how().contains("налаштувань")) << how().toStdString();
    EXPECT_EQ(Table(form->Commands().History())->rowCount(), 0);
    CalculateAndAdd("Вал 2");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains("додано до історії «" + chosen + "»")) << messages[1].toStdString();
    EXPECT_EQ(TableColumn(*Table(form->Commands().History()), 1), QStringList{"Вал 2"}) << "the view follows an addition";

    // A password never goes into the settings, nor into a message.
    messages.clear();
    where()->setText("postgresql://brv:s3cr3t@localhost/brv_history");
    QTest::mouseClick(form->Commands().History()->findChild<QPushButton*>("HistorySettingsButton"), Qt::LeftButton);
    EXPECT_EQ(settings.Address, chosen);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("містить пароль")) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains("s3cr3t"));

    // The environment overrides the setting.
    qputenv("BRV_HISTORY", QFile::encodeName(address));
    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(where()->text(), address);
    EXPECT_TRUE(where()->isReadOnly());

    if (hadDataHome)
        qputenv("XDG_DATA_HOME", dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace brv::gui
