#pragma once
// The width of a label sized to its caption, from the advance widths of the
// compiled-in fonts (a table generated from the font files at build time), so
// that every front-end places captions alike whatever draws their glyphs.
#include <string>
#include <string_view>

#include "form/FontClass.h"

namespace brv::form {

// The caption's width in whole pixels in the layout font of `size`: the
// unhinted advances of its characters with the layout font's kerning between
// neighbours, rounded once at the end. A character the layout font lacks
// takes the fallback font's advance and is not kerned.
int CaptionWidth(std::u32string_view caption, FontClass size);
// The same for a UTF-8 caption.
int CaptionWidth(std::string_view caption, FontClass size);

}  // namespace brv::form
