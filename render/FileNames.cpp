#include "FileNames.h"

namespace brv {
namespace {

constexpr qsizetype LongestStem = 80;

bool Refused(QChar c) {
    // Those Windows refuses, and those a shell would act on; the apostrophe of Ukrainian words stays.
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|;&$`#").contains(c) ||
           c.category() == QChar::Other_Format;
}

}  // namespace

QString SafeFileStem(const QString& identification) {
    QString stem;
    bool apart = false;  // the last character went
    for (const QChar c : identification) {
        if (c.isSpace() || Refused(c)) {
            if (!apart) stem += QLatin1Char('_');
            apart = true;
            continue;
        }
        apart = false;
        stem += c;
    }
    const auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-'); };
    while (!stem.isEmpty() && trimmable(stem.front())) stem.remove(0, 1);
    if (stem.size() > LongestStem) {
        stem.truncate(LongestStem);
        if (stem.back().isHighSurrogate()) stem.chop(1);  // never half a character
    }
    while (!stem.isEmpty() && trimmable(stem.back())) stem.chop(1);
    return stem;
}

}  // namespace brv
