#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

namespace brv {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu) {}

Canvas Canvas::WithoutPixels(int width, int height) { return Canvas(width, height, NoPixels{}); }

void Canvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void Canvas::Plot(int x, int y, std::uint32_t argb) {
    // A wider pen paints a square centred on the path.
    const int before = (pen_.Width - 1) / 2;
    for (int dy = -before; dy < pen_.Width - before; ++dy)
        for (int dx = -before; dx < pen_.Width - before; ++dx) {
            const long px = static_cast<long>(x) + dx, py = static_cast<long>(y) + dy;
            if (px >= 0 && px < width_ && py >= 0 && py < height_) pixels_[Index(static_cast<int>(px), static_cast<int>(py))] = argb;
        }
}

// Row y (column x) from `from` towards `to`, `to` excluded; clipped before the
// loop so that far-off coordinates cost nothing.
void Canvas::HorizontalRun(int y, int from, int to, std::uint32_t argb) {
    long first = from, last = to > from ? to - 1L : to + 1L;
    if (first > last) std::swap(first, last);
    if (pen_.Width == 1) {
        // The common case: one row, clipped once, filled directly.
        if (y < 0 || y >= height_) return;
        first = std::max(first, 0L);
        last = std::min(last, width_ - 1L);
        if (first <= last) std::fill(pixels_.begin() + static_cast<long>(Index(static_cast<int>(first), y)),
                                     pixels_.begin() + static_cast<long>(Index(static_cast<int>(last), y)) + 1, argb);
        return;
    }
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
        for (long y = first; y <= last; ++y) pixels_[Index(x, static_cast<int>(y))] = argb;
        return;
    }
    first = std::max<long>(first, -pen_.Width);
    last = std::min<long>(last, static_cast<long>(height_) + pen_.Width);
    for (long y = first; y <= last; ++y) Plot(x, static_cast<int>(y), argb);
}

void Canvas::LineTo(int x, int y) {
    const int fromX = penX_, fromY = penY_;
    MoveTo(x, y);
    if ((fromX == x && fromY == y) || pen_.Style == PenStyle::Clear || !HasPixels()) return;
    const std::uint32_t argb = ColorToArgb(pen_.Color);
    if (fromY == y) return HorizontalRun(y, fromX, x, argb);
    if (fromX == x) return VerticalRun(x, fromY, y, argb);

    // Slanted lines (no figure uses them): Bresenham, end point excluded.
    long cx = fromX, cy = fromY;
    const long dx = std::labs(static_cast<long>(x) - fromX), dy = -std::labs(static_cast<long>(y) - fromY);
    const long sx = fromX < x ? 1 : -1, sy = fromY < y ? 1 : -1;
    long error = dx + dy;
    while (cx != x || cy != y) {
        if (cx >= -pen_.Width && cx <= width_ + pen_.Width && cy >= -pen_.Width && cy <= height_ + pen_.Width)
            Plot(static_cast<int>(cx), static_cast<int>(cy), argb);
        const long doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            cx += sx;
        }
        if (doubled <= dx) {
            error += dx;
            cy += sy;
        }
    }
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    if (!HasPixels()) return;
    const int left = std::max(x1, 0), right = std::min(x2, width_);
    const int top = std::max(y1, 0), bottom = std::min(y2, height_);
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) std::fill(pixels_.begin() + static_cast<long>(Index(left, y)), pixels_.begin() + static_cast<long>(Index(right, y)), 0xFFFFFFFFu);
}

}  // namespace brv
