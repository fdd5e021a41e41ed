/*
 * Takes one batch through Calculate and sorts what came of it into done, refused or faulted. Run
 * wraps the batch's fields in a tracer that notes which field is being read, lets the recorder
 * collect the result captions on their way to the chart, and stores both in one outcome.
 * ProblemLine then turns a refused or faulted outcome into a line of text. The outcome is a member
 * that the next Run overwrites, so a caller who needs it longer must copy it.
 */
#include "BatchRun.h"

#include <utility>

#include "common/FloatError.h"
#include "common/Numerals.h"
#include "input/ReadInputs.h"
#include "report/Messages.h"

namespace brv::report {
namespace {

// The window's fields of a batch, remembering the last field whose text was
// read: a fault while reading is raised by that field's value.
class TracingFields final : public InputFields {
public:
    explicit TracingFields(BatchFields& fields) : fields_(fields) {}
    std::u32string Text(int field) const override {
        // Noted before the read is forwarded, so a fault thrown inside the read already finds its
        // field here. The member is mutable because reading is const.
        lastRead_ = field;
        return fields_.Text(field);
    }
    void ReadText(int field, std::u32string& text) const override {
        lastRead_ = field;
        fields_.ReadText(field, text);
    }
    bool Enabled(int field) const override { return fields_.Enabled(field); }
    TColor Color(int field) const override { return fields_.Color(field); }
    // After Dmax is painted a fault belongs to the calculation and no longer to a field: Run then
    // leaves FaultField empty, and ProblemLine lists the captions shown instead.
    void SetColor(int field, TColor color) override {
        if (field == UpperLimitField) readingDone_ = true;  // Dmax is read and painted last
        fields_.SetColor(field, color);
    }
    int LastRead() const { return lastRead_; }
    bool ReadingDone() const { return readingDone_; }

private:
    BatchFields& fields_;
    mutable int lastRead_ = 0;
    bool readingDone_ = false;
};

}  // namespace

CaptionRecorder::CaptionRecorder(ResultView* chart, int chartImageLeft, std::vector<std::pair<std::string, int>> fixedWidths)
    : chart_(chart), chartImageLeft_(chartImageLeft), fixedWidths_(std::move(fixedWidths)) {}

void CaptionRecorder::Reset() {
    for (std::string& caption : captions_) caption.clear();
}

// A control that is no result label matches nothing in the loop and is just forwarded.
void CaptionRecorder::SetCaption(std::string_view control, const std::string& caption) {
    for (std::size_t i = 0; i < ResultLabels.size(); ++i)
        if (control == ResultLabels[i]) captions_[i] = caption;
    if (chart_) chart_->SetCaption(control, caption);
}

int CaptionRecorder::Left(std::string_view control) const {
    if (chart_) return chart_->Left(control);
    return control == "Image3" ? chartImageLeft_ : 0;
}

// A name missing from the measured widths counts as 0 wide.
int CaptionRecorder::Width(std::string_view control) const {
    if (chart_) return chart_->Width(control);
    for (const auto& [name, width] : fixedWidths_)
        if (name == control) return width;
    return 0;
}

bool CaptionRecorder::WantsCaption(std::string_view control) const {
    if (chart_) return chart_->WantsCaption(control);
    for (const std::string_view label : ResultLabels)
        if (control == label) return true;
    return false;
}

void CaptionRecorder::SetLeft(std::string_view control, int left) {
    if (chart_) chart_->SetLeft(control, left);
}
void CaptionRecorder::SetTop(std::string_view control, int top) {
    if (chart_) chart_->SetTop(control, top);
}
void CaptionRecorder::Show(std::string_view control) {
    if (chart_) chart_->Show(control);
}

// The canvas and the recorder are held by reference and must outlive the runner.
BatchRunner::BatchRunner(Canvas& image, CaptionRecorder& view, std::string separator)
    : image_(image), view_(view), separator_(std::move(separator)) {}

const BatchOutcome& BatchRunner::Run(const BatchInput& batch) {
    outcome_.Result = BatchOutcome::Kind::Done;
    outcome_.Refused.reset();
    outcome_.Fault.clear();
    outcome_.FaultField.reset();
    outcome_.FaultFieldName.clear();
    outcome_.FaultFieldNumber = 0;
    // Each batch starts from a fresh state, as if the program had just started:
    // nothing of an earlier batch may leak into this one.
    outcome_.State = CalcState{};
    view_.Reset();

    BatchFields fields(batch);
    TracingFields traced(fields);
    bool passed = false;
    // Called on the normal and the fault path alike: captions set before a fault are part of the
    // outcome, and the recorder loses them at the next Reset.
    const auto keepCaptions = [&] {
        for (std::size_t i = 0; i < ResultLabels.size(); ++i) outcome_.Captions[i] = view_.Caption(i);
    };
    try {
        passed = Calculate(outcome_.State, traced, image_, view_, separator_);
        keepCaptions();
    } catch (const FloatError& error) {
        keepCaptions();
        outcome_.Result = BatchOutcome::Kind::Faulted;
        outcome_.Fault = error.what();
        // Blames a field only if reading was still under way and had begun (0 means no field was
        // read yet). The identification is left out, since it is text and has no numeric value to
        // fault on.
        if (!traced.ReadingDone() && traced.LastRead() != 0 && traced.LastRead() != IdentificationField) {
            outcome_.FaultField = fields.Where(traced.LastRead());
            outcome_.FaultFieldName = FieldName(traced.LastRead());
            outcome_.FaultFieldNumber = traced.LastRead();
        }
        return outcome_;
    }
    if (!passed) {
        outcome_.Result = BatchOutcome::Kind::Refused;
        outcome_.Refused = GateRefusal(fields, outcome_.State.ParseCodes);
        // Without a reason from GateRefusal, a general refusal at the batch's line fills in.
        // ProblemLine dereferences Refused unchecked, so a refused outcome must have one.
        if (!outcome_.Refused) {
            Refusal refusal;
            refusal.Kind = files::Code::NotAccepted;
            refusal.File = batch.File;
            refusal.Line = batch.Line;
            outcome_.Refused = std::move(refusal);
        }
        return outcome_;
    }
    // Reached by a batch that passed the gate without a fault; for other results Figures is not
    // set here and must not be read.
    outcome_.Figures = ComputeCapability(outcome_.State);
    return outcome_;
}

// A fault while reading D2 in row 7 of a.csv gives "a.csv:7:5: D2: Floating point division by zero
// while reading its value"; cell 0 means no cell and is left out.
std::string ProblemLine(const BatchInput& batch, const BatchOutcome& outcome) {
    if (outcome.Result == BatchOutcome::Kind::Refused) return MessageLine(*outcome.Refused);
    if (outcome.Result != BatchOutcome::Kind::Faulted) return {};
    if (outcome.FaultField) {
        std::string line = batch.File;
        line.append(":").append(DecimalText(outcome.FaultField->Line));
        if (outcome.FaultField->Cell != 0) line.append(":").append(DecimalText(outcome.FaultField->Cell));
        line.append(": ").append(outcome.FaultFieldName).append(": ").append(outcome.Fault).append(" while reading its value");
        return line;
    }
    std::string line = batch.File;
    line.append(":").append(DecimalText(batch.Line)).append(": ").append(outcome.Fault);
    // What the window had shown before the fault ended the calculation.
    static constexpr std::array<std::string_view, 4> Names{"T", "mean", "S", "6S"};
    std::string shown;
    for (std::size_t i = 0; i < Names.size(); ++i) {
        // Names and Captions share the order of ResultLabels. With T and mean reached and the rest
        // empty, the line ends in "; shown before it: T 0.5, mean 10.2".
        if (outcome.Captions[i].empty()) continue;
        shown.append(shown.empty() ? "" : ", ").append(Names[i]).append(" ").append(outcome.Captions[i]);
    }
    line.append(shown.empty() ? "; nothing was shown before it" : "; shown before it: ").append(shown);
    return line;
}

}  // namespace brv::report
