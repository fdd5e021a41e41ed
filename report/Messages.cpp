/*
 * Turns the reader's notices into one-line English messages. MessageLine writes the place and
 * appends the wording from NoticeText, which chooses by Kind and reads Value as that kind means
 * it: a limit, a count, a position or a code. A notice's Text goes through Quoted, so line breaks
 * in it cannot split the message.
 */
#include "Messages.h"

#include <cstdint>

#include "common/Numerals.h"
#include "common/SaveFile.h"
#include "common/VisibleText.h"
#include "files/BatchReader.h"
#include "files/TextEncoding.h"
#include "input/ReadInputs.h"

namespace brv::report {
namespace {

using files::Code;

// Counted in decoded characters before escaping, so the quoted result can be longer than this.
constexpr std::size_t QuotedCharacters = 64;

// The field's name; a limit given on the command line (no cell) by its option.
std::string CellName(const files::Notice& notice) {
    if (notice.Cell == 0 && notice.Field == LowerLimitField) return "--dmin";
    if (notice.Cell == 0 && notice.Field == UpperLimitField) return "--dmax";
    return FieldName(notice.Field);
}

}  // namespace

std::string Counted(std::int64_t n, const char* one, const char* many) {
    std::string text = DecimalText(n);
    text += ' ';
    // The singular is for 1 alone: 0 gives "0 lines".
    text += n == 1 ? one : many;
    return text;
}

std::string Quoted(std::string_view utf8) {
    std::u32string characters;
    // Decoding first makes the cut below fall between characters, not inside a UTF-8 sequence.
    files::DecodeUtf8(utf8, characters);
    std::string out = "\"";
    std::size_t count = 0;
    for (const char32_t c : characters) {
        // The old count is compared, before the character is added: a text of exactly 64
        // characters is closed without dots, and the 65th character ends the loop with 64 written.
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
                // The control characters without a short form above, DEL and the C1 range, and the
                // two Unicode separators could break the line or steer a terminal, so they are
                // written as escapes.
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
                    AppendCharacterEscape(c, out);
                else
                    files::AppendUtf8(c, out);
        }
    }
    return out + "\"";
}

std::string NoticeText(const files::Notice& n) {
    std::string text;
    // There is no default label, so a compiler can warn when Code gains a kind that has no wording
    // here. The return after the switch serves values outside the listed kinds.
    switch (n.Kind) {
        case Code::Unreadable:
            return ErrorDescription(static_cast<int>(n.Value));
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
            // Value counts the lines after the quoted cell's own that were taken into it. With 3
            // the text goes on "; the 3 lines after it went into the cell and are not read"; with
            // 0 this part is left out.
            if (n.Value > 0) {
                text += "; the ";
                text += Counted(n.Value, "line", "lines");
                text += n.Value == 1 ? " after it went into the cell and is not read" : " after it went into the cell and are not read";
            }
            return text;
        case Code::TextAfterQuote:
            return "text after a closing quote: cells cannot be told apart";
        case Code::IdentificationEmpty:
            // Cell 0 marks an identification that came from the command line, so the option is
            // named and not a cell.
            return n.Cell == 0 ? "--id is empty" : "the identification is empty";
        case Code::SizeCount:
            text = Counted(n.Value, "size", "sizes");
            text += "; a batch needs ";
            return text + DecimalText(FewestSizes) + " to " + DecimalText(MostSizes);
        case Code::NotANumber:
            text = CellName(n);
            text += ' ';
            text += Quoted(n.Text);
            // Value is the position of the offending character here, not the number that was read.
            return text + " is not a number at character " + DecimalText(n.Value);
        case Code::FieldEmpty:
            return CellName(n) + " is empty";
        case Code::NotAccepted:
            return "the batch was not accepted";
        case Code::NotUtf8Byte:
            text = "byte ";
            return text + HexText(static_cast<std::uint64_t>(n.Value), 2) + " is not UTF-8";
        case Code::NotUtf16Unit:
            text = "UTF-16 code unit ";
            return text + HexText(static_cast<std::uint64_t>(n.Value), 4) + " is half of a pair without its other half";
        case Code::Utf16CutShort:
            return "the file ends inside a UTF-16 character";
        case Code::MoreNotText:
            text = Counted(n.Value, "more byte", "more bytes");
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
