#pragma once
// One batch through the window's own calculation (calc/Calculate), as the
// button would run it on those inputs, and what came of it: done, refused at
// the input gate, or ended by a floating-point fault.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/ResultView.h"
#include "files/Batch.h"
#include "files/BatchFields.h"
#include "stats/Capability.h"

namespace brv::report {

using files::BatchFields;
using files::BatchInput;
using files::Location;
using files::Refusal;

// The result labels in the order the window shows them: T, mean, S, 6S.
inline constexpr std::array<std::string_view, 4> ResultLabels{"Label95", "Label79", "Label80", "Label81"};

// Records the four result captions and forwards every call to the chart's
// view when there is one. Without one (numbers only), the stages read the
// chart image's Left and the zone captions' widths given by the caller,
// measured once; a tick label's width only moves the label and can never end
// a calculation.
class CaptionRecorder final : public ResultView {
public:
    CaptionRecorder(ResultView* chart, int chartImageLeft, std::vector<std::pair<std::string, int>> fixedWidths);

    void Reset();
    // The caption a result label was given in this calculation; empty when it was not reached.
    const std::string& Caption(std::size_t index) const { return captions_[index]; }

    void SetCaption(std::string_view control, const std::string& caption) override;
    int Left(std::string_view control) const override;
    int Width(std::string_view control) const override;
    void SetLeft(std::string_view control, int left) override;
    void SetTop(std::string_view control, int top) override;
    void Show(std::string_view control) override;
    // Without a chart only the four result captions are read.
    bool WantsCaption(std::string_view control) const override;

private:
    ResultView* chart_;
    int chartImageLeft_;
    std::vector<std::pair<std::string, int>> fixedWidths_;
    std::array<std::string, 4> captions_;
};

struct BatchOutcome {
    enum class Kind { Done, Refused, Faulted };
    Kind Result = Kind::Done;
    CalcState State;                      // as the calculation left it
    std::array<std::string, 4> Captions;  // of Label95, Label79, Label80, Label81; empty where not reached
    std::optional<Refusal> Refused;       // Kind::Refused
    std::string Fault;                    // Kind::Faulted: the window's text, e.g. "Floating point division by zero"
    std::optional<Location> FaultField;   // a fault while reading: the field being read
    std::string FaultFieldName;           // "D3", "Dmin", "Dmax"
    int FaultFieldNumber = 0;             // its field (1..25, LowerLimitField, UpperLimitField): it and those read after it hold no value
    Capability Figures{};                 // Kind::Done
};

class BatchRunner {
public:
    // `image` receives the chart (a canvas without pixels for numbers only);
    // `view` places the captions (the recorder above).
    BatchRunner(Canvas& image, CaptionRecorder& view, std::string separator);

    const BatchOutcome& Run(const BatchInput& batch);
    const BatchOutcome& Last() const { return outcome_; }
    const std::string& Separator() const { return separator_; }

private:
    Canvas& image_;
    CaptionRecorder& view_;
    std::string separator_;
    BatchOutcome outcome_;
};

// "FILE:LINE[:CELL]: ..." for a refused or faulted batch; empty for a done one.
std::string ProblemLine(const BatchInput& batch, const BatchOutcome& outcome);

}  // namespace brv::report
