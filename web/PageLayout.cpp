/*
 * Describes the window as one flat table of controls at fixed pixel positions, built the first
 * time it is asked for and kept unchanged afterwards. Small local helpers append rows to the
 * table, with a group pushed before the controls that name it as parent. Lookup by name searches
 * that same table, so an index it returns belongs to the vector the layout function returns. The
 * tab order is a second, independent list of names: a control renamed or added in the table has to
 * be changed there too.
 */
#include "PageLayout.h"

#include <array>

namespace brv::web {
namespace {

// Labels of input row k: the "D    =" label, the index label and the "мм" label.
constexpr std::array<std::array<int, 3>, 25> RowLabels{{
    {1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12}, {13, 14, 15}, {16, 25, 30}, {17, 24, 29}, {18, 23, 28}, {19, 22, 27},
    {20, 21, 26}, {31, 40, 45}, {32, 39, 44}, {33, 38, 43}, {34, 37, 42}, {35, 36, 41}, {46, 55, 60}, {47, 54, 59}, {48, 53, 58},
    {49, 52, 57}, {50, 51, 56}, {61, 70, 75}, {62, 69, 74}, {63, 68, 73}, {64, 67, 72}, {65, 66, 71},
}};
// First texts of Edit1 to Edit25, entry k - 1 for row k, with a decimal comma. Keep all 25 filled:
// a missing initializer would leave a null pointer, which edit() would turn into a std::string.
constexpr std::array<const char*, 25> RowDefaults{"20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35", "20,35",
                                                  "20,35", "20,40", "20,40", "20,40", "20,45", "20,45", "20,45", "20,50", "20,50",
                                                  "20,60", "20,60", "20,70", "20,75", "20,80", "21,00", "20,55"};

std::string Numbered(const char* prefix, int number) { return prefix + std::to_string(number); }

std::vector<Control> Build() {
    std::vector<Control> c;
    const auto group = [&](const char* name, const char* parent, int left, int top, int width, int height, const char* caption) {
        c.push_back({name, Kind::Group, parent, left, top, width, height, caption});
    };
    const auto label = [&](std::string name, const char* parent, int left, int top, int height, std::string caption, FontClass size,
                           bool hidden = false, bool white = false) {
        // The caption is measured before the next line moves it away; afterwards its text could no
        // longer be relied on.
        const int width = CaptionWidth(size, caption);
        // The values follow the order of Control's members: the empty string is the formula of a
        // picture, which a label lacks, and keeps `white` from landing in the wrong member.
        c.push_back({std::move(name), Kind::Label, parent, left, top, width, height, std::move(caption), size, hidden, "", white});
    };
    const auto edit = [&](int number, const char* parent, int left, int top, int width, const char* text) {
        c.push_back({Numbered("Edit", number), Kind::Edit, parent, left, top, width, 21, text});
    };
    const auto picture = [&](const char* name, const char* parent, int left, int top, int width, int height, const char* formula,
                             bool hidden = false) {
        c.push_back({name, Kind::Picture, parent, left, top, width, height, "", FontClass::Small, hidden, formula});
    };

    // These five have no parent, so their places count from the client area. Their outer edges
    // meet its size: GroupBox2 ends at 384 + 977 = 1361 and 561 + 137 = 698.
    group("GroupBox1", "", 8, 8, 185, 633, "Результати вимірювань");
    group("GroupBox2", "", 384, 561, 977, 137, "Розрахунки");
    group("GroupBox3", "", 200, 8, 1161, 545, "Розсіювання дійсних розмірів деталей відносно поля допуску");
    group("GroupBox4", "", 8, 648, 185, 49, "Ідентифікаційні дані користувача");
    group("GroupBox8", "", 200, 559, 177, 89, "Граничні розміри деталі");

    for (int k = 1; k <= 25; ++k) {
        // The label numbers do not run with the rows, hence the table. Row 16 takes entry 15, so
        // Label46, Label55 and Label60, at top 24 * 16 = 384.
        const auto& names = RowLabels[static_cast<std::size_t>(k - 1)];
        const int top = 24 * k;
        label(Numbered("Label", names[0]), "GroupBox1", 40, top, 20, "D    =", FontClass::Large);
        label(Numbered("Label", names[1]), "GroupBox1", 52, top + 8, 13, std::to_string(k), FontClass::Small);
        edit(k, "GroupBox1", 82, top, 47, RowDefaults[static_cast<std::size_t>(k - 1)]);
        label(Numbered("Label", names[2]), "GroupBox1", 134, top + 3, 13, "мм", FontClass::Small);
        if (k >= 16) c.push_back({Numbered("CheckBox", k), Kind::Check, "GroupBox1", 16, top + 2, 13, 17, ""});
    }

    group("GroupBox5", "GroupBox2", 248, 16, 193, 105, "Середнє арифметичне значення");
    group("GroupBox6", "GroupBox2", 456, 16, 257, 105, "Середньоквадратичне відхилення");
    group("GroupBox7", "GroupBox2", 728, 16, 233, 105, "Сумарна похибка оброблення");
    group("GroupBox9", "GroupBox2", 16, 16, 217, 105, "Поле допуску");
    picture("Image1", "GroupBox5", 15, 40, 67, 39, "Mean");
    // The caption is a sample whose measured width gives the label its first width, as with the
    // other hidden results.
    label("Label79", "GroupBox5", 89, 48, 20, "= 52,512 мм", FontClass::Large, true);
    picture("Image2", "GroupBox6", 14, 24, 131, 62, "StdDev");
    label("Label80", "GroupBox6", 151, 56, 20, "= 0,9999 мм", FontClass::Large, true);
    label("Label96", "GroupBox7", 8, 16, 13, "(поле розсіювання)", FontClass::Small);
    picture("Image5", "GroupBox7", 16, 54, 52, 13, "ScatterSymbol");
    label("Label76", "GroupBox7", 73, 48, 20, "= ± 3S", FontClass::Large);
    label("Label81", "GroupBox7", 123, 48, 20, "= 0,9999 мм", FontClass::Large, true);
    // The run of blanks leaves room for the small labels pushed next: they sit 9 pixels lower, at
    // 54 and 99, and read as indices of the two D.
    label("Label94", "GroupBox9", 16, 45, 20, "T = D      - D", FontClass::Large);
    label("Label97", "GroupBox9", 54, 54, 13, "max", FontClass::Small);
    label("Label98", "GroupBox9", 99, 54, 13, "min", FontClass::Small);
    label("Label95", "GroupBox9", 120, 45, 20, "= 0,999 мм", FontClass::Large, true);

    c.push_back({"Image3", Kind::Image, "GroupBox3", ChartImageLeft, ChartImageTop, ChartImageWidth, ChartImageHeight, ""});
    // Over the chart, in stacking order, hidden until a calculation shows them.
    for (int k = 0; k <= 10; ++k) label(Numbered("z", k), "GroupBox3", 56 + 32 * k, 384, 13, Numbered("z", k), FontClass::Small, true, true);
    label("Label82", "GroupBox3", 272, 471, 20, "T", FontClass::Large, true, true);
    label("Label83", "GroupBox3", 272, 412, 18, "ε", FontClass::Large, true, true);
    label("Label84", "GroupBox3", 424, 474, 16, "виправний брак", FontClass::Medium, true, true);
    label("Label85", "GroupBox3", 48, 474, 16, "невиправний брак", FontClass::Medium, true, true);
    label("Label86", "GroupBox3", 1088, 377, 20, "D", FontClass::Large, true, true);
    label("Label87", "GroupBox3", 1100, 381, 13, ", мм", FontClass::Small, true, true);
    label("Label99", "GroupBox3", 224, 498, 16, "придатні деталі", FontClass::Medium, true, true);
    picture("Image4", "GroupBox3", 152, 168, 52, 13, "ScatterSymbolWhite", true);

    edit(26, "GroupBox4", 8, 16, 169, "");
    label("Label92", "GroupBox8", 24, 21, 20, "D      =", FontClass::Large);
    label("Label93", "GroupBox8", 36, 30, 13, "min", FontClass::Small);
    edit(27, "GroupBox8", 75, 21, 47, "20,00");
    label("Label90", "GroupBox8", 126, 24, 13, "мм", FontClass::Small);
    label("Label88", "GroupBox8", 24, 53, 20, "D      =", FontClass::Large);
    label("Label89", "GroupBox8", 36, 62, 13, "max", FontClass::Small);
    edit(28, "GroupBox8", 75, 53, 47, "20,70");
    label("Label91", "GroupBox8", 126, 56, 13, "мм", FontClass::Small);

    c.push_back({"BitBtn1", Kind::Button, "", 242, 655, 95, 33, "Розрахувати"});
    return c;
}

}  // namespace

const std::vector<Control>& Layout() {
    static const std::vector<Control> layout = Build();
    return layout;
}

// Compares names exactly, letter case included, and walks the table from the front. The -1 for an
// unknown name must be tested for before the result is used as an index.
int FindControl(std::string_view name) {
    const auto& layout = Layout();
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].Name == name) return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& TabOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> list;
        for (int k = 1; k <= 15; ++k) list.push_back(Numbered("Edit", k));
        // The optional rows go in two blocks of five, boxes before edits: CheckBox16 to
        // CheckBox20, Edit16 to Edit20, then the same for 21 to 25. With the 15 edits before and
        // the three edits and the button after, the list has 39 names.
        for (int first : {16, 21}) {
            for (int k = first; k < first + 5; ++k) list.push_back(Numbered("CheckBox", k));
            for (int k = first; k < first + 5; ++k) list.push_back(Numbered("Edit", k));
        }
        for (int k = 26; k <= 28; ++k) list.push_back(Numbered("Edit", k));
        list.push_back("BitBtn1");
        return list;
    }();
    return order;
}

}  // namespace brv::web
