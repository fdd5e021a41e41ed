#pragma once
// The encodings a batch file may come in, and the conversions the reader
// needs: a streaming UTF-8 check, the length of one UTF-8 character,
// Windows-1251 to UTF-8, and UTF-8 to one char32_t per character as the
// window's number rule reads text.
#include <cstddef>
#include <string>
#include <string_view>

namespace brv::files {

enum class Encoding { Utf8, Windows1251, Utf16LE, Utf16BE };

// Checks bytes fed in pieces of any size for well-formed UTF-8: no overlong
// forms, no surrogates, nothing above U+10FFFF, no sequence cut at the end.
class Utf8Check {
public:
    void Feed(const char* bytes, std::size_t size);
    // True when everything fed so far, taken as the whole text, is UTF-8.
    bool Valid() const { return !failed_ && pending_ == 0; }
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
    int pending_ = 0;                         // continuation bytes still expected
    unsigned char low_ = 0x80, high_ = 0xBF;  // bounds of the next continuation byte
};

// How many bytes at the start are ASCII.
std::size_t AsciiPrefix(const char* bytes, std::size_t size);

// The bytes of the well-formed UTF-8 character at the start of bytes (1 to
// 4); 0 when the first byte starts none; -1 when the bytes are a good start
// cut short by their end.
int Utf8Length(const char* bytes, std::size_t size);

// The character a Windows-1251 byte stands for; the undefined 0x98 gives U+FFFD.
char32_t Windows1251Char(unsigned char byte);

// Appends Windows-1251 bytes to out as UTF-8.
void AppendWindows1251AsUtf8(std::string_view bytes, std::string& out);

// Appends one character to out as UTF-8.
void AppendUtf8(char32_t c, std::string& out);

// Replaces out by the characters of a UTF-8 text. The reader hands on only
// well-formed text; anything else (a command-line option, say) gives U+FFFD
// for each byte that does not start a well-formed sequence.
void DecodeUtf8(std::string_view utf8, std::u32string& out);

}  // namespace brv::files
