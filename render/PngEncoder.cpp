#include "PngEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace brv {
namespace {

// ---- deflate with the fixed codes (RFC 1951, 3.2.6) -----------------------

struct Code {
    std::uint32_t Bits = 0;    // in the order they are written, first bit lowest
    std::uint32_t Length = 0;  // number of bits
};

constexpr std::uint32_t Reversed(std::uint32_t code, std::uint32_t length) {
    std::uint32_t reversed = 0;
    for (std::uint32_t i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    return reversed;
}

// Huffman codes are sent from their most significant bit.
constexpr Code FixedLiteral(std::uint32_t symbol) {
    if (symbol < 144) return {Reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return {Reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return {Reversed(symbol - 256, 7), 7};
    return {Reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr std::array<Code, 286> LiteralCodes = [] {
    std::array<Code, 286> codes{};
    for (std::uint32_t s = 0; s < codes.size(); ++s) codes[s] = FixedLiteral(s);
    return codes;
}();

constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;

// A whole match of length 3..258 at distance 1: the length symbol, its extra
// bits and the 5-bit distance code 0, as one bit string of at most 18 bits.
constexpr std::array<Code, MaxMatch + 1> MatchCodes = [] {
    constexpr std::uint32_t Base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint32_t Extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<Code, MaxMatch + 1> codes{};
    for (std::uint32_t length = MinMatch; length <= MaxMatch; ++length) {
        std::uint32_t i = 28;
        while (Base[i] > length) --i;  // 258 has a symbol of its own (285)
        const Code symbol = LiteralCodes[257 + i];
        codes[length] = {symbol.Bits | (length - Base[i]) << symbol.Length, symbol.Length + Extra[i] + 5};
    }
    return codes;
}();

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}

    void Put(Code code) {  // at most 32 bits
        pending_ |= std::uint64_t{code.Bits} << count_;
        count_ += code.Length;
        if (count_ >= 32) {
            const std::uint32_t word = static_cast<std::uint32_t>(pending_);
            const char bytes[4] = {char(word), char(word >> 8), char(word >> 16), char(word >> 24)};
            out_.append(bytes, 4);
            pending_ >>= 32;
            count_ -= 32;
        }
    }
    // Pads the last byte with zero bits.
    void Finish() {
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0, pending_ >>= 8) out_.push_back(char(pending_));
    }

private:
    std::string& out_;
    std::uint64_t pending_ = 0;
    std::uint32_t count_ = 0;
};

// Adler-32 (RFC 1950) taken a run at a time.
class Adler32 {
public:
    void Add(std::uint8_t byte, std::uint64_t times) {
        // After k of `times` bytes a has grown by k·byte; b gains each of those.
        b_ = (b_ + times * a_ + byte * (times * (times + 1) / 2 % Modulus)) % Modulus;
        a_ = (a_ + times % Modulus * byte) % Modulus;
    }
    std::uint32_t Value() const { return static_cast<std::uint32_t>(b_ << 16 | a_); }

private:
    static constexpr std::uint64_t Modulus = 65521;
    std::uint64_t a_ = 1;
    std::uint64_t b_ = 0;
};

// The first position at or after `from` whose byte is not `byte`.
std::size_t RunEnd(const std::uint8_t* data, std::size_t from, std::size_t size, std::uint8_t byte) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = byte * 0x0101010101010101ull;
        for (; from + 8 <= size; from += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + from, 8);
            if (const std::uint64_t differs = word ^ pattern) return from + std::countr_zero(differs) / 8;
        }
    }
    while (from < size && data[from] == byte) ++from;
    return from;
}

// The zlib stream of `data`: each byte that starts a run as a literal, the
// rest of the run as matches one byte back.
void AppendZlib(std::string& out, const std::vector<std::uint8_t>& data) {
    out.push_back(char(0x78));  // deflate, 32 KiB window
    out.push_back(char(0x01));  // no dictionary, header check
    BitWriter bits(out);
    bits.Put({0b011, 3});  // the last block, fixed codes
    Adler32 adler;
    const std::size_t size = data.size();
    for (std::size_t at = 0; at < size;) {
        const std::uint8_t byte = data[at];
        const std::size_t end = RunEnd(data.data(), at + 1, size, byte);
        adler.Add(byte, end - at);
        bits.Put(LiteralCodes[byte]);
        std::size_t rest = end - at - 1;
        while (rest >= MinMatch) {
            std::size_t length = std::min<std::size_t>(rest, MaxMatch);
            // Never leave one or two bytes that a match cannot take.
            if (rest - length != 0 && rest - length < MinMatch) length = rest - MinMatch;
            bits.Put(MatchCodes[length]);
            rest -= length;
        }
        for (; rest > 0; --rest) bits.Put(LiteralCodes[byte]);
        at = end;
    }
    bits.Put(LiteralCodes[256]);  // end of block
    bits.Finish();
    const std::uint32_t check = adler.Value();
    const char tail[4] = {char(check >> 24), char(check >> 16), char(check >> 8), char(check)};
    out.append(tail, 4);
}

// ---- PNG chunks ------------------------------------------------------------

constexpr std::array<std::uint32_t, 256> CrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(const char* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = CrcTable[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// A chunk whose data `fill` appends; its length and check are set after.
template <typename Fill>
void AppendChunk(std::string& out, const char (&type)[5], Fill fill) {
    const std::size_t start = out.size();
    out.append(4, '\0');
    out.append(type, 4);
    fill(out);
    const std::size_t length = out.size() - start - 8;
    if (length > 0x7FFFFFFFu) throw std::length_error("PNG chunk too long");
    const std::uint32_t size = static_cast<std::uint32_t>(length);
    const char bytes[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    std::memcpy(out.data() + start, bytes, 4);
    AppendBigEndian(out, Crc32(out.data() + start + 4, length + 4));
}

}  // namespace

std::string EncodePalettePng(int width, int height, std::span<const std::uint8_t> indices,
                             std::span<const std::uint32_t> palette) {
    if (width < 1 || height < 1 || indices.size() != std::size_t(width) * std::size_t(height) ||
        palette.empty() || palette.size() > 256 ||
        std::any_of(indices.begin(), indices.end(), [&](std::uint8_t i) { return i >= palette.size(); }))
        throw std::invalid_argument("EncodePalettePng: no image, or an index outside the palette");

    // Each row after its filter byte, 0: stored as it is.
    const std::size_t stride = std::size_t(width) + 1;
    std::vector<std::uint8_t> rows(stride * std::size_t(height));
    for (std::size_t y = 0; y < std::size_t(height); ++y)
        std::memcpy(rows.data() + y * stride + 1, indices.data() + y * std::size_t(width), std::size_t(width));

    std::string png("\x89PNG\r\n\x1A\n", 8);
    AppendChunk(png, "IHDR", [&](std::string& out) {
        AppendBigEndian(out, static_cast<std::uint32_t>(width));
        AppendBigEndian(out, static_cast<std::uint32_t>(height));
        const char rest[5] = {8, 3, 0, 0, 0};  // 8-bit indices, palette, deflate, no filter choice, no interlace
        out.append(rest, 5);
    });
    AppendChunk(png, "PLTE", [&](std::string& out) {
        for (const std::uint32_t rgb : palette) {
            const char entry[3] = {char(rgb >> 16), char(rgb >> 8), char(rgb)};
            out.append(entry, 3);
        }
    });
    AppendChunk(png, "IDAT", [&](std::string& out) { AppendZlib(out, rows); });
    AppendChunk(png, "IEND", [](std::string&) {});
    return png;
}

}  // namespace brv
