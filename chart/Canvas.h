#pragma once
// A pixel canvas with a pen, move-to/line-to and a white brush. Pixels are
// 0xAARRGGBB, row after row, so the window can show them through a QImage.
#include <cstdint>
#include <vector>

#include "common/Color.h"

namespace brv {

enum class PenStyle { Solid, Clear };

struct Pen {
    TColor Color = clBlack;
    PenStyle Style = PenStyle::Solid;
    int Width = 1;
};

class Canvas {
public:
    Canvas(int width, int height);
    // A canvas of that size without pixels: every coordinate is still
    // computed by the stages, so they fault exactly where they would on
    // pixels, but nothing is painted. For runs that show numbers only.
    static Canvas WithoutPixels(int width, int height);
    bool HasPixels() const { return !pixels_.empty(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    const std::uint32_t* Bits() const { return pixels_.data(); }
    std::uint32_t* Bits() { return pixels_.data(); }

    Pen& pen() { return pen_; }
    const Pen& pen() const { return pen_; }

    void MoveTo(int x, int y);
    // Paints from the current position up to, not including, (x, y), then
    // moves there. Pixels outside the canvas are skipped.
    void LineTo(int x, int y);
    // Fills [x1, x2) x [y1, y2) with the brush (solid white).
    void FillRect(int x1, int y1, int x2, int y2);

private:
    struct NoPixels {};
    Canvas(int width, int height, NoPixels) : width_(width), height_(height) {}
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
    void Plot(int x, int y, std::uint32_t argb);
    void HorizontalRun(int y, int from, int to, std::uint32_t argb);
    void VerticalRun(int x, int from, int to, std::uint32_t argb);

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    Pen pen_;
    int penX_ = 0;
    int penY_ = 0;
};

}  // namespace brv
