#include "Grafika.h"

#include <array>
#include <vector>

namespace brv {
namespace {

// A segment's ends as offsets from the anchors: x = (fromX2 ? X2 : X1) + dx.
struct Offset {
    bool FromX2;
    int Dx;
};
struct Segment {
    Offset StartX;
    int StartDy;
    Offset EndX;
    int EndDy;
};
constexpr Offset L(int dx) { return {false, dx}; }
constexpr Offset R(int dx) { return {true, dx}; }

constexpr std::array<Segment, 13> DimensionLine{{
    {L(0), 0, R(0), 0},
    {L(3), -1, L(13), -1},
    {L(7), -2, L(14), -2},
    {L(11), -3, L(16), -3},
    {L(3), 1, L(13), 1},
    {L(7), 2, L(14), 2},
    {L(11), 3, L(16), 3},
    {R(-16), -3, R(-11), -3},
    {R(-14), -2, R(-7), -2},
    {R(-13), -1, R(-3), -1},
    {R(-16), 3, R(-11), 3},
    {R(-14), 2, R(-7), 2},
    {R(-13), 1, R(-3), 1},
}};

constexpr std::array<Segment, 9> Axis{{
    {L(0), 0, R(0), 0},
    {L(0), -1, R(-3), -1},
    {R(-18), -2, R(-7), -2},
    {R(-19), -3, R(-11), -3},
    {R(-20), -4, R(-15), -4},
    {L(0), 1, R(-3), 1},
    {R(-18), 2, R(-7), 2},
    {R(-19), 3, R(-11), 3},
    {R(-20), 4, R(-15), 4},
}};

// DrawPoint rows from Y-7 down to Y+7: painted from X-HalfWidth[k] to X+HalfWidth[k].
constexpr std::array<int, 15> PointHalfWidth{2, 4, 5, 6, 6, 7, 7, 7, 7, 7, 6, 6, 5, 4, 2};

template <std::size_t N>
void DrawFigure(Canvas& image, const std::array<Segment, N>& figure, int X1, int X2, int Y) {
    const auto at = [&](Offset o) { return (o.FromX2 ? X2 : X1) + o.Dx; };
    for (const Segment& s : figure) DrawLine(image, at(s.StartX), Y + s.StartDy, at(s.EndX), Y + s.EndDy);
}

// The figures' outlines for painting at a scale, in layout pixels from the
// anchor (x away from it, y down from the top of the anchor's row): their
// slanted edges run through the middles of the steps of the pixel figures
// above, so that they cover the same pixels to within a fraction of one. The
// upper barb of each arrowhead; the lower one mirrors it about the middle of the row.
constexpr std::array<LayoutPoint, 5> DimensionBarb{{{3, 0}, {3, -0.5}, {13, -3}, {16.75, -3}, {12.25, 0}}};
constexpr std::array<LayoutPoint, 4> AxisBarb{{{5, -1}, {17, -4}, {20.5, -4}, {17.5, -1}}};
// DrawPoint's disc: 15 pixels across, centred on the middle of pixel (X, Y).
constexpr double PointRadius = 7.5;

// An arrowhead's two barbs at anchor x, pointing towards `direction` (+1: the tip at the left).
template <std::size_t N>
void PaintBarbs(Canvas& image, const std::array<LayoutPoint, N>& barb, int anchor, int direction, int Y, std::uint32_t argb) {
    for (const double mirror : {1.0, -1.0}) {
        std::array<LayoutPoint, N> outline{};
        for (std::size_t i = 0; i < barb.size(); ++i) outline[i] = {anchor + direction * barb[i].X, Y + 0.5 + mirror * (barb[i].Y - 0.5)};
        image.FillPolygon(outline.data(), static_cast<int>(outline.size()), argb);
    }
}

void PaintScaled(Canvas& image, const Mark& m) {
    const std::uint32_t argb = ColorToArgb(m.PenAt.Color);
    switch (m.Kind) {
        case Mark::Figure::Fill:
        case Mark::Figure::Line:
            return;  // painted by the canvas itself
        case Mark::Figure::Point:
            return image.FillDisc(m.X1 + 0.5, m.Y1 + 0.5, PointRadius, argb);
        case Mark::Figure::Tick:
            return image.FillLayoutRect(m.X1 - 1, m.Y1 - 4, m.X1 + 2, m.Y1 + 5, argb);
        case Mark::Figure::DimensionLine:
            DrawLine(image, m.X1, m.Y1, m.X2, m.Y1);
            PaintBarbs(image, DimensionBarb, m.X1, 1, m.Y1, argb);
            PaintBarbs(image, DimensionBarb, m.X2, -1, m.Y1, argb);
            return;
        case Mark::Figure::Axis:
            // Three rows thick up to three pixels before the tip, the middle row to it.
            DrawLine(image, m.X1, m.Y1, m.X2, m.Y1);
            DrawLine(image, m.X1, m.Y1 - 1, m.X2 - 3, m.Y1 - 1);
            DrawLine(image, m.X1, m.Y1 + 1, m.X2 - 3, m.Y1 + 1);
            PaintBarbs(image, AxisBarb, m.X2, -1, m.Y1, argb);
            return;
    }
}

void PaintExact(Canvas& image, const Mark& m) {
    switch (m.Kind) {
        case Mark::Figure::Fill:
        case Mark::Figure::Line:
            return;
        case Mark::Figure::Point:
            for (int row = 0; row < static_cast<int>(PointHalfWidth.size()); ++row) {
                const int half = PointHalfWidth[static_cast<std::size_t>(row)];
                DrawLine(image, m.X1 - half, m.Y1 - 7 + row, m.X1 + half + 1, m.Y1 - 7 + row);
            }
            return;
        case Mark::Figure::Tick:
            for (int dx = -1; dx <= 1; ++dx) DrawLine(image, m.X1 + dx, m.Y1 - 4, m.X1 + dx, m.Y1 + 5);
            return;
        case Mark::Figure::DimensionLine:
            return DrawFigure(image, DimensionLine, m.X1, m.X2, m.Y1);
        case Mark::Figure::Axis:
            return DrawFigure(image, Axis, m.X1, m.X2, m.Y1);
    }
}

// Paints a figure with the pen it was drawn with; a canvas for a screen keeps it first.
void Paint(Canvas& image, const Mark& m) {
    // Offsets from integer anchors: without pixels there is nothing to compute.
    if (!image.HasPixels()) return;
    image.Keep(m);
    const Canvas::Unkept painting(image);
    const Pen pen = image.pen();
    image.pen() = m.PenAt;
    if (image.Scale() == 1)
        PaintExact(image, m);
    else if (m.PenAt.Style != PenStyle::Clear)
        PaintScaled(image, m);
    image.pen() = pen;
}

}  // namespace

void DrawLine(Canvas& image, int X1, int Y1, int X2, int Y2) {
    image.MoveTo(X1, Y1);
    image.LineTo(X2, Y2);
}

void DrawSolidLine(Canvas& image, int X1, int Y1, int X2, int Y2) {
    image.pen().Style = PenStyle::Solid;
    image.pen().Width = 1;
    DrawLine(image, X1, Y1, X2, Y2);
}

void DrawDimensionLine(Canvas& image, int X1, int X2, int Y) { Paint(image, {Mark::Figure::DimensionLine, X1, Y, X2, Y, image.pen()}); }

void DrawAxis(Canvas& image, int X1, int X2, int Y) { Paint(image, {Mark::Figure::Axis, X1, Y, X2, Y, image.pen()}); }

void DrawTick(Canvas& image, int X, int Y) { Paint(image, {Mark::Figure::Tick, X, Y, X, Y, image.pen()}); }

void DrawPoint(Canvas& image, int X, int Y) { Paint(image, {Mark::Figure::Point, X, Y, X, Y, image.pen()}); }

void Redraw(Canvas& image, double scale) {
    const std::vector<Mark> marks = image.Marks();
    image.SetScale(scale);
    const Canvas::Unkept painting(image);
    const Pen pen = image.pen();
    for (const Mark& m : marks) {
        switch (m.Kind) {
            case Mark::Figure::Fill:
                image.FillRect(m.X1, m.Y1, m.X2, m.Y2);
                break;
            case Mark::Figure::Line:
                image.pen() = m.PenAt;
                DrawLine(image, m.X1, m.Y1, m.X2, m.Y2);
                break;
            default:
                Paint(image, m);
                break;
        }
    }
    image.pen() = pen;
}

}  // namespace brv
