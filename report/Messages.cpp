#include "Messages.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "files/BatchReader.h"
#include "files/TextEncoding.h"
#include "input/ReadInputs.h"
#include "report/DecimalText.h"

namespace brv::report {
namespace {

using files::Code;

constexpr std::size_t QuotedCharacters = 64;

// 0xB9, 0xD83D: upper-case hexadecimal, at least `digits` of them.
std::string Hex(std::uint32_t value, int digits) {
    char text[8];
    const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    std::string out = "0x";
    out.append(static_cast<std::size_t>(std::max<long>(digits - (end - text), 0)), '0');
    for (const char* c = text; c != end; ++c) out += *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c;
    return out;
}

// \xHH for one byte's worth, \uHHHH for the rest.
void AppendEscape(char32_t c, std::string& out) {
    const int width = c < 0x80 ? 2 : 4;
    out += c < 0x80 ? "\\x" : "\\u";
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(c), 16).ptr;
    out.append(static_cast<std::size_t>(width) - static_cast<std::size_t>(end - digits), '0');
    out.append(digits, end);
}

std::string FieldName(const files::Notice& notice) {
    const bool option = notice.Cell == 0;
    if (notice.Field == LowerLimitField) return option ? "--dmin" : "Dmin";
    if (notice.Field == UpperLimitField) return option ? "--dmax" : "Dmax";
    std::string name = "D";  // appended: GCC 12 at -O3 warns falsely on "literal" + std::string
    name += DecimalText(notice.Field);
    return name;
}

std::string Count(std::int64_t n, const char* one, const char* many) {
    std::string text = DecimalText(n);
    text += ' ';
    text += n == 1 ? one : many;
    return text;
}

}  // namespace

std::string ErrorReason(int error) {
    // strerrordesc_np is never translated, unlike strerror.
    if (const char* text = ::strerrordesc_np(error)) return text;
    std::string text = "error ";
    text += DecimalText(error);
    return text;
}

std::string Quoted(std::string_view utf8) {
    std::u32string characters;
    files::DecodeUtf8(utf8, characters);
    std::string out = "\"";
    std::size_t count = 0;
    for (const char32_t c : characters) {
        if (count++ == QuotedCharacters) return out + "\"...";
        switch (c) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
                    AppendEscape(c, out);
                else
                    files::AppendUtf8(c, out);
        }
    }
    return out + "\"";
}

std::string NoticeText(const files::Notice& n) {
    std::string text;
    switch (n.Kind) {
        case Code::Unreadable:
            return ErrorReason(static_cast<int>(n.Value));
        case Code::ColumnNeedsLimits:
            return "a column of sizes needs --dmin and --dmax";
        case Code::NotRegularFile:
            return "not a regular file";
        case Code::NotBatches:
            return Quoted(n.Text) + ": words without numbers, neither rows separated by ';' or a tab nor a column of sizes";
        case Code::RowTooLong:
        case Code::LineTooLong:
            text = n.Kind == Code::RowTooLong ? "the row is longer than " : "the line is longer than ";
            return text + DecimalText(n.Value) + " bytes";
        case Code::QuotedCellTooLong:
            text = "the quoted cell is longer than ";
            return text + DecimalText(n.Value) + " bytes; its row is skipped";
        case Code::QuoteNotClosed:
            text = "the quoted cell is not closed by the end of the file";
            if (n.Value > 0) {
                text += "; the ";
                text += Count(n.Value, "line", "lines");
                text += n.Value == 1 ? " after it went into the cell and is not read" : " after it went into the cell and are not read";
            }
            return text;
        case Code::TextAfterQuote:
            return "text after a closing quote: cells cannot be told apart";
        case Code::IdentificationEmpty:
            return n.Cell == 0 ? "--id is empty" : "the identification is empty";
        case Code::SizeCount:
            text = Count(n.Value, "size", "sizes");
            text += "; a batch needs ";
            return text + DecimalText(files::FewestSizes) + " to " + DecimalText(files::MostSizes);
        case Code::NotANumber:
            text = FieldName(n);
            text += ' ';
            text += Quoted(n.Text);
            return text + " is not a number at character " + DecimalText(n.Value);
        case Code::FieldEmpty:
            return FieldName(n) + " is empty";
        case Code::NotAccepted:
            return "the batch was not accepted";
        case Code::NotUtf8Byte:
            text = "byte ";
            return text + Hex(static_cast<std::uint32_t>(n.Value), 2) + " is not UTF-8";
        case Code::NotUtf16Unit:
            text = "UTF-16 code unit ";
            return text + Hex(static_cast<std::uint32_t>(n.Value), 4) + " is half of a pair without its other half";
        case Code::Utf16CutShort:
            return "the file ends inside a UTF-16 character";
        case Code::MoreNotText:
            text = Count(n.Value, "more byte", "more bytes");
            return text + " from here on could not be read as text and became U+FFFD; too many to list one by one";
    }
    return "unknown problem";
}

std::string MessageLine(const files::Notice& notice) {
    std::string out = notice.File;
    if (notice.Line != 0) {
        out += ':';
        out += DecimalText(notice.Line);
        if (notice.Cell != 0) {
            out += ':';
            out += DecimalText(notice.Cell);
        }
    }
    out += ": ";
    out += NoticeText(notice);
    return out;
}

}  // namespace brv::report
