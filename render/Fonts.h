#pragma once
// The layout font: one font file compiled into the programs, the only font
// they see, so that captions have the same widths and look on every machine.
// A second compiled-in font only fills in the characters the first lacks.
#include <QFont>
#include <QString>

#include "form/FontClass.h"

namespace brv {

// Gives fontconfig an empty configuration of its own, so that the program
// neither scans nor uses the system's fonts. Call before the application
// object exists.
void UseLayoutFontOnly();

// Registers the compiled-in fonts (the layout font and its fallback) with the
// application's font database. Call once the application object exists; false
// (with a message on stderr) only when the layout font's data cannot be read,
// which a correct build never gives.
bool LoadLayoutFont();

// Registers a font compiled in at `resource` (":/fonts/NAME.ttf") with the
// application's font database, from the program's own memory, not a copy:
// the font engine reads only the parts it needs. The font's id, or -1.
int AddCompiledInFont(const char* resource);

// The layout font of `size`, falling back to the compiled-in fallback font
// for characters it has no glyph for.
QFont LayoutFont(FontClass size);

// The width of a label sized to its caption in the layout font of `size`,
// from the compiled-in fonts' advance widths (form::CaptionWidth).
int CaptionWidth(FontClass size, const QString& caption);

}  // namespace brv
