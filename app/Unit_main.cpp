#include "Unit_main.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FieldHints.h"
#include "app/WindowCommands.h"
#include "calc/Calculate.h"
#include "input/ReadInputs.h"
#include "render/ChartLayout.h"
#include "resources/Pictures.h"

using brv::FontClass;
using brv::TEdit;
using brv::TLabel;

namespace {

constexpr int WindowLeft = 2, WindowTop = 2, WindowWidth = 1362, WindowHeight = 719;
// The controls reach x = 1361 and y = 698 of the client area.
constexpr int ContentWidth = 1361, ContentHeight = 698;

// The designed outer size, made no larger than what the screen at the
// window's place offers from there (a scaled display may offer less than
// the layout needs: the scroll area then reaches the rest).
QSize FittedOuterSize(const QWidget& window) {
    const QSize designed(WindowWidth, WindowHeight);
    const QScreen* screen = QGuiApplication::screenAt(window.pos());
    if (!screen) screen = window.screen();
    if (!screen) return designed;
    const QRect available = screen->availableGeometry();
    const int left = std::max(window.x(), available.left()), top = std::max(window.y(), available.top());
    return designed.boundedTo(QSize(available.right() + 1 - left, available.bottom() + 1 - top)).expandedTo(QSize(1, 1));
}

struct BoxSpec {
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;
};
struct LabelSpec {
    const char* Name;
    int Left, Top, Height;
    const char* Caption;
    FontClass Size;
};
struct FieldSpec {
    int Number;
    int Left, Top, Width;
    const char* Default;
};

// Labels of input row k: the "D    =" label, the index label and the "мм" label.
constexpr std::array<std::array<int, 3>, 25> RowLabels{{
    {1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12}, {13, 14, 15}, {16, 25, 30}, {17, 24, 29}, {18, 23, 28}, {19, 22, 27},
    {20, 21, 26}, {31, 40, 45}, {32, 39, 44}, {33, 38, 43}, {34, 37, 42}, {35, 36, 41}, {46, 55, 60}, {47, 54, 59}, {48, 53, 58},
    {49, 52, 57}, {50, 51, 56}, {61, 70, 75}, {62, 69, 74}, {63, 68, 73}, {64, 67, 72}, {65, 66, 71},
}};
constexpr std::array<const char*, 25> RowDefaults{"20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35",
                                                  "20,35", "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50",
                                                  "20,60", "20,60", "20,70", "20,75", "20,80", "21,00", "20,55"};

// Top-level group boxes, in tab order.
constexpr BoxSpec GroupBoxes[] = {
    {"GroupBox1", 8, 8, 185, 633, "Результати вимірювань"},
    {"GroupBox2", 384, 561, 977, 137, "Розрахунки"},
    {"GroupBox3", 200, 8, 1161, 545, "Розсіювання дійсних розмірів деталей відносно поля допуску"},
    {"GroupBox4", 8, 648, 185, 49, "Ідентифікаційні дані користувача"},
    {"GroupBox8", 200, 559, 177, 89, "Граничні розміри деталі"},
};

// Result boxes inside GroupBox2, in tab order.
constexpr BoxSpec ResultBoxes[] = {
    {"GroupBox5", 248, 16, 193, 105, "Середнє арифметичне значення"},
    {"GroupBox6", 456, 16, 257, 105, "Середньоквадратичне відхилення"},
    {"GroupBox7", 728, 16, 233, 105, "Сумарна похибка оброблення"},
    {"GroupBox9", 16, 16, 217, 105, "Поле допуску"},
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8("Сумарна похибка оброблення (Bravik \"BRV\")"));
    BuildLayout();
    BindEvents();
    FormCreate();
    NameForScreenReaders();
    commands_ = new brv::WindowCommands(*this);
    move(WindowLeft, WindowTop);
    resize(FittedOuterSize(*this));  // no frame yet: the outer size is the client's
}

void TForm1::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollArea");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);  // the scroll area is not a stop in the tab order
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(scroll_);
    client_ = new QWidget;
    client_->setObjectName("ClientArea");
    client_->setFixedSize(ContentWidth, ContentHeight);
    scroll_->setWidget(client_);

    const auto remember = [this](QWidget* w, const char* name) {
        w->setObjectName(QString::fromUtf8(name));
        controls_.insert(w->objectName(), w);
        return w;
    };
    const auto label = [&](QWidget* parent, const LabelSpec& t, brv::TColor background) {
        auto* l = new TLabel(QString::fromUtf8(t.Caption), t.Size, background, t.Height, parent);
        l->move(t.Left, t.Top);
        return static_cast<TLabel*>(remember(l, t.Name));
    };
    const auto box = [&](QWidget* parent, const BoxSpec& b) {
        auto* g = new brv::TGroupBox(QString::fromUtf8(b.Caption), parent);
        g->setGeometry(b.Left, b.Top, b.Width, b.Height);
        return remember(g, b.Name);
    };
    const auto edit = [&](QWidget* parent, const FieldSpec& f) {
        auto* e = new TEdit(parent);
        e->setGeometry(f.Left, f.Top, f.Width, 21);
        e->setText(QString::fromUtf8(f.Default));
        edits_[static_cast<std::size_t>(f.Number)] = e;
        return remember(e, ("Edit" + std::to_string(f.Number)).c_str());
    };
    const auto picture = [&](QWidget* parent, const char* name, int left, int top, brv::Formula formula, const QColor& background) {
        auto* p = new brv::TPicture(formula, background, parent);
        p->move(left, top);
        return remember(p, name);
    };
    const auto name = [](const char* prefix, int number) { return std::string(prefix) + std::to_string(number); };

    QWidget* groups[5];
    for (int i = 0; i < 5; ++i) groups[i] = box(client_, GroupBoxes[i]);
    QWidget *inputs = groups[0], *results = groups[1], *chart = groups[2], *identification = groups[3], *limits = groups[4];
    const brv::TColor face = brv::clBtnFace, white = brv::clWhite;

    // Input rows.
    for (int k = 1; k <= 25; ++k) {
        const auto& names = RowLabels[static_cast<std::size_t>(k - 1)];
        const int top = 24 * k;
        label(inputs, {name("Label", names[0]).c_str(), 40, top, 20, "D    =", FontClass::Large}, face);
        label(inputs, {name("Label", names[1]).c_str(), 52, top + 8, 13, std::to_string(k).c_str(), FontClass::Small}, face);
        edit(inputs, {k, 82, top, 47, RowDefaults[static_cast<std::size_t>(k - 1)]});
        label(inputs, {name("Label", names[2]).c_str(), 134, top + 3, 13, "мм", FontClass::Small}, face);
        if (k >= 16) {
            auto* check = new QCheckBox(inputs);
            check->setGeometry(16, top + 2, 13, 17);
            check->setChecked(true);
            remember(check, name("CheckBox", k).c_str());
        }
    }

    // Results.
    QWidget* inner[4];
    for (int i = 0; i < 4; ++i) inner[i] = box(results, ResultBoxes[i]);
    picture(inner[0], "Image1", 15, 40, brv::Formula::Mean, brv::FormulaBackground());
    label(inner[0], {"Label79", 89, 48, 20, "= 52,512 мм", FontClass::Large}, face)->hide();
    picture(inner[1], "Image2", 14, 24, brv::Formula::StdDev, brv::FormulaBackground());
    label(inner[1], {"Label80", 151, 56, 20, "= 0,9999 мм", FontClass::Large}, face)->hide();
    label(inner[2], {"Label96", 8, 16, 13, "(поле розсіювання)", FontClass::Small}, face);
    picture(inner[2], "Image5", 16, 54, brv::Formula::ScatterSymbol, brv::FormulaBackground());
    label(inner[2], {"Label76", 73, 48, 20, "= ± 3S", FontClass::Large}, face);
    label(inner[2], {"Label81", 123, 48, 20, "= 0,9999 мм", FontClass::Large}, face)->hide();
    label(inner[3], {"Label94", 16, 45, 20, "T = D      - D", FontClass::Large}, face);
    label(inner[3], {"Label97", 54, 54, 13, "max", FontClass::Small}, face);
    label(inner[3], {"Label98", 99, 54, 13, "min", FontClass::Small}, face);
    label(inner[3], {"Label95", 120, 45, 20, "= 0,999 мм", FontClass::Large}, face)->hide();

    // Chart.
    image3_ = new brv::TChartImage(brv::ChartImageWidth, brv::ChartImageHeight, chart);
    image3_->move(brv::ChartImageLeft, brv::ChartImageTop);
    remember(image3_, "Image3");
    // The captions and the symbol picture over the chart, hidden until a calculation shows them.
    for (const brv::ChartControl& c : brv::ChartControls()) {
        if (c.Picture)
            image4_ = picture(chart, c.Name.c_str(), c.Left, c.Top, brv::Formula::ScatterSymbol, Qt::white);
        else
            label(chart, {c.Name.c_str(), c.Left, c.Top, c.Height, c.Caption.c_str(), c.Size}, white);
        Control(c.Name)->hide();
    }

    // Identification and limit sizes.
    edit(identification, {26, 8, 16, 169, ""});
    label(limits, {"Label92", 24, 21, 20, "D      =", FontClass::Large}, face);
    label(limits, {"Label93", 36, 30, 13, "min", FontClass::Small}, face);
    edit(limits, {27, 75, 21, 47, "20,00"});
    label(limits, {"Label90", 126, 24, 13, "мм", FontClass::Small}, face);
    label(limits, {"Label88", 24, 53, 20, "D      =", FontClass::Large}, face);
    label(limits, {"Label89", 36, 62, 13, "max", FontClass::Small}, face);
    edit(limits, {28, 75, 53, 47, "20,70"});
    label(limits, {"Label91", 126, 56, 13, "мм", FontClass::Small}, face);

    bitBtn1_ = new QPushButton(QString::fromUtf8("Розрахувати"), client_);
    bitBtn1_->setGeometry(242, 655, 95, 33);
    remember(bitBtn1_, "BitBtn1");

    // Tab order: Edit1..Edit15, CheckBox16..20, Edit16..20, CheckBox21..25, Edit21..25, Edit26, Edit27, Edit28, BitBtn1.
    std::vector<QWidget*> order;
    for (int k = 1; k <= 15; ++k) order.push_back(edits_[static_cast<std::size_t>(k)]);
    for (int first : {16, 21}) {
        for (int k = first; k < first + 5; ++k) order.push_back(Control(name("CheckBox", k)));
        for (int k = first; k < first + 5; ++k) order.push_back(edits_[static_cast<std::size_t>(k)]);
    }
    for (int k = 26; k <= 28; ++k) order.push_back(edits_[static_cast<std::size_t>(k)]);
    order.push_back(bitBtn1_);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::BindEvents() {
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { brv::RunHandler([this] { BitBtn1Click(); }); });
#define BRV_BIND_EDIT_CHANGE(n) connect(Edit(n), &QLineEdit::textChanged, this, [this] { brv::RunHandler([this] { Edit##n##Change(); }); });
    BRV_EDIT_NUMBERS(BRV_BIND_EDIT_CHANGE)
#undef BRV_BIND_EDIT_CHANGE
    // toggled fires for changes made by code as well, as the cascade relies on.
#define BRV_BIND_CHECKBOX_CLICK(n)                                                      \
    connect(static_cast<QCheckBox*>(Control("CheckBox" #n)), &QCheckBox::toggled, this, \
            [this] { brv::RunHandler([this] { CheckBox##n##Click(); }); });
    BRV_CHECKBOX_NUMBERS(BRV_BIND_CHECKBOX_CLICK)
#undef BRV_BIND_CHECKBOX_CLICK
}

void TForm1::FormCreate() {
    image3_->canvas().FillRect(0, 0, image3_->width(), image3_->height());
    image3_->update();
    for (int i = 1; i <= 10; ++i) {
        OptionalChecks[static_cast<std::size_t>(i)] = static_cast<QCheckBox*>(Control("CheckBox" + std::to_string(15 + i)));
        OptionalEdits[static_cast<std::size_t>(i)] = Edit(15 + i);
    }
    for (const char* n :
         {"z0",      "z1",      "z2",      "z3",      "z4",      "z5",      "z6",      "z7",      "z8",      "z9",     "z10",
          "Label79", "Label80", "Label81", "Label82", "Label84", "Label85", "Label86", "Label87", "Label95", "Label99"})
        ResultLabels.push_back(static_cast<TLabel*>(Control(n)));
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    Edit(1)->setFocus();
    // As when Tab brings the focus: the first reading typed replaces the sample text.
    Edit(1)->selectAll();
    // Once a window manager has framed the window, make the outer size the designed one, as the screen allows.
    QTimer::singleShot(0, this, [this] {
        const QRect frame = frameGeometry(), inner = geometry();
        const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
        move(WindowLeft, WindowTop);
        const QSize outer = FittedOuterSize(*this);
        if (dw > 0 || dh > 0 || size() != outer) resize(outer.width() - dw, outer.height() - dh);
    });
}

void TForm1::BitBtn1Click() {
    QString separator = QLocale::system().decimalPoint();
    if (separator.isEmpty()) separator = ".";
    // Repaint the chart whatever step the calculation ends at.
    struct Repaint {
        QWidget* image;
        ~Repaint() { image->update(); }
    } repaint{image3_};
    commands_->SetResultsShown(false);
    brv::Calculate(state_, *this, image3_->canvas(), *this, separator.toStdString());
    // Reached only when no fault ended the calculation.
    commands_->SetResultsShown(InputsPassed());
}

bool TForm1::InputsPassed() const {
    // The gate of the reading: every number field read is a number and the identification is not empty.
    const bool numbers = std::all_of(state_.ParseCodes.begin(), state_.ParseCodes.end(), [](std::int32_t code) { return code == 0; });
    return numbers && Edit(brv::IdentificationField)->Color() != brv::InvalidFieldColor;
}

void TForm1::ClearResults() {
    commands_->SetResultsShown(false);
    image3_->canvas().FillRect(0, 0, image3_->width(), image3_->height());
    image3_->update();
    for (TLabel* label : ResultLabels) label->hide();
    image4_->hide();
}

#define BRV_DEFINE_EDIT_CHANGE(n) \
    void TForm1::Edit##n##Change() { ClearResults(); }
BRV_EDIT_NUMBERS(BRV_DEFINE_EDIT_CHANGE)
#undef BRV_DEFINE_EDIT_CHANGE

#define BRV_DEFINE_CHECKBOX_CLICK(n) \
    void TForm1::CheckBox##n##Click() { CheckBoxClick(n - 15); }
BRV_CHECKBOX_NUMBERS(BRV_DEFINE_CHECKBOX_CLICK)
#undef BRV_DEFINE_CHECKBOX_CLICK

void TForm1::CheckBoxClick(int k) {
    ClearResults();
    if (OptionalChecks[static_cast<std::size_t>(k)]->isChecked()) {
        for (std::size_t j = 1; j <= static_cast<std::size_t>(k); ++j) {
            OptionalChecks[j]->setChecked(true);
            OptionalEdits[j]->setEnabled(true);
            SetColor(static_cast<int>(15 + j), brv::clWhite);
        }
    } else {
        for (std::size_t j = static_cast<std::size_t>(k); j <= 10; ++j) {
            OptionalChecks[j]->setChecked(false);
            OptionalEdits[j]->setEnabled(false);
            SetColor(static_cast<int>(15 + j), brv::clBtnFace);
            OptionalEdits[j]->setText(QString());
        }
    }
}

void TForm1::ScrollTo(QWidget* control) { scroll_->ensureWidgetVisible(control); }

TEdit* TForm1::Edit(int number) const { return edits_[static_cast<std::size_t>(number)]; }
QCheckBox* TForm1::CheckBox(int number) const { return OptionalChecks[static_cast<std::size_t>(number - 15)]; }

void TForm1::NameForScreenReaders() {
    for (int field = 1; field <= 28; ++field) Edit(field)->setAccessibleName(brv::FieldName(field));
    for (int number = 16; number <= 25; ++number)
        CheckBox(number)->setAccessibleName(brv::FieldName(number) + QString::fromUtf8(" у вибірці"));
    // A result label reads "= 0,700 мм"; the description says of what.
    const std::pair<const char*, const char*> results[] = {{"Label95", "Поле допуску T = Dmax − Dmin"},
                                                           {"Label79", "Середнє арифметичне значення"},
                                                           {"Label80", "Середньоквадратичне відхилення S"},
                                                           {"Label81", "Сумарна похибка оброблення, поле розсіювання 6S"}};
    for (const auto& [name, description] : results) Control(name)->setAccessibleDescription(QString::fromUtf8(description));
}

QWidget* TForm1::Control(std::string_view name) const {
    QWidget* control = controls_.value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), nullptr);
    // The core reaches controls by name; a name the layout lacks is a fault of the program, never of the input.
    if (!control) qFatal("brv: the window has no control named \"%.*s\"", static_cast<int>(name.size()), name.data());
    return control;
}

void TForm1::SetCaption(std::string_view control, const std::string& caption) {
    auto* label = dynamic_cast<TLabel*>(Control(control));
    if (!label) qFatal("brv: the control \"%.*s\" is not a label", static_cast<int>(control.size()), control.data());
    label->SetCaption(QString::fromStdString(caption));
}
int TForm1::Left(std::string_view control) const { return Control(control)->x(); }
int TForm1::Width(std::string_view control) const { return Control(control)->width(); }
void TForm1::SetLeft(std::string_view control, int left) {
    QWidget* w = Control(control);
    w->move(left, w->y());
}
void TForm1::SetTop(std::string_view control, int top) {
    QWidget* w = Control(control);
    w->move(w->x(), top);
}
void TForm1::Show(std::string_view control) { Control(control)->show(); }

std::u32string TForm1::Text(int field) const {
    const QList<uint> chars = Edit(field)->text().toUcs4();
    return std::u32string(chars.begin(), chars.end());
}
bool TForm1::Enabled(int field) const { return Edit(field)->isEnabled(); }
brv::TColor TForm1::Color(int field) const { return Edit(field)->Color(); }
void TForm1::SetColor(int field, brv::TColor color) {
    TEdit* edit = Edit(field);
    edit->SetColor(color);
    // The tooltip belongs to the red state: it says why, and goes with it.
    edit->setToolTip(color == brv::InvalidFieldColor ? WhyInvalid(field) : QString());
}

QString TForm1::WhyInvalid(int field) const {
    if (field == brv::IdentificationField) return brv::EmptyIdentificationHint();
    // The reading has stored the field's position before painting it; slots 26 and 27 are Dmin and Dmax.
    const int slot = field < brv::IdentificationField ? field : field - 1;
    return brv::NumberHint(Text(field), state_.ParseCodes[static_cast<std::size_t>(slot)]);
}
