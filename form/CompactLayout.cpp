#include "CompactLayout.h"

#include <algorithm>
#include <map>

#include "form/CaptionWidth.h"
#include "form/Layout.h"

namespace brv::form {
namespace {

// Room around and between the boxes (CSS pixels).
constexpr int Margin = 4;         // the page's edges to the boxes
constexpr int BoxGap = 8;         // between boxes, one below the other
constexpr int BoxSide = 6;        // a box's frame to its cells
constexpr int BoxTitle = 22;      // a box's top to its first cells, under its caption
constexpr int BoxBottom = 10;     // the last cells to the box's bottom
constexpr int CellGap = 6;        // between cells side by side
constexpr int LineGap = 4;        // between lines of cells
constexpr int MinimumField = 56;  // a size field shows "20,455" at 16 px
constexpr int MaximumField = 120;
constexpr int MaximumButton = 360;

int WidthOf(const Control& c) { return c.Kind == ControlKind::Label ? CaptionWidth(c.Caption, c.Font) : c.Width; }

// A row of the window: a field with the controls whose middles lie at its height.
struct Row {
    const Control* Field;
    std::vector<const Control*> Members;  // left to right, the field and the check box among them
};

std::vector<Row> RowsOf(std::string_view box) {
    std::vector<Row> rows;
    for (const Control& c : Controls)
        if (c.Parent == box && c.Kind == ControlKind::Edit) rows.push_back({&c, {}});
    for (const Control& c : Controls) {
        if (c.Parent != box) continue;
        const int middle = 2 * c.Top + c.Height;
        for (Row& row : rows)
            if (middle >= 2 * row.Field->Top && middle < 2 * (row.Field->Top + row.Field->Height)) row.Members.push_back(&c);
    }
    for (Row& row : rows)
        std::sort(row.Members.begin(), row.Members.end(), [](const Control* a, const Control* b) { return a->Left < b->Left; });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Field->Top < b.Field->Top; });
    return rows;
}

// A row as a cell at (left, top): the check box (or its room, when any row of
// the box has one) first, then the other controls at the window's offsets from
// the first of them, the field `field` wide; every control centred at the
// window's height from the field's middle.
int PlaceCell(const Row& row, bool checkRoom, int field, int left, int top, std::map<std::string_view, Placement>& out) {
    const Control* first = nullptr;
    for (const Control* c : row.Members)
        if (c->Kind != ControlKind::CheckBox) {
            first = c;
            break;
        }
    const int origin = left + (checkRoom ? TouchSize : 0);
    const int fieldMiddle = 2 * row.Field->Top + row.Field->Height;  // doubled, as every middle below
    int right = origin, widened = 0;
    for (const Control* c : row.Members) {
        if (c->Kind == ControlKind::CheckBox) {
            out[c->Name] = {c->Name, left, top, TouchSize, TouchSize};
            continue;
        }
        const bool isField = c == row.Field;
        const int width = isField ? field : WidthOf(*c);
        const int height = isField ? TouchSize : c->Height;
        const int x = origin + (c->Left - first->Left) + widened;
        const int y = isField ? top : top + (TouchSize + (2 * c->Top + c->Height - fieldMiddle) - height) / 2;
        out[c->Name] = {c->Name, x, y, width, height};
        if (isField) widened += field - c->Width;
        right = std::max(right, x + width);
    }
    return right - left;
}

// The box's rows in a grid of equal cells across `width`; returns the box's height.
int PlaceRows(std::string_view box, int width, std::map<std::string_view, Placement>& out) {
    const std::vector<Row> rows = RowsOf(box);
    const bool checkRoom = std::any_of(rows.begin(), rows.end(), [](const Row& r) {
        return std::any_of(r.Members.begin(), r.Members.end(), [](const Control* c) { return c->Kind == ControlKind::CheckBox; });
    });
    const int inner = width - 2 * BoxSide;
    std::map<std::string_view, Placement> probe;
    int fixed = 0;  // a cell's width without its field
    for (const Row& row : rows) fixed = std::max(fixed, PlaceCell(row, checkRoom, 0, 0, 0, probe));
    const int count = static_cast<int>(rows.size());
    const int columns = std::clamp((inner + CellGap) / (fixed + MinimumField + CellGap), 1, count);
    // A lone field (the identification) takes the whole width; fields of numbers share it up to a bound.
    const int field = std::clamp((inner + CellGap) / columns - CellGap - fixed, MinimumField, count == 1 ? inner : MaximumField);
    const int cell = fixed + field;
    for (int i = 0; i < count; ++i)
        PlaceCell(rows[static_cast<std::size_t>(i)], checkRoom, field, BoxSide + (i % columns) * (cell + CellGap),
                  BoxTitle + (i / columns) * (TouchSize + LineGap), out);
    const int lines = (count + columns - 1) / columns;
    return BoxTitle + lines * TouchSize + (lines - 1) * LineGap + BoxBottom;
}

// The inner boxes of a box, left to right as in the window, in lines across
// `width`, each line's boxes widened alike to fill it; their insides as in the window.
int PlaceBoxes(std::string_view box, int width, std::map<std::string_view, Placement>& out) {
    std::vector<const Control*> boxes;
    for (const Control& c : Controls)
        if (c.Parent == box && c.Kind == ControlKind::GroupBox) boxes.push_back(&c);
    std::sort(boxes.begin(), boxes.end(), [](const Control* a, const Control* b) { return a->Left < b->Left; });
    const int inner = width - 2 * BoxSide;
    int top = BoxTitle - 6;  // an inner box's caption gives room of its own
    for (std::size_t first = 0; first < boxes.size();) {
        std::size_t end = first;
        int used = 0, height = 0;
        while (end < boxes.size() && (end == first || used + CellGap + boxes[end]->Width <= inner)) {
            used += (end == first ? 0 : CellGap) + boxes[end]->Width;
            height = std::max(height, boxes[end]->Height);
            ++end;
        }
        const int extra = std::max(inner - used, 0) / static_cast<int>(end - first);
        int left = BoxSide;
        for (std::size_t i = first; i < end; ++i) {
            const int w = boxes[i]->Width + extra;
            out[boxes[i]->Name] = {boxes[i]->Name, left, top, w, boxes[i]->Height};
            left += w + CellGap;
        }
        top += height + LineGap;
        first = end;
    }
    return top - LineGap + BoxBottom - 4;
}

}  // namespace

double CompactArrangement::ChartScale() const { return static_cast<double>(ChartWidth) / ChartImageWidth; }

CompactArrangement ArrangeCompact(int width) {
    CompactArrangement a{width, 0, {}, 0, 0, ChartImageWidth};
    std::map<std::string_view, Placement> placed;
    // Everything not moved below keeps its window place in its parent: the
    // insides of the results' boxes and the chart's captions.
    for (const Control& c : Controls) placed[c.Name] = {c.Name, c.Left, c.Top, WidthOf(c), c.Height};

    const int boxWidth = width - 2 * Margin;
    int top = Margin;
    for (std::string_view name : CompactOrder) {
        const Control& c = *Find(name);
        int height = c.Height, w = boxWidth, left = Margin;
        if (c.Kind == ControlKind::Button) {
            w = std::min(boxWidth, MaximumButton);
            height = std::max(c.Height, TouchSize);
        } else if (name == "GroupBox3") {
            // The chart as wide as the box allows, its aspect kept.
            a.ChartLeft = BoxSide;
            a.ChartTop = BoxTitle;
            a.ChartWidth = boxWidth - 2 * BoxSide;
            height = BoxTitle + (ChartImageHeight * a.ChartWidth + ChartImageWidth - 1) / ChartImageWidth + BoxBottom;
        } else {
            bool hasFields = false, hasBoxes = false;
            for (const Control& child : Controls) {
                hasFields |= child.Parent == name && child.Kind == ControlKind::Edit;
                hasBoxes |= child.Parent == name && child.Kind == ControlKind::GroupBox;
            }
            if (hasFields)
                height = PlaceRows(name, w, placed);
            else if (hasBoxes)
                height = PlaceBoxes(name, w, placed);
        }
        placed[name] = {name, left, top, w, height};
        top += height + BoxGap;
    }
    a.Height = top - BoxGap + Margin;
    for (const Control& c : Controls) a.Controls.push_back(placed[c.Name]);
    return a;
}

}  // namespace brv::form
