/*
 * Draws the three formula pictures from text and straight lines at fixed positions in layout
 * pixels. DrawFormula opens a Sketch, which saves the painter's state and paints the background,
 * then passes it to the routine of the chosen formula. FormulaImage takes the same path with its
 * own painter over a new image. FormulaSize gives both the background's extent and the image's
 * size, so coordinates changed in a drawing routine must still fit the size listed there.
 */
#include "Pictures.h"

#include <QFont>
#include <QPainter>

#include "render/Fonts.h"

namespace brv {
namespace {

QFont PictureFont(int pixelSize, bool italic = false) {
    QFont font = LayoutFont(FontClass::Small);
    // A size in logical pixels, not points, so the text scales with the painter's transform just
    // as the lines do.
    font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

// Ties the painter's saved state to a scope: pen, font and hints are put back on whichever return
// leaves DrawFormula.
struct Sketch {
    QPainter& painter;
    Sketch(QPainter& p, QSize size, const QColor& background) : painter(p) {
        painter.save();
        painter.fillRect(QRect(QPoint(0, 0), size), background);
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::TextAntialiasing);
    }
    ~Sketch() { painter.restore(); }
    void Text(int x, int baseline, int pixelSize, const QString& text, bool italic = false) {
        painter.setFont(PictureFont(pixelSize, italic));
        painter.drawText(x, baseline, text);
    }
    void Line(int x1, int y1, int x2, int y2) { painter.drawLine(x1, y1, x2, y2); }
};

// A summation sign with its limits: n above, i = 1 below.
void Sum(Sketch& s, int x, int baseline) {
    s.Text(x + 4, baseline - 15, 9, "n", true);
    s.Text(x, baseline, 19, QString::fromUtf8("Σ"));
    s.Text(x, baseline + 9, 9, "i=1", true);
}

void Mean(Sketch& s) {
    s.Text(1, 25, 15, "D", true);
    s.Line(3, 10, 12, 10);
    s.Text(15, 25, 14, "=");
    Sum(s, 26, 26);
    s.Text(44, 16, 13, "D", true);
    s.Text(53, 19, 9, "i", true);
    s.Line(43, 20, 60, 20);
    s.Text(48, 33, 13, "n", true);
}

void StdDev(Sketch& s) {
    s.Text(2, 36, 15, "S", true);
    s.Text(14, 36, 14, "=");
    // Root sign spanning the whole fraction.
    s.Line(27, 33, 31, 30);
    s.Line(31, 30, 36, 55);
    s.Line(36, 55, 42, 4);
    s.Line(42, 4, 129, 4);
    Sum(s, 44, 29);
    s.Text(62, 24, 13, "(D", true);
    s.Text(76, 27, 9, "i", true);
    s.Text(81, 24, 13, QString::fromUtf8("−"));
    s.Text(91, 24, 13, "D", true);
    s.Line(92, 12, 100, 12);
    s.Text(101, 24, 13, ")");
    s.Text(106, 17, 9, "2");
    s.Line(44, 38, 127, 38);
    s.Text(70, 54, 13, QString::fromUtf8("n − 1"), true);
}

void ScatterSymbol(Sketch& s) {
    s.Text(1, 10, 12, QString::fromUtf8("ε"), true);
    s.Text(7, 12, 7, QString::fromUtf8("Σ"));
    s.Text(16, 10, 11, "=");
    s.Text(26, 10, 12, QString::fromUtf8("ω"), true);
    s.Text(35, 12, 7, QString::fromUtf8("Σ"));
}

}  // namespace

QSize FormulaSize(Formula formula) {
    switch (formula) {
        case Formula::Mean:
            return {67, 39};
        case Formula::StdDev:
            return {131, 62};
        case Formula::ScatterSymbol:
            break;
    }
    return {52, 13};
}

void DrawFormula(QPainter& painter, Formula formula, const QColor& background) {
    Sketch s(painter, FormulaSize(formula), background);
    switch (formula) {
        case Formula::Mean:
            return Mean(s);
        case Formula::StdDev:
            return StdDev(s);
        case Formula::ScatterSymbol:
            return ScatterSymbol(s);
    }
}

QImage FormulaImage(Formula formula, const QColor& background, qreal devicePixelRatio) {
    // Sized as Qt sizes a widget's grab at this ratio.
    const QSize size = FormulaSize(formula) * devicePixelRatio;
    // The scaled size is rounded to whole pixels: 67 x 39 at ratio 1.5 is 100.5 x 58.5 and becomes
    // 101 x 59.
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new image has undefined pixels, and at ratio 1.5 DrawFormula's background spans only 100.5
    // of the 101 columns.
    image.fill(background);
    QPainter painter(&image);
    DrawFormula(painter, formula, background);
    return image;
}

}  // namespace brv
