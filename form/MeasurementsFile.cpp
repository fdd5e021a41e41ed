/*
 * Turns a semicolon-separated file holding one batch into the texts of a form, and such texts back
 * into a file. Reading pulls items from files::BatchReader one at a time: the first must be a
 * batch and a second pull must find nothing more before FromBatch checks the number cells and
 * fills the Measurements. A failure comes back as a finished Ukrainian message, with the place
 * from Where and the cause from Said, NotRegular or NotADecimalText. RuleBreak is the number test
 * shared by reading and by WhyNotSavable, which belongs before MeasurementsFileText, since that
 * function writes the texts unchecked.
 */
#include "MeasurementsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "common/VisibleText.h"
#include "files/BatchReader.h"
#include "form/FieldHints.h"
#include "form/Messages.h"
#include "form/Utf8.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"

namespace brv::form {
namespace {

using files::BatchInput;
using files::Code;
using files::Item;
using files::Notice;

// "Файл «name», рядок L[, клітинка C]"
std::string Where(std::string_view file, long line, int cell) {
    std::string where = "Файл «" + std::string(file) + "», рядок " + DecimalText(line);
    // Cell 0 stands for a message about the whole line, so the cell part is left out.
    if (cell > 0) where += ", клітинка " + DecimalText(cell);
    return where;
}

// What a file that is not a regular one is, from its type bits. The window
// reads regular files only: a FIFO would keep it waiting for a writer.
std::string NotRegular(std::int64_t type) {
    // The value must hold the type bits alone: with permission bits still set it would match no
    // case and get the general wording.
    switch (type) {
        case S_IFIFO:
            return "це іменований канал, а не звичайний файл";
        case S_IFCHR:
        case S_IFBLK:
            return "це пристрій, а не звичайний файл";
        case S_IFSOCK:
            return "це сокет, а не звичайний файл";
        default:
            return "це не звичайний файл";
    }
}

// What the reader says about the batch's file, without the place.
std::string Said(const Notice& n) {
    switch (n.Kind) {
        case Code::RowTooLong:
        case Code::LineTooLong:
            return "рядок довший за " + Counted(n.Value, "байт", "байти", "байтів");
        case Code::QuotedCellTooLong:
            return "клітинка в лапках довша за " + Counted(n.Value, "байт", "байти", "байтів");
        case Code::QuoteNotClosed:
            // With 0 there are no further lines to mention. With 3 the tail reads "наступні 3
            // рядки потрапили в цю клітинку", with 1 "наступний 1 рядок потрапив у цю клітинку".
            if (n.Value == 0) return "лапки, відкриті тут, не закрито до кінця файлу";
            return std::string("лапки, відкриті тут, не закрито до кінця файлу: ") + (n.Value == 1 ? "наступний " : "наступні ") +
                   Counted(n.Value, "рядок", "рядки", "рядків") + (n.Value == 1 ? " потрапив у цю клітинку" : " потрапили в цю клітинку");
        case Code::TextAfterQuote:
            return "після закривних лапок стоїть текст, тож клітинки не розділити";
        case Code::IdentificationEmpty:
            return "ідентифікація порожня";
        case Code::SizeCount:
            return Counted(n.Value, "розмір", "розміри", "розмірів") + "; у партії має бути від " + DecimalText(FewestSizes) + " до " +
                   DecimalText(MostSizes) + " розмірів";
        case Code::NotUtf8Byte:
            return "байт " + HexText(static_cast<std::uint64_t>(n.Value), 2) + " не належить до жодного символу UTF-8";
        case Code::NotUtf16Unit:
            return "код " + HexText(static_cast<std::uint64_t>(n.Value), 4) + " — половина пари UTF-16 без другої половини";
        case Code::Utf16CutShort:
            return "файл уривається посеред символу UTF-16";
        case Code::MoreNotText:
            // The verb is part of each noun form because the number stands in the middle of the
            // phrase.
            return "звідси ще " + Counted(n.Value, "байт не вдалося", "байти не вдалося", "байтів не вдалося") + " прочитати як текст";
        case Code::Unreadable:
        case Code::ColumnNeedsLimits:
        case Code::NotRegularFile:
        case Code::NotBatches:
        case Code::NotANumber:
        case Code::FieldEmpty:
        case Code::NotAccepted:
            break;  // worded where they arise
    }
    // The kinds listed above without words of their own end here, so a caller still gets a
    // complete sentence.
    return "файл не прочитано";
}

// Works for a batch or a refusal only. A files::Warning would make std::get throw, so warnings
// have to be turned into refusals first, as the next lambda in ReadMeasurements does.
long LineOf(const Item& item) {
    return std::holds_alternative<BatchInput>(item) ? std::get<BatchInput>(item).Line : std::get<files::Refusal>(item).Line;
}

// The position where the text breaks the number rule, 0 for a number.
int RuleBreak(std::string_view text) {
    std::u32string number = FromUtf8(text);
    // A decimal comma counts as a point. The swap is one character for one, so the position found
    // also holds in the text as typed: in "20,1a" it is 5, the "a".
    std::replace(number.begin(), number.end(), U',', U'.');
    return ParseNumber(number).Position;
}

// The hint with its first letter small, to follow a colon ("символ 5 …", "поле порожнє …").
std::string LowerFirst(std::string hint) {
    std::u32string text = FromUtf8(hint);
    if (!text.empty()) {
        char32_t& c = text[0];
        // In Unicode the small letters lie 0x20 after the capitals for A–Z and А–Я, but 0x50 after
        // them for Ѐ–Џ, the range that holds the Ukrainian І, Ї and Є. Other characters stay as
        // they are.
        if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я'))
            c += 0x20;
        else if (c >= U'Ѐ' && c <= U'Џ')
            c += 0x50;
    }
    return ToUtf8(text);
}

// "D3 «20,1a»: символ 5 («a») — не число"; a NUL byte or an escape in the
// text is shown as \x00 or \x1b, so that the message goes on past it.
std::string NotADecimalText(const std::string& name, std::string_view text, int position) {
    return name + " «" + Visible(text) + "»: " + LowerFirst(NumberHint(FromUtf8(text), position));
}

// The batch's texts into the fields, or why a number cell is not a number.
std::string FromBatch(const BatchInput& batch, std::string_view file, Measurements& texts) {
    struct Cell {
        std::string Name;
        const std::string* Text;
        files::Location At;
    };
    // The cells point into the batch instead of copying its texts. Their order decides which error
    // is told: the limits come before the sizes, and only the first bad cell is reported.
    std::vector<Cell> cells{{FieldName(LowerLimitField), &batch.LowerLimit, batch.LowerLimitAt},
                            {FieldName(UpperLimitField), &batch.UpperLimit, batch.UpperLimitAt}};
    // Field numbers of sizes start at 1, so Sizes[0] is named as field 1.
    for (std::size_t k = 0; k < batch.Sizes.size(); ++k)
        cells.push_back({FieldName(static_cast<int>(k) + 1), &batch.Sizes[k], batch.SizesAt[k]});
    // Every number cell is checked before anything is stored, so texts stays untouched when a
    // message is returned.
    for (const Cell& c : cells)
        if (const int position = RuleBreak(*c.Text); position != 0)
            return Where(file, c.At.Line, c.At.Cell) + ": " + NotADecimalText(c.Name, *c.Text, position) + ".";
    std::u32string identification = FromUtf8(batch.Identification);
    // A quoted cell can span lines. Each break character becomes its own blank, so CR LF leaves
    // two.
    for (char32_t& c : identification)
        if (c == U'\r' || c == U'\n' || c == U'\u2028' || c == U'\u2029') c = U' ';
    texts.Identification = ToUtf8(identification);
    texts.LowerLimit = batch.LowerLimit;
    texts.UpperLimit = batch.UpperLimit;
    texts.Sizes = batch.Sizes;
    return {};
}

// A cell that the reader would take apart, or read as a comment or a quoted cell, goes in quotes.
std::string Cell(const std::string& text) {
    // A '#' matters only as the first character, the others anywhere. A comma is not among them,
    // so "20,1" is written bare.
    const bool quote = (!text.empty() && text[0] == '#') || text.find_first_of(";\t\"\n\r") != std::string::npos;
    if (!quote) return text;
    std::string quoted = "\"";
    // A quote inside a quoted cell is doubled, so that it does not end the cell: 5" is written as
    // "5""".
    for (char c : text) quoted += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    return quoted + "\"";
}

}  // namespace

// The path is used only to open the file; messages show fileName instead.
std::variant<Measurements, std::string> ReadMeasurements(const std::string& path, std::string_view fileName) {
    const std::string file(fileName);
    files::BatchReader reader;
    // Reads the reader's error at the moment of the call, so it serves both a failed opening and a
    // failure during reading. The error's Value holds file type bits for NotRegularFile and a
    // system error number otherwise.
    const auto unreadable = [&] {
        const Notice& error = reader.error();
        return "Не вдалося прочитати файл «" + file + "»: " +
               (error.Kind == Code::NotRegularFile ? NotRegular(error.Value) : SystemReason(static_cast<int>(error.Value), Access::Read)) +
               ".";
    };
    const auto said = [&](const Notice& n) { return Where(file, n.Line, n.Cell) + ": " + Said(n) + "."; };
    const std::string unchanged = " Файл не відкрито, щоб не змінити його текст.";
    // Ends with its own full stop, so the messages that finish with it add none.
    const std::string wanted =
        "рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з " + DecimalText(FewestSizes) + "–" + DecimalText(MostSizes) + " розмірами.";
    if (!reader.Open(path, {}, files::Accept::RegularFile)) {
        if (reader.failure() == files::Failure::Usage)
            return "Файл «" + file + "» — стовпець розмірів без ідентифікації та граничних розмірів. Потрібен " + wanted;
        if (reader.failure() == files::Failure::NotBatches)
            return Where(file, reader.error().Line, 0) + ": «" + reader.error().Text + "» — слова без чисел; це не вимірювання. Потрібен " +
                   wanted;
        return unreadable();
    }
    // The one batch is taken whole or not at all: a text that had to be
    // changed to be read (a byte that is not UTF-8) is not opened either.
    const auto next = [&](Item& item) {
        if (!reader.Next(item)) return false;
        if (std::holds_alternative<files::Warning>(item)) {
            // The refusal is built before the assignment, which destroys the warning held in item.
            // It keeps the warning's Kind, by which IsWarning still recognises it below.
            files::Refusal refusal{std::get<files::Warning>(item)};
            item = std::move(refusal);
        }
        return true;
    };
    Item first, second;
    if (!next(first)) {
        // A false result means either a failed read or the end of the items; only the failure code
        // tells them apart.
        if (reader.failure() == files::Failure::Unreadable) return unreadable();
        return "У файлі «" + file + "» немає жодної партії: потрібен " + wanted;
    }
    // The remark about unchanged text is added only where the reader could have gone on by
    // altering the text; a plain refusal gets its reason alone.
    if (const auto* refusal = std::get_if<files::Refusal>(&first))
        return said(*refusal) + (files::IsWarning(refusal->Kind) ? unchanged : std::string());
    // One more pull shows whether the file ends after the first batch. A former warning is
    // reported for what it is; any other item, even a refused one, counts as a second batch.
    if (next(second)) {
        if (const auto* refusal = std::get_if<files::Refusal>(&second); refusal && files::IsWarning(refusal->Kind))
            return said(*refusal) + unchanged;
        return "У файлі «" + file + "» більше однієї партії (рядки " + DecimalText(LineOf(first)) + " і " + DecimalText(LineOf(second)) +
               "); вікно відкриває одну партію.";
    }
    // The second pull also returns false when reading breaks off. Without this test a file read
    // only in part would pass for one with a single batch.
    if (reader.failure() == files::Failure::Unreadable) return unreadable();

    Measurements texts;
    // Refusals have returned above and warnings were made into refusals, so first holds a
    // BatchInput here.
    if (std::string refusal = FromBatch(std::get<BatchInput>(first), file, texts); !refusal.empty()) return refusal;
    return texts;
}

std::string WhyNotSavable(const Measurements& texts) {
    const std::string notSaved = "Вимірювання не збережено: ";
    if (texts.Identification.empty()) return notSaved + "поле «" + FieldName(IdentificationField) + "» порожнє.";
    std::vector<std::pair<std::string, const std::string*>> numbers;
    // Sizes are tested before the limits, so with errors in both the message names a size.
    for (std::size_t k = 0; k < texts.Sizes.size(); ++k) numbers.emplace_back(FieldName(static_cast<int>(k) + 1), &texts.Sizes[k]);
    numbers.emplace_back(FieldName(LowerLimitField), &texts.LowerLimit);
    numbers.emplace_back(FieldName(UpperLimitField), &texts.UpperLimit);
    for (const auto& [name, text] : numbers)
        if (const int position = RuleBreak(*text); position != 0) return notSaved + NotADecimalText(name, *text, position) + ".";
    return {};
}

std::string MeasurementsFileText(const Measurements& texts) {
    std::string header = "Ідентифікація;" + FieldName(LowerLimitField) + ";" + FieldName(UpperLimitField),
                row = Cell(texts.Identification) + ";" + Cell(texts.LowerLimit) + ";" + Cell(texts.UpperLimit);
    // Header and row grow in the same loop, which keeps each size under its name. Sizes "20,1" and
    // "20,3" add two cells to both lines, and the numbers are written as typed, without
    // conversion.
    for (std::size_t k = 0; k < texts.Sizes.size(); ++k) {
        header.append(";").append(FieldName(static_cast<int>(k) + 1));
        row.append(";").append(Cell(texts.Sizes[k]));
    }
    return header + "\n" + row + "\n";
}

}  // namespace brv::form
