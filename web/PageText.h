#pragma once
// What the page says in the window's words: the copied results' cells, file
// names and the measurements file in the row format.
#include <string>
#include <string_view>
#include <vector>

namespace brv::web {

// A typed number without leading blanks and with `separator` as its decimal mark.
std::string TypedNumber(std::string_view text, std::string_view separator);
// "= 0,700 мм" gives "0,700".
std::string CaptionNumber(std::string_view caption);
// Tabs and line breaks become blanks.
std::string OneCell(std::string text);

// "<identification>_<yyyy-mm-dd>.<extension>", made safe as a file name; "BRV" stands in for nothing left.
std::string SuggestedFileName(std::string_view identification, std::string_view isoDate, std::string_view extension);

// The batch of the window's fields as texts.
struct Measurements {
    std::string Identification, LowerLimit, UpperLimit;
    std::vector<std::string> Sizes;
};
// Why the fields cannot be saved so that they open again, or "".
std::string WhyNotSavable(const Measurements& texts);
// A header row and the batch's row, cells separated by ';' and quoted where needed.
std::string MeasurementsFileText(const Measurements& texts);
// The one batch of a file in the row format, or (false) why it cannot be opened.
bool ReadMeasurements(std::string_view bytes, std::string_view fileName, Measurements& texts, std::string& why);

}  // namespace brv::web
