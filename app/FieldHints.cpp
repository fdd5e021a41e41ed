#include "FieldHints.h"

#include <QChar>

#include "input/ReadInputs.h"

namespace brv {
namespace {

QString Decimal(long long value) { return QString::number(value); }

// A character as the hint shows it: in «», or named when it cannot be seen.
QString Shown(char32_t c) {
    switch (c) {
        case U' ':
            return QStringLiteral("пробіл");
        case U'\t':
            return QStringLiteral("табуляція");
        case U'\n':
        case U'\r':
        case U'\u2028':
        case U'\u2029':
            return QStringLiteral("перенесення рядка");
        default:
            break;
    }
    const QChar::Category category = QChar::category(c);
    const bool invisible = category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Other_NotAssigned ||
                           category == QChar::Other_Surrogate || category == QChar::Separator_Space || category == QChar::Separator_Line ||
                           category == QChar::Separator_Paragraph || category == QChar::Mark_NonSpacing ||
                           category == QChar::Mark_Enclosing;
    if (invisible) {
        QString code = QString::number(static_cast<unsigned>(c), 16).toUpper();
        return QStringLiteral("U+") + code.rightJustified(4, QLatin1Char('0'));
    }
    return QStringLiteral("«") + QString::fromUcs4(&c, 1) + QStringLiteral("»");
}

// What the rule still needed where the text ended.
QString Missing(std::u32string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == U' ') ++start;
    const std::u32string_view rest = text.substr(start);
    if (text.empty()) return QStringLiteral("Поле порожнє — введіть число");
    if (rest.empty()) return QStringLiteral("Лише пробіли — бракує числа");
    if (rest == U"+" || rest == U"-")
        return QStringLiteral("Після знака «") + QString::fromUcs4(rest.data(), 1) + QStringLiteral("» бракує числа");
    // Otherwise the text ends in an exponent mark, perhaps with its sign.
    std::size_t mark = rest.find_last_of(U"eE");
    if (mark == std::u32string_view::npos) return QStringLiteral("Бракує числа");
    const std::u32string_view tail = rest.substr(mark);
    return QStringLiteral("Після «") + QString::fromUcs4(tail.data(), static_cast<qsizetype>(tail.size())) +
           QStringLiteral("» бракує цифр порядку");
}

}  // namespace

QString FieldName(int field) {
    switch (field) {
        case IdentificationField:
            return QStringLiteral("Ідентифікаційні дані користувача");
        case LowerLimitField:
            return QStringLiteral("Dmin");
        case UpperLimitField:
            return QStringLiteral("Dmax");
        default:
            return QStringLiteral("D") + Decimal(field);
    }
}

QString NumberHint(std::u32string_view text, int position) {
    if (position <= 0) return {};
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= text.size()) return Missing(text);
    return QStringLiteral("Символ ") + Decimal(position) + QStringLiteral(" (") + Shown(text[index]) + QStringLiteral(") — не число");
}

QString EmptyIdentificationHint() { return QStringLiteral("Поле порожнє — введіть ідентифікаційні дані"); }

}  // namespace brv
