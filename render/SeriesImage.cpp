#include "SeriesImage.h"

#include <QPainter>
#include <cstring>

#include "render/Fonts.h"

namespace brv {

QImage SeriesChartImage(const SeriesChart& chart) {
    const Canvas& canvas = chart.Pixels;
    QImage picture(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(canvas.Width()) * sizeof(std::uint32_t);
    for (int y = 0; y < canvas.Height(); ++y)
        std::memcpy(picture.scanLine(y), canvas.Bits() + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.Width()), rowBytes);
    QPainter painter(&picture);
    DrawSeriesChartTexts(painter, chart);
    return picture;
}

void DrawSeriesChartTexts(QPainter& painter, const SeriesChart& chart) {
    for (const ChartText& t : chart.Texts) {
        const QRect rect(t.Left, t.Top, t.Width, t.Height);
        if (t.Opaque) painter.fillRect(rect, Qt::white);
        // Glyphs in their own colour only, as the window's classic labels: a
        // chart keeps a palette of a few colours, which its PNG is written in.
        QFont font = LayoutFont(t.Size);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(ColorToArgb(t.Color)));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         QString::fromUtf8(t.Text.data(), static_cast<qsizetype>(t.Text.size())));
    }
}

}  // namespace brv
