#pragma once
// The fixed formula pictures of the window, drawn once at their natural size.
#include <QColor>
#include <QPixmap>

namespace brv {

QPixmap MeanFormulaPicture();     // 67 x 39: D-bar = sum Di / n
QPixmap StdDevFormulaPicture();   // 131 x 62: S = sqrt(sum (Di - D-bar)^2 / (n - 1))
QPixmap ScatterSymbolPicture(const QColor& background);  // 52 x 13: eps_S = omega_S

}  // namespace brv
