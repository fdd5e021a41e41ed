#pragma once
// Colours as the window stores them. System colours are symbolic values
// (resolved to RGB only when painted) so that a field's colour reads back
// exactly as it was set: clWindow and clWhite look alike but differ.
#include <cstdint>

namespace brv {

using TColor = std::uint32_t;

// Plain colours are $00BBGGRR.
constexpr TColor RgbColor(int r, int g, int b) {
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

constexpr TColor clWhite = RgbColor(255, 255, 255);
constexpr TColor clBlack = RgbColor(0, 0, 0);
constexpr TColor clRed = RgbColor(255, 0, 0);
constexpr TColor clBlue = RgbColor(0, 0, 255);
constexpr TColor clWindow = 0x80000005u;
constexpr TColor clWindowText = 0x80000008u;
constexpr TColor clBtnFace = 0x8000000Fu;

// Background of a field whose input cannot be used (RGB 205, 92, 92).
constexpr TColor InvalidFieldColor = 0x005C5CCDu;

// The 0xAARRGGBB pixel value a colour is painted with.
constexpr std::uint32_t ColorToArgb(TColor color) {
    switch (color) {
        case clWindow: return 0xFFFFFFFFu;
        case clWindowText: return 0xFF000000u;
        case clBtnFace: return 0xFFF0F0F0u;
        default: break;
    }
    const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

}  // namespace brv
