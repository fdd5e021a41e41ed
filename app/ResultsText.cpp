#include "ResultsText.h"

#include "app/FieldHints.h"
#include "input/ReadInputs.h"
#include "stats/Capability.h"
#include "stats/CapabilityText.h"

namespace brv {
namespace {

// A typed number for a spreadsheet: without its leading blanks and with the
// regional decimal mark, which the window reads as it reads ',' and '.'.
QString TypedNumber(QString text, const QString& separator) {
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == QLatin1Char(' ')) ++blanks;
    text.remove(0, blanks);
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            out += separator;
        else
            out += c;
    }
    return out;
}

// "= 0,700 мм" gives "0,700": a leading '=' would make a spreadsheet read a formula.
QString CaptionNumber(const QString& caption) {
    QString number = caption;
    if (number.startsWith(QStringLiteral("= "))) number.remove(0, 2);
    if (number.endsWith(QStringLiteral(" мм"))) number.chop(3);
    return number;
}

// One cell of text: a tab or line break would split it.
QString OneCell(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return text;
}

}  // namespace

QString ResultsText(const MeasurementTexts& inputs, const CalcState& state, const ResultCaptions& captions, const QString& separator) {
    QString text;
    const auto row = [&text](const QString& name, const QString& value) {
        text += name;
        text += QLatin1Char('\t');
        text += value;
        text += QLatin1Char('\n');
    };
    row(FieldName(IdentificationField), OneCell(inputs.Identification));
    row(QStringLiteral("n"), QString::number(state.SampleSize));
    for (qsizetype k = 0; k < inputs.Sizes.size(); ++k)
        row(FieldName(static_cast<int>(k) + 1) + QStringLiteral(", мм"), TypedNumber(inputs.Sizes[k], separator));
    row(QStringLiteral("Dmin, мм"), TypedNumber(inputs.LowerLimit, separator));
    row(QStringLiteral("Dmax, мм"), TypedNumber(inputs.UpperLimit, separator));
    row(QStringLiteral("Поле допуску T, мм"), CaptionNumber(captions[0]));
    row(QStringLiteral("Середнє арифметичне значення, мм"), CaptionNumber(captions[1]));
    row(QStringLiteral("Середньоквадратичне відхилення S, мм"), CaptionNumber(captions[2]));
    row(QStringLiteral("Поле розсіювання 6S, мм"), CaptionNumber(captions[3]));

    const std::string sep = separator.toStdString();
    const Capability capability = ComputeCapability(state);
    for (const TextRow& r : CapabilityRows(capability, sep)) row(QString::fromUtf8(r.Name.data(), static_cast<qsizetype>(r.Name.size())), QString::fromStdString(r.Value));
    row(QStringLiteral("Висновок"), QString::fromStdString(VerdictLine(capability, sep)));
    return text;
}

}  // namespace brv
