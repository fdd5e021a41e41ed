#pragma once
// A PNG encoder for palette images made of long runs of one colour, as the
// chart is: zlib's general deflate spends most of its time sliding its match
// tables over half a megabyte of mostly white pixels, where runs are all
// there is to find.
#include <cstdint>
#include <span>
#include <string>

namespace brv {

// The PNG file (8-bit palette, no interlace) of a `width` × `height` image
// whose pixels, row by row, are indices into `palette` (0xAARRGGBB, alpha
// ignored; at most 256 entries, every index below palette.size()). Each row
// is stored unfiltered and compressed as runs of its bytes, one deflate block
// with the fixed codes.
std::string EncodePalettePng(int width, int height, std::span<const std::uint8_t> indices,
                             std::span<const std::uint32_t> palette);

}  // namespace brv
