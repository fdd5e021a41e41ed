// Measurements into the window: a batch file opened or dropped, the fields
// saved as one, and a column pasted into the size fields. Whatever comes in
// must leave the window as if the user had typed it, drop nothing without a
// word, and go back in one step with Ctrl+Z.
#include <sys/stat.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "Fakes.h"
#include "FifoWatchdog.h"
#include "GuiFixture.h"

namespace brv::gui {
namespace {

// The tests drive a real window and judge it mostly by text: Snapshot() turns inputs and results
// into lines, a file, drop, paste or undo goes through, and the lines are compared with those
// taken earlier or from a second window. MeasurementsTest adds scratch files, a scripted file
// chooser and the ways to paste, while Row() and Column() make the batch contents. Many tests loop
// over cases and call SetUp() again to get a fresh window, so whatever was set on the previous
// window must be set anew. The controls named here are those whose visibility Snapshot() records
// as results.
const char* const ResultControls[] = {"z0",      "z5",      "z10",     "Label79", "Label80", "Label81", "Label82",
                                      "Label84", "Label85", "Label86", "Label87", "Label95", "Label99", "Image4"};

// Everything a user can see or reach of the window's inputs and results, one line per control.
QStringList Snapshot(const TForm1& w) {
    QStringList lines;
    // Fields 1 to 25 hold the sizes D1 to D25, 26 the identification, 27 Dmin and 28 Dmax. Colour
    // and tooltip are recorded too, so a red mark or its hint that appears or vanishes makes two
    // snapshots differ.
    for (int f = 1; f <= 28; ++f) {
        const TEdit* e = w.Edit(f);
        lines << QString("Edit%1 \"%2\"%3 colour %4 tip \"%5\"")
                     .arg(f)
                     .arg(e->text(), e->isEnabled() ? "" : " off")
                     .arg(e->Color(), 0, 16)
                     .arg(e->toolTip());
    }
    for (int k = 16; k <= 25; ++k) lines << QString("CheckBox%1 %2").arg(k).arg(w.CheckBox(k)->isChecked());
    // isHidden() tells whether the control itself was hidden, while isVisible() would also turn
    // false with a hidden parent and so say less about the results.
    for (const char* name : ResultControls) lines << QString("%1 %2").arg(name).arg(w.Control(name)->isHidden() ? "hidden" : "shown");
    const Canvas& c = w.Image3()->canvas();
    // The chart enters the snapshot as one number, the count of pixels equal to 0xFFFFFFFF, which
    // changes when a drawing covers or clears white ground. Equality here means equal counts, not
    // a comparison pixel by pixel.
    const auto white = std::count(c.Bits(), c.Bits() + c.Width() * c.Height(), 0xFFFFFFFFu);
    lines << QString("chart %1 white pixels").arg(white);
    lines << QString("copy entries %1").arg(w.findChild<QAction*>("CopyResultsAction")->isEnabled() ? "on" : "off");
    return lines;
}

// Latin words of a message other than the texts it quotes, the fields' names,
// the row format and the encodings' names: each one is English left in a
// Ukrainian message.
QString LatinWords(QString message) {
    // Removed before the search for Latin letters, so file names and cell texts inside « » do not
    // count. For example, "D2 «20,0a»" leaves nothing, while a stray "error" outside the quotes
    // would be returned. A message that gains a new legitimate Latin term needs it added here.
    static const QRegularExpression allowed(
        "«[^»]*»|ідентифікація;Dmin;Dmax;D1;…;Dn|\\bDmin\\b|\\bDmax\\b|\\bD[0-9]+\\b|UTF-(8|16)|0x[0-9A-F]+");
    // Matches ASCII letters only, so Cyrillic letters that look the same, such as «а» or «е», are
    // not reported.
    static const QRegularExpression latin("[A-Za-z]+");
    message.remove(allowed);
    QStringList words;
    for (auto match = latin.globalMatch(message); match.hasNext();) words << match.next().captured();
    return words.join(' ');
}

// The directory and the recorded requests belong to the test object, not to the window: they
// survive a SetUp() called inside a test, whereas form is replaced by it. The asserting helpers
// return void, as ASSERT_ macros need, and leave only themselves on failure, so callers wrap them
// in ASSERT_NO_FATAL_FAILURE.
class MeasurementsTest : public GuiTest {
protected:
    // Takes raw bytes so that a test can write Windows-1251 or broken UTF-8. The QFile is closed
    // when the function returns, so the content is complete on disk before the path is used;
    // writing the same name again replaces the earlier file.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The chooser answers `path` and remembers what it was asked.
    void Answer(const QString& path) {
        // The chooser is installed on the current window's commands, so it has to be called after
        // SetUp(), and again after a later one. The path is captured by value because the lambda
        // outlives this call.
        form->Commands().SetFileChooser([this, path](QWidget*, const FileRequest& r) {
            requests.push_back(r);
            return path;
        });
    }
    // A user's paste in `field` with the clipboard holding `text`.
    enum class PasteBy { CtrlV, ShiftInsert, Menu };
    // Leaves selection and cursor as the caller set them: after selectAll() the paste replaces the
    // text, otherwise it goes in at the cursor. The clipboard is filled first, before the key or
    // the menu can read it.
    void Paste(int field, const QString& text, PasteBy how) {
        QGuiApplication::clipboard()->setText(text);
        TEdit* e = Edit(field);
        switch (how) {
            case PasteBy::CtrlV:
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                break;
            case PasteBy::ShiftInsert:
                QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            case PasteBy::Menu: {
                // The menu is opened by a context menu event sent to the field, then picked up as
                // the active popup, so the paste runs through the action the field itself offers.
                QContextMenuEvent click(QContextMenuEvent::Mouse, {5, 5}, e->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(e, &click);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                QAction* paste = menu->findChild<QAction*>("edit-paste");
                ASSERT_NE(paste, nullptr);
                // The action is found while the menu is open and triggered after it closes. A menu
                // left open would remain the active popup, and the next lookup through
                // activePopupWidget() could find the wrong one.
                menu->close();
                paste->trigger();
                break;
            }
        }
    }
    QStringList Texts(int from, int to) const {
        QStringList texts;
        for (int f = from; f <= to; ++f) texts << Edit(f)->text();
        return texts;
    }
    // Counts checked boxes from CheckBox16 up to the first unchecked one, giving 0 to 10, so the
    // batch size is 15 plus the result. A box checked after a gap would not be counted.
    int RowsOn() const {
        int m = 0;
        while (m < 10 && Check(16 + m)->isChecked()) ++m;
        return m;
    }
    // The assertion at the end makes sure that a later check of the results, hidden or still
    // shown, starts from results that really were on screen.
    void ShowResults() {
        Edit(26)->setText("Петренко");
        Calculate();
        ASSERT_FALSE(Find("Label95")->isHidden());
    }

    QTemporaryDir dir;
    // Not cleared by SetUp(), so a test that opens a second window goes on counting: one request
    // after saving, two after opening.
    std::vector<FileRequest> requests;
};

// identification;Dmin;Dmax and n sizes 20,01 .. 20,nn.
QByteArray Row(const QByteArray& identification, int n) {
    // Size Dk lands in cell k + 3, after identification, Dmin and Dmax, which is how the cell
    // numbers in the expected messages come about. There is no line end: callers add the one they
    // want to test.
    QByteArray row = identification + ";19,90;20,40";
    // Padding to two digits keeps the values distinct and in order: k = 2 gives 20,02 and k = 20
    // gives 20,20.
    for (int k = 1; k <= n; ++k) row += ";20," + QByteArray::number(k).rightJustified(2, '0');
    return row;
}

// A round trip: the fields are saved with Ctrl+S, the file's text is checked, and a fresh window
// that opens it with Ctrl+O must give the same snapshot as the window that saved it.
TEST_F(MeasurementsTest, SavedFieldsOpenAgainAsTheSameFields) {
    // An identification that needs quoting: a separator, quotes, a comment mark at the start.
    const QString identification = "#7; ТОВ \"Деталь\"";
    Edit(26)->setText(identification);
    QTest::mouseClick(Check(19), Qt::LeftButton);  // n = 18
    // A leading space, a decimal point and an exponent are other ways to write a number. The
    // checks of lines[1] below expect them in the file exactly as typed, not rewritten in one
    // form.
    Type(2, " 20.20");
    Type(18, "2035E-2");
    Type(27, "19,9");
    // The suggested file name contains the day's date, so the date is fixed to make that name
    // predictable.
    form->Commands().SetToday([] { return QDate(2025, 3, 14); });
    // The answer has no extension on purpose: the file is looked for below as batch.brv.csv, so
    // saving has to add it.
    Answer(dir.filePath("batch"));
    form->activateWindow();
    // Qt matches a window's shortcuts against the active window, so the test waits for activation
    // before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(Edit(1), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(QFileInfo(requests[0].Suggested).fileName(), "7_ТОВ_Деталь_2025-03-14.brv.csv");
    QFile saved(dir.filePath("batch.brv.csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    // Three pieces mean two lines, header and batch, each ended by a line feed; the third piece is
    // the empty text after the last one.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Ідентифікація;Dmin;Dmax;D1;D2;D3;D4;D5;D6;D7;D8;D9;D10;D11;D12;D13;D14;D15;D16;D17;D18");
    // The identification is quoted and its inner quotes doubled, so its semicolon does not split
    // the cell. Next come Dmin, Dmax and then the sizes from D1.
    EXPECT_TRUE(lines[1].startsWith("\"#7; ТОВ \"\"Деталь\"\"\";19,9;20,70;20,10; 20.20;20,20;")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(";20,50;2035E-2")) << lines[1].toStdString();
    EXPECT_TRUE(messages.empty());

    const QStringList before = Snapshot(*form);
    // Opening has to switch rows 19 to 25 off here for the snapshots to agree, so the row count is
    // tested along with the texts.
    SetUp();  // a fresh window, all 25 rows on
    Answer(dir.filePath("batch.brv.csv"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(Edit(1), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Kind, FileRequest::Kind::Open);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Snapshot(*form), before);
}

// Two windows start alike; one opens a file, the other gets the same values by hand, and their
// snapshots must match. The expected outcome is thus the window's own behaviour when typed into,
// not a list of values kept here.
TEST_F(MeasurementsTest, OpeningChangesTheWindowAsTypingTheSameWould) {
    struct Case {
        const char* Name;
        int RowsOnBefore;  // optional rows switched on before
        int Sizes;         // n of the file
        bool Results;      // results shown before, else Edit3 red
    };
    // With 10 rows on the batch has 25 sizes, so a file of 17 switches rows off; with 2 on it has
    // 17, so a file of 22 switches rows on; with 5 on it has 20 and nothing needs switching.
    const Case cases[] = {
        {"fewer rows switch off, results go", 10, 17, true},
        {"more rows switch on white, red field stays red", 2, 22, false},
        {"same rows stay as they were", 5, 20, false},
        {"fifteen sizes", 10, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = WriteFile("batch.csv", "# exported by a gauge\r\n" + Row("Партія 5", c.Sizes) + "\r\n");
        // The same start in two windows: one opens the file, the other is typed into.
        TForm1 typed;
        typed.show();
        typed.Commands().SetMessageReporter([](QWidget*, const QString& m) { ADD_FAILURE() << m.toStdString(); });
        for (TForm1* w : {form.get(), &typed}) {
            // Clicking the box after the last wanted row switches off that row and those below it:
            // for 2 rows, CheckBox18 goes off and 16 and 17 stay. With 10 rows there is no such
            // box to click.
            if (c.RowsOnBefore < 10) w->CheckBox(16 + c.RowsOnBefore)->click();
            // Not a number, so the calculation on the button press marks Edit3 instead of showing
            // results.
            if (!c.Results) w->Edit(3)->setText("20,2x");
            w->Edit(26)->setText("id");
            w->findChild<QPushButton*>("BitBtn1")->click();
        }
        ASSERT_EQ(Find("Label95")->isHidden(), !c.Results);
        // Checks the premise: if the windows already differed here, the comparison at the end
        // would say nothing about opening.
        ASSERT_EQ(Snapshot(*form), Snapshot(typed));

        ASSERT_TRUE(form->Commands().OpenMeasurementsFile(path));
        // The user's way: the box of the last row (or the one after it), then every field.
        if (c.Sizes > 15 + c.RowsOnBefore) typed.CheckBox(c.Sizes)->click();
        // Going from 25 sizes to 17 clicks CheckBox18, the first row to go. When the file has as
        // many sizes as the window, neither condition holds and no box is touched.
        if (c.Sizes < 15 + c.RowsOnBefore) typed.CheckBox(c.Sizes + 1)->click();
        const auto type = [&typed](int f, const QString& text) {
            typed.Edit(f)->selectAll();
            QTest::keyClicks(typed.Edit(f), "x");  // not the same text for a moment, as when typing
            typed.Edit(f)->selectAll();
            typed.Edit(f)->insert(text);
        };
        for (int k = 1; k <= c.Sizes; ++k) type(k, QString("20,%1").arg(k, 2, 10, QChar('0')));
        type(27, "19,90");
        type(28, "20,40");
        type(26, "Партія 5");
        EXPECT_EQ(Snapshot(*form), Snapshot(typed));
        EXPECT_TRUE(messages.empty());
        SetUp();
    }
}

// Covers refusals by content and by path. In each case the window must look as before, and exactly
// one message must name the file and, where it applies, the row, the cell and the character.
TEST_F(MeasurementsTest, ABadFileChangesNothingAndSaysWhatAndWhere) {
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QStringList Says;  // parts of the message
    };
    const QByteArray header = "Ідентифікація;Dmin;Dmax;D1\n";
    QByteArray badSize = Row("id", 20);
    // The semicolons on both sides keep the replacement to the whole cell of D2. That is cell 5,
    // and the «a» in «20,0a» is character 5, as the message must say.
    badSize.replace(";20,02;", ";20,0a;");
    QByteArray badDmin = Row("id", 20);
    badDmin.replace(";19,90;", ";19.9.0;");
    QByteArray emptySize = Row("id", 20);
    emptySize.replace(";20,04;", ";;");
    // With too few sizes the message points at the cell after the last one: 3 sizes end in cell 6,
    // so cell 7; 14 sizes give cell 18. With too many it points at the 26th size, cell 29, even
    // when more follow. The byte 0xB9 and the digit 1 are separate literals because a hex escape
    // would otherwise take in the digit.
    const Case cases[] = {
        {"size not a number", badSize, {"рядок 1, клітинка 5", "D2 «20,0a»", "символ 5 («a») — не число"}},
        {"Dmin not a number after a header", header + badDmin, {"рядок 2, клітинка 2", "Dmin «19.9.0»", "символ 5 («.»)"}},
        {"empty size cell", emptySize, {"рядок 1, клітинка 7", "D4 «»", "поле порожнє"}},
        {"3 sizes", Row("id", 3), {"Файл «bad.csv», рядок 1, клітинка 7: 3 розміри; у партії має бути від 15 до 25 розмірів."}},
        {"14 sizes", Row("id", 14), {"рядок 1, клітинка 18: 14 розмірів;"}},
        {"26 sizes", Row("id", 26), {"рядок 1, клітинка 29: 26 розмірів;"}},
        {"21 sizes", Row("id", 21) + ";20,99;20,98;20,97;20,96;20,95", {"рядок 1, клітинка 29: 26 розмірів;"}},
        {"empty identification", Row("", 20), {"рядок 1, клітинка 1: ідентифікація порожня."}},
        {"text after a closing quote", "\"id\"x;" + Row("", 20).mid(1), {"рядок 1, клітинка 1: після закривних лапок стоїть текст"}},
        {"a byte that is not UTF-8",
         "# Партія\n" + Row("Партія \xB9"
                            "1",
                            20),
         {"рядок 2: байт 0xB9 не належить до жодного символу UTF-8. Файл не відкрито"}},
        {"two batches", Row("a", 20) + "\n# next\n" + Row("b", 20) + "\n", {"більше однієї партії (рядки 1 і 3)"}},
        {"no batch", header + "# nothing measured yet\n", {"немає жодної партії"}},
        {"a column of sizes", "20,1\n20,2\n20,3\n", {"стовпець розмірів"}},
        {"a quote left open", "\"id;19,9;20,4\n", {"рядок 1, клітинка 1: лапки, відкриті тут, не закрито до кінця файлу."}},
        {"a quote left open over the next rows",
         "\"id;19,9;20,4\n" + Row("b", 20) + "\n" + Row("c", 20) + "\n",
         {"рядок 1, клітинка 1: лапки, відкриті тут, не закрито до кінця файлу: наступні 2 рядки потрапили в цю клітинку."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ShowResults());
        Type(5, "abc");  // a field that differs from its default
        // Taken after the results were shown and D5 was spoilt, so a refused file that reset a
        // field to its default would be noticed.
        const QStringList before = Snapshot(*form);
        EXPECT_FALSE(form->Commands().OpenMeasurementsFile(WriteFile("bad.csv", c.Bytes)));
        EXPECT_EQ(Snapshot(*form), before);
        ASSERT_EQ(messages.size(), 1u);
        for (const QString& part : c.Says)
            EXPECT_TRUE(messages[0].contains(part)) << messages[0].toStdString() << "\nlacks: " << part.toStdString();
        EXPECT_TRUE(messages[0].contains("«bad.csv»")) << messages[0].toStdString();
        // The file name is Latin but stands inside « », which LatinWords() removes first, so an
        // empty result means the message's own words are Ukrainian.
        EXPECT_EQ(LatinWords(messages[0]), QString()) << messages[0].toStdString();
    }
    // Paths that fail before there is content to parse: a file that does not exist and the
    // temporary directory itself.
    for (const auto& [path, says] : {std::pair{dir.filePath("missing.csv"), QString("«missing.csv»: такого файлу немає.")},
                                     std::pair{dir.path(), QString("«") + QFileInfo(dir.path()).fileName() + "»: це тека, а не файл."}}) {
        SetUp();
        EXPECT_FALSE(form->Commands().OpenMeasurementsFile(path));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(says)) << messages[0].toStdString();
    }
}

// A FIFO named on the command line, chosen with Ctrl+O or dropped on the
// window would block it in open() until some writer came: it is refused at
// once, and the window is as it was.
TEST_F(MeasurementsTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const QString fifo = dir.filePath("gauge.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Created before the first attempt and kept until the test ends, so it spans the three ways of
    // opening the same FIFO.
    const test::FifoWatchdog watchdog(QFile::encodeName(fifo).toStdString());
    enum class Way { CommandLine, CtrlO, Drop };
    for (const Way way : {Way::CommandLine, Way::CtrlO, Way::Drop}) {
        SCOPED_TRACE(static_cast<int>(way));
        SetUp();
        ASSERT_NO_FATAL_FAILURE(ShowResults());
        const QStringList before = Snapshot(*form);
        switch (way) {
            case Way::CommandLine:
                EXPECT_FALSE(form->Commands().OpenMeasurementsFile(fifo));
                break;
            case Way::CtrlO:
                // Set inside the loop because SetUp() has just made a new window with its own
                // chooser.
                Answer(fifo);
                QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
                break;
            case Way::Drop: {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(fifo)});
                // A real drag delivers an enter event before the drop, so both are sent. Whether
                // they are accepted is not checked here; what counts is that together they produce
                // a single message.
                QDragEnterEvent enter({10, 10}, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(form.get(), &enter);
                QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(form.get(), &drop);
                break;
            }
        }
        EXPECT_EQ(Snapshot(*form), before);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Не вдалося прочитати файл «gauge.fifo»: це іменований канал, а не звичайний файл.");
    }
}

TEST_F(MeasurementsTest, OpensWhatSpreadsheetsWrite) {
    // Windows-1251, tabs, a quoted cell, a header and CR LF line ends.
    QByteArray bytes = "Name\tDmin\tDmax\tD1\r\n\"\xCF\xE5\xF2\xF0\xE5\xED\xEA\xEE; \xE7\xEC\xB3\xED\xE0 2\"\t19,90\t20,40";
    // Sixteen sizes, 20,11 to 20,26, so D15 is 20,25 and D16 is 20,26. That leaves one optional
    // row on, and D17 switched off and emptied of its earlier text.
    for (int k = 1; k <= 16; ++k) bytes += "\t20," + QByteArray::number(10 + k);
    ASSERT_TRUE(form->Commands().OpenMeasurementsFile(WriteFile("sheet.txt", bytes + "\r\n")));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Edit(26)->text(), "Петренко; зміна 2");
    EXPECT_EQ(Texts(15, 17), (QStringList{"20,25", "20,26", ""}));
    EXPECT_EQ(RowsOn(), 1);
}

TEST_F(MeasurementsTest, SavingRefusesFieldsThatWouldNotOpenAgain) {
    struct Case {
        const char* Name;
        int Field;
        const char* Text;
        const char* Says;
    };
    const Case cases[] = {
        {"empty identification", 26, "", "поле «Ідентифікаційні дані користувача» порожнє"},
        {"size not a number", 7, "20,3 5", "D7 «20,3 5»: символ 5 (пробіл) — не число"},
        {"Dmax not a number", 28, "1e", "Dmax «1e»: після «e» бракує цифр порядку"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // Filled before the field under test, so that field is the only one wrong; in the first
        // case the next line empties it again.
        Edit(26)->setText("id");
        Edit(c.Field)->setText(QString::fromUtf8(c.Text));
        form->Commands().SaveMeasurements();  // no file dialog: the fixture's chooser fails the test if asked
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.Says))) << messages[0].toStdString();
    }
}

TEST_F(MeasurementsTest, AFileDroppedOnTheWindowOrAFieldOpens) {
    const QString path = WriteFile("drop.csv", Row("Dropped", 16) + "\n");
    for (const char* target : {"Form1", "Edit5"}) {
        SCOPED_TRACE(target);
        SetUp();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // With both forms on offer, a field's ordinary text drop could take the path. The checks
        // that Edit5 holds 20,05 show the file was opened instead.
        mime.setText(path);  // file managers send the path as text too: it must not land in the field
        // The window is not among its own children, so it is used directly when it is the target,
        // and other targets are looked up by name.
        QWidget* w = form->objectName() == target ? form.get() : Find(target);
        QDragEnterEvent enter({10, 10}, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(Edit(26)->text(), "Dropped");
        EXPECT_EQ(Edit(5)->text(), "20,05");
        EXPECT_EQ(RowsOn(), 1);
    }
}

TEST_F(MeasurementsTest, PastedColumnFillsTheFieldAndThoseBelow) {
    QStringList column;
    for (int k = 1; k <= 20; ++k) column << QString("20,%1").arg(k + 10);
    struct Case {
        const char* Name;
        int RowsOn;  // optional rows on before
        int Field;   // where the paste goes, its text selected
        QString Clipboard;
        QStringList Texts;  // of Edit10..Edit25 afterwards
        int RowsOnAfter;
    };
    const QStringList defaults{"20,35", "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50",
                               "20,50", "20,60", "20,60", "20,70", "20,75", "20,80", "21,00", "20,55"};
    // Builds the expected texts of Edit10 to Edit25, where index i stands for Edit(10 + i). Fields
    // beyond row 15 + rowsOn are blanked first, then the pasted lines are laid over from field
    // `from`. With 12 lines from D10 and 6 rows on, D10 to D21 get the lines and D22 to D25 stay
    // empty.
    const auto with = [&](int from, const QStringList& lines, int rowsOn) {
        QStringList texts = defaults;
        for (int i = 0; i < 16; ++i)
            if (15 + 1 + rowsOn <= 10 + i) texts[i] = "";
        for (int i = 0; i < lines.size() && from - 10 + i < 16; ++i) texts[from - 10 + i] = lines[i];
        return texts;
    };
    // The rows on afterwards follow from the last line: 12 lines from D10 end in D21, which needs
    // 6 optional rows; 16 lines end in D25, which needs 10. A closing line break does not count as
    // one more line, while an empty line in the middle does.
    const Case cases[] = {
        {"column of 12 switches rows 19..21 on", 3, 10, column.mid(0, 12).join("\n") + "\n", with(10, column.mid(0, 12), 6), 6},
        {"column with CR LF and no last break", 10, 10, column.mid(0, 3).join("\r\n"), with(10, column.mid(0, 3), 10), 10},
        {"column of 16 fills D10 to the last field, D25", 0, 10, column.mid(0, 16).join("\n") + "\n", with(10, column.mid(0, 16), 10), 10},
        {"empty line empties its field", 10, 12, "20,1\n\n20,3\n", with(12, {"20,1", "", "20,3"}, 10), 10},
        {"one cell with its line break gives its value", 2, 10, "20,15\r\n", with(10, {"20,15"}, 2), 2},
        {"one line without a break as before", 2, 10, "20,15", with(10, {"20,15"}, 2), 2},
    };
    for (const PasteBy how : {PasteBy::CtrlV, PasteBy::ShiftInsert, PasteBy::Menu})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " by " + std::to_string(static_cast<int>(how)));
            SetUp();
            if (c.RowsOn < 10) Check(16 + c.RowsOn)->click();
            ASSERT_NO_FATAL_FAILURE(ShowResults());
            // Selected so that the first line replaces the old text instead of being inserted into
            // it.
            Edit(c.Field)->selectAll();
            ASSERT_NO_FATAL_FAILURE(Paste(c.Field, c.Clipboard, how));
            EXPECT_EQ(Texts(10, 25), c.Texts);
            EXPECT_EQ(RowsOn(), c.RowsOnAfter);
            for (int f = 1; f < 10; ++f) EXPECT_EQ(Edit(f)->text(), test::DefaultTexts[f - 1]) << "above the paste: Edit" << f;
            EXPECT_TRUE(Find("Label95")->isHidden()) << "a paste is an input change";
            // Covers just the rows that the paste switched on, for 3 rows before and 6 after
            // Edit19 to Edit21. When the count did not change, the loop does not run.
            for (int k = 16 + c.RowsOn; k <= 15 + c.RowsOnAfter; ++k)
                EXPECT_EQ(Edit(k)->Color(), clWhite) << "switched on by the cascade: Edit" << k;
        }
}

TEST_F(MeasurementsTest, PasteKeepsItsOldBehaviourWithoutLineBreaksAndInOtherFields) {
    // Without a line break the paste goes in at the cursor, as it always did.
    Edit(10)->end(false);
    // The cursor stands at the end of "20,35", so the pasted 5 gives "20,355", and the next field
    // keeps its value.
    ASSERT_NO_FATAL_FAILURE(Paste(10, "5", PasteBy::CtrlV));
    EXPECT_EQ(Edit(10)->text(), "20,355");
    EXPECT_EQ(Edit(11)->text(), "20,40");
    // A field of one value: a cell's line break goes, lines stay together.
    Edit(27)->selectAll();
    ASSERT_NO_FATAL_FAILURE(Paste(27, "19,95\n", PasteBy::CtrlV));
    EXPECT_EQ(Edit(27)->text(), "19,95");
    Edit(26)->selectAll();
    // The two lines are joined by a space and the closing break is dropped. Edit28 is checked
    // afterwards to show that no line spilled into a neighbouring field.
    ASSERT_NO_FATAL_FAILURE(Paste(26, "Петренко\nзміна 2\n", PasteBy::Menu));
    EXPECT_EQ(Edit(26)->text(), "Петренко зміна 2");
    EXPECT_EQ(Edit(28)->text(), "20,70");
}

// n lines 19,01 .. 19,nn, each ended by a line break, as a spreadsheet copies a column.
QStringList ColumnLines(int n) {
    QStringList lines;
    for (int k = 1; k <= n; ++k) lines << QString("19,%1").arg(k, 2, 10, QLatin1Char('0'));
    return lines;
}
// join() puts breaks only between lines, so the last one is added by hand: n lines carry n breaks.
QString Column(int n) { return ColumnLines(n).join('\n') + '\n'; }

// In D1 a pasted column sets the batch size as well, unlike lower down, where rows are only
// switched on as needed. Starting from 25 and from 15 values tests switching in both directions.
TEST_F(MeasurementsTest, ColumnPastedIntoD1BecomesTheBatch) {
    // Over a window holding 25 values, or 15: the batch is exactly the column.
    for (const int rowsBefore : {10, 0})
        for (const int n : {15, 20, 25}) {
            SCOPED_TRACE(std::to_string(n) + " lines over " + std::to_string(15 + rowsBefore) + " values");
            SetUp();
            if (rowsBefore < 10) Check(16 + rowsBefore)->click();
            ASSERT_NO_FATAL_FAILURE(ShowResults());
            Edit(1)->selectAll();
            ASSERT_NO_FATAL_FAILURE(Paste(1, Column(n), PasteBy::CtrlV));
            EXPECT_TRUE(messages.empty());
            // The list is padded with empty texts to 25: for n = 20, D21 to D25 must be empty, so
            // no old value is left behind in a row that went off.
            EXPECT_EQ(Texts(1, 25), ColumnLines(n) + QStringList(25 - n, QString()));
            EXPECT_EQ(RowsOn(), n - 15);
            for (int f = 16; f <= 25; ++f) EXPECT_EQ(Edit(f)->isEnabled(), f <= n) << "Edit" << f;
            EXPECT_TRUE(Find("Label95")->isHidden());
            // Calculating again shows that the pasted column is a usable batch and that its size
            // reaches the calculation, not just the fields.
            Calculate();
            EXPECT_EQ(form->State().SampleSize, n);
            EXPECT_FALSE(Find("Label95")->isHidden());
        }
}

// In D1 the column must be a whole batch of 15 to 25 lines; lower down it must fit between the
// chosen field and D25. From D10 there are 25 - 10 + 1 = 16 fields, so 17 lines are refused. Rows
// that are off count as room: from D17 there are 9 fields although only D17 is on.
TEST_F(MeasurementsTest, ColumnThatDoesNotFitChangesNothingAndSaysWhy) {
    const struct {
        const char* Name;
        int RowsOn, Field, Lines;
        const char* Says;  // a part of the message
    } cases[] = {
        {"too few lines for a batch in D1", 10, 1, 14, "стовпчик має 14 рядків, а вибірка — це від 15 до 25 розмірів"},
        {"two lines in D1", 10, 1, 2, "має 2 рядки"},
        {"too many lines for a batch in D1", 0, 1, 26, "має 26 рядків"},
        {"more lines than fields below D10", 10, 10, 17, "від D10 до D25 лише 16 полів"},
        {"more lines than the rows below D17, some switched off, could take", 2, 17, 10, "від D17 до D25 лише 9 полів"},
        {"two lines in the last field", 10, 25, 2, "поле D25 останнє"},
        {"three lines below D23", 10, 23, 4, "лише 3 поля"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.RowsOn < 10) Check(16 + c.RowsOn)->click();
        ASSERT_NO_FATAL_FAILURE(ShowResults());
        // A field out of use cannot take a paste: start in a field that is on.
        const int field = Edit(c.Field)->isEnabled() ? c.Field : 1;
        // Guards the table itself: a case that starts in a field switched off by its own row count
        // fails here instead of quietly testing D1.
        ASSERT_EQ(field, c.Field);
        const QStringList before = Snapshot(*form);
        Edit(field)->selectAll();
        ASSERT_NO_FATAL_FAILURE(Paste(field, Column(c.Lines), PasteBy::CtrlV));
        EXPECT_EQ(Snapshot(*form), before) << "nothing changed, the results stay";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.Says))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith("Нічого не змінено.")) << messages[0].toStdString();
    }
}

// Pairs ways of changing many fields with ways of asking for undo. One undo must bring back texts,
// rows, colours, hints and results together, which comparing whole snapshots checks.
TEST_F(MeasurementsTest, CtrlZTakesBackAWholePasteOrOpenedFileInOneStep) {
    const QString file = WriteFile("batch.csv", Row("Opened", 18) + "\n");
    enum class Change { PasteInD1, PasteLower, Open };
    enum class UndoBy { CtrlZInField, CtrlZOnButton, Menu };
    const struct {
        const char* Name;
        Change What;
        UndoBy How;
    } cases[] = {
        {"20 lines pasted into D1, Ctrl+Z in D1", Change::PasteInD1, UndoBy::CtrlZInField},
        {"a column that switches rows on, the field's menu", Change::PasteLower, UndoBy::Menu},
        {"a file opened, Ctrl+Z with the button focused", Change::Open, UndoBy::CtrlZOnButton},
        {"a file opened, Ctrl+Z in D1", Change::Open, UndoBy::CtrlZInField},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A state worth restoring: rows 19..25 off, a typed size, a field painted red with its hint.
        Check(19)->click();
        Type(7, "20,3x");
        Edit(26)->setText("Петренко");
        Calculate();
        ASSERT_EQ(Edit(7)->Color(), InvalidFieldColor);
        const QStringList before = Snapshot(*form);
        switch (c.What) {
            case Change::PasteInD1:
                ASSERT_NO_FATAL_FAILURE(Paste(1, Column(20), PasteBy::CtrlV));
                break;
            case Change::PasteLower:
                // Eighteen lines from D5 end in D22, so rows 19 to 22, off at the start, are
                // switched on and undo must switch them off again.
                ASSERT_NO_FATAL_FAILURE(Paste(5, Column(18), PasteBy::CtrlV));
                break;
            case Change::Open:
                Answer(file);
                QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
                break;
        }
        ASSERT_TRUE(messages.empty());
        // If the change had done nothing, the comparison after undo would pass without testing it.
        ASSERT_NE(Snapshot(*form), before);
        switch (c.How) {
            case UndoBy::CtrlZInField:
                Edit(1)->setFocus();
                QTest::keyClick(Edit(1), Qt::Key_Z, Qt::ControlModifier);
                break;
            case UndoBy::CtrlZOnButton:
                Find("BitBtn1")->setFocus();
                QTest::keyClick(Find("BitBtn1"), Qt::Key_Z, Qt::ControlModifier);
                break;
            case UndoBy::Menu: {
                QContextMenuEvent click(QContextMenuEvent::Mouse, {5, 5}, Edit(5)->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(Edit(5), &click);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                QAction* undo = menu->findChild<QAction*>("edit-undo");
                ASSERT_NE(undo, nullptr);
                EXPECT_TRUE(undo->isEnabled());
                menu->close();
                undo->trigger();
                break;
            }
        }
        EXPECT_EQ(Snapshot(*form), before);
        // Undo may not leave a second step behind: a change recorded field by field would still
        // have some to take back here.
        EXPECT_FALSE(form->Commands().CanUndo()) << "one step per change";
    }
}

// Ctrl+Z in a field first uses up the field's own typing history, and only then takes back the
// paste that came before. Were the order reversed, undoing a typo would throw away the whole
// column.
TEST_F(MeasurementsTest, TypingIsUndoneFirstThenThePasteBeforeIt) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QStringList before = Texts(1, 25);
    ASSERT_NO_FATAL_FAILURE(Paste(1, Column(16), PasteBy::CtrlV));
    Edit(3)->setFocus();
    Type(3, "20,5");
    QTest::keyClick(Edit(3), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Edit(3)->text(), "19,03") << "the field's own undo of the typing";
    EXPECT_EQ(Edit(16)->text(), "19,16") << "the paste stays";
    while (Edit(3)->isUndoAvailable()) QTest::keyClick(Edit(3), Qt::Key_Z, Qt::ControlModifier);
    // The loop above has emptied the field's own history, which may hold more than one step for a
    // single Type(). This key press is therefore the one that reaches the paste.
    QTest::keyClick(Edit(3), Qt::Key_Z, Qt::ControlModifier);
    // The 16 lines had left one optional row on, so the full list of old texts and the 10 rows
    // come back together.
    EXPECT_EQ(Texts(1, 25), before);
    EXPECT_EQ(RowsOn(), 10);
    // Nothing more to take back: Ctrl+Z changes nothing.
    QTest::keyClick(Edit(3), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(1, 25), before);
}

}  // namespace
}  // namespace brv::gui
