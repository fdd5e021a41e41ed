#pragma once
// The encodings a batch file may come in, and the conversions every part of
// the program needs, on the program's one strict UTF-8 decoder: Windows-1251
// to UTF-8, and UTF-8 to one char32_t per character as the window's number
// rule reads text.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/Utf8.h"

namespace brv::files {

enum class Encoding { Utf8, Windows1251, Utf16LE, Utf16BE };

// How many bytes at the start are ASCII.
std::size_t AsciiPrefix(const char* bytes, std::size_t size);

// The program's one UTF-8 decoder (common/Utf8.h).
using brv::FirstUtf8Char;
using brv::Utf8Char;

// The length of the character at the start of bytes, as FirstUtf8Char gives it.
inline int Utf8Length(const char* bytes, std::size_t size) { return FirstUtf8Char(bytes, size).Length; }

// The length of the well-formed UTF-8 text at the start of bytes, ending on
// a character's end; bytes.size() for a text that is UTF-8 throughout.
std::size_t ValidUtf8Prefix(std::string_view bytes);

// The character a Windows-1251 byte stands for; the undefined 0x98 gives U+FFFD.
char32_t Windows1251Char(unsigned char byte);

// Appends Windows-1251 bytes to out as UTF-8.
void AppendWindows1251AsUtf8(std::string_view bytes, std::string& out);

// Appends one character to out as UTF-8.
void AppendUtf8(char32_t c, std::string& out);

// How many letters of the text make Cyrillic words: runs of letters of the
// Ukrainian and Russian alphabets, all small, all capital or a capital and
// small ones, with no other letter in them. Left out are what Latin-1
// characters in UTF-8 make when read as Windows-1251 ("±" reads "В±", "ø"
// reads "Гё"): a single letter running into a symbol beyond ASCII, and a
// capital with one small letter. It tells which of two readings of the same
// bytes is the text that was meant.
std::size_t CyrillicWordLetters(std::u32string_view text);

// Replaces out by the characters of a UTF-8 text. The reader hands on only
// well-formed text; anything else (a command-line option, say) gives U+FFFD
// for each byte that does not start a well-formed sequence.
void DecodeUtf8(std::string_view utf8, std::u32string& out);

}  // namespace brv::files
