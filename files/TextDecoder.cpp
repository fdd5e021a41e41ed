/*
 * Turns a file's bytes into UTF-8 pieces, one per call, and queues warnings with their lines. Next
 * chooses a mode from the file's start, passes ASCII through while the encoding is still open,
 * then converts the unread bytes, which lie between begin_ and end_ in raw_. A converter may leave
 * a cut character unread; Next then fills the buffer and tries again. Pieces are views into raw_
 * or out_, so each holds only until the next call. Replacements wait in pending_ until Emit has
 * counted the lines before them.
 */
#include "TextDecoder.h"

#include <algorithm>
#include <cstring>

namespace brv::files {
namespace {

constexpr std::size_t Chunk = 1 << 16;
constexpr std::size_t Lookahead = 1 << 16;
constexpr std::size_t MostWaitingWarnings = 4096;
constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

// UTF-16 without a byte-order mark shows itself by the high bytes of its
// characters: 00 for ASCII and Latin-1 (digits, separators, line ends), 04
// for Cyrillic, on the same side of every pair. Text in the other encodings
// holds neither byte. Decided on the start.
enum class HighSide { None, First, Second };

// The bytes 41 00 3B 00 0A 00 give zeroSecond 3, zeroFirst 0 and highSecond 3 of 3 pairs, hence
// Second. Fewer than two bytes make no pair and give None.
HighSide Utf16HighBytes(const unsigned char* bytes, std::size_t size) {
    const std::size_t pairs = std::min<std::size_t>(size, 4096) / 2;
    std::size_t zeroFirst = 0, zeroSecond = 0;  // pairs with only their first or only their second byte zero
    std::size_t highFirst = 0, highSecond = 0;  // pairs whose first or second byte is 00 or 04
    const auto high = [](unsigned char b) { return b == 0x00 || b == 0x04; };
    for (std::size_t k = 0; k < pairs; ++k) {
        const unsigned char first = bytes[2 * k], second = bytes[2 * k + 1];
        zeroFirst += first == 0 && second != 0;
        zeroSecond += second == 0 && first != 0;
        highFirst += high(first);
        highSecond += high(second);
    }
    // A side wins when it has a zero byte, the other side has at most one zero per 16 of its own,
    // and 00 or 04 fills at least half of its bytes. The 04 bytes alone are not enough: without a
    // single zero the answer is None.
    const auto side = [pairs](std::size_t zeros, std::size_t otherZeros, std::size_t highs) {
        return zeros > 0 && 16 * otherZeros <= zeros && 2 * highs >= pairs;
    };
    return side(zeroFirst, zeroSecond, highFirst)    ? HighSide::First
           : side(zeroSecond, zeroFirst, highSecond) ? HighSide::Second
                                                     : HighSide::None;
}

}  // namespace

void TextDecoder::Reset() {
    mode_ = Mode::Start;
    // Empties the buffer without giving up its memory; the old bytes in raw_ are simply no longer
    // in range.
    begin_ = end_ = 0;
    eof_ = readFailed_ = false;
    pending_.clear();
    warnings_.clear();
    line_ = 1;
    afterCr_ = false;
}

Encoding TextDecoder::encoding() const {
    switch (mode_) {
        case Mode::Windows1251:
            return Encoding::Windows1251;
        case Mode::Utf16LE:
            return Encoding::Utf16LE;
        case Mode::Utf16BE:
            return Encoding::Utf16BE;
        default:
            return Encoding::Utf8;
    }
}

bool TextDecoder::Fill() {
    if (eof_) return false;
    // Moves the unread bytes to the front to make room. This, like the resize below, invalidates
    // pointers and views into raw_, so callers take bytes + size afresh after a Fill.
    if (begin_ > 0) {
        std::memmove(raw_.data(), raw_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (raw_.size() - end_ < Chunk) raw_.resize(end_ + Chunk);
    const long got = file_.Read(raw_.data() + end_, raw_.size() - end_);
    // Zero is the end and a negative count a failure. Both set eof_, which stops further reads
    // until Reset and tells the converters that a cut character will not be completed.
    if (got <= 0) {
        eof_ = true;
        readFailed_ = got < 0;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

void TextDecoder::Begin() {
    // One read may bring only a byte or two, so it repeats until the longest mark fits or the file
    // ends.
    while (end_ - begin_ < 4 && Fill()) {
    }
    const std::string_view start(raw_.data() + begin_, end_ - begin_);
    mode_ = Mode::Undecided;
    if (start.starts_with("\xEF\xBB\xBF")) {
        mode_ = Mode::Utf8;
        begin_ += 3;
    } else if (start.starts_with("\xFF\xFE")) {
        mode_ = Mode::Utf16LE;
        begin_ += 2;
    } else if (start.starts_with("\xFE\xFF")) {
        mode_ = Mode::Utf16BE;
        begin_ += 2;
    } else {
        switch (Utf16HighBytes(reinterpret_cast<const unsigned char*>(start.data()), start.size())) {
            case HighSide::First:
                mode_ = Mode::Utf16BE;
                break;
            case HighSide::Second:
                mode_ = Mode::Utf16LE;
                break;
            case HighSide::None:
                break;
        }
    }
}

void TextDecoder::Decide() {
    // The ASCII just before the first non-ASCII byte, while it is at hand: a
    // letter there makes what follows part of a Latin word.
    constexpr std::size_t Context = 32;
    const std::size_t before = std::min(begin_, Context);
    // Copied before the reads below, since Fill moves the unread bytes over it.
    const std::string context(raw_.data() + begin_ - before, before);
    while (end_ - begin_ < Lookahead && Fill()) {
    }
    const char* bytes = raw_.data() + begin_;
    const std::size_t size = end_ - begin_;
    long good = 0, bad = 0;
    for (std::size_t i = 0; i < size;) {
        i += AsciiPrefix(bytes + i, size - i);
        if (i == size) break;
        const int length = Utf8Length(bytes + i, size - i);
        if (length < 0) break;  // cut by the look ahead's end
        if (length == 0) {
            ++bad;
            ++i;
        } else {
            ++good;
            i += static_cast<std::size_t>(length);
        }
    }
    // One good character and one bad byte still pass as UTF-8; one good and two bad do not. With
    // no good character at all it is Windows-1251.
    bool utf8 = good > 0 && good >= bad;
    if (utf8) {
        // Short Windows-1251 texts can be well-formed UTF-8 as well ("ВІ-20"
        // reads "²-20"): the reading whose letters make Cyrillic words is the
        // one meant. A Cyrillic letter is one character of two bytes in UTF-8;
        // a tie stays UTF-8.
        const std::string text = context + std::string(bytes, size);
        std::u32string characters;
        DecodeUtf8(text, characters);
        const std::size_t asUtf8 = CyrillicWordLetters(characters);
        characters.resize(text.size());
        std::transform(text.begin(), text.end(), characters.begin(), [](char b) { return Windows1251Char(static_cast<unsigned char>(b)); });
        // The factor 2 weighs characters as bytes: 3 letters read as UTF-8 hold against up to 6
        // read as Windows-1251, and 7 turn the choice.
        utf8 = CyrillicWordLetters(characters) <= 2 * asUtf8;
    }
    mode_ = utf8 ? Mode::Utf8 : Mode::Windows1251;
}

void TextDecoder::Replace(Code kind, std::int64_t value) {
    // The offset is taken before the character is appended, so it marks where the replacement
    // begins in the finished piece.
    pending_.push_back({out_.size(), kind, value});
    out_ += ReplacementUtf8;
}

std::string_view TextDecoder::FromUtf8() {
    const char* bytes = raw_.data() + begin_;
    const std::size_t size = end_ - begin_;
    // Well-formed text is handed out straight from raw_, without a copy. It stops before the first
    // bad or cut character, which the next call meets at the front and handles below.
    const std::size_t valid = ValidUtf8Prefix({bytes, size});
    if (valid > 0) {
        begin_ += valid;
        return {bytes, valid};
    }
    // A byte that starts no character, or a character cut by the buffer's end.
    out_.clear();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii = AsciiPrefix(bytes + i, size - i);
        out_.append(bytes + i, ascii);
        i += ascii;
        if (i == size) break;
        const int length = Utf8Length(bytes + i, size - i);
        // At the end of the file a cut character is replaced byte by byte instead: a final E2 82
        // becomes two replacements.
        if (length < 0 && !eof_) break;  // the rest comes with the next read
        if (length > 0) {
            out_.append(bytes + i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        } else {
            Replace(Code::NotUtf8Byte, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    begin_ += i;
    return out_;
}

std::string_view TextDecoder::FromUtf16(bool littleEndian) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw_.data() + begin_);
    const std::size_t size = end_ - begin_;
    const auto unit = [&](std::size_t at) -> char32_t {
        return littleEndian ? char32_t{bytes[at]} | char32_t{bytes[at + 1]} << 8 : char32_t{bytes[at]} << 8 | char32_t{bytes[at + 1]};
    };
    out_.clear();
    std::size_t i = 0;
    while (i + 1 < size) {
        const char32_t u = unit(i);
        if (u < 0x80) {
            out_ += static_cast<char>(u);
            i += 2;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            // Waiting leaves both bytes of the high surrogate unread, so that the pair is later
            // decoded together.
            if (i + 3 >= size && !eof_) break;  // its pair comes with the next read
            const char32_t low = i + 3 < size ? unit(i + 2) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries 10 bits: D83D DE00 gives 10000 + (3D << 10) + 200 =
                // 1F600, all in hexadecimal.
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out_);
                i += 4;
            } else {
                // Only the lone high surrogate is consumed; the unit after it may be a good
                // character and is read on its own.
                Replace(Code::NotUtf16Unit, u);
                i += 2;
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            Replace(Code::NotUtf16Unit, u);
            i += 2;
        } else {
            AppendUtf8(u, out_);
            i += 2;
        }
    }
    // An odd byte left at the end of the file can form no unit. Before the end it stays unread and
    // joins the next read.
    if (eof_ && i + 1 == size) {
        Replace(Code::Utf16CutShort, bytes[i]);
        ++i;
    }
    begin_ += i;
    return out_;
}

std::string_view TextDecoder::Convert() {
    switch (mode_) {
        case Mode::Utf8:
            return FromUtf8();
        case Mode::Utf16LE:
            return FromUtf16(true);
        case Mode::Utf16BE:
            return FromUtf16(false);
        case Mode::Windows1251: {
            const char* bytes = raw_.data() + begin_;
            const std::size_t size = end_ - begin_;
            // Every character is one byte, so nothing can be cut and the whole buffer is used up.
            // The bytes themselves stay in place until the next Fill.
            begin_ = end_;
            if (AsciiPrefix(bytes, size) == size) return {bytes, size};
            out_.clear();
            AppendWindows1251AsUtf8({bytes, size}, out_);
            return out_;
        }
        case Mode::Start:
        case Mode::Undecided:
            break;
    }
    return {};
}

std::string_view TextDecoder::Next() {
    if (mode_ == Mode::Start) Begin();
    for (;;) {
        if (begin_ == end_ && !Fill()) return {};
        if (mode_ == Mode::Undecided) {
            // ASCII reads the same in every encoding this decides between.
            const char* bytes = raw_.data() + begin_;
            const std::size_t ascii = AsciiPrefix(bytes, end_ - begin_);
            if (ascii > 0) {
                // Handing ASCII out at once puts the decision off until a non-ASCII byte is at the
                // front, where Decide expects it.
                begin_ += ascii;
                return Emit({bytes, ascii});
            }
            Decide();
            continue;
        }
        const std::string_view piece = Convert();
        if (!piece.empty()) return Emit(piece);
        // An empty piece means that only a cut character is left. If Fill fails with bytes
        // remaining, eof_ is now set and one more round turns them into replacements, so the loop
        // ends.
        if (!Fill() && begin_ == end_) return {};
    }
}

std::string_view TextDecoder::Emit(std::string_view piece) {
    std::size_t from = 0;
    // Counts lines only up to each replacement before recording it, so line_ is the line it stands
    // on. This relies on pending_ being in order of offset.
    for (const Pending& p : pending_) {
        CountLines(piece.substr(from, p.Offset - from));
        from = p.Offset;
        // With 4096 waiting, the next one adds a MoreNotText entry with value 1 and later ones
        // raise that value. Once the reader has taken enough, single warnings resume.
        if (warnings_.size() < MostWaitingWarnings)
            warnings_.push_back({p.Kind, line_, p.Value});
        else if (warnings_.back().Kind == Code::MoreNotText)
            ++warnings_.back().Value;
        else
            warnings_.push_back({Code::MoreNotText, line_, 1});
    }
    pending_.clear();
    CountLines(piece.substr(from));
    return piece;
}

void TextDecoder::CountLines(std::string_view text) {
    std::size_t i = afterCr_ && !text.empty() && text.front() == '\n' ? 1 : 0;  // the LF of a CR LF cut in two
    // An empty slice, as between two adjacent replacements, must keep the flag, because the text
    // after the CR has not been seen yet.
    if (!text.empty()) afterCr_ = false;
    const char* bytes = text.data() + i;
    const std::size_t size = text.size() - i;
    // Without a CR, counting the LFs is enough and afterCr_ stays false.
    if (std::memchr(bytes, '\r', size) == nullptr) {
        line_ += static_cast<long>(std::count(bytes, bytes + size, '\n'));
        return;
    }
    for (std::size_t k = 0; k < size; ++k) {
        if (bytes[k] == '\n') {
            ++line_;
        } else if (bytes[k] == '\r') {
            ++line_;
            // A CR LF pair counts once: "a\r\nb\r" adds two lines and sets afterCr_, so an LF
            // opening the next piece adds none.
            if (k + 1 < size && bytes[k + 1] == '\n')
                ++k;
            else if (k + 1 == size)
                afterCr_ = true;
        }
    }
}

}  // namespace brv::files
