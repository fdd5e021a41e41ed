/*
 * Paints lines and filled shapes, given in layout coordinates, into a buffer of ARGB pixels that
 * starts out white. At scale 1 layout and device pixels coincide, and LineTo and FillRect write
 * the buffer directly; at another scale they go through FillLayoutRect and FillSpan, which round
 * and clip to device pixels. FillDisc and FillPolygon take the FillSpan way at any scale. A canvas
 * from ForScreen also keeps marks of its lines and FillRect fills, in layout coordinates; discs
 * and polygons leave none. SetScale whitens the buffer, so it has to come before the drawing it
 * should show.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brv {
namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;

// The lower bound of 1 keeps a small scale from rounding a side away to nothing.
int PixelsFor(int layout, double scale) { return std::max(1, static_cast<int>(std::lround(layout * scale))); }

// The pixels of a slanted line from (fromX, fromY) to (toX, toY), end point
// excluded, by Bresenham's rule: visit(x, y) for each.
template <class Visit>
void WalkLine(long fromX, long fromY, long toX, long toY, Visit visit) {
    long cx = fromX, cy = fromY;
    const long dx = std::labs(toX - fromX), dy = -std::labs(toY - fromY);
    const long sx = fromX < toX ? 1 : -1, sy = fromY < toY ? 1 : -1;
    // From (0, 0) to (3, 1) dx is 3, dy is -1 and error starts at 2; the walk visits (0, 0), (1,
    // 0) and (2, 1), then stops on the end point unvisited.
    long error = dx + dy;
    while (cx != toX || cy != toY) {
        visit(cx, cy);
        const long doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            cx += sx;
        }
        // Tests the value taken before the x step, so both steps can happen in one pass and move
        // the path diagonally.
        if (doubled <= dx) {
            error += dx;
            cy += sy;
        }
    }
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixelWidth_(width),
      pixelHeight_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), White) {}

Canvas Canvas::WithoutPixels(int width, int height) { return Canvas(width, height, NoPixels{}); }

Canvas Canvas::ForScreen(int width, int height, double scale) {
    Canvas canvas(width, height, NoPixels{});
    canvas.keepsMarks_ = true;
    canvas.SetScale(scale);
    return canvas;
}

void Canvas::SetScale(double scale) {
    // Not a number, or out of range: the nearest scale the canvas allows.
    scale_ = !(scale >= MinScale) ? MinScale : scale > MaxScale ? MaxScale : scale;
    // At scale 1 the size is taken over unchanged, which the direct paths rely on when they index
    // pixels_ by layout coordinates.
    pixelWidth_ = scale_ == 1 ? width_ : PixelsFor(width_, scale_);
    pixelHeight_ = scale_ == 1 ? height_ : PixelsFor(height_, scale_);
    // Everything painted so far is lost from the pixels here, while marks_ stays as it was.
    pixels_.assign(static_cast<std::size_t>(pixelWidth_) * static_cast<std::size_t>(pixelHeight_), White);
}

void Canvas::Keep(const Mark& mark) {
    if (keepsMarks_) marks_.push_back(mark);
}

void Canvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void Canvas::Plot(int x, int y, std::uint32_t argb) {
    // A wider pen paints a square centred on the path.
    const int before = (pen_.Width - 1) / 2;
    // An odd width is centred, an even one reaches one pixel further right and down: width 3
    // covers -1 to 1, width 4 covers -1 to 2.
    for (int dy = -before; dy < pen_.Width - before; ++dy)
        for (int dx = -before; dx < pen_.Width - before; ++dx) {
            const long px = static_cast<long>(x) + dx, py = static_cast<long>(y) + dy;
            if (px >= 0 && px < width_ && py >= 0 && py < height_) pixels_[Index(static_cast<int>(px), static_cast<int>(py))] = argb;
        }
}

// Row y (column x) from `from` towards `to`, `to` excluded; clipped before the
// loop so that far-off coordinates cost nothing.
void Canvas::HorizontalRun(int y, int from, int to, std::uint32_t argb) {
    // Turns the excluded end into an included one: from 2 to 5 paints 2, 3, 4, and from 5 to 2
    // paints 5, 4, 3. The ends must differ, since equal ones would give two pixels; LineTo returns
    // before that case.
    long first = from, last = to > from ? to - 1L : to + 1L;
    if (first > last) std::swap(first, last);
    if (pen_.Width == 1) {
        // The common case: one row, clipped once, filled directly.
        if (y < 0 || y >= height_) return;
        first = std::max(first, 0L);
        last = std::min(last, width_ - 1L);
        if (first <= last)
            std::fill(pixels_.begin() + static_cast<long>(Index(static_cast<int>(first), y)),
                      pixels_.begin() + static_cast<long>(Index(static_cast<int>(last), y)) + 1, argb);
        return;
    }
    // The margin of one pen width keeps path pixels just outside the canvas whose square still
    // reaches into it; Plot clips each pixel of the square.
    first = std::max<long>(first, -pen_.Width);
    last = std::min<long>(last, static_cast<long>(width_) + pen_.Width);
    for (long x = first; x <= last; ++x) Plot(static_cast<int>(x), y, argb);
}

void Canvas::VerticalRun(int x, int from, int to, std::uint32_t argb) {
    long first = from, last = to > from ? to - 1L : to + 1L;
    if (first > last) std::swap(first, last);
    if (pen_.Width == 1) {
        if (x < 0 || x >= width_) return;
        first = std::max(first, 0L);
        last = std::min(last, height_ - 1L);
        // Pixels of a column do not lie side by side in memory, so they are set one by one instead
        // of with a fill.
        for (long y = first; y <= last; ++y) pixels_[Index(x, static_cast<int>(y))] = argb;
        return;
    }
    first = std::max<long>(first, -pen_.Width);
    last = std::min<long>(last, static_cast<long>(height_) + pen_.Width);
    for (long y = first; y <= last; ++y) Plot(x, static_cast<int>(y), argb);
}

void Canvas::LineTo(int x, int y) {
    const int fromX = penX_, fromY = penY_;
    // The pen moves before the early return, so a line with a clear pen or on a canvas without
    // pixels still sets where the next one starts.
    MoveTo(x, y);
    if ((fromX == x && fromY == y) || pen_.Style == PenStyle::Clear || !HasPixels()) return;
    const std::uint32_t argb = ColorToArgb(pen_.Color);
    // Kept before the scale is looked at, so a mark holds layout coordinates and the pen of the
    // moment whatever the scale.
    Keep({Mark::Figure::Line, fromX, fromY, x, y, pen_});
    if (scale_ != 1) return ScaledLine(fromX, fromY, x, y, argb);
    if (fromY == y) return HorizontalRun(y, fromX, x, argb);
    if (fromX == x) return VerticalRun(x, fromY, y, argb);

    // Slanted lines (no figure uses them): Bresenham, end point excluded.
    WalkLine(fromX, fromY, x, y, [&](long cx, long cy) {
        if (cx >= -pen_.Width && cx <= width_ + pen_.Width && cy >= -pen_.Width && cy <= height_ + pen_.Width)
            Plot(static_cast<int>(cx), static_cast<int>(cy), argb);
    });
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    if (!HasPixels()) return;
    if (keepsMarks_) {
        // A fill of the whole canvas leaves nothing of what was drawn before.
        if (x1 <= 0 && y1 <= 0 && x2 >= width_ && y2 >= height_) marks_.clear();
        marks_.push_back({Mark::Figure::Fill, x1, y1, x2, y2, pen_});
    }
    if (scale_ != 1) {
        if (x1 < x2 && y1 < y2) FillLayoutRect(x1, y1, x2, y2, White);
        return;
    }
    const int left = std::max(x1, 0), right = std::min(x2, width_);
    const int top = std::max(y1, 0), bottom = std::min(y2, height_);
    // Reversed columns must not reach std::fill, which needs an ordered range; reversed rows
    // simply end the loop at once.
    if (left >= right) return;
    for (int y = top; y < bottom; ++y)
        std::fill(pixels_.begin() + static_cast<long>(Index(left, y)), pixels_.begin() + static_cast<long>(Index(right, y)), White);
}

// ---- Painting at a scale ----------------------------------------------------

namespace {

// A layout coordinate in device pixels, rounded to the nearest pixel edge and
// held just outside the canvas, so that far-off coordinates stay in range.
long DeviceEdge(double layout, double scale, int size) {
    // Halves round up: edge 3 at scale 1.5 gives 4.5 and becomes 5. Rectangles that share a layout
    // edge get the same device edge, so no gap opens between them.
    const double device = std::floor(layout * scale + 0.5);
    return static_cast<long>(std::clamp(device, -1.0, static_cast<double>(size) + 1));
}

}  // namespace

void Canvas::FillSpan(long y, long from, long to, std::uint32_t argb) {
    // The final clip for scaled rectangles, discs and polygons, so callers may pass rows and
    // columns outside the canvas. The end `to` is excluded, and an empty or reversed span paints
    // nothing.
    if (y < 0 || y >= pixelHeight_) return;
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(pixelWidth_));
    if (from < to)
        std::fill(pixels_.begin() + static_cast<long>(Index(static_cast<int>(from), static_cast<int>(y))),
                  pixels_.begin() + static_cast<long>(Index(static_cast<int>(from), static_cast<int>(y))) + (to - from), argb);
}

void Canvas::FillLayoutRect(double x1, double y1, double x2, double y2, std::uint32_t argb) {
    // Written as negated comparisons so that a NaN coordinate is turned away too.
    if (!HasPixels() || !(x1 < x2) || !(y1 < y2)) return;
    long left = DeviceEdge(x1, scale_, pixelWidth_), right = DeviceEdge(x2, scale_, pixelWidth_);
    long top = DeviceEdge(y1, scale_, pixelHeight_), bottom = DeviceEdge(y2, scale_, pixelHeight_);
    // Never thinner than one device pixel: a one-pixel line stays a line at any scale.
    if (right <= left) right = left + 1;
    // This cannot bring a far-off shape into view: above the canvas both edges are held at -1, the
    // widened row range is -1 to 0, and FillSpan drops row -1.
    if (bottom <= top) bottom = top + 1;
    for (long y = top; y < bottom; ++y) FillSpan(y, left, right, argb);
}

void Canvas::ScaledLine(int fromX, int fromY, int toX, int toY, std::uint32_t argb) {
    // The layout pixels the pen covers, as the runs above paint them: a square
    // of the pen's width centred on each pixel of the path.
    const int before = (pen_.Width - 1) / 2, width = pen_.Width;
    const auto square = [&](double x1, double y1, double x2, double y2) {
        // Pixel 10 under a pen of width 3 covers layout 9 to 12, which at scale 2 is device 18 to
        // 24.
        FillLayoutRect(x1 - before, y1 - before, x2 - before + width, y2 - before + width, argb);
    };
    if (fromY == toY || fromX == toX) {
        const bool horizontal = fromY == toY;
        const long from = horizontal ? fromX : fromY, to = horizontal ? toX : toY;
        // Puts the ends in order with the end point left out: from 10 to 7 gives first 8 and last
        // 10. The whole line is then one rectangle.
        const long first = std::min(from, to > from ? to - 1L : to + 1L), last = std::max(from, to > from ? to - 1L : to + 1L);
        if (horizontal)
            square(static_cast<double>(first), fromY, static_cast<double>(last), fromY);
        else
            square(fromX, static_cast<double>(first), fromX, static_cast<double>(last));
        return;
    }
    WalkLine(fromX, fromY, toX, toY, [&](long cx, long cy) {
        if (cx >= -width && cx <= width_ + width && cy >= -width && cy <= height_ + width)
            square(static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(cx), static_cast<double>(cy));
    });
}

void Canvas::FillDisc(double centreX, double centreY, double radius, std::uint32_t argb) {
    if (!HasPixels()) return;
    const double cx = centreX * scale_, cy = centreY * scale_, r = radius * scale_;
    // A device pixel belongs to the disc when its centre, at y + 0.5, lies inside. With cy = 10
    // and r = 2 the rows run from 8 to 11. A disc too small to reach a pixel centre paints
    // nothing.
    const double top = std::clamp(std::ceil(cy - r - 0.5), 0.0, static_cast<double>(pixelHeight_));
    // Held at -1 and not 0, so that a disc wholly above the canvas leaves the row loop empty.
    const double bottom = std::clamp(std::floor(cy + r - 0.5), -1.0, static_cast<double>(pixelHeight_) - 1);
    for (long y = static_cast<long>(top); y <= static_cast<long>(bottom); ++y) {
        const double dy = static_cast<double>(y) + 0.5 - cy;
        // Rounding can make the difference slightly negative on the outermost rows, and the square
        // root would then be NaN.
        const double half = std::sqrt(std::max(r * r - dy * dy, 0.0));
        const double from = std::clamp(std::ceil(cx - half - 0.5), -1.0, static_cast<double>(pixelWidth_) + 1);
        const double to = std::clamp(std::floor(cx + half - 0.5) + 1, -1.0, static_cast<double>(pixelWidth_) + 1);
        FillSpan(y, static_cast<long>(from), static_cast<long>(to), argb);
    }
}

void Canvas::FillPolygon(const LayoutPoint* points, int count, std::uint32_t argb) {
    if (!HasPixels() || count < 3) return;
    double minY = points[0].Y, maxY = points[0].Y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].Y);
        maxY = std::max(maxY, points[i].Y);
    }
    const double top = std::clamp(std::ceil(minY * scale_ - 0.5), 0.0, static_cast<double>(pixelHeight_));
    const double bottom = std::clamp(std::floor(maxY * scale_ - 0.5), -1.0, static_cast<double>(pixelHeight_) - 1);
    constexpr int MostPoints = 16;
    // An outline of more than 16 points is not painted. Each edge adds at most one crossing, so
    // the array holds those of every outline that passes.
    if (count > MostPoints) return;
    for (long y = static_cast<long>(top); y <= static_cast<long>(bottom); ++y) {
        // Where the row of device pixel centres crosses the outline (even-odd).
        const double centre = (static_cast<double>(y) + 0.5) / scale_;
        double crossings[MostPoints];
        int found = 0;
        for (int i = 0; i < count; ++i) {
            const LayoutPoint& a = points[i];
            const LayoutPoint& b = points[(i + 1) % count];
            // An end on the row's centre counts with the smaller Y values, so a corner shared by
            // two edges is not counted twice and crossings come in pairs. Level edges are skipped,
            // which keeps the division below from meeting zero.
            if ((a.Y <= centre) == (b.Y <= centre)) continue;
            crossings[found++] = (a.X + (centre - a.Y) * (b.X - a.X) / (b.Y - a.Y)) * scale_;
        }
        std::sort(crossings, crossings + found);
        for (int k = 0; k + 1 < found; k += 2) {
            // Both ends round up, so a centre on the left crossing is painted and one on the right
            // is not: crossings 2.5 and 5.5 fill pixels 2, 3 and 4. Polygons that share an edge do
            // not both claim its pixels.
            const double from = std::clamp(std::ceil(crossings[k] - 0.5), -1.0, static_cast<double>(pixelWidth_) + 1);
            const double to = std::clamp(std::ceil(crossings[k + 1] - 0.5), -1.0, static_cast<double>(pixelWidth_) + 1);
            FillSpan(y, static_cast<long>(from), static_cast<long>(to), argb);
        }
    }
}

}  // namespace brv
