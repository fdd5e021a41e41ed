/*
 * Paints one label's rectangle and text; the background is filled before the empty-caption test,
 * so an empty caption still clears its rectangle.
 */
#include "Caption.h"

#include <QPainter>

namespace brv {

void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, FontClass size, const QColor& background) {
    painter.fillRect(rect, background);
    if (caption.isEmpty()) return;
    painter.setFont(LayoutFont(size));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, caption);
}

}  // namespace brv
