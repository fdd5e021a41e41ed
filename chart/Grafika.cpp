#include "Grafika.h"

#include <array>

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
    // Offsets from integer anchors: without pixels there is nothing to compute.
    if (!image.HasPixels()) return;
    const auto at = [&](Offset o) { return (o.FromX2 ? X2 : X1) + o.Dx; };
    for (const Segment& s : figure) DrawLine(image, at(s.StartX), Y + s.StartDy, at(s.EndX), Y + s.EndDy);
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

void DrawDimensionLine(Canvas& image, int X1, int X2, int Y) { DrawFigure(image, DimensionLine, X1, X2, Y); }

void DrawAxis(Canvas& image, int X1, int X2, int Y) { DrawFigure(image, Axis, X1, X2, Y); }

void DrawTick(Canvas& image, int X, int Y) {
    if (!image.HasPixels()) return;
    for (int dx = -1; dx <= 1; ++dx) DrawLine(image, X + dx, Y - 4, X + dx, Y + 5);
}

void DrawPoint(Canvas& image, int X, int Y) {
    if (!image.HasPixels()) return;
    for (int row = 0; row < static_cast<int>(PointHalfWidth.size()); ++row) {
        const int half = PointHalfWidth[static_cast<std::size_t>(row)];
        DrawLine(image, X - half, Y - 7 + row, X + half + 1, Y - 7 + row);
    }
}

}  // namespace brv
