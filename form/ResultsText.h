#pragma once
// The results on screen as a text block for a report or a spreadsheet (UTF-8):
// one "name<TAB>value" row per figure, so that it pastes as rows.
#include <array>
#include <string>
#include <string_view>

#include "common/CalcState.h"
#include "form/MeasurementsFile.h"

namespace brv::form {

// The captions of Label95, Label79, Label80 and Label81 ("= 0,700 мм").
using ResultCaptions = std::array<std::string, 4>;

// Identification, n, D1..Dn, Dmin, Dmax as typed, T, mean, S and 6S with the
// digits of their captions, then the capability rows and the verdict, from
// `state` as the calculation left it.
std::string ResultsText(const Measurements& inputs, const CalcState& state, const ResultCaptions& captions, std::string_view separator);

// A typed number for a spreadsheet: without its leading blanks and with
// `separator` as its decimal mark, which the window reads as it reads ',' and '.'.
std::string TypedNumber(std::string_view text, std::string_view separator);
// "= 0,700 мм" gives "0,700": a leading '=' would make a spreadsheet read a formula.
std::string CaptionNumber(std::string_view caption);
// One cell of text: tabs and line breaks, which would split it, become blanks.
std::string OneCell(std::string text);

}  // namespace brv::form
