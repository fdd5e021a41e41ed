#pragma once
// One batch of the window's fields in brv-report's row format,
// identification;Dmin;Dmax;D1;...;Dn (UTF-8): read through the batch file
// reader (files/) and the window's number rule, and written so that reading it
// gives the same fields again.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/Batch.h"

namespace brv::form {

struct Measurements {
    std::string Identification;
    std::string LowerLimit, UpperLimit;
    std::vector<std::string> Sizes;  // D1..Dn
    bool operator==(const Measurements&) const = default;
};

// The one batch of the file at `path`, or a message in Ukrainian that says
// what is wrong and where (line and cell), naming the file `fileName`: the
// file cannot be read, the reader refuses it or could read it only by
// replacing a byte that is not UTF-8, it holds no batch or more than one, or a
// number cell is not a number by the window's rule. Line breaks in the
// identification become blanks.
std::variant<Measurements, std::string> ReadMeasurements(const std::string& path, std::string_view fileName);

// Every batch of a file that holds more than one, for the series view: the
// batches read whole (their number cells not yet checked) and what could not
// be taken, one message a row in Ukrainian with its place.
struct FileBatches {
    std::vector<files::BatchInput> Batches;
    std::vector<std::string> Refused;
};

// What reading a file for the series view gave: Single when the file holds
// at most one batch (read it with ReadMeasurements, which also words why it
// cannot be opened), the batches of a file of several, or a message when a
// byte had to be replaced to read it (the file is not opened) or reading
// failed part way.
struct Single {};
using SeveralBatches = std::variant<Single, FileBatches, std::string>;
SeveralBatches ReadSeveralBatches(const std::string& path, std::string_view fileName);

// Why a batch read from a file cannot go into the form: a number cell that is
// not a number by the window's rule ("Файл «f», рядок 4, клітинка 6: D3 …"), or "".
std::string WhyNotNumbers(const files::BatchInput& batch, std::string_view fileName);

// Why the texts cannot be saved so that they open again (an empty
// identification, a number field that is not a number), or "".
std::string WhyNotSavable(const Measurements& texts);

// A header row and the batch's row, cells separated by ';' and quoted where needed.
std::string MeasurementsFileText(const Measurements& texts);

}  // namespace brv::form
