/*
 * Sets text and rules on a page through the caller's painter, in fonts derived from the layout
 * font. Text is drawn by way of one call that returns the x where it ends, so that pieces can be
 * chained along a baseline. Widths, elision and line breaks are measured against the painter's own
 * device, so that they match what is drawn there.
 */
#include "PageText.h"

#include <QFontMetricsF>
#include <QPointF>
#include <QTextLayout>
#include <QTextOption>

#include "render/Fonts.h"

namespace brv {

QFont PageFont(double points, bool bold) {
    QFont font = LayoutFont(FontClass::Small);
    // Takes the place of the pixel size that LayoutFont set.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

double PageText::Text(double x, double baseline, const QString& text, const QFont& font, const QColor& color) {
    p_.setFont(font);
    p_.setPen(color);
    p_.drawText(QPointF(x, baseline), text);
    return x + Width(text, font);
}

void PageText::TextRight(double right, double baseline, const QString& text, const QFont& font, const QColor& color) {
    Text(right - Width(text, font), baseline, text, font, color);
}

double PageText::SubscriptedD(double x, double baseline, const QString& subscript, double points) {
    x = Text(x, baseline, "D", PageFont(points));
    // At 10 points the subscript is set at 6.8 points, 2.5 below the baseline, as y grows
    // downwards.
    return Text(x + 0.3, baseline + points * 0.25, subscript, PageFont(points * 0.68));
}

double PageText::Width(const QString& text, const QFont& font) const { return QFontMetricsF(font, p_.device()).horizontalAdvance(text); }

QString PageText::Elided(const QString& text, const QFont& font, double width) const {
    return QFontMetricsF(font, p_.device()).elidedText(text, Qt::ElideRight, width);
}

QStringList PageText::Wrapped(const QString& text, const QFont& font, double firstWidth, double width, int maxLines) const {
    QTextLayout layout(text, font, p_.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const double lineWidth = lines.isEmpty() ? firstWidth : width;
        line.setLineWidth(lineWidth);
        // An ellipsis appears only if the remaining text is too wide for this line; a maxLines
        // below 1 never matches, so it sets no limit.
        if (lines.size() + 1 == maxLines) {
            lines << Elided(text.mid(line.textStart()).trimmed(), font, lineWidth);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void PageText::Rule(double y, double width) {
    p_.setPen(QPen(PageRuleColor, width));
    p_.drawLine(QPointF(left_, y), QPointF(right_, y));
}

void PageText::Heading(double baseline, const QString& text) { Text(left_, baseline, text, PageFont(11.5, true)); }

}  // namespace brv
