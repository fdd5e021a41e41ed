/*
 * Builds the form's widgets from the layout table, then works as a two-way bridge between them and
 * the model. Widget signals pass through RunHandler to numbered handlers that call the model; the
 * model answers through the FormView overrides, which find a widget by number or name and change
 * it. Texts and ticks the model sets raise the same signals, so a call into the model can lead
 * back into it. Controls must exist before anything binds, names or looks them up.
 */
#include "Unit_main.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/WindowCommands.h"
#include "form/Layout.h"
#include "resources/Pictures.h"

using brv::FontClass;
using brv::TEdit;
using brv::TLabel;

namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The number a field or check box is named with: 1..28 for "Edit1".."Edit28", 16..25 for "CheckBox16"..
int FieldNumber(std::string_view name) {
    int number = 0;
    // Digits are gathered from the first one to the end of the name, so "Edit28" gives 2, then 2 *
    // 10 + 8 = 28. The name must contain a digit, as substr throws when none is found, and nothing
    // may follow the digits.
    for (char c : name.substr(name.find_first_of("0123456789"))) number = number * 10 + (c - '0');
    return number;
}

using brv::form::WindowHeight;
using brv::form::WindowLeft;
using brv::form::WindowTop;
using brv::form::WindowWidth;

// The designed outer size, made no larger than what the screen at the
// window's place offers from there (a scaled display may offer less than
// the layout needs: the scroll area then reaches the rest).
QSize FittedOuterSize(const QWidget& window) {
    const QSize designed(WindowWidth, WindowHeight);
    // screenAt gives null when the position lies on no screen; the window's own screen then
    // serves.
    const QScreen* screen = QGuiApplication::screenAt(window.pos());
    if (!screen) screen = window.screen();
    if (!screen) return designed;
    const QRect available = screen->availableGeometry();
    const int left = std::max(window.x(), available.left()), top = std::max(window.y(), available.top());
    // QRect::right() is the last pixel inside, hence the + 1: with right() = 1919 and left = 100,
    // 1820 pixels remain. The lower bound of 1 by 1 keeps the size positive when the window starts
    // beyond the edge.
    return designed.boundedTo(QSize(available.right() + 1 - left, available.bottom() + 1 - top)).expandedTo(QSize(1, 1));
}

brv::Formula FormulaOf(brv::form::FormulaPicture picture) {
    switch (picture) {
        case brv::form::FormulaPicture::Mean:
            return brv::Formula::Mean;
        case brv::form::FormulaPicture::StdDev:
            return brv::Formula::StdDev;
        // Every other picture value ends here, so a new formula picture needs a case of its own.
        default:
            return brv::Formula::ScatterSymbol;
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle(Utf8(brv::form::WindowTitle));
    BuildLayout();
    // Bound after building, so that the texts and ticks set from the table don't reach the model
    // as changes.
    BindEvents();
    FormCreate();
    NameForScreenReaders();
    // ResultsShownChanged and ShowMessage dereference commands_, so no step above may make the
    // model call them.
    commands_ = new brv::WindowCommands(*this);
    // Moved before resizing, because FittedOuterSize measures the room from the window's position.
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
    // Made without a parent: setWidget below hands its ownership to the scroll area.
    client_ = new QWidget;
    client_->setObjectName("ClientArea");
    scroll_->setWidget(client_);

    client_->setFixedSize(brv::form::ClientWidth, brv::form::ClientHeight);
    for (const brv::form::Control& c : brv::form::Controls) {
        // The parent is looked up among the controls already built, so a group box must precede
        // its children in the table; otherwise Control ends the program.
        QWidget* parent = c.Parent.empty() ? client_ : Control(c.Parent);
        const QString caption = Utf8(c.Caption);
        QWidget* w = nullptr;
        switch (c.Kind) {
            case brv::form::ControlKind::GroupBox:
                w = new brv::TGroupBox(caption, parent);
                break;
            case brv::form::ControlKind::Label:
                w = new TLabel(caption, c.Font, c.Background, c.Height, parent);
                break;
            case brv::form::ControlKind::Edit: {
                auto* e = new TEdit(parent);
                e->setText(caption);
                // The number in the name is the index itself, which is why the array has 29 places
                // for fields 1 to 28.
                edits_[static_cast<std::size_t>(FieldNumber(c.Name))] = e;
                w = e;
                break;
            }
            case brv::form::ControlKind::CheckBox: {
                auto* check = new QCheckBox(parent);
                check->setChecked(true);
                checks_[static_cast<std::size_t>(FieldNumber(c.Name))] = check;
                w = check;
                break;
            }
            case brv::form::ControlKind::Button:
                w = bitBtn1_ = new QPushButton(caption, parent);
                break;
            case brv::form::ControlKind::Picture: {
                const QColor background = c.Background == brv::clWhite ? QColor(Qt::white) : brv::FormulaBackground();
                w = new brv::TPicture(FormulaOf(c.Picture), background, parent);
                break;
            }
            case brv::form::ControlKind::ChartImage:
                w = image3_ = new brv::TChartImage(c.Width, c.Height, parent);
                break;
        }
        // Labels and pictures keep the size they give themselves.
        if (c.Width > 0 && c.Kind != brv::form::ControlKind::Picture)
            w->setGeometry(c.Left, c.Top, c.Width, c.Height);
        else
            w->move(c.Left, c.Top);
        w->setObjectName(Utf8(c.Name));
        controls_.insert(w->objectName(), w);
        if (c.Hidden) w->hide();
    }

    // Links neighbours pair by pair: for A, B, C it sets A to B, then B to C. Starting at 1 gives
    // each step a predecessor.
    for (std::size_t i = 1; i < std::size(brv::form::TabOrder); ++i)
        QWidget::setTabOrder(Control(brv::form::TabOrder[i - 1]), Control(brv::form::TabOrder[i]));
}

void TForm1::BindEvents() {
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { brv::RunHandler([this] { BitBtn1Click(); }); });
// textChanged, unlike textEdited, also fires when code sets the text, so fields filled by the
// model are reported too.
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
    image3_->Clear();
    image3_->update();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing places the window; later ones keep the position, size and focus the
    // user left.
    if (placed_) return;
    placed_ = true;
    Edit(1)->setFocus();
    // As when Tab brings the focus: the first reading typed replaces the sample text.
    Edit(1)->selectAll();
    // Once a window manager has framed the window, make the outer size the designed one, as the screen allows.
    QTimer::singleShot(0, this, [this] {
        // The difference between the two rectangles is the frame. With a frame of 816 by 639
        // around 800 by 600, dw is 16 and dh is 39; resize takes the size without the frame, so
        // both are subtracted from the outer size.
        const QRect frame = frameGeometry(), inner = geometry();
        const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
        move(WindowLeft, WindowTop);
        const QSize outer = FittedOuterSize(*this);
        if (dw > 0 || dh > 0 || size() != outer) resize(outer.width() - dw, outer.height() - dh);
    });
}

void TForm1::BitBtn1Click() {
    // Repaint the chart whatever step the calculation ends at.
    struct Repaint {
        QWidget* image;
        // Runs on every way out of BitBtn1Click, an early return or an exception included.
        ~Repaint() { image->update(); }
    } repaint{image3_};
    model_.Calculate(image3_->canvas(), brv::DecimalSeparator().toStdString());
}

void TForm1::ClearResults() { model_.ClearResults(); }

// Each handler passes only its number; the model reads the field's text back through Text when it
// needs it.
#define BRV_DEFINE_EDIT_CHANGE(n) \
    void TForm1::Edit##n##Change() { model_.FieldChanged(n); }
BRV_EDIT_NUMBERS(BRV_DEFINE_EDIT_CHANGE)
#undef BRV_DEFINE_EDIT_CHANGE

#define BRV_DEFINE_CHECKBOX_CLICK(n) \
    void TForm1::CheckBox##n##Click() { model_.CheckBoxToggled(n); }
BRV_CHECKBOX_NUMBERS(BRV_DEFINE_CHECKBOX_CLICK)
#undef BRV_DEFINE_CHECKBOX_CLICK

void TForm1::ScrollTo(QWidget* control) { scroll_->ensureWidgetVisible(control); }

TEdit* TForm1::Edit(int number) const { return edits_[static_cast<std::size_t>(number)]; }
// A number without a check box in the layout gives null, as the array starts out zeroed.
QCheckBox* TForm1::CheckBox(int number) const { return checks_[static_cast<std::size_t>(number)]; }

void TForm1::NameForScreenReaders() {
    for (const brv::form::Control& c : brv::form::Controls) {
        if (!c.AccessibleName.empty()) Control(c.Name)->setAccessibleName(Utf8(c.AccessibleName));
        if (!c.AccessibleDescription.empty()) Control(c.Name)->setAccessibleDescription(Utf8(c.AccessibleDescription));
    }
}

// Never returns null, which is why callers use the result unchecked. Names must match the layout's
// exactly, case included.
QWidget* TForm1::Control(std::string_view name) const {
    QWidget* control = controls_.value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), nullptr);
    // The core reaches controls by name; a name the layout lacks is a fault of the program, never of the input.
    if (!control) qFatal("brv: the window has no control named \"%.*s\"", static_cast<int>(name.size()), name.data());
    return control;
}

void TForm1::SetCaption(std::string_view control, const std::string& caption) {
    // Only a TLabel takes a caption here; naming a group box or the button ends the program.
    auto* label = dynamic_cast<TLabel*>(Control(control));
    if (!label) qFatal("brv: the control \"%.*s\" is not a label", static_cast<int>(control.size()), control.data());
    label->SetCaption(QString::fromStdString(caption));
}
// Positions are relative to the control's parent, so a label inside a group box counts from that
// box and not from the window.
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
    // One element per code point: a character that QString holds as two UTF-16 units arrives as
    // one, so lengths here can differ from QString's.
    const QList<uint> chars = Edit(field)->text().toUcs4();
    return std::u32string(chars.begin(), chars.end());
}
// Also false while a parent of the field is disabled, as Qt passes that state down.
bool TForm1::Enabled(int field) const { return Edit(field)->isEnabled(); }
brv::TColor TForm1::Color(int field) const { return Edit(field)->Color(); }
void TForm1::SetColor(int field, brv::TColor color) { Edit(field)->SetColor(color); }

void TForm1::SetText(int field, const std::u32string& text) {
    // Replaces the whole text; if it differs from the old one, textChanged brings the call back to
    // the model's FieldChanged before this returns.
    Edit(field)->setText(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}
void TForm1::InsertText(int field, const std::u32string& text) {
    // Goes in at the cursor and replaces the selection, if there is one, leaving the rest of the
    // text.
    Edit(field)->insert(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}
void TForm1::SetEnabled(int field, bool enabled) { Edit(field)->setEnabled(enabled); }
std::string TForm1::Tip(int field) const { return Edit(field)->toolTip().toStdString(); }
void TForm1::SetTip(int field, const std::string& tip) { Edit(field)->setToolTip(QString::fromStdString(tip)); }
bool TForm1::Checked(int box) const { return CheckBox(box)->isChecked(); }
// toggled fires only on a real change, so setting the state a box already has doesn't call the
// model again.
void TForm1::SetChecked(int box, bool checked) { CheckBox(box)->setChecked(checked); }
void TForm1::Focus(std::string_view control) {
    QWidget* next = Control(control);
    // With this reason Qt doesn't select the field's text by itself, hence the selectAll below.
    next->setFocus(Qt::OtherFocusReason);
    ScrollTo(next);
    // A reading typed next replaces the field's text, as after Tab.
    if (auto* edit = qobject_cast<QLineEdit*>(next)) edit->selectAll();
}
void TForm1::Hide(std::string_view control) { Control(control)->hide(); }
void TForm1::ClearChart() {
    image3_->Clear();
    // Clear changes the picture; update schedules the repaint that shows it.
    image3_->update();
}
void TForm1::ResultsShownChanged(bool shown) { commands_->SetResultsShown(shown); }
void TForm1::ShowMessage(const std::string& text) { commands_->Report(QString::fromStdString(text)); }
