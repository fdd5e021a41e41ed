#pragma once
// One batch of the window's fields in brv-report's row format,
// identification;Dmin;Dmax;D1;...;Dn: read through the batch file reader
// (files/) and the window's number rule, and written so that reading it gives the same
// fields again.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

#include "form/MeasurementsFile.h"

namespace brv {

struct MeasurementTexts {
    QString Identification;
    QString LowerLimit, UpperLimit;
    QStringList Sizes;  // D1..Dn, 15 <= n <= 25
    bool operator==(const MeasurementTexts&) const = default;
};

// The same texts as the form's rules take them (UTF-8), and back.
form::Measurements ToForm(const MeasurementTexts& texts);
MeasurementTexts FromForm(const form::Measurements& texts);

// The one batch of the file at `path`, or a message in Ukrainian that says
// what is wrong and where (line and cell): the file cannot be read, the
// reader refuses it or could read it only by replacing a byte that is not
// UTF-8, it holds no batch or more than one, or a number cell is not a
// number by the window's rule. Line breaks in the identification become
// blanks.
std::variant<MeasurementTexts, QString> ReadMeasurements(const QString& path);

// Why the texts cannot be saved so that they open again (an empty
// identification, a number field that is not a number), or an empty string.
QString WhyNotSavable(const MeasurementTexts& texts);

// A header row and the batch's row, cells separated by ';' and quoted where
// needed, UTF-8.
QByteArray MeasurementsFileText(const MeasurementTexts& texts);

}  // namespace brv
