/*
 * Builds the block one row at a time, in the order it is pasted. Typed figures get their decimal
 * mark here, while T, the mean, S and 6S are cut from captions and keep the digits and mark shown
 * there. The capability rows and the verdict share one computed result, so they agree.
 */
#include "ResultsText.h"

#include <algorithm>

#include "form/FieldHints.h"
#include "form/Messages.h"
#include "input/ReadInputs.h"
#include "stats/Capability.h"
#include "stats/CapabilityText.h"

namespace brv::form {

std::string TypedNumber(std::string_view text, std::string_view separator) {
    // Text that is empty or all blanks gives npos, on which substr would throw; capped at the
    // size, it yields an empty result.
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    std::string out;
    for (char c : text.substr(blanks)) {
        if (c == ',' || c == '.')
            out += separator;
        else
            out += c;
    }
    return out;
}

std::string CaptionNumber(std::string_view caption) {
    if (caption.starts_with("= ")) caption.remove_prefix(2);
    // The suffix is measured in bytes: in UTF-8 " мм" takes five, not three.
    if (caption.ends_with(" мм")) caption.remove_suffix(std::string_view(" мм").size());
    return std::string(caption);
}

std::string OneCell(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string ResultsText(const Measurements& inputs, const CalcState& state, const ResultCaptions& captions, std::string_view separator) {
    std::string text;
    const auto row = [&text](std::string_view name, std::string_view value) { text.append(name).append("\t").append(value).append("\n"); };
    row(FieldName(IdentificationField), OneCell(inputs.Identification));
    row("n", DecimalText(state.SampleSize));
    // Sizes count from 0 but their field numbers from 1, so Sizes[0] is named by FieldName(1).
    for (std::size_t k = 0; k < inputs.Sizes.size(); ++k)
        row(FieldName(static_cast<int>(k) + 1) + ", мм", TypedNumber(inputs.Sizes[k], separator));
    row("Dmin, мм", TypedNumber(inputs.LowerLimit, separator));
    row("Dmax, мм", TypedNumber(inputs.UpperLimit, separator));
    row("Поле допуску T, мм", CaptionNumber(captions[0]));
    row("Середнє арифметичне значення, мм", CaptionNumber(captions[1]));
    row("Середньоквадратичне відхилення S, мм", CaptionNumber(captions[2]));
    row("Поле розсіювання 6S, мм", CaptionNumber(captions[3]));
    const std::string sep(separator);
    const Capability capability = ComputeCapability(state);
    for (const TextRow& r : CapabilityRows(capability, sep)) row(r.Name, r.Value);
    row("Висновок", ShownVerdictLine(capability, sep));
    return text;
}

}  // namespace brv::form
