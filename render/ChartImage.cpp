/*
 * Builds the chart picture in two layers: ChartImage copies the canvas pixels, then
 * DrawChartControls paints the view's visible controls over them. The second step also serves
 * other painters, so it saves and restores the painter's state around each control.
 */
#include "ChartImage.h"

#include <QPainter>
#include <cstring>

#include "chart/Canvas.h"
#include "render/Caption.h"
#include "render/ChartLayout.h"
#include "render/ChartView.h"
#include "resources/Pictures.h"

namespace brv {

QImage ChartImage(const Canvas& image, const ChartView& view) {
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    // Canvas pixels are 0xAARRGGBB words, as RGB32 keeps them. A canvas
    // without pixels (a numbers-only run) is a white chart.
    if (!image.HasPixels()) picture.fill(Qt::white);
    const auto rowBytes = static_cast<std::size_t>(image.Width()) * sizeof(std::uint32_t);
    // Canvas rows lie end to end, so row y starts y * Width words in; the picture's rows are found
    // through scanLine, by its own stride.
    for (int y = 0; image.HasPixels() && y < image.Height(); ++y)
        std::memcpy(picture.scanLine(y), image.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width()), rowBytes);
    QPainter painter(&picture);
    DrawChartControls(painter, view);
    return picture;
}

void DrawChartControls(QPainter& painter, const ChartView& view, double clipInset) {
    // The view lists the chart controls first and the result labels after them, so this count
    // leaves the latter out.
    const std::size_t chartControls = ChartControls().size();
    for (std::size_t i = 0; i < chartControls; ++i) {
        const ChartView::Control& c = view.Controls()[i];
        if (!c.Visible) continue;
        const QRect rect(c.Left - ChartImageLeft, c.Top - ChartImageTop, c.Width, c.Height);
        painter.save();
        // IntersectClip keeps a clip the caller has already set.
        if (clipInset > 0)
            painter.setClipRect(QRectF(rect).adjusted(clipInset, clipInset, -clipInset, -clipInset), Qt::IntersectClip);
        else
            painter.setClipRect(rect, Qt::IntersectClip);
        if (c.Picture) {
            // DrawFormula is given no position, so the origin moves to the control's corner until
            // restore.
            painter.translate(rect.topLeft());
            DrawFormula(painter, Formula::ScatterSymbol, Qt::white);
        } else {
            DrawCaption(painter, rect, QString::fromStdString(c.Caption), c.Size, Qt::white);
        }
        painter.restore();
    }
}

}  // namespace brv
