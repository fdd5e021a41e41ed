#pragma once
// The fixed formula pictures of the window, drawn in code: on screen at the
// display's resolution, in a saved chart at its own pixels, in a printed
// report as vectors.
#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

namespace brv {

enum class Formula {
    Mean,           // 67 x 39: D-bar = sum Di / n
    StdDev,         // 131 x 62: S = sqrt(sum (Di - D-bar)^2 / (n - 1))
    ScatterSymbol,  // 52 x 13: eps_S = omega_S
};

// The background of the formula pictures in the results box; the chart's
// symbol picture is white.
inline QColor FormulaBackground() { return QColor(240, 240, 240); }

// The natural size, in layout pixels.
QSize FormulaSize(Formula formula);

// Paints the picture, background included, with its top-left corner at the
// painter's origin, in layout pixels; the painter's transform scales it.
void DrawFormula(QPainter& painter, Formula formula, const QColor& background);

// The picture drawn at `devicePixelRatio` device pixels per layout pixel.
QImage FormulaImage(Formula formula, const QColor& background, qreal devicePixelRatio = 1);

}  // namespace brv
