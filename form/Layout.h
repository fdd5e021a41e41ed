/*
 * Keeps the window's geometry and texts in one compile-time table, so code that draws, hides or
 * focuses a control needs only its name. Rows refer to their parents by name, and the lookup turns
 * such a name back into a row. The position function repeats that lookup up the chain of parents
 * to turn a place inside a box into a place in the client area. FormModel walks the same table to
 * hide what a calculation had shown, and moves the focus by control name. The separate name lists
 * for focus order, chart captions and result values must be kept in step with the table by hand.
 */
#pragma once
// The window's layout as data: every control with its name, kind, parent,
// place, size, caption, font and accessible texts. The Qt window builds itself
// from this table and the browser page lays itself out from it.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/Color.h"
#include "form/FontClass.h"

namespace brv::form {

// The kind tells which of a row's other members carry meaning. Only group boxes serve as parents
// in the table. Labels have Width 0, check boxes have an empty caption and rely on their
// accessible name, and the four Picture rows are the only ones with a FormulaPicture other than
// None. ChartImage is kept apart from Picture because its content is drawn by a calculation and
// wiped by the model, not chosen from the fixed formulas; Image3 is its single row.
enum class ControlKind { GroupBox, Label, Edit, CheckBox, Button, Picture, ChartImage };
// The formula picture a Picture control shows.
enum class FormulaPicture { None, Mean, StdDev, ScatterSymbol };

// An aggregate that the table fills by position, fourteen values to a row, so the order of the
// members is part of the table's format. Swapping two members of the same type, such as Left and
// Top, would still compile and silently misplace every control. A new member is best added at the
// end, where rows that leave it out get its zero value. The texts are views of string literals,
// which last as long as the program, so a copied Control stays valid and owns nothing.
struct Control {
    // The key by which other rows, the name lists and FormModel reach this control, so it has to
    // be unique: Find stops at the first match and a second row of that name could not be reached.
    // The number in an Edit or CheckBox name is its field number, and the model builds field names
    // from it. Label numbers follow no such rule: row 6 consists of Label16, Label25, Edit6 and
    // Label30, so a label's name cannot be worked out from its row.
    std::string_view Name;
    // Read this before Caption, Picture or Background, since their use depends on it. In an Edit
    // row, for example, the caption "20,10" is a value the user can change, while in a Label row
    // the same member is fixed wording or a sample of a result.
    ControlKind Kind;
    // Held as a name and not as a pointer or index, so rows can be moved without renumbering, as
    // long as a parent still precedes its children. A misspelled name is not reported: Find gives
    // nullptr, just as for the empty name, and ClientPosition would then count the control from
    // the client area's corner, losing the box's offset. Boxes nest two deep at most here, as with
    // Image1 in GroupBox5 in GroupBox2.
    std::string_view Parent;  // a group box, or empty for the client area
    // In the parent's coordinates. A label's Width is 0: it follows its caption.
    int Left, Top, Width, Height;
    // UTF-8: a box's, label's or button's caption, or an edit's starting text.
    std::string_view Caption;
    // PixelSize turns the class into a character height, which is less than the row's Height:
    // labels of 11, 13 and 16 px characters have heights of 13, 16 and 20. Label83, the "ε" over
    // the chart, is the one exception, a Large label 18 high. Changing a label's class therefore
    // means looking at its Height and at its neighbours too, because small index labels such as
    // "max" are placed by hand inside gaps left in a Large caption.
    FontClass Font;  // a label's font; the others use the window's (Small)
    // None for every row whose kind is not Picture. One formula can serve several rows:
    // ScatterSymbol appears in Image5, which stays visible beside the result, and in Image4, which
    // lies over the chart and is hidden with the other captions. Both are 52 by 13, so a change to
    // that picture's size concerns two places.
    FormulaPicture Picture;
    // clWhite marks the nineteen controls that lie over the chart, so that they blend with its
    // white ground; the rest have clBtnFace, the colour of the box around them. Image3 itself
    // carries clBtnFace although the captions above it are white. For an edit the value says
    // nothing about the field's colour, which FormModel sets while running: white when an optional
    // row is switched on, clBtnFace when it is switched off.
    TColor Background;  // a label's or picture's background
    // Serves twice: as the state at the start, and as the list FormModel::ClearResults goes
    // through each time an input changes. A new control that shows a calculated value needs true
    // here, or its old value would stay on screen beside changed inputs. A fixed caption such as
    // "= ± 3S" needs false, or the first edit would make it vanish. The rows set to true are the
    // four result values and the nineteen controls over the chart.
    bool Hidden;        // hidden until a calculation shows it
    // What a screen reader reads: a formula as it reads aloud, a picture's
    // text; empty for a control named by its caption.
    std::string_view AccessibleName, AccessibleDescription;
};

// The window: where it opens, its outer size, the client area its controls fill, its title.
constexpr int WindowLeft = 2, WindowTop = 2, WindowWidth = 1362, WindowHeight = 719;
// The outermost boxes end exactly on these limits. GroupBox3 reaches 200 + 1161 = 1361 and
// GroupBox2 reaches 384 + 977 = 1361 across, and GroupBox2 reaches 561 + 137 = 698 down. Widening
// or lowering one of them without raising the matching constant would push its edge out of the
// client area. The outer size is larger by 1 and 21 pixels, so the two pairs of constants cannot
// stand in for each other.
constexpr int ClientWidth = 1361, ClientHeight = 698;
// The backslashes only escape the quotation marks, which are part of the title. The text is an
// ordinary char literal, like the captions in the table, so the compiler must use UTF-8 for such
// literals. Its size() counts bytes and not characters, and each Cyrillic letter takes two;
// cutting or measuring the title by that number would go wrong.
constexpr std::string_view WindowTitle = "Сумарна похибка оброблення (Bravik \"BRV\")";

// In creation order: a parent comes before its children, and children of one
// parent lie bottom to top.
// One control a line.
// clang-format off
inline constexpr Control Controls[] = {
    // The group boxes of the client area.
    {"GroupBox1", ControlKind::GroupBox, "", 8, 8, 185, 633, "Результати вимірювань", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox2", ControlKind::GroupBox, "", 384, 561, 977, 137, "Розрахунки", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox3", ControlKind::GroupBox, "", 200, 8, 1161, 545, "Розсіювання дійсних розмірів деталей відносно поля допуску", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox4", ControlKind::GroupBox, "", 8, 648, 185, 49, "Ідентифікаційні дані користувача", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox8", ControlKind::GroupBox, "", 200, 559, 177, 89, "Граничні розміри деталі", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    // Input rows: "D    =", the row number, the size field, "мм"; rows 16..25 have a check box.
    {"Label1", ControlKind::Label, "GroupBox1", 40, 24, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label2", ControlKind::Label, "GroupBox1", 52, 32, 0, 13, "1", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit1", ControlKind::Edit, "GroupBox1", 82, 24, 47, 21, "20,10", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D1", ""},
    {"Label3", ControlKind::Label, "GroupBox1", 134, 27, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label4", ControlKind::Label, "GroupBox1", 40, 48, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label5", ControlKind::Label, "GroupBox1", 52, 56, 0, 13, "2", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit2", ControlKind::Edit, "GroupBox1", 82, 48, 47, 21, "20,20", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D2", ""},
    {"Label6", ControlKind::Label, "GroupBox1", 134, 51, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label7", ControlKind::Label, "GroupBox1", 40, 72, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label8", ControlKind::Label, "GroupBox1", 52, 80, 0, 13, "3", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit3", ControlKind::Edit, "GroupBox1", 82, 72, 47, 21, "20,20", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D3", ""},
    {"Label9", ControlKind::Label, "GroupBox1", 134, 75, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label10", ControlKind::Label, "GroupBox1", 40, 96, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label11", ControlKind::Label, "GroupBox1", 52, 104, 0, 13, "4", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit4", ControlKind::Edit, "GroupBox1", 82, 96, 47, 21, "20,30", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D4", ""},
    {"Label12", ControlKind::Label, "GroupBox1", 134, 99, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label13", ControlKind::Label, "GroupBox1", 40, 120, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label14", ControlKind::Label, "GroupBox1", 52, 128, 0, 13, "5", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit5", ControlKind::Edit, "GroupBox1", 82, 120, 47, 21, "20,30", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D5", ""},
    {"Label15", ControlKind::Label, "GroupBox1", 134, 123, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label16", ControlKind::Label, "GroupBox1", 40, 144, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label25", ControlKind::Label, "GroupBox1", 52, 152, 0, 13, "6", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit6", ControlKind::Edit, "GroupBox1", 82, 144, 47, 21, "20,30", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D6", ""},
    {"Label30", ControlKind::Label, "GroupBox1", 134, 147, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label17", ControlKind::Label, "GroupBox1", 40, 168, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label24", ControlKind::Label, "GroupBox1", 52, 176, 0, 13, "7", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit7", ControlKind::Edit, "GroupBox1", 82, 168, 47, 21, "20,35", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D7", ""},
    {"Label29", ControlKind::Label, "GroupBox1", 134, 171, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label18", ControlKind::Label, "GroupBox1", 40, 192, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label23", ControlKind::Label, "GroupBox1", 52, 200, 0, 13, "8", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit8", ControlKind::Edit, "GroupBox1", 82, 192, 47, 21, "20,35", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D8", ""},
    {"Label28", ControlKind::Label, "GroupBox1", 134, 195, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label19", ControlKind::Label, "GroupBox1", 40, 216, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label22", ControlKind::Label, "GroupBox1", 52, 224, 0, 13, "9", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit9", ControlKind::Edit, "GroupBox1", 82, 216, 47, 21, "20,35", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D9", ""},
    {"Label27", ControlKind::Label, "GroupBox1", 134, 219, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label20", ControlKind::Label, "GroupBox1", 40, 240, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label21", ControlKind::Label, "GroupBox1", 52, 248, 0, 13, "10", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit10", ControlKind::Edit, "GroupBox1", 82, 240, 47, 21, "20,35", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D10", ""},
    {"Label26", ControlKind::Label, "GroupBox1", 134, 243, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label31", ControlKind::Label, "GroupBox1", 40, 264, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label40", ControlKind::Label, "GroupBox1", 52, 272, 0, 13, "11", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit11", ControlKind::Edit, "GroupBox1", 82, 264, 47, 21, "20,40", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D11", ""},
    {"Label45", ControlKind::Label, "GroupBox1", 134, 267, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label32", ControlKind::Label, "GroupBox1", 40, 288, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label39", ControlKind::Label, "GroupBox1", 52, 296, 0, 13, "12", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit12", ControlKind::Edit, "GroupBox1", 82, 288, 47, 21, "20,40", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D12", ""},
    {"Label44", ControlKind::Label, "GroupBox1", 134, 291, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label33", ControlKind::Label, "GroupBox1", 40, 312, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label38", ControlKind::Label, "GroupBox1", 52, 320, 0, 13, "13", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit13", ControlKind::Edit, "GroupBox1", 82, 312, 47, 21, "20,40", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D13", ""},
    {"Label43", ControlKind::Label, "GroupBox1", 134, 315, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label34", ControlKind::Label, "GroupBox1", 40, 336, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label37", ControlKind::Label, "GroupBox1", 52, 344, 0, 13, "14", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit14", ControlKind::Edit, "GroupBox1", 82, 336, 47, 21, "20,45", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D14", ""},
    {"Label42", ControlKind::Label, "GroupBox1", 134, 339, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label35", ControlKind::Label, "GroupBox1", 40, 360, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label36", ControlKind::Label, "GroupBox1", 52, 368, 0, 13, "15", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit15", ControlKind::Edit, "GroupBox1", 82, 360, 47, 21, "20,45", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D15", ""},
    {"Label41", ControlKind::Label, "GroupBox1", 134, 363, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label46", ControlKind::Label, "GroupBox1", 40, 384, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label55", ControlKind::Label, "GroupBox1", 52, 392, 0, 13, "16", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit16", ControlKind::Edit, "GroupBox1", 82, 384, 47, 21, "20,45", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D16", ""},
    {"Label60", ControlKind::Label, "GroupBox1", 134, 387, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox16", ControlKind::CheckBox, "GroupBox1", 16, 386, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D16 у вибірці", ""},
    {"Label47", ControlKind::Label, "GroupBox1", 40, 408, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label54", ControlKind::Label, "GroupBox1", 52, 416, 0, 13, "17", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit17", ControlKind::Edit, "GroupBox1", 82, 408, 47, 21, "20,50", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D17", ""},
    {"Label59", ControlKind::Label, "GroupBox1", 134, 411, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox17", ControlKind::CheckBox, "GroupBox1", 16, 410, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D17 у вибірці", ""},
    {"Label48", ControlKind::Label, "GroupBox1", 40, 432, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label53", ControlKind::Label, "GroupBox1", 52, 440, 0, 13, "18", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit18", ControlKind::Edit, "GroupBox1", 82, 432, 47, 21, "20,50", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D18", ""},
    {"Label58", ControlKind::Label, "GroupBox1", 134, 435, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox18", ControlKind::CheckBox, "GroupBox1", 16, 434, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D18 у вибірці", ""},
    {"Label49", ControlKind::Label, "GroupBox1", 40, 456, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label52", ControlKind::Label, "GroupBox1", 52, 464, 0, 13, "19", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit19", ControlKind::Edit, "GroupBox1", 82, 456, 47, 21, "20,60", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D19", ""},
    {"Label57", ControlKind::Label, "GroupBox1", 134, 459, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox19", ControlKind::CheckBox, "GroupBox1", 16, 458, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D19 у вибірці", ""},
    {"Label50", ControlKind::Label, "GroupBox1", 40, 480, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label51", ControlKind::Label, "GroupBox1", 52, 488, 0, 13, "20", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit20", ControlKind::Edit, "GroupBox1", 82, 480, 47, 21, "20,60", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D20", ""},
    {"Label56", ControlKind::Label, "GroupBox1", 134, 483, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox20", ControlKind::CheckBox, "GroupBox1", 16, 482, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D20 у вибірці", ""},
    {"Label61", ControlKind::Label, "GroupBox1", 40, 504, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label70", ControlKind::Label, "GroupBox1", 52, 512, 0, 13, "21", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit21", ControlKind::Edit, "GroupBox1", 82, 504, 47, 21, "20,70", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D21", ""},
    {"Label75", ControlKind::Label, "GroupBox1", 134, 507, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox21", ControlKind::CheckBox, "GroupBox1", 16, 506, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D21 у вибірці", ""},
    {"Label62", ControlKind::Label, "GroupBox1", 40, 528, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label69", ControlKind::Label, "GroupBox1", 52, 536, 0, 13, "22", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit22", ControlKind::Edit, "GroupBox1", 82, 528, 47, 21, "20,75", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D22", ""},
    {"Label74", ControlKind::Label, "GroupBox1", 134, 531, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox22", ControlKind::CheckBox, "GroupBox1", 16, 530, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D22 у вибірці", ""},
    {"Label63", ControlKind::Label, "GroupBox1", 40, 552, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label68", ControlKind::Label, "GroupBox1", 52, 560, 0, 13, "23", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit23", ControlKind::Edit, "GroupBox1", 82, 552, 47, 21, "20,80", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D23", ""},
    {"Label73", ControlKind::Label, "GroupBox1", 134, 555, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox23", ControlKind::CheckBox, "GroupBox1", 16, 554, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D23 у вибірці", ""},
    {"Label64", ControlKind::Label, "GroupBox1", 40, 576, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label67", ControlKind::Label, "GroupBox1", 52, 584, 0, 13, "24", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit24", ControlKind::Edit, "GroupBox1", 82, 576, 47, 21, "21,00", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D24", ""},
    {"Label72", ControlKind::Label, "GroupBox1", 134, 579, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox24", ControlKind::CheckBox, "GroupBox1", 16, 578, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D24 у вибірці", ""},
    {"Label65", ControlKind::Label, "GroupBox1", 40, 600, 0, 20, "D    =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label66", ControlKind::Label, "GroupBox1", 52, 608, 0, 13, "25", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit25", ControlKind::Edit, "GroupBox1", 82, 600, 47, 21, "20,55", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D25", ""},
    {"Label71", ControlKind::Label, "GroupBox1", 134, 603, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"CheckBox25", ControlKind::CheckBox, "GroupBox1", 16, 602, 13, 17, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "D25 у вибірці", ""},
    // The results box and its four inner boxes.
    {"GroupBox5", ControlKind::GroupBox, "GroupBox2", 248, 16, 193, 105, "Середнє арифметичне значення", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox6", ControlKind::GroupBox, "GroupBox2", 456, 16, 257, 105, "Середньоквадратичне відхилення", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox7", ControlKind::GroupBox, "GroupBox2", 728, 16, 233, 105, "Сумарна похибка оброблення", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"GroupBox9", ControlKind::GroupBox, "GroupBox2", 16, 16, 217, 105, "Поле допуску", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Image1", ControlKind::Picture, "GroupBox5", 15, 40, 67, 39, "", FontClass::Small, FormulaPicture::Mean, clBtnFace, false, "D̄ = ΣDi / n", ""},
    {"Label79", ControlKind::Label, "GroupBox5", 89, 48, 0, 20, "= 52,512 мм", FontClass::Large, FormulaPicture::None, clBtnFace, true, "", "Середнє арифметичне значення"},
    {"Image2", ControlKind::Picture, "GroupBox6", 14, 24, 131, 62, "", FontClass::Small, FormulaPicture::StdDev, clBtnFace, false, "S = √(Σ(Di − D̄)² / (n − 1))", ""},
    {"Label80", ControlKind::Label, "GroupBox6", 151, 56, 0, 20, "= 0,9999 мм", FontClass::Large, FormulaPicture::None, clBtnFace, true, "", "Середньоквадратичне відхилення S"},
    {"Label96", ControlKind::Label, "GroupBox7", 8, 16, 0, 13, "(поле розсіювання)", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Image5", ControlKind::Picture, "GroupBox7", 16, 54, 52, 13, "", FontClass::Small, FormulaPicture::ScatterSymbol, clBtnFace, false, "εΣ = ωΣ", ""},
    {"Label76", ControlKind::Label, "GroupBox7", 73, 48, 0, 20, "= ± 3S", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label81", ControlKind::Label, "GroupBox7", 123, 48, 0, 20, "= 0,9999 мм", FontClass::Large, FormulaPicture::None, clBtnFace, true, "", "Сумарна похибка оброблення, поле розсіювання 6S"},
    {"Label94", ControlKind::Label, "GroupBox9", 16, 45, 0, 20, "T = D      - D", FontClass::Large, FormulaPicture::None, clBtnFace, false, "T = Dmax − Dmin", ""},
    {"Label97", ControlKind::Label, "GroupBox9", 54, 54, 0, 13, "max", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label98", ControlKind::Label, "GroupBox9", 99, 54, 0, 13, "min", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label95", ControlKind::Label, "GroupBox9", 120, 45, 0, 20, "= 0,999 мм", FontClass::Large, FormulaPicture::None, clBtnFace, true, "", "Поле допуску T = Dmax − Dmin"},
    // The chart, then the captions and the symbol picture over it in stacking order, hidden until a calculation shows them.
    {"Image3", ControlKind::ChartImage, "GroupBox3", 16, 24, 1129, 505, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "Графік розсіювання розмірів", ""},
    {"z0", ControlKind::Label, "GroupBox3", 56, 384, 0, 13, "z0", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z1", ControlKind::Label, "GroupBox3", 88, 384, 0, 13, "z1", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z2", ControlKind::Label, "GroupBox3", 120, 384, 0, 13, "z2", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z3", ControlKind::Label, "GroupBox3", 152, 384, 0, 13, "z3", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z4", ControlKind::Label, "GroupBox3", 184, 384, 0, 13, "z4", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z5", ControlKind::Label, "GroupBox3", 216, 384, 0, 13, "z5", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z6", ControlKind::Label, "GroupBox3", 248, 384, 0, 13, "z6", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z7", ControlKind::Label, "GroupBox3", 280, 384, 0, 13, "z7", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z8", ControlKind::Label, "GroupBox3", 312, 384, 0, 13, "z8", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z9", ControlKind::Label, "GroupBox3", 344, 384, 0, 13, "z9", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"z10", ControlKind::Label, "GroupBox3", 376, 384, 0, 13, "z10", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"Label82", ControlKind::Label, "GroupBox3", 272, 471, 0, 20, "T", FontClass::Large, FormulaPicture::None, clWhite, true, "", ""},
    {"Label83", ControlKind::Label, "GroupBox3", 272, 412, 0, 18, "ε", FontClass::Large, FormulaPicture::None, clWhite, true, "", ""},
    {"Label84", ControlKind::Label, "GroupBox3", 424, 474, 0, 16, "виправний брак", FontClass::Medium, FormulaPicture::None, clWhite, true, "", ""},
    {"Label85", ControlKind::Label, "GroupBox3", 48, 474, 0, 16, "невиправний брак", FontClass::Medium, FormulaPicture::None, clWhite, true, "", ""},
    {"Label86", ControlKind::Label, "GroupBox3", 1088, 377, 0, 20, "D", FontClass::Large, FormulaPicture::None, clWhite, true, "", ""},
    {"Label87", ControlKind::Label, "GroupBox3", 1100, 381, 0, 13, ", мм", FontClass::Small, FormulaPicture::None, clWhite, true, "", ""},
    {"Label99", ControlKind::Label, "GroupBox3", 224, 498, 0, 16, "придатні деталі", FontClass::Medium, FormulaPicture::None, clWhite, true, "", ""},
    {"Image4", ControlKind::Picture, "GroupBox3", 152, 168, 52, 13, "", FontClass::Small, FormulaPicture::ScatterSymbol, clWhite, true, "εΣ = ωΣ", ""},
    // Identification, the limit sizes and the button.
    {"Edit26", ControlKind::Edit, "GroupBox4", 8, 16, 169, 21, "", FontClass::Small, FormulaPicture::None, clBtnFace, false, "Ідентифікаційні дані користувача", ""},
    {"Label92", ControlKind::Label, "GroupBox8", 24, 21, 0, 20, "D      =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label93", ControlKind::Label, "GroupBox8", 36, 30, 0, 13, "min", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit27", ControlKind::Edit, "GroupBox8", 75, 21, 47, 21, "20,00", FontClass::Small, FormulaPicture::None, clBtnFace, false, "Dmin", ""},
    {"Label90", ControlKind::Label, "GroupBox8", 126, 24, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label88", ControlKind::Label, "GroupBox8", 24, 53, 0, 20, "D      =", FontClass::Large, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Label89", ControlKind::Label, "GroupBox8", 36, 62, 0, 13, "max", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"Edit28", ControlKind::Edit, "GroupBox8", 75, 53, 47, 21, "20,70", FontClass::Small, FormulaPicture::None, clBtnFace, false, "Dmax", ""},
    {"Label91", ControlKind::Label, "GroupBox8", 126, 56, 0, 13, "мм", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
    {"BitBtn1", ControlKind::Button, "", 242, 655, 95, 33, "Розрахувати", FontClass::Small, FormulaPicture::None, clBtnFace, false, "", ""},
};
// clang-format on

// Keyboard focus order: Edit1..Edit15, CheckBox16..20, Edit16..20, CheckBox21..25, Edit21..25, Edit26..28, BitBtn1.
inline constexpr std::string_view TabOrder[] = {
    "Edit1",  "Edit2",  "Edit3",  "Edit4",  "Edit5",  "Edit6",      "Edit7",      "Edit8",      "Edit9",      "Edit10",
    "Edit11", "Edit12", "Edit13", "Edit14", "Edit15", "CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20",
    "Edit16", "Edit17", "Edit18", "Edit19", "Edit20", "CheckBox21", "CheckBox22", "CheckBox23", "CheckBox24", "CheckBox25",
    "Edit21", "Edit22", "Edit23", "Edit24", "Edit25", "Edit26",     "Edit27",     "Edit28",     "BitBtn1",
};

// The controls over the chart in stacking order: z0..z10, Label82..Label87, Label99, Image4.
constexpr std::array<std::string_view, 19> ChartControlNames{"z0",      "z1",      "z2",      "z3",      "z4",      "z5",      "z6",
                                                             "z7",      "z8",      "z9",      "z10",     "Label82", "Label83", "Label84",
                                                             "Label85", "Label86", "Label87", "Label99", "Image4"};
// The labels that show the calculated values: T, mean, S and 6S.
constexpr std::array<std::string_view, 4> ResultValueNames{"Label95", "Label79", "Label80", "Label81"};

// The control of that name, or nullptr.
constexpr const Control* Find(std::string_view name) {
    // The loop variable has to stay a reference: its address is what the caller gets, and the
    // address of a copy would dangle once the function returned. The comparison covers the whole
    // name and respects case, so "edit1" does not find Edit1 and "Edit1" does not stop at Edit10.
    // Because the table is an inline constexpr variable, there is one array for the whole program,
    // and pointers obtained in different source files compare equal for the same control.
    for (const Control& c : Controls)
        if (c.Name == name) return &c;
    // Not only the answer for an unknown name: ClientPosition relies on it to stop, since no row
    // has an empty name and the empty parent of a top-level control therefore ends up here. A
    // caller that looks up a name at run time has to test the result before using it. In a
    // constexpr initialiser the compiler does that, because following a null pointer is not a
    // constant expression.
    return nullptr;
}

// The chart image, Image3, in GroupBox3.
constexpr int ChartImageLeft = Find("Image3")->Left, ChartImageTop = Find("Image3")->Top;
// Taken from the table so that the size, 1129 by 505, is written down once. The initialisers are
// evaluated while compiling, so renaming or removing the Image3 row stops the build instead of
// failing in a running window. The image ends at 16 + 1129 = 1145 across and 24 + 505 = 529 down,
// which leaves 16 pixels to the right and bottom edges of GroupBox3. The captions share that
// parent, so subtracting ChartImageLeft and ChartImageTop from a caption's place gives its place
// on the image: z0 at 56, 384 lies at 40, 360.
constexpr int ChartImageWidth = Find("Image3")->Width, ChartImageHeight = Find("Image3")->Height;

// The control's place in the client area: its own place plus its parents'.
struct Point {
    // Left comes first, as the braces in ClientPosition fill the members by position. Top grows
    // downwards, as in the table, where the second input row lies at 48 and the first at 24.
    int Left, Top;
};
// Adds up the offsets from the control outwards to its topmost box. Image1 lies at 15, 40 in
// GroupBox5, which lies at 248, 16 in GroupBox2, which lies at 384, 561 in the client area, so the
// result is 15 + 248 + 384 = 647 and 40 + 16 + 561 = 617. Only the control's own place and its
// parent's name are read, so a changed copy of a row works as well as the row itself. Being
// constexpr, it can also be used for constants.
constexpr Point ClientPosition(const Control& control) {
    // Starts from a copy, so the constant table is left alone. For a control directly in the
    // client area this is already the answer: BitBtn1 gives 242, 655, and the loop below does not
    // run.
    Point p{control.Left, control.Top};
    // Each turn goes one box further out, and the empty parent name of a top-level box makes Find
    // return nullptr, which ends the walk. For Label95 it visits GroupBox9, then GroupBox2, and
    // stops. The walk ends only because no box is its own ancestor; a row naming itself or one of
    // its descendants as parent would keep it going for ever at run time.
    for (const Control* parent = Find(control.Parent); parent; parent = Find(parent->Parent)) {
        // Nothing is added for a frame or border, so children are measured from the outer left
        // edge of their box. Edit6, for example, comes to 82 + 8 = 90.
        p.Left += parent->Left;
        // The box's caption line gets no allowance either: the children's Top values already leave
        // room for it, as the first input row does by starting at 24. Edit6 comes to 144 + 8 =
        // 152.
        p.Top += parent->Top;
    }
    // This is the place the table gives, whether or not the control is visible: z0 is hidden at
    // first and still yields 56 + 200 = 256 and 384 + 8 = 392. A control that has been moved while
    // the program runs is not followed, as nothing here asks the window. For a label only the
    // corner can be known, since its width depends on its caption.
    return p;
}

}  // namespace brv::form
