// The chart and the results out of the window: the chart's context menu and
// the window shortcuts, what they put on the clipboard or into a file, and
// that they are there only while results are shown.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>

#include "GuiFixture.h"

namespace brv::gui {
namespace {

const char* const ResultEntries[] = {"CopyChartAction", "SaveChartAction", "CopyResultsAction", "SaveReportAction"};

class WindowExportTest : public GuiTest {
protected:
    QAction* Entry(const char* name) const { return Find<QAction>(name); }
    bool EntriesEnabled() const {
        bool all = true, none = true;
        for (const char* name : ResultEntries) (Entry(name)->isEnabled() ? none : all) = false;
        EXPECT_TRUE(all || none) << "the result entries disagree";
        return all;
    }
    // A window shortcut typed while a size field has the focus.
    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier) {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Edit(5)->setFocus();
        QTest::keyClick(Edit(5), key, modifiers);
    }
    // Default sizes with D1 below Dmin, so that every caption of the chart shows.
    void CalculateShowingEveryCaption() {
        Edit(26)->setText("Петренко");
        Type(1, "19,90");
        Calculate();
        ASSERT_TRUE(Find("Label85")->isVisible());
    }
    // The chart area must be the canvas where no caption lies and each visible caption where it lies.
    void ExpectChartArea(const QImage& picture) const {
        ASSERT_EQ(picture.size(), QSize(1129, 505));
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        QWidget* chart = form->Image3();
        std::vector<QWidget*> captions;
        for (QWidget* w : chart->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w != chart && w->isVisible() && w->geometry().intersects(chart->geometry())) captions.push_back(w);
        ASSERT_GE(captions.size(), 17u);  // z0..z10, D, ", мм", T, two reject zones, good parts, the symbol
        int checked = 0;
        for (QWidget* caption : captions) {
            const QImage own = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint at = caption->pos() - chart->pos();
            for (int y = 0; y < own.height(); ++y)
                for (int x = 0; x < own.width(); ++x)
                    if (image.rect().contains(at + QPoint(x, y))) {
                        ASSERT_EQ(image.pixel(at + QPoint(x, y)), own.pixel(x, y))
                            << caption->objectName().toStdString() << " " << x << "," << y;
                        ++checked;
                    }
        }
        EXPECT_GT(checked, 5000);
        const auto covered = [&](int x, int y) {
            for (QWidget* c : captions)
                if (c->geometry().contains(chart->pos() + QPoint(x, y))) return true;
            return false;
        };
        for (int y = 0; y < 505; ++y)
            for (int x = 0; x < 1129; ++x) {
                if (covered(x, y)) continue;
                ASSERT_EQ(image.pixel(x, y), ChartPixel(x, y)) << x << "," << y;
            }
    }
};

TEST_F(WindowExportTest, ResultEntriesAreEnabledOnlyWhileResultsAreShown) {
    EXPECT_FALSE(EntriesEnabled()) << "at start";
    Calculate();
    EXPECT_FALSE(EntriesEnabled()) << "after the gate stopped the calculation";
    Edit(26)->setText("Петренко");
    Calculate();
    EXPECT_TRUE(EntriesEnabled()) << "after a calculation";
    QTest::keyClicks(Edit(3), "5");
    EXPECT_FALSE(EntriesEnabled()) << "after typing";
    Calculate();
    ASSERT_TRUE(EntriesEnabled());
    QTest::mouseClick(Check(25), Qt::LeftButton);
    EXPECT_FALSE(EntriesEnabled()) << "after a check box click";

    // A disabled entry's shortcut leaves the clipboard alone.
    QGuiApplication::clipboard()->setText("before");
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_R));
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_C));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // A fault after the gate leaves partial results: nothing to export.
    for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 28}) Type(f, "20,00");
    Calculate();
    ASSERT_EQ(RecordedErrors(), std::vector<QString>{"Floating point division by zero."});
    EXPECT_FALSE(EntriesEnabled()) << "after a fault";
}

TEST_F(WindowExportTest, CopyChartPutsTheChartAreaWithItsCaptionsOnTheClipboard) {
    ASSERT_NO_FATAL_FAILURE(CalculateShowingEveryCaption());
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_C));
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    ExpectChartArea(QGuiApplication::clipboard()->image());
}

TEST_F(WindowExportTest, CopyResultsGivesOneNameTabValueRowPerFigure) {
    Edit(26)->setText("Петренко");
    Type(2, "20.20");                              // typed with a point
    Type(3, "  20,20");                            // leading blanks
    QTest::mouseClick(Check(19), Qt::LeftButton);  // n = 18
    Calculate();
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_R));
    const QStringList rows = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QMap<QString, QString> values;
    for (const QString& row : rows) {
        const QStringList cells = row.split('\t');
        ASSERT_EQ(cells.size(), 2) << row.toStdString();
        values.insert(cells[0], cells[1]);
    }
    const QStringList head = rows.mid(0, 2);
    EXPECT_EQ(head, (QStringList{"Ідентифікаційні дані користувача\tПетренко", "n\t18"}));
    EXPECT_EQ(rows[2], "D1, мм\t20,10");
    EXPECT_EQ(rows[3], "D2, мм\t20,20");
    EXPECT_EQ(rows[4], "D3, мм\t20,20");
    EXPECT_EQ(rows[19], "D18, мм\t20,50");
    EXPECT_EQ(rows[20], "Dmin, мм\t20,00");
    EXPECT_EQ(rows[21], "Dmax, мм\t20,70");
    EXPECT_FALSE(values.contains("D19, мм"));
    // The figures with the digits their captions show, without "=" that a spreadsheet would take for a formula.
    EXPECT_EQ(Caption("Label79"), "= 20,353 мм");
    EXPECT_EQ(values.value("Поле допуску T, мм"), "0,700");
    EXPECT_EQ(values.value("Середнє арифметичне значення, мм"), "20,353");
    EXPECT_EQ(values.value("Середньоквадратичне відхилення S, мм"), Caption("Label80").mid(2).chopped(3));
    EXPECT_EQ(values.value("Поле розсіювання 6S, мм"), Caption("Label81").mid(2).chopped(3));
    // D1..D18 of the defaults: mean 20.3528, S 0.10775; Pp = 0.7 / 6S, Ppk = (mean - Dmin) / 3S by hand.
    EXPECT_EQ(values.value("Індекс продуктивності процесу Pp"), "1,08");
    EXPECT_EQ(values.value("Індекс продуктивності процесу Ppk"), "1,07");
    EXPECT_TRUE(values.contains("Очікувана частка нижче Dmin"));
    EXPECT_TRUE(values.contains("Очікувана частка вище Dmax"));
    EXPECT_EQ(values.value("Висновок"), "Процес умовно придатний (1,00 ≤ Ppk < 1,33)");
}

// Limits not ordered, then equal sizes: the copied results keep their rows,
// say "не визначено" where a figure is not defined and why in the verdict,
// and the four results stay as the window shows them.
TEST_F(WindowExportTest, CopiedResultsSayWhichCapabilityFiguresAreNotDefined) {
    struct Row {
        const char* Name;
        const char* Size;  // every size, or the defaults when null
        const char* Lower;
        const char* Upper;
        const char* Counts;
        const char* Verdict;
    };
    const Row rows[] = {
        {"LimitsSwapped", nullptr, "20,70", "20,00", "не визначено", "Придатність не визначена: Dmax не більший за Dmin"},
        {"EqualSizes", "20,05", "20,00", "20,70", "0 / 15 / 0", "Придатність не визначена: розкид розмірів нульовий (S = 0)"},
    };
    Edit(26)->setText("Петренко");
    QTest::mouseClick(Check(16), Qt::LeftButton);  // n = 15
    for (const Row& row : rows) {
        if (row.Size)
            for (int field = 1; field <= 15; ++field) Type(field, row.Size);
        Type(27, row.Lower);
        Type(28, row.Upper);
        Calculate();
        ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_R));
        QMap<QString, QString> values;
        for (const QString& line : QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts))
            values.insert(line.section('\t', 0, 0), line.section('\t', 1));
        EXPECT_EQ(values.value("n"), "15") << row.Name;
        EXPECT_EQ(values.value("Середньоквадратичне відхилення S, мм"), Caption("Label80").mid(2).chopped(3)) << row.Name;
        for (const char* name : {"Індекс продуктивності процесу Pp", "Індекс продуктивності процесу Ppk", "Ppk, довірчий інтервал 95 %",
                                 "Очікувана частка нижче Dmin"})
            EXPECT_EQ(values.value(name), "не визначено") << row.Name << " " << name;
        EXPECT_EQ(values.value("Деталей нижче Dmin / у межах / вище Dmax"), row.Counts) << row.Name;
        EXPECT_EQ(values.value("Висновок"), row.Verdict) << row.Name;
    }
}

TEST_F(WindowExportTest, SaveChartWritesThePngNamedFromTheIdentificationAndDate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<FileRequest> requests;
    QString answer;
    form->Commands().SetToday([] { return QDate(2025, 3, 14); });
    form->Commands().SetFileChooser([&](QWidget*, const FileRequest& r) {
        requests.push_back(r);
        return answer;
    });
    Edit(26)->setText("ТОВ \"Деталь\": партія 7/2");
    Type(1, "19,90");
    Calculate();
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_C));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);

    answer = dir.filePath("chart");  // no suffix: .png is added
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_S));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Kind, FileRequest::Kind::Save);
    EXPECT_EQ(QFileInfo(requests[0].Suggested).fileName(), "ТОВ_Деталь_партія_7_2_2025-03-14.png");
    const QImage saved(dir.filePath("chart.png"), "PNG");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), copied);

    // The next dialog opens where the last file went; a cancelled one writes nothing.
    answer.clear();
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_S));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(QFileInfo(requests[1].Suggested).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.png"});
    EXPECT_TRUE(messages.empty());

    // A file that cannot be written is reported.
    answer = dir.filePath("missing/chart.png");
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_S));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("missing/chart.png")) << messages[0].toStdString();
}

TEST_F(WindowExportTest, SaveReportWritesTheBatchOnScreenAsAOnePagePdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<FileRequest> requests;
    form->Commands().SetToday([] { return QDate(2025, 3, 14); });
    form->Commands().SetFileChooser([&](QWidget*, const FileRequest& r) {
        requests.push_back(r);
        return dir.filePath("report");
    });
    Edit(26)->setText("Партія 7");
    Type(2, "20.20");  // shown as typed
    QTest::mouseClick(Check(19), Qt::LeftButton);
    Calculate();
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_P));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(QFileInfo(requests[0].Suggested).fileName(), "Партія_7_2025-03-14.pdf");
    EXPECT_TRUE(messages.empty());

    QProcess text;
    text.start("pdftotext", {"-layout", dir.filePath("report.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(600000) && text.exitCode() == 0) << "pdftotext (poppler-utils) failed";
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(page.count('\f'), 1) << "one page";
    // Whatever the layout, the page carries this batch: its inputs, the four captions, the capability figures.
    for (const QString& part :
         {QString("Партія 7"), QString("14.03.2025"), QString("n = 18"), QString("20.20"), QString("= 0,700 мм"), Caption("Label79"),
          Caption("Label80"), Caption("Label81"), QString("1,08"), QString("1,07"), QString("Процес умовно придатний")})
        EXPECT_TRUE(page.contains(part)) << part.toStdString();
    EXPECT_FALSE(page.contains("20,60")) << "D19 is not in the batch";

    // A report that cannot be written is reported, and nothing is left behind.
    form->Commands().SetFileChooser([&](QWidget*, const FileRequest&) { return dir.filePath("missing/report.pdf"); });
    ASSERT_NO_FATAL_FAILURE(Shortcut(Qt::Key_P));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("missing/report.pdf")) << messages[0].toStdString();
}

TEST_F(WindowExportTest, RightClickOnTheChartOpensTheChartMenuElsewhereTheMeasurementsMenu) {
    ASSERT_NO_FATAL_FAILURE(CalculateShowingEveryCaption());
    // A right click as the window system reports it: a context menu event where the pointer is.
    const auto menuAt = [](QWidget* w, QPoint at) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList entries;
        if (menu) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) entries << a->text() + (a->isEnabled() ? "" : " (off)");
            menu->close();
        }
        return entries;
    };
    const QStringList chartMenu{"Копіювати графік", "Зберегти графік…", "Копіювати результати", "Зберегти звіт (PDF)…"};
    const QStringList fileMenu{"Відкрити вимірювання…", "Зберегти вимірювання…"};
    EXPECT_EQ(menuAt(form->Image3(), {600, 100}), chartMenu);
    EXPECT_EQ(menuAt(Find("z3"), {2, 2}), chartMenu) << "a caption over the chart";
    EXPECT_EQ(menuAt(Find("GroupBox1"), {60, 5}), fileMenu);
    EXPECT_EQ(menuAt(Find("Label92"), {2, 2}), fileMenu);
    EXPECT_EQ(menuAt(Find("BitBtn1"), {5, 5}), fileMenu);
    EXPECT_EQ(menuAt(Find<QScrollArea>("ScrollArea")->viewport(), {100, 705}), fileMenu) << "below the laid-out area";

    QTest::keyClicks(Edit(2), "0");
    const QStringList off = menuAt(form->Image3(), {600, 100});
    EXPECT_EQ(
        off, (QStringList{"Копіювати графік (off)", "Зберегти графік… (off)", "Копіювати результати (off)", "Зберегти звіт (PDF)… (off)"}));
}

}  // namespace
}  // namespace brv::gui
