#pragma once
// A pixel canvas with a pen, move-to/line-to and a white brush. Pixels are
// 0xAARRGGBB, row after row, so the window can show them through a QImage.
//
// A canvas for a screen has more pixels than layout pixels: `Scale` device
// pixels a layout pixel (a phone's 3, a browser zoomed to 80 % 0.8). The
// stages still compute in layout pixels (Width, Height, every coordinate);
// the canvas keeps each figure they draw (a Mark) and paints it for the
// device's pixels, so that it can paint them again when the scale changes.
// At a scale of 1 it paints exactly the pixels a plain canvas paints.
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

// A figure as the stages drew it, in layout pixels, with the pen it was drawn with.
struct Mark {
    enum class Figure { Fill, Line, Point, DimensionLine, Axis, Tick };
    Figure Kind;
    int X1, Y1, X2, Y2;
    Pen PenAt;
};

// A point in layout pixels, for the outlines of figures painted at a scale.
struct LayoutPoint {
    double X, Y;
};

class Canvas {
public:
    Canvas(int width, int height);
    // A canvas of that size without pixels: every coordinate is still
    // computed by the stages, so they fault exactly where they would on
    // pixels, but nothing is painted. For runs that show numbers only.
    static Canvas WithoutPixels(int width, int height);
    // A canvas of `width` x `height` layout pixels for a screen with `scale`
    // device pixels a layout pixel (held within MinScale .. MaxScale).
    static Canvas ForScreen(int width, int height, double scale);
    static constexpr double MinScale = 0.25, MaxScale = 4;
    bool HasPixels() const { return !pixels_.empty(); }

    // Layout pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Device pixels: the buffer's size; the layout size at a scale of 1.
    double Scale() const { return scale_; }
    int PixelWidth() const { return pixelWidth_; }
    int PixelHeight() const { return pixelHeight_; }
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

    // The figures kept since the canvas was last filled whole (a screen's canvas only).
    bool KeepsMarks() const { return keepsMarks_; }
    const std::vector<Mark>& Marks() const { return marks_; }
    // Keeps a figure a drawing primitive is about to paint (nothing on other canvases).
    void Keep(const Mark& mark);
    // While one lives, LineTo and FillRect keep nothing: the primitives paint a kept figure through them.
    class Unkept {
    public:
        explicit Unkept(Canvas& canvas) : canvas_(canvas), keeps_(canvas.keepsMarks_) { canvas.keepsMarks_ = false; }
        ~Unkept() { canvas_.keepsMarks_ = keeps_; }
        Unkept(const Unkept&) = delete;
        Unkept& operator=(const Unkept&) = delete;

    private:
        Canvas& canvas_;
        bool keeps_;
    };
    // A white buffer for another scale, the marks kept (Redraw in Grafika paints them again).
    void SetScale(double scale);

    // Painting for the device's pixels, in layout coordinates: a rectangle at
    // least one device pixel high and wide; a disc and a polygon by the
    // device pixels whose centres lie inside.
    void FillLayoutRect(double x1, double y1, double x2, double y2, std::uint32_t argb);
    void FillDisc(double centreX, double centreY, double radius, std::uint32_t argb);
    void FillPolygon(const LayoutPoint* points, int count, std::uint32_t argb);

private:
    struct NoPixels {};
    Canvas(int width, int height, NoPixels) : width_(width), height_(height), pixelWidth_(width), pixelHeight_(height) {}
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth_) + static_cast<std::size_t>(x);
    }
    void Plot(int x, int y, std::uint32_t argb);
    void HorizontalRun(int y, int from, int to, std::uint32_t argb);
    void VerticalRun(int x, int from, int to, std::uint32_t argb);
    // A device row's span [from, to), clipped.
    void FillSpan(long y, long from, long to, std::uint32_t argb);
    // The layout pixels a segment of the pen covers, painted at the scale.
    void ScaledLine(int fromX, int fromY, int toX, int toY, std::uint32_t argb);

    int width_;
    int height_;
    double scale_ = 1;
    int pixelWidth_;
    int pixelHeight_;
    std::vector<std::uint32_t> pixels_;
    Pen pen_;
    int penX_ = 0;
    int penY_ = 0;
    bool keepsMarks_ = false;
    std::vector<Mark> marks_;
};

}  // namespace brv
