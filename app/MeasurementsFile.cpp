#include "MeasurementsFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <string>

#include "app/FieldHints.h"
#include "files/BatchReader.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"

namespace brv {
namespace {

using files::BatchInput;
using files::Code;
using files::Item;
using files::Notice;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Number(std::int64_t n) { return QString::number(static_cast<qlonglong>(n)); }

// "1 рядок", "3 рядки", "12 рядків": the noun agrees with the number.
QString Counted(std::int64_t n, const char* one, const char* few, const char* many) {
    const std::int64_t tens = n % 100, units = n % 10;
    const char* noun = (tens >= 11 && tens <= 14) ? many : units == 1 ? one : (units >= 2 && units <= 4) ? few : many;
    return Number(n) + QLatin1Char(' ') + QString::fromUtf8(noun);
}

// 0xB9: upper-case hexadecimal.
QString Hex(std::int64_t value, int digits) {
    return QStringLiteral("0x") + QString::number(static_cast<qulonglong>(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// «name», line L[, cell C]
QString Where(const QString& file, long line, int cell) {
    QString where = QStringLiteral("Файл «") + file + QStringLiteral("», рядок ") + QString::number(line);
    if (cell > 0) where += QStringLiteral(", клітинка ") + QString::number(cell);
    return where;
}

// Why a file cannot be read, from the system's error number.
QString Reason(int error) {
    switch (error) {
        case ENOENT:
            return QStringLiteral("такого файлу немає");
        case EACCES:
        case EPERM:
            return QStringLiteral("немає дозволу на читання");
        case EISDIR:
            return QStringLiteral("це тека, а не файл");
        case EIO:
            return QStringLiteral("помилка введення-виведення");
        default:
            return QStringLiteral("системна помилка ") + QString::number(error);
    }
}

// What the reader says about the batch's file, without the place.
QString Said(const Notice& n) {
    switch (n.Kind) {
        case Code::RowTooLong:
        case Code::LineTooLong:
            return QStringLiteral("рядок довший за ") + Counted(n.Value, "байт", "байти", "байтів");
        case Code::QuotedCellTooLong:
            return QStringLiteral("клітинка в лапках довша за ") + Counted(n.Value, "байт", "байти", "байтів");
        case Code::QuoteNotClosed:
            if (n.Value == 0) return QStringLiteral("лапки, відкриті тут, не закрито до кінця файлу");
            return QStringLiteral("лапки, відкриті тут, не закрито до кінця файлу: ") +
                   (n.Value == 1 ? QStringLiteral("наступний ") : QStringLiteral("наступні ")) +
                   Counted(n.Value, "рядок", "рядки", "рядків") +
                   (n.Value == 1 ? QStringLiteral(" потрапив у цю клітинку") : QStringLiteral(" потрапили в цю клітинку"));
        case Code::TextAfterQuote:
            return QStringLiteral("після закривних лапок стоїть текст, тож клітинки не розділити");
        case Code::IdentificationEmpty:
            return QStringLiteral("ідентифікація порожня");
        case Code::SizeCount:
            return Counted(n.Value, "розмір", "розміри", "розмірів") + QStringLiteral("; у партії має бути від ") +
                   Number(files::FewestSizes) + QStringLiteral(" до ") + Number(files::MostSizes) + QStringLiteral(" розмірів");
        case Code::NotUtf8Byte:
            return QStringLiteral("байт ") + Hex(n.Value, 2) + QStringLiteral(" не належить до жодного символу UTF-8");
        case Code::NotUtf16Unit:
            return QStringLiteral("код ") + Hex(n.Value, 4) + QStringLiteral(" — половина пари UTF-16 без другої половини");
        case Code::Utf16CutShort:
            return QStringLiteral("файл уривається посеред символу UTF-16");
        case Code::MoreNotText:
            return QStringLiteral("звідси ще ") + Counted(n.Value, "байт не вдалося", "байти не вдалося", "байтів не вдалося") +
                   QStringLiteral(" прочитати як текст");
        case Code::Unreadable:
        case Code::ColumnNeedsLimits:
        case Code::NotANumber:
        case Code::FieldEmpty:
        case Code::NotAccepted:
            break;  // worded where they arise
    }
    return QStringLiteral("файл не прочитано");
}

long LineOf(const Item& item) {
    return std::holds_alternative<BatchInput>(item) ? std::get<BatchInput>(item).Line : std::get<files::Refusal>(item).Line;
}

std::u32string NumberText(const QString& text) {
    const QList<uint> characters = text.toUcs4();
    std::u32string out(characters.begin(), characters.end());
    std::replace(out.begin(), out.end(), U',', U'.');
    return out;
}

// The position where the text breaks the number rule, 0 for a number.
int RuleBreak(const QString& text) { return ParseNumber(NumberText(text)).Position; }

QString LowerFirst(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// "D3 «20,1a»: символ 5 («a») — не число"
QString NotANumber(const QString& name, const QString& text, int position) {
    const QList<uint> characters = text.toUcs4();
    const std::u32string typed(characters.begin(), characters.end());
    return name + QStringLiteral(" «") + text + QStringLiteral("»: ") + LowerFirst(NumberHint(typed, position));
}

QString FromBatch(const BatchInput& batch, const QString& file, MeasurementTexts& texts) {
    struct Cell {
        QString Name;
        const std::string* Text;
        files::Location At;
    };
    std::vector<Cell> cells{{FieldName(LowerLimitField), &batch.LowerLimit, batch.LowerLimitAt},
                            {FieldName(UpperLimitField), &batch.UpperLimit, batch.UpperLimitAt}};
    for (std::size_t k = 0; k < batch.Sizes.size(); ++k)
        cells.push_back({FieldName(static_cast<int>(k) + 1), &batch.Sizes[k], batch.SizesAt[k]});
    for (const Cell& c : cells) {
        const QString text = Utf8(*c.Text);
        if (const int position = RuleBreak(text); position != 0)
            return Where(file, c.At.Line, c.At.Cell) + QStringLiteral(": ") + NotANumber(c.Name, text, position) + QLatin1Char('.');
    }
    texts.Identification = Utf8(batch.Identification);
    for (const QChar br : {QChar(u'\r'), QChar(u'\n'), QChar(u'\u2028'), QChar(u'\u2029')})
        texts.Identification.replace(br, QLatin1Char(' '));
    texts.LowerLimit = Utf8(batch.LowerLimit);
    texts.UpperLimit = Utf8(batch.UpperLimit);
    texts.Sizes.clear();
    for (const std::string& size : batch.Sizes) texts.Sizes.append(Utf8(size));
    return {};
}

// A cell that the reader would take apart, or read as a comment or a quoted cell, goes in quotes.
QString Cell(const QString& text) {
    const bool quote = text.startsWith(QLatin1Char('#')) || text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\t')) ||
                       text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

std::variant<MeasurementTexts, QString> ReadMeasurements(const QString& path) {
    const QString file = QFileInfo(path).fileName();
    files::BatchReader reader;
    const auto unreadable = [&] {
        return QStringLiteral("Не вдалося прочитати файл «") + file + QStringLiteral("»: ") +
               Reason(static_cast<int>(reader.error().Value)) + QLatin1Char('.');
    };
    const auto said = [&](const Notice& n) { return Where(file, n.Line, n.Cell) + QStringLiteral(": ") + Said(n) + QLatin1Char('.'); };
    if (!reader.Open(QFile::encodeName(path).toStdString(), {})) {
        if (reader.failure() == files::Failure::Usage)
            return QStringLiteral("Файл «") + file +
                   QStringLiteral(
                       "» — стовпець розмірів без ідентифікації та граничних розмірів. Потрібен рядок "
                       "«ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами.");
        return unreadable();
    }
    // The window takes the one batch whole or not at all: a text that had to
    // be changed to be read (a byte that is not UTF-8) is not opened either.
    const auto next = [&](Item& item) {
        if (!reader.Next(item)) return false;
        if (std::holds_alternative<files::Warning>(item)) {
            files::Refusal refusal{std::get<files::Warning>(item)};
            item = std::move(refusal);
        }
        return true;
    };
    Item first, second;
    if (!next(first)) {
        if (reader.failure() == files::Failure::Unreadable) return unreadable();
        return QStringLiteral("У файлі «") + file +
               QStringLiteral("» немає жодної партії: потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами.");
    }
    if (const auto* refusal = std::get_if<files::Refusal>(&first)) {
        if (files::IsWarning(refusal->Kind)) return said(*refusal) + QStringLiteral(" Файл не відкрито, щоб не змінити його текст.");
        return said(*refusal);
    }
    if (next(second)) {
        if (const auto* refusal = std::get_if<files::Refusal>(&second); refusal && files::IsWarning(refusal->Kind))
            return said(*refusal) + QStringLiteral(" Файл не відкрито, щоб не змінити його текст.");
        return QStringLiteral("У файлі «") + file + QStringLiteral("» більше однієї партії (рядки ") + QString::number(LineOf(first)) +
               QStringLiteral(" і ") + QString::number(LineOf(second)) + QStringLiteral("); вікно відкриває одну партію.");
    }
    if (reader.failure() == files::Failure::Unreadable) return unreadable();

    MeasurementTexts texts;
    if (QString refusal = FromBatch(std::get<BatchInput>(first), file, texts); !refusal.isEmpty()) return refusal;
    return texts;
}

QString WhyNotSavable(const MeasurementTexts& texts) {
    const QString notSaved = QStringLiteral("Вимірювання не збережено: ");
    if (texts.Identification.isEmpty())
        return notSaved + QStringLiteral("поле «") + FieldName(IdentificationField) + QStringLiteral("» порожнє.");
    std::vector<std::pair<QString, const QString*>> numbers;
    for (qsizetype k = 0; k < texts.Sizes.size(); ++k) numbers.emplace_back(FieldName(static_cast<int>(k) + 1), &texts.Sizes[k]);
    numbers.emplace_back(FieldName(LowerLimitField), &texts.LowerLimit);
    numbers.emplace_back(FieldName(UpperLimitField), &texts.UpperLimit);
    for (const auto& [name, text] : numbers)
        if (const int position = RuleBreak(*text); position != 0) return notSaved + NotANumber(name, *text, position) + QLatin1Char('.');
    return {};
}

QByteArray MeasurementsFileText(const MeasurementTexts& texts) {
    QStringList header{QStringLiteral("Ідентифікація"), FieldName(LowerLimitField), FieldName(UpperLimitField)};
    QStringList row{Cell(texts.Identification), Cell(texts.LowerLimit), Cell(texts.UpperLimit)};
    for (qsizetype k = 0; k < texts.Sizes.size(); ++k) {
        header.append(FieldName(static_cast<int>(k) + 1));
        row.append(Cell(texts.Sizes[k]));
    }
    return (header.join(QLatin1Char(';')) + QLatin1Char('\n') + row.join(QLatin1Char(';')) + QLatin1Char('\n')).toUtf8();
}

}  // namespace brv
