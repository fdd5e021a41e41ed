/*
 * Converts text to UTF-32 for the line functions in form/ and the lines back to QString, so that a
 * character outside the BMP reaches them as one unit, not a surrogate pair.
 */
#include "PastedLines.h"

#include "form/PastedLines.h"

namespace brv {
namespace {

std::u32string Ucs4(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return std::u32string(chars.begin(), chars.end());
}

}  // namespace

bool HasLineBreak(const QString& text) { return form::HasLineBreak(Ucs4(text)); }

QStringList PastedLines(const QString& text) {
    QStringList lines;
    for (const std::u32string& line : form::PastedLines(Ucs4(text)))
        lines.append(QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size())));
    return lines;
}

}  // namespace brv
