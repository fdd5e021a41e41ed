/*
 * Converts between the window's QString fields and the std::string fields of form::Measurements,
 * and leaves reading, checking and writing to the form's functions. Texts on their way out go
 * through ToForm. A successful read comes back through FromForm, while a failed one returns only
 * its message.
 */
#include "MeasurementsFile.h"

#include <QFile>
#include <QFileInfo>

namespace brv {

form::Measurements ToForm(const MeasurementTexts& texts) {
    form::Measurements out{texts.Identification.toStdString(), texts.LowerLimit.toStdString(), texts.UpperLimit.toStdString(), {}};
    for (const QString& size : texts.Sizes) out.Sizes.push_back(size.toStdString());
    return out;
}

MeasurementTexts FromForm(const form::Measurements& texts) {
    MeasurementTexts out{QString::fromStdString(texts.Identification),
                         QString::fromStdString(texts.LowerLimit),
                         QString::fromStdString(texts.UpperLimit),
                         {}};
    for (const std::string& size : texts.Sizes) out.Sizes.append(QString::fromStdString(size));
    return out;
}

std::variant<MeasurementTexts, QString> ReadMeasurements(const QString& path) {
    // The reader takes "-" for standard input; the window means the file of that name.
    const QString file = path == QStringLiteral("-") ? QStringLiteral("./-") : path;
    // The path goes in the encoding the system uses for file names, the bare name as UTF-8. The
    // result holds either the fields or a message, so testing for the string first settles which.
    auto read = form::ReadMeasurements(QFile::encodeName(file).toStdString(), QFileInfo(path).fileName().toStdString());
    if (const auto* why = std::get_if<std::string>(&read)) return QString::fromStdString(*why);
    return FromForm(std::get<form::Measurements>(read));
}

QString WhyNotSavable(const MeasurementTexts& texts) { return QString::fromStdString(form::WhyNotSavable(ToForm(texts))); }

QByteArray MeasurementsFileText(const MeasurementTexts& texts) {
    return QByteArray::fromStdString(form::MeasurementsFileText(ToForm(texts)));
}

}  // namespace brv
