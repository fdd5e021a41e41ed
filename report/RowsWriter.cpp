#include "report/RowsWriter.h"

#include "files/BatchReader.h"
#include "files/StageLine.h"
#include "input/ReadInputs.h"

namespace brv::report {
namespace {

// A cell the reader would take apart, or take for a comment or a quoted
// cell, goes in quotes, with a quote in it doubled.
void AppendCell(std::string& out, std::string_view text) {
    std::string cell;
    AppendValidUtf8(cell, text);
    if ((cell.empty() || cell.front() != '#') && cell.find_first_of(";\t\"\n\r") == std::string::npos) {
        out.append(cell);
        return;
    }
    out += '"';
    for (const char ch : cell) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

class RowsWriter final : public OutputWriter {
public:
    void Begin(std::string& out) override {
        out.append("# BRV: one batch a row, identification;Dmin;Dmax;D1;...;Dn; a stage line names the stage of the batches after it\n");
        out.append("Ідентифікація;Dmin;Dmax");
        for (int i = 1; i <= MostSizes; ++i) out.append(";").append(FieldName(i));
        out.append("\n");
    }
    void Batch(const BatchInput& batch, const BatchOutcome&, std::string& out) override {
        WarnIfNotUtf8(batch);
        if (batch.Stage != stage_) {
            // A label is one line: a line break in it (never from a file) becomes a blank.
            std::string label;
            AppendValidUtf8(label, batch.Stage);
            for (char& ch : label)
                if (ch == '\n' || ch == '\r') ch = ' ';
            out.append(files::StageLine(label)).append("\n");
            stage_ = batch.Stage;
        }
        AppendCell(out, batch.Identification);
        AppendCell(out.append(";"), batch.LowerLimit);
        AppendCell(out.append(";"), batch.UpperLimit);
        for (const std::string& size : batch.Sizes) AppendCell(out.append(";"), size);
        out.append("\n");
    }

private:
    std::string stage_;  // the stage of the rows written last; none before the first stage line
};

}  // namespace

std::unique_ptr<OutputWriter> MakeRowsWriter() { return std::make_unique<RowsWriter>(); }

}  // namespace brv::report
