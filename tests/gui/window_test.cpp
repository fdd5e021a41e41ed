// The window as it opens: every control's place, text, font size, colour,
// visibility, the tab order and the white chart.
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>

#include "GuiFixture.h"

namespace brv::gui {
namespace {

// One expected control. Left and Top are relative to the control named in Parent. Text is null for
// a control whose text the table leaves unchecked, such as a picture or a check box, and that also
// selects the exact width comparison. The strings are plain pointers, so whatever they point to
// must outlive the entry.
struct Expected {
    const char* Name;
    const char* Parent;
    int Left, Top, Width, Height;  // Width of a label: its layout width (it sizes itself)
    const char* Text;
    int FontPixels;  // 0: not a text control
    bool Visible;
};

// Everything but the 25 input rows, which follow a rule.
const Expected Controls[] = {
    {"GroupBox1", "ClientArea", 8, 8, 185, 633, "Результати вимірювань", 11, true},
    {"GroupBox2", "ClientArea", 384, 561, 977, 137, "Розрахунки", 11, true},
    {"GroupBox3", "ClientArea", 200, 8, 1161, 545, "Розсіювання дійсних розмірів деталей відносно поля допуску", 11, true},
    {"GroupBox4", "ClientArea", 8, 648, 185, 49, "Ідентифікаційні дані користувача", 11, true},
    {"GroupBox8", "ClientArea", 200, 559, 177, 89, "Граничні розміри деталі", 11, true},
    {"BitBtn1", "ClientArea", 242, 655, 95, 33, "Розрахувати", 11, true},
    {"Label92", "GroupBox8", 24, 21, 45, 20, "D      =", 16, true},
    {"Label93", "GroupBox8", 36, 30, 16, 13, "min", 11, true},
    {"Edit27", "GroupBox8", 75, 21, 47, 21, "20,00", 11, true},
    {"Label90", "GroupBox8", 126, 24, 16, 13, "мм", 11, true},
    {"Label88", "GroupBox8", 24, 53, 45, 20, "D      =", 16, true},
    {"Label89", "GroupBox8", 36, 62, 19, 13, "max", 11, true},
    {"Edit28", "GroupBox8", 75, 53, 47, 21, "20,70", 11, true},
    {"Label91", "GroupBox8", 126, 56, 16, 13, "мм", 11, true},
    {"Edit26", "GroupBox4", 8, 16, 169, 21, "", 11, true},
    {"GroupBox9", "GroupBox2", 16, 16, 217, 105, "Поле допуску", 11, true},
    {"GroupBox5", "GroupBox2", 248, 16, 193, 105, "Середнє арифметичне значення", 11, true},
    {"GroupBox6", "GroupBox2", 456, 16, 257, 105, "Середньоквадратичне відхилення", 11, true},
    {"GroupBox7", "GroupBox2", 728, 16, 233, 105, "Сумарна похибка оброблення", 11, true},
    {"Label94", "GroupBox9", 16, 45, 83, 20, "T = D      - D", 16, true},
    {"Label97", "GroupBox9", 54, 54, 19, 13, "max", 11, true},
    {"Label98", "GroupBox9", 99, 54, 16, 13, "min", 11, true},
    {"Label95", "GroupBox9", 120, 45, 79, 20, "= 0,999 мм", 16, false},
    {"Image1", "GroupBox5", 15, 40, 67, 39, nullptr, 0, true},
    {"Label79", "GroupBox5", 89, 48, 88, 20, "= 52,512 мм", 16, false},
    {"Image2", "GroupBox6", 14, 24, 131, 62, nullptr, 0, true},
    {"Label80", "GroupBox6", 151, 56, 88, 20, "= 0,9999 мм", 16, false},
    {"Label96", "GroupBox7", 8, 16, 97, 13, "(поле розсіювання)", 11, true},
    {"Image5", "GroupBox7", 16, 54, 52, 13, nullptr, 0, true},
    {"Label76", "GroupBox7", 73, 48, 46, 20, "= ± 3S", 16, true},
    {"Label81", "GroupBox7", 123, 48, 88, 20, "= 0,9999 мм", 16, false},
    {"Image3", "GroupBox3", 16, 24, 1129, 505, nullptr, 0, true},
    {"Label86", "GroupBox3", 1088, 377, 12, 20, "D", 16, false},
    {"Label87", "GroupBox3", 1100, 381, 22, 13, ", мм", 11, false},
    {"Label82", "GroupBox3", 272, 471, 9, 20, "T", 16, false},
    {"Label99", "GroupBox3", 224, 498, 103, 16, "придатні деталі", 13, false},
    {"Label85", "GroupBox3", 48, 474, 122, 16, "невиправний брак", 13, false},
    {"Label84", "GroupBox3", 424, 474, 106, 16, "виправний брак", 13, false},
    {"Label83", "GroupBox3", 272, 412, 7, 18, "ε", 16, false},
    {"Image4", "GroupBox3", 152, 168, 52, 13, nullptr, 0, false},
};

// "D    =" label, index label and "мм" label of rows 1..25.
const int RowLabels[25][3] = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12}, {13, 14, 15}, {16, 25, 30}, {17, 24, 29},
                              {18, 23, 28}, {19, 22, 27}, {20, 21, 26}, {31, 40, 45}, {32, 39, 44}, {33, 38, 43}, {34, 37, 42},
                              {35, 36, 41}, {46, 55, 60}, {47, 54, 59}, {48, 53, 58}, {49, 52, 57}, {50, 51, 56}, {61, 70, 75},
                              {62, 69, 74}, {63, 68, 73}, {64, 67, 72}, {65, 66, 71}};
// Starting text of Edit1 to Edit25, entry k - 1 for row k. The comparison is on text, so the
// decimal comma and the trailing zero count. The values do not rise to the end: row 24 holds 21,00
// and row 25 goes back to 20,55.
const char* RowDefaults[25] = {"20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35",
                               "20,35", "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50",
                               "20,60", "20,60", "20,70", "20,75", "20,80", "21,00", "20,55"};

class WindowTest : public GuiTest {
protected:
    // Joins the fixed table with entries worked out for the 25 input rows and the eleven z labels.
    // The generated strings live in static vectors that the next call clears, so a result must not
    // be used after AllControls is called again.
    std::vector<Expected> AllControls() const {
        std::vector<Expected> all(std::begin(Controls), std::end(Controls));
        static std::vector<std::string> names;  // keeps the generated names alive
        names.clear();
        // The entries keep c_str() pointers into this vector, and a reallocation would move the
        // strings and leave those pointers dangling. The room is enough: 25 rows give 4 names
        // each, rows 16 to 25 one more, and each of the eleven z labels is kept twice, 100 + 10 +
        // 22 = 132.
        names.reserve(200);
        const auto keep = [](std::string s) { return (names.push_back(std::move(s)), names.back().c_str()); };
        static std::vector<std::string> indexTexts;
        indexTexts.clear();
        // One index text per row, reserved up front for the same reason: the entries point into
        // these strings.
        indexTexts.reserve(25);
        for (int k = 1; k <= 25; ++k) {
            // Rows are 24 pixels apart, so row 1 starts at 24 and row 25 at 600; its 21-pixel
            // field then ends at 621, inside the 633-pixel GroupBox1.
            const int top = 24 * k;
            indexTexts.push_back(std::to_string(k));
            all.push_back({keep("Label" + std::to_string(RowLabels[k - 1][0])), "GroupBox1", 40, top, 37, 20, "D    =", 16, true});
            // The index is a subscript: it sits 8 pixels below the row's top and is laid out 6
            // pixels wide for one digit, 12 for two.
            all.push_back({keep("Label" + std::to_string(RowLabels[k - 1][1])), "GroupBox1", 52, top + 8, k <= 9 ? 6 : 12, 13,
                           indexTexts.back().c_str(), 11, true});
            all.push_back({keep("Edit" + std::to_string(k)), "GroupBox1", 82, top, 47, 21, RowDefaults[k - 1], 11, true});
            all.push_back({keep("Label" + std::to_string(RowLabels[k - 1][2])), "GroupBox1", 134, top + 3, 16, 13, "мм", 11, true});
            // Only rows 16 to 25 can be switched off, so rows 1 to 15 get no check box entry.
            if (k >= 16) all.push_back({keep("CheckBox" + std::to_string(k)), "GroupBox1", 16, top + 2, 13, 17, nullptr, 0, true});
        }
        for (int k = 0; k <= 10; ++k) {
            const std::string z = "z" + std::to_string(k);
            // The label's name is also its text. The step is 32 pixels, which puts z0 at 56 and
            // z10 at 376; z10 is wider because it has three characters. All of them start hidden.
            all.push_back({keep(z), "GroupBox3", 56 + 32 * k, 384, k == 10 ? 17 : 11, 13, keep(z), 11, false});
        }
        return all;
    }
};

TEST_F(WindowTest, EveryControlStartsAtItsPlaceWithItsTextAndVisibility) {
    for (const Expected& c : AllControls()) {
        SCOPED_TRACE(c.Name);
        QWidget* w = Find(c.Name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), c.Parent);
        EXPECT_EQ(w->x(), c.Left);
        EXPECT_EQ(w->y(), c.Top);
        EXPECT_EQ(w->height(), c.Height);
        // isVisibleTo asks whether the control would show once the form does, so the result
        // depends on the hidden flags between the two and not on the state of the window itself.
        EXPECT_EQ(w->isVisibleTo(form.get()), c.Visible);
        if (auto* label = qobject_cast<QLabel*>(w); label && c.Text) {
            EXPECT_EQ(label->text(), QString::fromUtf8(c.Text));
            // Sized to its caption; the substitute font keeps within a few pixels of the layout.
            EXPECT_EQ(w->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
            // The table holds the width from the layout, while the label takes its width from the
            // font really in use, hence the tolerance. A larger gap means the caption or the font
            // is wrong.
            EXPECT_NEAR(w->width(), c.Width, 7);
        } else {
            // Pictures also come here, even those that are labels, because their Text is null.
            // Their size is fixed and must match exactly.
            EXPECT_EQ(w->width(), c.Width);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.Text));
            // The cast is unchecked: it relies on every line edit named in the table being a
            // TEdit.
            EXPECT_EQ(static_cast<TEdit*>(edit)->Color(), clWindow);
            EXPECT_TRUE(edit->isEnabled());
        }
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.Text));
        }
        if (auto* box = dynamic_cast<TGroupBox*>(w)) {
            EXPECT_EQ(box->Caption(), QString::fromUtf8(c.Text));
        }
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            EXPECT_TRUE(check->isChecked());
            EXPECT_TRUE(check->text().isEmpty());
        }
        // Zero marks controls that draw no text, whose font is of no interest.
        if (c.FontPixels) {
            EXPECT_EQ(w->font().pixelSize(), c.FontPixels);
        }
    }
}

// Goes through the labels the form really has instead of the table, so a label added later is held
// to the same rule.
TEST_F(WindowTest, LabelBackgroundsFollowTheirParentOrAreWhiteOnTheChart) {
    for (QLabel* label : form->findChildren<QLabel*>()) {
        // A label that holds a pixmap is a picture; its background is part of the image and is
        // checked in PicturesHaveTheirSizesAndBackgrounds.
        if (!label->pixmap().isNull()) continue;
        SCOPED_TRACE(label->objectName().toStdString());
        const bool onChart = label->parentWidget()->objectName() == "GroupBox3";
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), onChart ? QColor(255, 255, 255) : QColor(240, 240, 240));
    }
}

// A caption wider than its box would run through the frame: its background
// would break the right frame line and its letters would reach past it.
TEST_F(WindowTest, EveryGroupBoxCaptionEndsInsideItsFrame) {
    std::vector<TGroupBox*> boxes;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* box = dynamic_cast<TGroupBox*>(w)) boxes.push_back(box);
    // Without this count, a search that found no boxes would let the loop below pass without
    // checking anything.
    ASSERT_EQ(boxes.size(), 9u);
    for (TGroupBox* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        const QImage image = box->grab().toImage();
        // The frame's top line runs at about half the caption's height, so the right line is
        // sampled from there down. With a font 13 pixels high, middle is 6 and rows 6 to 15 are
        // read, in the second column from the right.
        const int w = image.width(), middle = QFontMetrics(box->font()).height() / 2;
        for (int y = middle; y < middle + 10; ++y) EXPECT_EQ(QColor(image.pixel(w - 2, y)), QColor(160, 160, 160)) << "frame row " << y;
        // Counts dark pixels in the last eight columns over the height of the caption. The frame's
        // gray of 160 is above the limit of 130, so only letters add to the count.
        int ink = 0;
        for (int y = 0; y < QFontMetrics(box->CaptionFont()).height(); ++y)
            for (int x = w - 8; x < w; ++x) ink += qGray(image.pixel(x, y)) < 130;
        EXPECT_EQ(ink, 0) << "caption letters within 8 pixels of the right edge";
        // The caption is still drawn in the window's face, only condensed where it must be.
        EXPECT_EQ(box->CaptionFont().family(), box->font().family());
        // AnyStretch means the font was left as it is. Any other value is a percentage of the
        // normal width, and under 85 the caption is held to be squeezed too far.
        const int stretch = box->CaptionFont().stretch();
        EXPECT_TRUE(stretch == QFont::AnyStretch || stretch >= 85) << stretch;
    }
}

TEST_F(WindowTest, PicturesHaveTheirSizesAndBackgrounds) {
    struct Picture {
        const char* Name;
        int Width, Height;
        QColor Background;
    };
    // Image4 lies on the white chart, so its background is white; the other three stand on gray
    // panels.
    for (const Picture& p : {Picture{"Image1", 67, 39, QColor(240, 240, 240)}, Picture{"Image2", 131, 62, QColor(240, 240, 240)},
                             Picture{"Image5", 52, 13, QColor(240, 240, 240)}, Picture{"Image4", 52, 13, Qt::white}}) {
        SCOPED_TRACE(p.Name);
        // The pixmap is taken from the label and not from the screen, so Image4 can be checked
        // although it starts hidden.
        const QImage image = Label(p.Name)->pixmap().toImage();
        EXPECT_EQ(image.size(), QSize(p.Width, p.Height));
        // Two opposite corners stand for the background, which assumes that the formula reaches
        // neither.
        EXPECT_EQ(QColor(image.pixel(0, 0)), p.Background);
        EXPECT_EQ(QColor(image.pixel(p.Width - 1, p.Height - 1)), p.Background);
        // Some black formula text on it.
        int dark = 0;
        // Counts nearly black pixels, so that a picture of the right size holding nothing but
        // background fails.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64;
        EXPECT_GT(dark, 10);
    }
}

TEST_F(WindowTest, ChartStartsWhiteAndNoResultIsShown) {
    // The chart's offset in the client area is the sum of two table entries: GroupBox3 at 200, 8
    // and Image3 at 16, 24 inside it give 216, 32.
    EXPECT_EQ(form->Image3()->mapTo(form->findChild<QWidget*>("ClientArea"), QPoint(0, 0)), QPoint(216, 32));
    const QImage chart = ChartOnScreen();
    ASSERT_EQ(chart.size(), QSize(1129, 505));
    // ASSERT stops at the first wrong pixel and names it; EXPECT could report as many as 1129 x
    // 505 = 570145 failures. The value compared includes the alpha byte, so the white must be
    // opaque.
    for (int y = 0; y < 505; ++y)
        for (int x = 0; x < 1129; ++x) ASSERT_EQ(chart.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (const char* name : {"Label79", "Label80", "Label81", "Label95", "Label82", "Label83", "Label84", "Label85", "Label86", "Label87",
                             "Label99", "Image4", "z0", "z5", "z10"})
        EXPECT_FALSE(Find(name)->isVisible()) << name;
}

TEST_F(WindowTest, WindowOpensAtItsPlaceWithItsCaption) {
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Сумарна похибка оброблення (Bravik \"BRV\")"));
    EXPECT_EQ(form->frameGeometry(), QRect(2, 2, 1362, 719));
    EXPECT_EQ(form->objectName(), "Form1");
}

TEST_F(WindowTest, SmallerWindowScrollsAndKeepsEveryControlInPlace) {
    form->resize(600, 400);
    // Lets the pending resize and layout events run, so that the scroll bars have settled before
    // they are looked at.
    QApplication::processEvents();
    auto* scroll = Find<QScrollArea>("ScrollArea");
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // geometry() is relative to the parent, which moves as a whole when the area scrolls. A change
    // here would mean that the controls were laid out anew for the smaller window.
    EXPECT_EQ(Find("GroupBox3")->geometry(), QRect(200, 8, 1161, 545));
    form->resize(1362, 719);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, FocusStartsInEdit1AndTabVisitsTheFieldsInOrder) {
    form->activateWindow();
    // Keyboard focus belongs to the active window, so without this wait focusWidget() could still
    // be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Check(21)->setChecked(false);  // Edit21..Edit25 disabled: Tab skips them
    Edit(1)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Edit(1));
    QStringList visited{"Edit1"};
    // 34 steps go once round: 15 fields, 5 check boxes, 5 fields, 5 check boxes, Edit26 to Edit28,
    // the button, and back to Edit1. With the starting entry the list has 35 names, and the
    // repeated Edit1 shows that the order closes.
    for (int i = 0; i < 34; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QStringList expected;
    for (int k = 1; k <= 15; ++k) expected << QString("Edit%1").arg(k);
    // From row 16 on, the order goes by groups of five and not by rows: the check boxes of a group
    // come before its fields.
    for (int k = 16; k <= 20; ++k) expected << QString("CheckBox%1").arg(k);
    for (int k = 16; k <= 20; ++k) expected << QString("Edit%1").arg(k);
    for (int k = 21; k <= 25; ++k) expected << QString("CheckBox%1").arg(k);
    expected << "Edit26" << "Edit27" << "Edit28" << "BitBtn1" << "Edit1";
    EXPECT_EQ(visited, expected);
}

// The calculation reaches the window's controls by name; a name the window
// lacks must stop the program with a message naming it, never touch memory.
TEST_F(WindowTest, AMissingControlNameStopsWithItsName) {
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of going on from a bare fork, which would carry over locks held by threads that do
    // not exist in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The calls go through the ResultView interface, the way the calculation reaches the window.
    ResultView& view = *form;
    EXPECT_DEATH(view.SetCaption("Label999", "= 1 мм"), "no control named \"Label999\"");
    // One past the last existing label, z10.
    EXPECT_DEATH(view.SetLeft("z11", 10), "no control named \"z11\"");
    // This control exists but is of the wrong kind: the name is found and the caption must still
    // be refused.
    EXPECT_DEATH(view.SetCaption("Image4", "x"), "\"Image4\" is not a label");
}

// Uses a window built in the test itself and sets no focus before the check, so what is seen is
// the effect of the first show alone.
TEST(WindowFocus, FirstShowPutsFocusInEdit1) {
    TForm1 window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget*>("Edit1"));
}

}  // namespace
}  // namespace brv::gui
