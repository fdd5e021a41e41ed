#pragma once
// The window's edit boxes as field reading sees them. Fields are numbered as
// the edit boxes: 1..25 the sizes, 26 the identification, 27 Dmin, 28 Dmax.
#include <string>

#include "common/Color.h"

namespace brv {

class InputFields {
public:
    virtual ~InputFields() = default;
    // The text as typed, one element per character.
    virtual std::u32string Text(int field) const = 0;
    // The same text into a buffer the caller keeps, so that reading many
    // batches does not allocate for every field.
    virtual void ReadText(int field, std::u32string& text) const { text = Text(field); }
    virtual bool Enabled(int field) const = 0;
    virtual TColor Color(int field) const = 0;
    virtual void SetColor(int field, TColor color) = 0;
};

}  // namespace brv
