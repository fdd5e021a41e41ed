#pragma once
// The three font sizes of the layout.
namespace brv {

// Character heights of the layout font: 11, 13 and 16 px.
enum class FontClass { Small, Medium, Large };

constexpr int PixelSize(FontClass size) { return size == FontClass::Small ? 11 : size == FontClass::Medium ? 13 : 16; }

}  // namespace brv
