#pragma once
// brv-report's outputs on standard output: a readable block per batch in the
// window's language and captions, JSON, or CSV. Writers append to a buffer
// that the caller flushes, so that 100,000 batches cost no per-line I/O.
#include <memory>
#include <string>
#include <string_view>

#include "files/Batch.h"
#include "report/BatchRun.h"

namespace brv::report {

enum class Format { Text, Json, Csv };

class OutputWriter {
public:
    virtual ~OutputWriter() = default;
    virtual void Begin(std::string& out) { (void)out; }
    // A batch that was done or ended by a fault (refused ones go to stderr only).
    virtual void Batch(const BatchInput& batch, const BatchOutcome& outcome, std::string& out) = 0;
    virtual void End(std::string& out) { (void)out; }
};

// `separator` is the regional decimal separator for the numbers people read
// (text and CSV); JSON numbers always use a point.
std::unique_ptr<OutputWriter> MakeWriter(Format format, std::string separator);

// The shortest text that reads back as the same double ("0.6999999999999993",
// "1e-05"), with `point` as its decimal mark; empty for NaN and infinities.
std::string ShortestText(double value, char point = '.');

// A JSON string literal of UTF-8 text, with quotes and control characters escaped.
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace brv::report
