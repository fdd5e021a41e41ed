#pragma once
// Identifications made safe as parts of file names (UTF-8): saved charts,
// reports and measurements are named after the batch they hold.
#include <string>
#include <string_view>

namespace brv::form {

// Each run of white space and of characters that file systems refuse or
// shells treat specially becomes one '_'; dots, underscores and dashes at the
// ends go; the stem is cut to 80 UTF-16 units, as the window counts them
// (never half a character). Empty when nothing is left.
std::string SafeFileStem(std::string_view identification);

// "<stem>_<isoDate>.<extension>"; "BRV" stands in for a stem with nothing left.
std::string SuggestedFileName(std::string_view identification, std::string_view isoDate, std::string_view extension);

}  // namespace brv::form
