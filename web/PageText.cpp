/*
 * Turns the form's measurements into a file's text and a chosen file back into measurements, with
 * a Ukrainian sentence for what prevents either. Saving takes two calls: the check that names the
 * first unfit field, then the writer, which tests nothing itself. Opening runs the bytes through
 * the batch reader, accepts a file only if it yields one batch without a warning or refusal, and
 * applies the same number rule as saving. The caller's texts are filled at the very end, so a
 * refusal leaves them as they were. The small public helpers prepare single texts: a typed number,
 * a result's caption, a table cell, a file name.
 */
#include "PageText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <variant>

#include "files/BatchReader.h"
#include "form/FieldHints.h"
#include "form/Messages.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"
#include "web/PageForm.h"

namespace brv::web {
namespace {

using form::Counted;
using form::FieldName;
using form::NumberHint;

// The number rule is fed a point for a comma. One character replaces one, so a position found in
// the result is also right for the original text.
std::u32string NumberText(std::string_view text) {
    std::u32string out = FromUtf8(text);
    std::replace(out.begin(), out.end(), U',', U'.');
    return out;
}

// Position 0 means the text keeps the rule; callers pass another value on to the hint as the place
// of the fault.
int RuleBreak(std::string_view text) { return ParseNumber(NumberText(text)).Position; }

// The hint with its first letter small, to follow a colon ("символ 5 …", "поле порожнє …").
std::string LowerFirst(std::string hint) {
    std::u32string text = FromUtf8(hint);
    if (!text.empty()) {
        char32_t& c = text[0];
        // The capitals in these two ranges lie 0x20 below their small letters, but І, Ї and Є lie
        // 0x50 below: U+0406 becomes U+0456. Another first character stays as it is.
        if (c >= U'A' && c <= U'Z')
            c += 0x20;
        else if (c >= U'А' && c <= U'Я')
            c += 0x20;
        else if (c == U'І' || c == U'Ї' || c == U'Є')
            c += 0x50;
    }
    return ToUtf8(text);
}

std::string NotANumber(const std::string& name, std::string_view text, int position) {
    return name + " «" + std::string(text) + "»: " + LowerFirst(NumberHint(FromUtf8(text), position));
}

std::string Cell(const std::string& text) {
    // A cell is quoted if it holds a semicolon, tab, quote or line break, or if it starts with #.
    // A quote inside is doubled: a"b is written as "a""b".
    const bool quote = (!text.empty() && text[0] == '#') || text.find_first_of(";\t\"\n\r") != std::string::npos;
    if (!quote) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// "Файл «name», рядок L[, клітинка C]"
std::string Where(const std::string& file, long line, int cell) {
    std::string where = "Файл «" + file + "», рядок " + std::to_string(line);
    if (cell > 0) where += ", клітинка " + std::to_string(cell);
    return where;
}

// Why a file cannot be read, from the system's error number.
std::string Reason(int error) {
    switch (error) {
        case ENOENT:
            return "такого файлу немає";
        case EACCES:
        case EPERM:
            return "немає дозволу на читання";
        case EISDIR:
            return "це тека, а не файл";
        case EIO:
            return "помилка введення-виведення";
        default:
            return "системна помилка " + std::to_string(error);
    }
}

// 0xB9: upper-case hexadecimal, at least `digits` digits.
std::string HexValue(std::int64_t value, int digits) {
    const char* hex = "0123456789ABCDEF";
    std::string out;
    // Digits are added at the front, the lowest first, until the value is used up and the width
    // reached: 0xA with two digits gives 0x0A. The unsigned type makes the shift bring in zeros,
    // so the loop ends for a negative value too.
    for (auto v = static_cast<std::uint64_t>(value); v != 0 || static_cast<int>(out.size()) < digits; v >>= 4)
        out.insert(out.begin(), hex[v & 0xF]);
    return "0x" + out;
}

// What the reader says about the batch's file, without the place.
std::string Said(const files::Notice& n) {
    const int value = static_cast<int>(n.Value);
    switch (n.Kind) {
        case files::Code::RowTooLong:
        case files::Code::LineTooLong:
            return "рядок довший за " + Counted(value, "байт", "байти", "байтів");
        case files::Code::QuotedCellTooLong:
            return "клітинка в лапках довша за " + Counted(value, "байт", "байти", "байтів");
        case files::Code::QuoteNotClosed:
            if (n.Value == 0) return "лапки, відкриті тут, не закрито до кінця файлу";
            return std::string("лапки, відкриті тут, не закрито до кінця файлу: ") + (n.Value == 1 ? "наступний " : "наступні ") +
                   Counted(value, "рядок", "рядки", "рядків") + (n.Value == 1 ? " потрапив у цю клітинку" : " потрапили в цю клітинку");
        case files::Code::TextAfterQuote:
            return "після закривних лапок стоїть текст, тож клітинки не розділити";
        case files::Code::IdentificationEmpty:
            return "ідентифікація порожня";
        case files::Code::SizeCount:
            return Counted(value, "розмір", "розміри", "розмірів") + "; у партії має бути від " + std::to_string(files::FewestSizes) +
                   " до " + std::to_string(files::MostSizes) + " розмірів";
        case files::Code::NotUtf8Byte:
            return "байт " + HexValue(n.Value, 2) + " не належить до жодного символу UTF-8";
        case files::Code::NotUtf16Unit:
            return "код " + HexValue(n.Value, 4) + " — половина пари UTF-16 без другої половини";
        case files::Code::Utf16CutShort:
            return "файл уривається посеред символу UTF-16";
        case files::Code::MoreNotText:
            return "звідси ще " + Counted(value, "байт не вдалося", "байти не вдалося", "байтів не вдалося") + " прочитати як текст";
        case files::Code::Unreadable:
        case files::Code::ColumnNeedsLimits:
        case files::Code::NotANumber:
        case files::Code::FieldEmpty:
        case files::Code::NotAccepted:
            break;  // worded where they arise
    }
    return "файл не прочитано";
}

long LineOf(const files::Item& item) {
    return std::holds_alternative<files::BatchInput>(item) ? std::get<files::BatchInput>(item).Line : std::get<files::Refusal>(item).Line;
}

}  // namespace

std::string TypedNumber(std::string_view text, std::string_view separator) {
    // Only blanks are skipped, and only in front; a tab stays. Then each comma or point becomes
    // the separator: "  20.10" with a comma gives "20,10".
    std::size_t blanks = 0;
    while (blanks < text.size() && text[blanks] == ' ') ++blanks;
    std::string out;
    for (char c : text.substr(blanks)) {
        if (c == ',' || c == '.')
            out += separator;
        else
            out += c;
    }
    return out;
}

std::string CaptionNumber(std::string_view caption) {
    if (caption.substr(0, 2) == "= ") caption.remove_prefix(2);
    const std::string_view unit = " мм";
    // The length is compared first: for a caption shorter than the unit the subtraction would wrap
    // round and substr would throw. "= 52,512 мм" leaves "52,512".
    if (caption.size() >= unit.size() && caption.substr(caption.size() - unit.size()) == unit) caption.remove_suffix(unit.size());
    return std::string(caption);
}

std::string OneCell(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string SuggestedFileName(std::string_view identification, std::string_view isoDate, std::string_view extension) {
    // Each run of white space and of characters that file systems refuse or
    // shells act on becomes one '_'; dots, underscores and dashes at the ends
    // go; the stem keeps at most 80 characters.
    const std::u32string refused = U"/\\:*?\"<>|;&$`#";
    std::u32string stem;
    bool apart = false;
    for (char32_t c : FromUtf8(identification)) {
        const bool space = c == U' ' || (c >= 0x9 && c <= 0xD) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        // Invisible characters, such as the soft hyphen, zero-width marks and direction controls,
        // count as unfit too: in a file name nobody could see them.
        const bool format =
            c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
        if (space || c < 0x20 || c == 0x7F || format || refused.find(c) != std::u32string::npos) {
            // `apart` holds back the second '_' of a run, so "5 / A" becomes "5_A".
            if (!apart) stem += U'_';
            apart = true;
            continue;
        }
        apart = false;
        stem += c;
    }
    const auto trimmable = [](char32_t c) { return c == U'.' || c == U'_' || c == U'-'; };
    while (!stem.empty() && trimmable(stem.front())) stem.erase(stem.begin());
    // The window counts UTF-16 units: a character beyond the BMP takes two.
    std::size_t units = 0, keep = 0;
    // Stops before the character that would pass 80 units, so a surrogate pair is never cut in
    // half. The start was trimmed before this, so what was dropped there uses up none of the
    // limit; the end is trimmed afterwards, because the cut may expose a dash or dot.
    for (; keep < stem.size(); ++keep) {
        units += stem[keep] > 0xFFFF ? 2 : 1;
        if (units > 80) break;
    }
    stem.resize(keep);
    while (!stem.empty() && trimmable(stem.back())) stem.pop_back();
    std::string name = stem.empty() ? std::string("BRV") : ToUtf8(stem);
    return name + "_" + std::string(isoDate) + "." + std::string(extension);
}

std::string WhyNotSavable(const Measurements& texts) {
    const std::string notSaved = "Вимірювання не збережено: ";
    if (texts.Identification.empty()) return notSaved + "поле «" + FieldName(IdentificationField) + "» порожнє.";
    std::vector<std::pair<std::string, const std::string*>> numbers;
    // Sizes come before the limits, and the first text that breaks the rule is the one reported.
    // Sizes[0] is field 1.
    for (std::size_t k = 0; k < texts.Sizes.size(); ++k) numbers.emplace_back(FieldName(static_cast<int>(k) + 1), &texts.Sizes[k]);
    numbers.emplace_back(FieldName(LowerLimitField), &texts.LowerLimit);
    numbers.emplace_back(FieldName(UpperLimitField), &texts.UpperLimit);
    for (const auto& [name, text] : numbers)
        if (const int position = RuleBreak(*text); position != 0) return notSaved + NotANumber(name, *text, position) + ".";
    return {};
}

std::string MeasurementsFileText(const Measurements& texts) {
    std::string header = "Ідентифікація;Dmin;Dmax",
                row = Cell(texts.Identification) + ";" + Cell(texts.LowerLimit) + ";" + Cell(texts.UpperLimit);
    // Name and value are added in the same pass, so the two lines keep equal numbers of columns. A
    // decimal comma needs no quotes, as the separator is a semicolon.
    for (std::size_t k = 0; k < texts.Sizes.size(); ++k) {
        header += ";" + FieldName(static_cast<int>(k) + 1);
        row += ";" + Cell(texts.Sizes[k]);
    }
    return header + "\n" + row + "\n";
}

bool ReadMeasurements(std::string_view bytes, std::string_view fileName, Measurements& texts, std::string& why) {
    const std::string file(fileName);
    // The reader reads a file once, front to back: the page's copy of the chosen file goes into the
    // module's memory file system under a fixed name.
    const char* path = "/measurements";
    if (std::FILE* copy = std::fopen(path, "wb")) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), copy) == bytes.size();
        // The file is closed even after a short write, and a failing close counts as well, since
        // buffered bytes may reach the file only then. The comma operator sets `why` and returns
        // false in one statement, as further down.
        if (std::fclose(copy) != 0 || !written) return why = "Не вдалося прочитати файл «" + file + "».", false;
    }
    files::BatchReader reader;
    const auto unreadable = [&] {
        return "Не вдалося прочитати файл «" + file + "»: " + Reason(static_cast<int>(reader.error().Value)) + ".";
    };
    const auto said = [&](const files::Notice& n) { return Where(file, n.Line, n.Cell) + ": " + Said(n) + "."; };
    const auto batchNeeded = "потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами";
    if (!reader.Open(path, {})) {
        if (reader.failure() == files::Failure::Usage)
            return why = "Файл «" + file + "» — стовпець розмірів без ідентифікації та граничних розмірів. Потрібен рядок " +
                         "«ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами.",
                   false;
        return why = unreadable(), false;
    }
    // The batch is taken whole or not at all: a text that had to be changed
    // to be read (a byte that is not UTF-8) is not opened either.
    const auto next = [&](files::Item& item) {
        if (!reader.Next(item)) return false;
        if (std::holds_alternative<files::Warning>(item)) {
            // The notice is copied into a refusal first, because the assignment to `item` destroys
            // the warning it comes from. Its Kind still lets IsWarning() tell it from a true
            // refusal later.
            files::Refusal refusal{std::get<files::Warning>(item)};
            item = std::move(refusal);
        }
        return true;
    };
    const std::string unchanged = " Файл не відкрито, щоб не змінити його текст.";
    files::Item first, second;
    if (!next(first)) {
        if (reader.failure() == files::Failure::Unreadable) return why = unreadable(), false;
        return why = "У файлі «" + file + "» немає жодної партії: " + batchNeeded + ".", false;
    }
    if (const auto* refusal = std::get_if<files::Refusal>(&first))
        return why = said(*refusal) + (files::IsWarning(refusal->Kind) ? unchanged : std::string()), false;
    // Reading on is needed to learn that the file holds one batch. A second item that was a
    // warning gets the message about unchanged text, another one the message with both lines.
    if (next(second)) {
        if (const auto* refusal = std::get_if<files::Refusal>(&second); refusal && files::IsWarning(refusal->Kind))
            return why = said(*refusal) + unchanged, false;
        return why = "У файлі «" + file + "» більше однієї партії (рядки " + std::to_string(LineOf(first)) + " і " +
                     std::to_string(LineOf(second)) + "); вікно відкриває одну партію.",
               false;
    }
    // Next() returns false at the end of the file and on a read error alike; the single batch
    // counts only in the first case.
    if (reader.failure() == files::Failure::Unreadable) return why = unreadable(), false;

    const files::BatchInput& batch = std::get<files::BatchInput>(first);
    // Inside this function the name hides the quoting function Cell() from here on.
    struct Cell {
        std::string Name;
        const std::string* Text;
        files::Location At;
    };
    // Limits are checked before sizes. Each text brings its own place, so the message can point to
    // the very cell; SizesAt runs parallel to Sizes.
    std::vector<Cell> cells{{FieldName(LowerLimitField), &batch.LowerLimit, batch.LowerLimitAt},
                            {FieldName(UpperLimitField), &batch.UpperLimit, batch.UpperLimitAt}};
    for (std::size_t k = 0; k < batch.Sizes.size(); ++k)
        cells.push_back({FieldName(static_cast<int>(k) + 1), &batch.Sizes[k], batch.SizesAt[k]});
    for (const Cell& c : cells)
        if (const int position = RuleBreak(*c.Text); position != 0)
            return why = Where(file, c.At.Line, c.At.Cell) + ": " + NotANumber(c.Name, *c.Text, position) + ".", false;
    std::u32string identification = FromUtf8(batch.Identification);
    for (char32_t& c : identification)
        if (c == U'\r' || c == U'\n' || c == U'\u2028' || c == U'\u2029') c = U' ';
    // The checks are passed, so the result is written now. The number texts stay as the file has
    // them, a comma or a point included.
    texts.Identification = ToUtf8(identification);
    texts.LowerLimit = batch.LowerLimit;
    texts.UpperLimit = batch.UpperLimit;
    texts.Sizes = batch.Sizes;
    return true;
}

}  // namespace brv::web
