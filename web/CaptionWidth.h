#pragma once
// The width of a label sized to its caption, from the advance widths of the
// compiled-in layout font (a table generated at build time from the font as
// the desktop window measures it), so that captions sit where the window's do
// whatever the browser's text engine.
#include <string_view>

#include "form/FontClass.h"

namespace brv::web {

int CaptionWidth(FontClass size, std::string_view utf8);

// One character of UTF-8 at `i`, moving `i` past it; U+FFFD for a broken one.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i);

}  // namespace brv::web
