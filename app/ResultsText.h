#pragma once
// The results on screen as a text block for a report or a spreadsheet: one
// "name<TAB>value" row per figure, so that it pastes as rows.
#include <QString>
#include <array>

#include "app/MeasurementsFile.h"
#include "common/CalcState.h"

namespace brv {

// The captions of Label95, Label79, Label80 and Label81 ("= 0,700 мм").
using ResultCaptions = std::array<QString, 4>;

// Identification, n, D1..Dn, Dmin, Dmax as typed (decimal mark made
// `separator`, leading blanks dropped), T, mean, S and 6S with the digits of
// their captions, then the capability rows and the verdict, from `state` as
// the calculation left it.
QString ResultsText(const MeasurementTexts& inputs, const CalcState& state, const ResultCaptions& captions, const QString& separator);

}  // namespace brv
