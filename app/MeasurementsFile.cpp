#include "MeasurementsFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>

#include "app/FieldHints.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"
#include "report/BatchReader.h"
#include "report/TextEncoding.h"

namespace brv {
namespace {

using report::BatchInput;
using report::Refusal;
using Item = std::variant<BatchInput, Refusal>;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// «name», line L[, cell C]
QString Where(const QString& file, long line, int cell) {
    QString where = QStringLiteral("Файл «") + file + QStringLiteral("», рядок ") + QString::number(line);
    if (cell > 0) where += QStringLiteral(", клітинка ") + QString::number(cell);
    return where;
}

long LineOf(const Item& item) {
    return std::holds_alternative<BatchInput>(item) ? std::get<BatchInput>(item).Line : std::get<Refusal>(item).Line;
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
        report::Location At;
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
    const std::string localPath = QFile::encodeName(path).toStdString();
    report::BatchReader reader;
    std::string error;
    const auto unreadable = [&](const std::string& message) {
        // The reader's message is "PATH: reason".
        const std::string reason = message.size() > localPath.size() + 2 ? message.substr(localPath.size() + 2) : message;
        return QStringLiteral("Не вдалося прочитати файл «") + file + QStringLiteral("»: ") + Utf8(reason) + QLatin1Char('.');
    };
    if (!reader.Open(localPath, {}, error)) {
        if (reader.failure() == report::Failure::Usage)
            return QStringLiteral("Файл «") + file +
                   QStringLiteral(
                       "» — стовпець розмірів без ідентифікації та граничних розмірів. Потрібен рядок "
                       "«ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами.");
        return unreadable(error);
    }
    Item first, second;
    if (!reader.Next(first)) {
        if (reader.failure() == report::Failure::Unreadable) return unreadable(reader.error());
        return QStringLiteral("У файлі «") + file +
               QStringLiteral("» немає жодної партії: потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами.");
    }
    if (const auto* refusal = std::get_if<Refusal>(&first))
        return Where(file, refusal->Line, refusal->Cell) + QStringLiteral(": ") + Utf8(refusal->Message) + QLatin1Char('.');
    if (reader.Next(second))
        return QStringLiteral("У файлі «") + file + QStringLiteral("» більше однієї партії (рядки ") + QString::number(LineOf(first)) +
               QStringLiteral(" і ") + QString::number(LineOf(second)) + QStringLiteral("); вікно відкриває одну партію.");
    if (reader.failure() == report::Failure::Unreadable) return unreadable(reader.error());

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
