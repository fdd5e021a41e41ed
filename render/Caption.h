#pragma once
// How a label paints its caption. The window's labels and the chart renderer
// both paint through this one function, so a caption in a saved or printed
// chart is the same as on screen.
#include <QColor>
#include <QRect>
#include <QString>

#include "render/Fonts.h"

class QPainter;

namespace brv {

// Fills `rect` with `background`, then draws `caption` in the layout font of
// `size`, black, left-aligned and vertically centred in `rect`.
void DrawCaption(QPainter& painter, const QRect& rect, const QString& caption, FontClass size, const QColor& background);

}  // namespace brv
