#pragma once
// brv-report's command line.
#include <optional>
#include <string>
#include <vector>

#include "files/Batch.h"
#include "report/Writers.h"

namespace brv::report {

struct Options {
    std::vector<std::string> Files;  // "-" is standard input
    Format OutputFormat = Format::Text;
    bool FormatGiven = false;  // --format on the command line
    std::optional<std::string> PngDirectory;
    std::optional<std::string> PdfFile;
    files::ColumnOptions Column;
    bool Quiet = false;  // no progress line

    // --control-charts: per series of batches instead of per batch.
    bool ControlCharts = false;
    // --history: an SQLite file or a PostgreSQL URI. With input files the
    // batches done are added to it; without, its batches are the input.
    std::optional<std::string> History;
    std::string Station;  // --station; empty: the host name
};

enum class ParseResult { Run, Help, Usage };

// Parses argv; for Help the text to print (the help or, for --version, the
// version line) and for Usage the complaint is in `message`.
ParseResult ParseOptions(int argc, char** argv, Options& options, std::string& message);

}  // namespace brv::report
