/*
 * Keeps the captions, places and visibility of the chart's controls and result labels, starting
 * from a layout state shared by all views. Each view's controls_ is a copy of that state in the
 * same order, so an index from NameIndex fits both. The accessors by name go through Index, which
 * ends the program for an unknown name.
 */
#include "ChartView.h"

#include <QString>
#include <QtGlobal>
#include <charconv>

#include "form/CaptionWidth.h"
#include "resources/Pictures.h"

namespace brv {
namespace {

// The layout state, measured once per process.
const std::vector<ChartView::Control>& LayoutState() {
    static const std::vector<ChartView::Control> state = [] {
        std::vector<ChartView::Control> list;
        // Chart controls must come first: DrawChartControls draws just the leading
        // ChartControls().size() entries. All start hidden.
        for (const auto* table : {&ChartControls(), &ResultValueLabels()})
            for (const ChartControl& c : *table) {
                const int width = c.Picture ? FormulaSize(Formula::ScatterSymbol).width() : form::CaptionWidth(c.Caption, c.Size);
                list.push_back({c.Name, c.Picture, c.Size, c.Caption, c.Left, c.Top, width, c.Height, false});
            }
        return list;
    }();
    return state;
}

// Names are "z" or "Label" followed by a number below 100, or "Image4":
// a table by number finds a control without comparing strings.
class NameIndex {
public:
    NameIndex() {
        labels_.fill(None);
        ticks_.fill(None);
        const auto& controls = LayoutState();
        // Each layout name must fit one of SlotOf's patterns, and the indices must fit an int8_t.
        for (std::size_t i = 0; i < controls.size(); ++i) *SlotOf(*this, controls[i].Name) = static_cast<std::int8_t>(i);
    }
    // The control's index in the layout state, or -1.
    int Find(std::string_view name) const {
        // A malformed name has no slot, and a well-formed one without a control finds None in its
        // slot; both give -1.
        const std::int8_t* slot = SlotOf(*this, name);
        return slot ? *slot : None;
    }

private:
    static constexpr std::int8_t None = -1;

    // A template, so that the constructor gets a writable slot and Find a const one from the same
    // code.
    template <class Self>
    static auto SlotOf(Self& self, std::string_view name) -> decltype(&self.image4_) {
        if (name == "Image4") return &self.image4_;
        if (name.substr(0, 5) == "Label") return Numbered(self.labels_, name.substr(5));
        if (name.substr(0, 1) == "z") return Numbered(self.ticks_, name.substr(1));
        return nullptr;
    }
    template <class Table>
    static auto Numbered(Table& table, std::string_view digits) -> decltype(&table[0]) {
        int n = -1;
        const char* end = digits.data() + digits.size();
        // Two characters at most keep n inside the 100 slots: "Label82" gives 82, "Label100" is
        // refused. from_chars accepts a minus sign, hence the test for n < 0.
        if (digits.empty() || digits.size() > 2 || std::from_chars(digits.data(), end, n).ptr != end || n < 0) return nullptr;
        return &table[static_cast<std::size_t>(n)];
    }

    std::array<std::int8_t, 100> labels_, ticks_;
    std::int8_t image4_ = None;
};

const NameIndex& Names() {
    static const NameIndex names;
    return names;
}

}  // namespace

// Calling Names() here builds the index now instead of at the first look-up.
ChartView::ChartView(Widths widths) : widths_(widths), controls_(LayoutState()) { Names(); }

// Name, Picture and Size are left alone, as no method here changes them.
void ChartView::Reset() {
    const auto& layout = LayoutState();
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control& c = controls_[i];
        const Control& l = layout[i];
        c.Caption = l.Caption;
        c.Left = l.Left;
        c.Top = l.Top;
        c.Width = l.Width;
        c.Visible = false;
    }
}

std::size_t ChartView::Index(std::string_view name) const {
    const int index = Names().Find(name);
    if (index < 0) qFatal("brv: the chart has no control named \"%.*s\"", static_cast<int>(name.size()), name.data());
    return static_cast<std::size_t>(index);
}

void ChartView::SetCaption(std::string_view control, const std::string& caption) {
    Control& c = controls_[Index(control)];
    if (c.Picture) qFatal("brv: the control \"%.*s\" is not a label", static_cast<int>(control.size()), control.data());
    c.Caption = caption;
    // Without measuring, the width stays 0 until Reset brings back the layout's.
    c.Width = widths_ == Widths::Measured ? form::CaptionWidth(caption, c.Size) : 0;
}

int ChartView::Left(std::string_view control) const {
    // Image3 is not among the controls, so its place comes from the layout constants; the setters
    // would end the program for it.
    if (control == "Image3") return ChartImageLeft;
    return controls_[Index(control)].Left;
}

int ChartView::Width(std::string_view control) const {
    if (control == "Image3") return ChartImageWidth;
    return controls_[Index(control)].Width;
}

void ChartView::SetLeft(std::string_view control, int left) { controls_[Index(control)].Left = left; }
void ChartView::SetTop(std::string_view control, int top) { controls_[Index(control)].Top = top; }
void ChartView::Show(std::string_view control) { controls_[Index(control)].Visible = true; }

}  // namespace brv
