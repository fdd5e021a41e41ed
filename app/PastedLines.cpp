#include "PastedLines.h"

namespace brv {

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

QStringList PastedLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            line += c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        lines.append(line);
        line.clear();
    }
    // The text after the last break is a line unless it is the empty rest of a final break.
    if (!line.isEmpty() || lines.isEmpty()) lines.append(line);
    return lines;
}

}  // namespace brv
