#pragma once
// A batch as the window's edit boxes, so that the window's own reading and
// calculation run on it unchanged, and the refusal of a batch that the
// reading turned away.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/CalcState.h"
#include "files/Batch.h"
#include "input/InputFields.h"

namespace brv::files {

// Fields 1..n are the sizes (enabled), n+1..25 are disabled and empty, 26 the
// identification, 27 Dmin, 28 Dmax. Colours set by the reading are kept. The
// batch is referred to, not copied: it must outlive its fields.
class BatchFields : public InputFields {
public:
    explicit BatchFields(const BatchInput& batch);
    BatchFields(BatchInput&&) = delete;

    std::u32string Text(int field) const override;
    void ReadText(int field, std::u32string& text) const override;
    bool Enabled(int field) const override;
    TColor Color(int field) const override;
    void SetColor(int field, TColor color) override;

    // Where the field's text came from; {batch line, 0} for a field not in the file.
    Location Where(int field) const;
    const BatchInput& Batch() const { return batch_; }

private:
    const std::string* TextOf(int field) const;

    const BatchInput& batch_;
    std::array<TColor, 29> colors_;
};

using ParseCodes = std::array<std::int32_t, NumberFields + 1>;  // as CalcState::ParseCodes

// The refusal for the first number field, in the order of the file's cells
// (Dmin, Dmax, D1..Dn), whose code in codes is not 0: NotANumber with the
// field, its text and the character where the rule breaks, or FieldEmpty.
// A value given as an option has cell 0.
std::optional<Refusal> FirstBadNumber(const BatchInput& batch, const ParseCodes& codes);

// The refusal after the window's input gate turned the batch away: an empty
// identification (from its colour), else the first bad number.
std::optional<Refusal> GateRefusal(const BatchFields& fields, const ParseCodes& codes);

}  // namespace brv::files
