#pragma once
// What the PDF pages share: A4 in points (the PDF writer works at 72 dpi),
// their colours, the layout font at a size, and text drawn on a baseline.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>

namespace brv {

constexpr double PageHeight = 842;
inline const QColor PageInk(0, 0, 0), PageMuted(90, 90, 90), PageRuleColor(170, 170, 170);

// The layout font (its small class) at `points`, bold or regular.
QFont PageFont(double points, bool bold = false);

// Text drawn from a left edge or up to a right edge on a baseline, and rules
// across the text column from `left` to `right`; the drawing calls return the
// x where the text ends.
class PageText {
public:
    PageText(QPainter& painter, double left, double right) : p_(painter), left_(left), right_(right) {}
    double Text(double x, double baseline, const QString& text, const QFont& font, const QColor& color = PageInk);
    void TextRight(double right, double baseline, const QString& text, const QFont& font, const QColor& color = PageInk);
    // "D" with a subscript, as the window writes D1, Dmin and Dmax.
    double SubscriptedD(double x, double baseline, const QString& subscript, double points);
    double Width(const QString& text, const QFont& font) const;
    QString Elided(const QString& text, const QFont& font, double width) const;
    // The text broken into lines at word boundaries (anywhere inside a word
    // longer than a line): the first line `firstWidth` wide, the others
    // `width`. The last of at most `maxLines` lines takes the rest, elided.
    QStringList Wrapped(const QString& text, const QFont& font, double firstWidth, double width, int maxLines) const;
    void Rule(double y, double width = 0.6);
    void Heading(double baseline, const QString& text);

private:
    QPainter& p_;
    double left_, right_;
};

}  // namespace brv
