#pragma once
// brv-report's outputs on standard output: a readable block per batch in the
// window's language and captions (control characters shown escaped), JSON
// (always valid UTF-8, null for values never read or not defined), or CSV
// (text cells never taken for formulas). Writers append to a buffer
// that the caller flushes, so that 100,000 batches cost no per-line I/O.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/Batch.h"
#include "report/BatchRun.h"
#include "stats/Capability.h"

namespace brv::report {

enum class Format { Text, Json, Csv, Rows };

class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    virtual void Begin(std::string& out) { (void)out; }
    // A batch that was done or ended by a fault (refused ones go to stderr only).
    virtual void Batch(const BatchInput& batch, const BatchOutcome& outcome, std::string& out) = 0;
    virtual void End(std::string& out) { (void)out; }

    // The notes on standard error that the batches written since the last
    // call give rise to: a file name or identification that is not UTF-8.
    std::vector<std::string> TakeWarnings();

protected:
    // For the outputs that must be UTF-8: notes each file name once and each
    // identification whose bad bytes the writer replaces by U+FFFD.
    void WarnIfNotUtf8(const BatchInput& batch);

private:
    std::vector<std::string> warnings_;
    std::string warnedFile_;
};

// `separator` is the regional decimal separator for the numbers people read
// (text and CSV); JSON numbers always use a point.
std::unique_ptr<OutputWriter> MakeWriter(Format format, std::string separator);

// The shortest text that reads back as the same double ("0.6999999999999993",
// "1e-05"), with `point` as its decimal mark; empty for NaN and infinities.
std::string ShortestText(double value, char point = '.');

// Appends `text` with each byte that is not part of well-formed UTF-8
// replaced by U+FFFD; returns how many were.
std::size_t AppendValidUtf8(std::string& out, std::string_view text);

// A JSON string literal of `text`, always valid UTF-8 (as AppendValidUtf8),
// with quotes and control characters escaped.
void AppendJsonString(std::string& out, std::string_view text);

// The same text rules for the series' outputs: text for a terminal (control
// characters and bytes that are not UTF-8 as escapes) and a CSV text cell.
void AppendVisibleText(std::string& out, std::string_view text);
void AppendCsvCell(std::string& out, std::string_view text);

// The members of a JSON object, separated by commas; the braces around them
// are the caller's. A value that is not `known`, and a number that is not
// finite (a figure that is not defined), is null.
class JsonMembers {
public:
    explicit JsonMembers(std::string& out) : out_(out) {}
    // "name": (the value follows)
    JsonMembers& Name(std::string_view name);
    JsonMembers& Text(std::string_view name, std::string_view value);
    JsonMembers& Number(std::string_view name, double value, bool known = true);
    JsonMembers& Integer(std::string_view name, long value, bool known = true);
    JsonMembers& Raw(std::string_view name, std::string_view json);

private:
    std::string& out_;
    bool first_ = true;
};

// "defined", "limits not ordered", "out of range", "zero spread".
std::string_view CapabilityStatusName(CapabilityStatus status);

}  // namespace brv::report
