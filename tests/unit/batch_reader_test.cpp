// The batch file reader: small files as users have them, read batch by
// batch, with the texts and places of every cell or the exact refusal or
// warning (as brv-report words them); standard input, unreadable paths; the
// encodings; and a batch handed to the window's own reading, turned into a
// refusal when it fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Fakes.h"
#include "common/CalcState.h"
#include "common/VisibleText.h"
#include "files/BatchFields.h"
#include "files/BatchReader.h"
#include "files/RowScanner.h"
#include "files/TextEncoding.h"
#include "files/TextSource.h"
#include "form/Utf8.h"
#include "input/ReadInputs.h"
#include "report/Messages.h"

namespace brv::files {
namespace {

using report::MessageLine;

using test::CaseName;

// "20,01", "20,02", ... : n size texts as a spreadsheet exports them.
std::vector<std::string> SizeTexts(int n) {
    std::vector<std::string> sizes;
    for (int k = 1; k <= n; ++k) sizes.push_back("20," + std::string(k < 10 ? "0" : "") + std::to_string(k));
    return sizes;
}

std::string Join(const std::vector<std::string>& texts, const std::string& separator) {
    std::string out;
    for (std::size_t k = 0; k < texts.size(); ++k) out += (k ? separator : "") + texts[k];
    return out;
}

// One row: identification, Dmin 20,00, Dmax 20,70 and n sizes.
std::string Row(const std::string& id, int n, const std::string& separator = ";") {
    return id + separator + "20,00" + separator + "20,70" + separator + Join(SizeTexts(n), separator);
}

// A batch as the reader gives it: "#ROW line LINE: text@line:cell | ...".
std::string Describe(const BatchInput& b) {
    const auto at = [](const std::string& text, Location where) {
        return text + "@" + std::to_string(where.Line) + ":" + std::to_string(where.Cell);
    };
    std::vector<std::string> cells{at(b.Identification, b.IdentificationAt), at(b.LowerLimit, b.LowerLimitAt),
                                   at(b.UpperLimit, b.UpperLimitAt)};
    EXPECT_EQ(b.Sizes.size(), b.SizesAt.size());
    for (std::size_t k = 0; k < b.Sizes.size() && k < b.SizesAt.size(); ++k) cells.push_back(at(b.Sizes[k], b.SizesAt[k]));
    const std::string stage = b.Stage.empty() ? "" : " [" + b.Stage + "]";
    return "#" + std::to_string(b.RowNumber) + " line " + std::to_string(b.Line) + stage + ": " + Join(cells, " | ");
}

// The description of a row batch of n sizes from Row(), starting on `line`.
std::string RowBatch(long row, long line, const std::string& id, int n) {
    const std::string l = std::to_string(line);
    std::vector<std::string> cells{id + "@" + l + ":1", "20,00@" + l + ":2", "20,70@" + l + ":3"};
    const std::vector<std::string> sizes = SizeTexts(n);
    for (int k = 0; k < n; ++k) cells.push_back(sizes[static_cast<std::size_t>(k)] + "@" + l + ":" + std::to_string(4 + k));
    return "#" + std::to_string(row) + " line " + l + ": " + Join(cells, " | ");
}

// Every item of an opened reader, through one reused item as a program would.
std::vector<std::string> ReadItems(BatchReader& reader) {
    std::vector<std::string> items;
    Item item;
    while (reader.Next(item)) {
        if (const auto* batch = std::get_if<BatchInput>(&item))
            items.push_back(Describe(*batch));
        else if (const auto* refusal = std::get_if<Refusal>(&item))
            items.push_back(MessageLine(*refusal));
        else
            items.push_back("warning " + MessageLine(std::get<Warning>(item)));
        if (items.size() > 100) break;
    }
    return items;
}

// Works in a fresh temporary directory, so that files are named as a user
// names them and messages read exactly as they will.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "brv-report-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    static void Write(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

private:
    std::filesystem::path dir_, previous_;
};

struct FileCase {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Expected;  // batches as Describe()s them, refusals as their text
    ColumnOptions Column{};
    Form ExpectedForm = Form::Rows;
    Encoding ExpectedEncoding = Encoding::Utf8;
    std::size_t RowLimit = BatchReader::DefaultRowLimit;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

class ReadFile : public InTemporaryDirectory, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReadFile, GivesBatchesAndRefusals) {
    const FileCase& c = GetParam();
    Write("batches.csv", c.Bytes);
    BatchReader reader(c.RowLimit);
    ASSERT_TRUE(reader.Open("batches.csv", c.Column)) << MessageLine(reader.error());
    EXPECT_EQ(reader.form(), c.ExpectedForm);
    EXPECT_EQ(ReadItems(reader), c.Expected);
    EXPECT_EQ(reader.encoding(), c.ExpectedEncoding);
    EXPECT_EQ(reader.failure(), Failure::None);
}

const std::string Header = "Партія;Dmin;Dmax;D1;D2;D3;D4;D5;D6;D7;D8;D9;D10;D11;D12;D13;D14;D15";
const std::string ShortHeader = "Партія;Dmin;Dmax;Розміри";
const std::string HeaderIn1251 = "\xCF\xE0\xF0\xF2\xB3\xFF;Dmin;Dmax";
const std::string Id = "Партія 7";
const std::string IdIn1251 = "\xCF\xE0\xF0\xF2\xB3\xFF 7";
const ColumnOptions Limits{"20,00", "20,70", std::nullopt};
const std::string Column15 = Join(SizeTexts(15), "\n") + "\n";

// The description of a column batch: sizes from SizeTexts() on lines first.. of cell 1.
std::string ColumnBatch(long first, const std::string& id, int n) {
    const std::string l = std::to_string(first);
    std::vector<std::string> cells{id + "@" + l + ":0", "20,00@" + l + ":0", "20,70@" + l + ":0"};
    const std::vector<std::string> sizes = SizeTexts(n);
    for (int k = 0; k < n; ++k) cells.push_back(sizes[static_cast<std::size_t>(k)] + "@" + std::to_string(first + k) + ":1");
    return "#1 line " + l + ": " + Join(cells, " | ");
}

// A batch's description with its stage label.
std::string Staged(const std::string& description, const std::string& stage) {
    const std::size_t colon = description.find(": ");
    return description.substr(0, colon) + " [" + stage + "]" + description.substr(colon);
}

// The text in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& utf8, bool littleEndian) {
    std::u32string characters;
    DecodeUtf8(utf8, characters);
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    const auto put = [&](char32_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    };
    for (const char32_t c : characters) {
        if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// A row whose identification pads it to exactly `bytes` bytes.
std::string RowOfBytes(std::size_t bytes) {
    const std::string tail = Row("", 15);
    return std::string(bytes - tail.size(), 'x') + tail;
}

const FileCase kFileCases[] = {
    {"HeaderThenRowsOf15And25",
     Header + "\n" + Row("A", 15) + "\n" + Row("B", 25) + "\n",
     {RowBatch(1, 2, "A", 15), RowBatch(2, 3, "B", 25)}},
    // Texts stay as typed; reused buffers must not keep sizes of the batch before.
    {"FifteenAfterTwentyFiveWithoutHeader", Row(Id, 25) + "\n" + Row("B", 15), {RowBatch(1, 1, Id, 25), RowBatch(2, 2, "B", 15)}},
    {"FirstRowWithPointNumberIsData",
     "A;20.00;20,70;" + Join(SizeTexts(15), ";") + "\n",
     {"#1 line 1: A@1:1 | 20.00@1:2 | 20,70@1:3 | " + RowBatch(1, 1, "A", 15).substr(RowBatch(1, 1, "A", 15).find("20,01"))}},
    {"OnlyTheFirstRowCanBeAHeader",
     ShortHeader + "\n" + ShortHeader + "\n" + Row("A", 15) + "\n",
     {"batches.csv:2:5: 1 size; a batch needs 15 to 25", RowBatch(2, 3, "A", 15)}},
    {"CommentsEmptyAndBlankLines",
     "# exported 2024-05-02\n\n" + Header + "\n   \n# the morning shift\n" + Row("A", 15) + "\n;;;;\n\t\n" + Row("B", 15) + "\n\n",
     {RowBatch(1, 6, "A", 15), RowBatch(2, 9, "B", 15)}},
    {"TabSeparatorKeepsSemicolonsInCells", "Партія;7\t20,00\t20,70\t" + Join(SizeTexts(15), "\t") + "\n", {RowBatch(1, 1, "Партія;7", 15)}},
    {"TabInsideQuotesIsNoSeparator", "\"A\t1\";20,00;20,70;" + Join(SizeTexts(15), ";") + "\n", {RowBatch(1, 1, "A\t1", 15)}},
    {"QuotedCells", "\"A;B \"\"x\"\"\";\"20,00\";20,70;" + Join(SizeTexts(15), ";") + "\n", {RowBatch(1, 1, "A;B \"x\"", 15)}},
    {"LineBreakInAQuotedCellKeepsTheRowsLine",
     "\"Партія\r\n7\";" + Row("", 15).substr(1) + "\r\n" + Row("B", 15) + "\r\n",
     {RowBatch(1, 1, "Партія\n7", 15), RowBatch(2, 3, "B", 15)}},
    {"CrLfLineEnds",
     Header + "\r\n" + Row("A", 15) + "\r\n\r\n" + Row("B", 15) + "\r\n",
     {RowBatch(1, 2, "A", 15), RowBatch(2, 4, "B", 15)}},
    {"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF" + Row(Id, 15) + "\n", {RowBatch(1, 1, Id, 15)}},
    {"Windows1251Identification",
     HeaderIn1251 + "\n" + Row(IdIn1251, 15) + "\n",
     {RowBatch(1, 2, Id, 15)},
     {},
     Form::Rows,
     Encoding::Windows1251},
    {"TrailingEmptyCellsAreIgnored", Row("A", 15) + ";;;\"\";;\n", {RowBatch(1, 1, "A", 15)}},
    {"EmptyCellInsideIsASize",
     Row("A", 16).replace(Row("A", 16).find("20,02"), 5, "") + "\n",
     {RowBatch(1, 1, "A", 16).replace(RowBatch(1, 1, "A", 16).find("20,02@"), 5, "")}},
    {"FourteenSizes",
     Row("A", 14) + "\n" + Row("B", 15) + "\n",
     {"batches.csv:1:18: 14 sizes; a batch needs 15 to 25", RowBatch(2, 2, "B", 15)}},
    {"TwentySixSizes",
     Row("A", 26) + "\n" + Row("B", 15) + "\n",
     {"batches.csv:1:29: 26 sizes; a batch needs 15 to 25", RowBatch(2, 2, "B", 15)}},
    {"OnlyTheIdentificationAndOneLimit",
     Row("A", 15) + "\nB;20,00\n",
     {RowBatch(1, 1, "A", 15), "batches.csv:2:4: 0 sizes; a batch needs 15 to 25"}},
    {"EmptyIdentification",
     Row("A", 15) + "\n" + Row("", 15) + "\n" + Row("\"\"", 15) + "\n" + Row(" ", 15) + "\n",
     {RowBatch(1, 1, "A", 15), "batches.csv:2:1: the identification is empty", "batches.csv:3:1: the identification is empty",
      RowBatch(4, 4, " ", 15)}},
    // A quote that never closes takes in the rest of the file: the message says from where and how much.
    {"UnterminatedQuote",
     Row("A", 15) + "\n" + Row("B", 15) + ";\"20,16\n" + Row("C", 15) + "\n" + Row("D", 15),
     {RowBatch(1, 1, "A", 15),
      "batches.csv:2:19: the quoted cell is not closed by the end of the file; the 2 lines after it went into the cell and are not read"}},
    {"UnterminatedQuoteOpenedOnTheRowsSecondLine",
     "A;\"1\n2\";\"20,70\n\n" + Row("C", 15) + "\n",
     {"batches.csv:2:3: the quoted cell is not closed by the end of the file; the 2 lines after it went into the cell and are not read"}},
    {"TextAfterAClosingQuote",
     "\"A\"x;" + Row("", 15).substr(1) + "\n" + Row("B", 15) + "\n",
     {"batches.csv:1:1: text after a closing quote: cells cannot be told apart", RowBatch(2, 2, "B", 15)}},
    {"RowAtTheLimitIsRead",
     RowOfBytes(BatchReader::DefaultRowLimit) + "\n" + Row("B", 15) + "\n",
     {RowBatch(1, 1, std::string(BatchReader::DefaultRowLimit - Row("", 15).size(), 'x'), 15), RowBatch(2, 2, "B", 15)}},
    {"RowPastTheLimitIsSkipped",
     RowOfBytes(BatchReader::DefaultRowLimit + 1) + "\r\n" + Row("B", 15) + "\n",
     {"batches.csv:1:18: the row is longer than 1048576 bytes", RowBatch(2, 2, "B", 15)}},
    {"PlainRowsAroundASmallLimit",
     Row("A", 15) + "\r\n" + Row("AB", 15) + "\n" + Row("C", 15),
     {RowBatch(1, 1, "A", 15), "batches.csv:2:18: the row is longer than 103 bytes", RowBatch(3, 3, "C", 15)},
     {},
     Form::Rows,
     Encoding::Utf8,
     Row("A", 15).size()},
    // Past the limit a quoted cell is followed to its closing quote, never restarted inside.
    {"LongQuotedCellThenGoodRows",
     Row("A", 15) + "\n\"" + std::string(150, 'x') + ";\n\"\";" + std::string(150, 'y') + "\";20,00;20,70\n" + Row("B", 15) + "\n" +
         Row("C", 15) + "\n",
     {RowBatch(1, 1, "A", 15), "batches.csv:2:1: the quoted cell is longer than 200 bytes; its row is skipped", RowBatch(3, 4, "B", 15),
      RowBatch(4, 5, "C", 15)},
     {},
     Form::Rows,
     Encoding::Utf8,
     200},
    {"LongRowWithAQuotedLineBreakIsSkippedWhole",
     Row("A", 15) + "\n" + std::string(250, 'x') + ";\"1\n2\";20,00\n" + Row("B", 15) + "\n",
     {RowBatch(1, 1, "A", 15), "batches.csv:2:1: the row is longer than 200 bytes", RowBatch(3, 4, "B", 15)},
     {},
     Form::Rows,
     Encoding::Utf8,
     200},
    {"QuoteNeverClosedPastTheLimit",
     "\"A;" + Row("B", 15) + "\n" + Row("C", 15) + "\n" + Row("D", 15) + "\n",
     {"batches.csv:1:1: the quoted cell is not closed by the end of the file; the 2 lines after it went into the cell and are not read"},
     {},
     Form::Rows,
     Encoding::Utf8,
     200},

    // Encodings: UTF-16 by its byte-order mark; UTF-8 with a few bad bytes stays UTF-8, each bad byte named.
    {"Utf16LittleEndian",
     Utf16(Header + "\r\n" + Row(Id + " \U0001D507", 15) + "\r\n", true),
     {RowBatch(1, 2, Id + " \U0001D507", 15)},
     {},
     Form::Rows,
     Encoding::Utf16LE},
    {"Utf16BigEndianTabs",
     Utf16(Row(Id, 15, "\t") + "\n" + Row("B", 15, "\t"), false),
     {RowBatch(1, 1, Id, 15), RowBatch(2, 2, "B", 15)},
     {},
     Form::Rows,
     Encoding::Utf16BE},
    // Without a byte-order mark, the zero byte of every ASCII character tells UTF-16 and its byte order.
    {"Utf16BigEndianWithoutByteOrderMark",
     Utf16(Header + "\n" + Row(Id, 15) + "\n", false).substr(2),
     {RowBatch(1, 2, Id, 15)},
     {},
     Form::Rows,
     Encoding::Utf16BE},
    {"Utf16LittleEndianWithoutByteOrderMark",
     Utf16(Row(Id, 15, "\t") + "\r\n" + Row("B", 15, "\t"), true).substr(2),
     {RowBatch(1, 1, Id, 15), RowBatch(2, 2, "B", 15)},
     {},
     Form::Rows,
     Encoding::Utf16LE},
    {"Utf16LoneSurrogateAndOddEnd",
     Utf16(Header + "\n", true) + std::string("\x00\xD8", 2) + Utf16(Row("A", 15) + "\n", true).substr(2) + "\n",
     {"warning batches.csv:2: UTF-16 code unit 0xD800 is half of a pair without its other half", RowBatch(1, 2, "\uFFFDA", 15),
      "warning batches.csv:3: the file ends inside a UTF-16 character", "batches.csv:3:4: 0 sizes; a batch needs 15 to 25"},
     {},
     Form::Rows,
     Encoding::Utf16LE},
    {"MostlyUtf8WithBadBytes",
     "# \xB9 7, зміна 2\n" + Header + "\n" + Row(Id + "\xB9", 15) + "\r" + Row("B", 15) + "\n",
     {"warning batches.csv:1: byte 0xB9 is not UTF-8", "warning batches.csv:3: byte 0xB9 is not UTF-8", RowBatch(1, 3, Id + "\uFFFD", 15),
      RowBatch(2, 4, "B", 15)}},
    {"CutUtf8CharacterAtTheEnd", Row(Id, 15) + "\n# \xD1", {RowBatch(1, 1, Id, 15), "warning batches.csv:2: byte 0xD1 is not UTF-8"}},

    // Lines before the table: a title, a spreadsheet's separator line.
    {"TitleAboveTheRows", "Вимірювання валів, цех 3\n" + Header + "\n" + Row("A", 15) + "\n", {RowBatch(1, 3, "A", 15)}},
    {"TitleAboveRowsWithoutHeader",
     "# з приладу\nПартії 2024\n\n" + Row("A", 15) + "\n" + Row("B", 15) + "\n",
     {RowBatch(1, 4, "A", 15), RowBatch(2, 5, "B", 15)}},
    {"SeparatorLineSemicolon", "sep=;\n" + Header + "\n" + Row("A", 15) + "\n", {RowBatch(1, 3, "A", 15)}},
    {"SeparatorLineTab", "sep=\t\r\n" + Row("Партія;7", 15, "\t") + "\r\n", {RowBatch(1, 2, "Партія;7", 15)}},

    // Old Mac line ends: a lone CR ends a line, in a comment, a row and a quoted cell.
    {"CrOnlyLineEnds",
     "# виміри\r" + Header + "\r" + Row("A", 15) + "\r\r\"Партія\r7\";" + Row("", 15).substr(1) + "\r" + Row("C", 14) + "\r",
     {RowBatch(1, 3, "A", 15), RowBatch(2, 5, "Партія\n7", 15), "batches.csv:7:18: 14 sizes; a batch needs 15 to 25"}},
    {"EmptyFile", "", {}, {}, Form::Empty},

    // Stage lines: each labels the batches after it up to the next; refused rows do not end a stage.
    {"StageLinesLabelTheBatchesAfterThem",
     Row("A", 15) + "\n#stage: нова фреза\n" + Row("B", 15) + "\n" + Row("C", 14) + "\n# a plain comment\n" + Row("D", 15) +
         "\n# Етап :  друга зміна;;;\r\n" + Row("E", 15) + "\n#stage:\n" + Row("F", 15) + "\n",
     {RowBatch(1, 1, "A", 15), Staged(RowBatch(2, 3, "B", 15), "нова фреза"), "batches.csv:4:18: 14 sizes; a batch needs 15 to 25",
      Staged(RowBatch(4, 6, "D", 15), "нова фреза"), Staged(RowBatch(5, 8, "E", 15), "друга зміна"), RowBatch(6, 10, "F", 15)}},
    {"StageLineAboveTheHeaderAndInWindows1251",
     "#\xE5\xF2\xE0\xEF: \xEF\xB3\xF1\xEB\xFF \xED\xE0\xEB\xE0\xE4\xEA\xE8\n" + HeaderIn1251 + "\n" + Row("A", 15) + "\n",
     {Staged(RowBatch(1, 3, "A", 15), "після наладки")},
     {},
     Form::Rows,
     Encoding::Windows1251},
    // Inside a quoted cell a line starting with # is text, not a stage line.
    {"StageKeywordInsideAQuotedCellIsText",
     "\"A\n#stage: x\";" + Row("", 15).substr(1) + "\n" + Row("B", 15) + "\n",
     {RowBatch(1, 1, "A\n#stage: x", 15), RowBatch(2, 3, "B", 15)}},
    {"StageLineGivesAColumnItsLabel", "#stage: 2\n" + Column15, {Staged(ColumnBatch(2, "batches.csv", 15), "2")}, Limits, Form::Column},
    {"OnlyCommentsAndAHeader", "# nothing measured yet\n" + Header + "\n", {}},

    {"ColumnWithHeader", "Діаметр, мм\n" + Column15, {ColumnBatch(2, "batches.csv", 15)}, Limits, Form::Column},
    {"ColumnWithoutHeaderNamedByOption",
     "\xEF\xBB\xBF# shift 2\r\n" + Column15 + "\n",
     {ColumnBatch(2, "Вал 3", 15)},
     {"20,00", "20,70", "Вал 3"},
     Form::Column},
    {"ColumnSecondNonNumberIsASize",
     "D\nD1\n" + Join(SizeTexts(14), "\n"),
     {"#1 line 2: batches.csv@2:0 | 20,00@2:0 | 20,70@2:0 | D1@2:1 | " +
      ColumnBatch(3, "", 14).substr(ColumnBatch(3, "", 14).find("20,01"))},
     Limits,
     Form::Column},
    {"ColumnOf25", Join(SizeTexts(25), "\n"), {ColumnBatch(1, "batches.csv", 25)}, Limits, Form::Column},
    {"ColumnOf14",
     "D\n" + Join(SizeTexts(14), "\n") + "\n\n",
     {"batches.csv:16:1: 14 sizes; a batch needs 15 to 25"},
     Limits,
     Form::Column},
    {"ColumnOf26",
     Join(SizeTexts(26), "\n") + "\n# 27\n20,27\n",
     {"batches.csv:26:1: 27 sizes; a batch needs 15 to 25"},
     Limits,
     Form::Column},
    {"ColumnEmptyIdOption", Column15, {"batches.csv:1: --id is empty"}, {"20,00", "20,70", ""}, Form::Column},
    {"ColumnUnterminatedQuote",
     Column15 + "\"20,16\n",
     {"batches.csv:16:1: the quoted cell is not closed by the end of the file"},
     Limits,
     Form::Column},
};

INSTANTIATE_TEST_SUITE_P(Reader, ReadFile, ::testing::ValuesIn(kFileCases), CaseName());

using Reader = InTemporaryDirectory;

TEST_F(Reader, ColumnWithoutLimitsIsAUsageErrorOfThatFile) {
    Write("sizes.txt", Column15);
    BatchReader reader;
    EXPECT_FALSE(reader.Open("sizes.txt", ColumnOptions{"20,00", std::nullopt, std::nullopt}));
    EXPECT_EQ(MessageLine(reader.error()), "sizes.txt: a column of sizes needs --dmin and --dmax");
    EXPECT_EQ(reader.failure(), Failure::Usage);
    Item item;
    EXPECT_FALSE(reader.Next(item));
}

TEST_F(Reader, UnreadablePathsAreReportedOnce) {
    std::filesystem::create_directory("measurements");
    struct Path {
        const char* Given;
        const char* Error;
    };
    for (const Path& p : {Path{"missing.csv", "missing.csv: No such file or directory"},
                          Path{"measurements", "measurements: Is a directory"}, Path{"measurements/", "measurements/: Is a directory"}}) {
        BatchReader reader;
        EXPECT_FALSE(reader.Open(p.Given, {})) << p.Given;
        EXPECT_EQ(MessageLine(reader.error()), p.Error);
        EXPECT_EQ(reader.failure(), Failure::Unreadable) << p.Given;
    }
}

// The C library translates its error texts under the users' settings; the
// reasons must stay English, as every other message is.
TEST_F(Reader, ReasonsStayEnglishUnderUkrainianSettings) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "uk_UA.UTF-8") == nullptr) GTEST_SKIP() << "uk_UA.UTF-8 is not generated";
    const std::string translated = std::strerror(ENOENT);
    BatchReader reader;
    const bool opened = reader.Open("missing.csv", {});
    const std::string error = MessageLine(reader.error());
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_NE(translated, "No such file or directory") << "the C library has no Ukrainian texts here: nothing to prove";
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, "missing.csv: No such file or directory");
}

TEST_F(Reader, FileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    Write("locked.csv", Row("A", 15));
    ASSERT_EQ(::chmod("locked.csv", 0), 0);
    BatchReader reader;
    EXPECT_FALSE(reader.Open("locked.csv", {}));
    EXPECT_EQ(MessageLine(reader.error()), "locked.csv: Permission denied");
    EXPECT_EQ(reader.failure(), Failure::Unreadable);
}

TEST_F(Reader, OneReaderOpensFileAfterFile) {
    Write("a.csv", Row("A", 25) + "\n" + Row("A2", 15) + "\n");
    Write("b.csv", "x\n" + Column15);
    BatchReader reader;
    ASSERT_TRUE(reader.Open("a.csv", Limits));
    Item item;
    ASSERT_TRUE(reader.Next(item));  // the second batch is left unread
    ASSERT_TRUE(reader.Open("b.csv", Limits));
    EXPECT_EQ(reader.form(), Form::Column);
    EXPECT_EQ(ReadItems(reader), std::vector<std::string>{ColumnBatch(2, "b.csv", 15)});
}

// A column of sizes needs its limits; lines of words are no column of sizes
// at all, and the message says what they are (in any encoding).
TEST_F(Reader, WordsWithoutLimitsAreNotCalledAColumn) {
    const std::string words =
        "notes.txt:2: \"Як справи?\": words without numbers, neither rows separated by ';' or a tab nor a column of sizes";
    const struct {
        const char* Name;
        std::string Bytes;
        Failure Expected;
        std::string Message;
    } cases[] = {
        {"TwoLinesOfWords", "Доброго дня\nЯк справи?\n", Failure::NotBatches, words},
        {"OneLineOfWordsAfterAComment", "# from the gauge\nЯк справи?", Failure::NotBatches, words},
        {"Utf16BigEndianWithoutByteOrderMark", Utf16("Доброго дня\r\nЯк справи?\r\n", false).substr(2), Failure::NotBatches, words},
        // Mostly Cyrillic: few zero bytes, but every high byte 00 or 04.
        {"Utf16LittleEndianWithoutByteOrderMark", Utf16("Доброго дня\nЯк справи?\n", true).substr(2), Failure::NotBatches, words},
        {"HeaderAndSizes", "Діаметр\n20,01\n20,02\n", Failure::Usage, "notes.txt: a column of sizes needs --dmin and --dmax"},
        {"MistypedSize", "Діаметр\n2o,01\n", Failure::Usage, "notes.txt: a column of sizes needs --dmin and --dmax"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Write("notes.txt", c.Bytes);
        BatchReader reader;
        EXPECT_FALSE(reader.Open("notes.txt", {}));
        EXPECT_EQ(reader.failure(), c.Expected);
        EXPECT_EQ(MessageLine(reader.error()), c.Message);
    }
    // Given the limits, the lines are taken for a column and its sizes refused one by one.
    Write("notes.txt", "Доброго дня\nЯк справи?\n");
    BatchReader reader;
    ASSERT_TRUE(reader.Open("notes.txt", Limits));
    EXPECT_EQ(ReadItems(reader), std::vector<std::string>{"notes.txt:3:1: 1 size; a batch needs 15 to 25"});
}

// How a file is read must not depend on how much of it is looked at first:
// a first row (or the first after a title, or after many comments) of any
// length is one row, refused when too long, and every row after it is kept.
TEST_F(Reader, LongFirstRowsAreRowsAndTheRowsAfterThemAreKept) {
    constexpr std::size_t Limit = BatchReader::DefaultRowLimit;
    const std::string plain = "the row is longer than 1048576 bytes";
    const std::string quoted = "the quoted cell is longer than 1048576 bytes; its row is skipped";
    // The long row of `bytes` bytes and how many lines it takes.
    struct Long {
        std::string Text;
        long Lines;
    };
    const auto tail = [](const std::string& separator) { return Row("", 15, separator); };
    const auto padded = [&](const std::string& separator) {
        return [&, separator](std::size_t n) { return Long{std::string(n - tail(separator).size(), 'x') + tail(separator), 1}; };
    };
    const struct {
        const char* Name;
        std::string Before;  // lines above the long row
        long LinesBefore;
        std::function<Long(std::size_t)> Make;
        std::string Separator, Says;
        std::string Stage = {};
    } kinds[] = {
        {"Plain", "", 0, padded(";"), ";", "1:1: " + plain},
        {"Tabs", "", 0, padded("\t"), "\t", "1:1: " + plain},
        {"Quoted", "", 0,
         [&](std::size_t n) {
             return Long{"\"" + std::string(n - 2 - tail(";").size(), 'x') + "\"" + tail(";"), 1};
         },
         ";", "1:1: " + quoted},
        {"QuotedWithLineBreaks", "", 0,
         [&](std::size_t n) {
             std::string cell(n - 2 - tail(";").size(), 'x');
             long lines = 1;
             for (std::size_t k = 99; k < cell.size(); k += 100, ++lines) cell[k] = '\n';
             return Long{"\"" + cell + "\"" + tail(";"), lines};
         },
         ";", "1:1: " + quoted},
        {"AfterATitle", "Виміри валів, цех 3\n", 1, padded(";"), ";", "2:1: " + plain},
        {"AfterAStageLine", "#stage: нова фреза\n", 1, padded(";"), ";", "2:1: " + plain, "нова фреза"},
    };
    // Around the row limit, the copy kept of a row to read it again (twice the
    // limit) and the look-ahead of earlier versions (twice the limit and 128 KiB).
    const std::size_t lengths[] = {Limit + 4096, 2 * Limit - 4096, 2 * Limit + 9, 2 * Limit + (1 << 17) + 1, 3 * Limit};
    for (const auto& kind : kinds) {
        const auto staged = [&](const std::string& batch) { return kind.Stage.empty() ? batch : Staged(batch, kind.Stage); };
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(std::string(kind.Name) + " of " + std::to_string(length) + " bytes");
            const Long row = kind.Make(length);
            ASSERT_EQ(row.Text.size(), length);
            Write("long.csv", kind.Before + row.Text + "\n" + Row("B", 15, kind.Separator) + "\n" + Row("C", 15, kind.Separator) + "\n");
            BatchReader reader;
            ASSERT_TRUE(reader.Open("long.csv", {})) << MessageLine(reader.error());
            EXPECT_EQ(reader.form(), Form::Rows);
            const long last = kind.LinesBefore + row.Lines;
            EXPECT_EQ(ReadItems(reader), (std::vector<std::string>{"long.csv:" + kind.Says, staged(RowBatch(2, last + 1, "B", 15)),
                                                                   staged(RowBatch(3, last + 2, "C", 15))}));
        }
    }
    // Comment lines before the rows, as many and as long as they come, a stage
    // line above them; the rows' tabs still keep the semicolon in a cell.
    std::string manyComments;
    for (int k = 0; k < 30000; ++k) manyComments += "# " + std::string(98, '-') + "\n";
    for (const auto& [comments, lines] : {std::pair{"# " + std::string(3 * Limit, '#') + "\r\n", 1L}, std::pair{manyComments, 30000L}}) {
        SCOPED_TRACE(lines);
        Write("long.csv", "#stage: 2\n" + comments + Row("A;1", 15, "\t") + "\n" + Row("B", 15, "\t") + "\n");
        BatchReader reader;
        ASSERT_TRUE(reader.Open("long.csv", {})) << MessageLine(reader.error());
        EXPECT_EQ(ReadItems(reader),
                  (std::vector<std::string>{Staged(RowBatch(1, lines + 2, "A;1", 15), "2"), Staged(RowBatch(2, lines + 3, "B", 15), "2")}));
    }
}

// Hands one piece again and again, then the rest: text of any length
// without the memory it would take.
class Repeated final : public TextSource {
public:
    Repeated(std::string first, std::string piece, std::uint64_t times, std::string rest)
        : first_(std::move(first)), piece_(std::move(piece)), times_(times), rest_(std::move(rest)) {}
    std::string_view Next() override {
        if (step_ == 0) {
            ++step_;
            if (!first_.empty()) return first_;
        }
        if (step_ <= times_) return ++step_, piece_;
        if (step_ == times_ + 1) return ++step_, rest_;
        return {};
    }

private:
    std::string first_, piece_;
    std::uint64_t times_, step_ = 0;
    std::string rest_;
};

// A line of more than 2^31 separators, as `head -c 2200M /dev/zero | tr '\0' ';'`
// gives one: a cell counter of 32 bits would overflow. The row is refused once
// at the cell where it passed the limit, and the next row is read.
TEST(RowScanner, RefusesARowOfMoreThanTwoToThe31SeparatorsOnceAndReadsOn) {
    constexpr std::size_t Mebibyte = std::size_t{1} << 20;
    const struct {
        const char* Name;
        RowScanner::Separator Separator;
        std::string First;
        RowScanner::Problem Expected;
    } cases[] = {
        {"Semicolons", RowScanner::Separator::Semicolon, "", RowScanner::Problem::TooLong},
        {"SemicolonsWhileTheSeparatorIsNotKnown", RowScanner::Separator::Either, "", RowScanner::Problem::TooLong},
        {"SemicolonsInAQuotedCell", RowScanner::Separator::Either, "\"", RowScanner::Problem::QuoteTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // 2049 MiB of separators: 2^31 + 2^20 of them (with the closing quote at the end for the quoted cell).
        Repeated source(c.First, std::string(Mebibyte, ';'), 2049, (c.First.empty() ? "\n" : "\"\n") + Row("B", 15) + "\n");
        RowScanner rows(source, c.Separator, Mebibyte);
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Line(), 1);
        EXPECT_EQ(rows.problem(), c.Expected);
        // Cell 1 + 2^20 takes the byte past the limit, or the quoted cell 1 holds it.
        EXPECT_EQ(rows.ProblemCell(), c.First.empty() ? static_cast<int>(Mebibyte) + 1 : 1);
        EXPECT_EQ(rows.SawSemicolon(), c.First.empty());
        EXPECT_FALSE(rows.SawTab());
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Line(), 2);
        EXPECT_EQ(rows.problem(), RowScanner::Problem::None);
        EXPECT_EQ(rows.Cells(), 18);
        EXPECT_EQ(rows.Cell(1), "B");
        EXPECT_EQ(rows.Cell(18), "20,15");
        EXPECT_FALSE(rows.Next());
    }
}

// Short Windows-1251 texts can be well-formed UTF-8 as well: "ВІ-20 ДІ" is
// C2 B2 2D 32 30 20 C4 B2, which UTF-8 reads as "²-20 Ĳ". The reading whose
// letters make Cyrillic words is taken, while UTF-8 with Latin-1 symbols and
// letters stays UTF-8. (Bytes of the Windows-1251 texts as iconv -t CP1251 gives them.)
struct ShortTextCase {
    const char* Name;
    std::string Bytes;
    std::string Text;  // as it must read
    Encoding Expected;
};

void PrintTo(const ShortTextCase& c, std::ostream* os) { *os << c.Name; }

class ShortText : public InTemporaryDirectory, public ::testing::WithParamInterface<ShortTextCase> {};

TEST_P(ShortText, ReadsInTheEncodingItsWordsSay) {
    const ShortTextCase& c = GetParam();
    Write("batch.csv", Row(c.Bytes, 15) + "\n" + Row("B", 15) + "\n");
    BatchReader reader;
    ASSERT_TRUE(reader.Open("batch.csv", {})) << MessageLine(reader.error());
    EXPECT_EQ(ReadItems(reader), (std::vector<std::string>{RowBatch(1, 1, c.Text, 15), RowBatch(2, 2, "B", 15)}));
    EXPECT_EQ(reader.encoding(), c.Expected);
}

const ShortTextCase kShortTexts[] = {
    // Windows-1251 that is well-formed UTF-8 too.
    {"GaugeCodes", "\xC2\xB2-20 \xC4\xB2", "ВІ-20 ДІ", Encoding::Windows1251},
    {"TwoCapitals", "\xC4\xB2", "ДІ", Encoding::Windows1251},
    {"CodeAndNumber", "\xCA\xB2-5", "КІ-5", Encoding::Windows1251},
    {"CodeAndBlank", "\xC7\xB2 3", "ЗІ 3", Encoding::Windows1251},
    {"FourCapitals", "\xC2\xB2\xCA\xB2", "ВІКІ", Encoding::Windows1251},
    {"ReadsAsACyrillicSupplementLetter", "\xD2\xB2-15", "ТІ-15", Encoding::Windows1251},
    {"ReadsAsAGreekLetter", "\xCE\xB2-1", "ОІ-1", Encoding::Windows1251},
    // Windows-1251 that is not UTF-8.
    {"Initials", "\xCF\xB2\xC1", "ПІБ", Encoding::Windows1251},
    {"ShiftTwo", "\xE7\xEC\xB3\xED\xE0 \xB2\xB2", "зміна ІІ", Encoding::Windows1251},
    // UTF-8 with Latin-1 symbols and letters, and short Cyrillic words.
    {"ShaftTolerance", "Ø20h9 ±0,02 °", "Ø20h9 ±0,02 °", Encoding::Utf8},
    {"SmallDiameterSign", "ø20", "ø20", Encoding::Utf8},
    {"PlusMinus", "±0,02", "±0,02", Encoding::Utf8},
    {"DegreesCelsius", "20 °С", "20 °С", Encoding::Utf8},
    {"SquareMillimetres", "мм²", "мм²", Encoding::Utf8},
    {"LatinSquareMillimetres", "S, mm²", "S, mm²", Encoding::Utf8},
    {"Micrometres", "Ra 0,8 µm", "Ra 0,8 µm", Encoding::Utf8},
    {"OneLetterWord", "20 в 30", "20 в 30", Encoding::Utf8},
    {"TwoLetterWord", "ві", "ві", Encoding::Utf8},
    {"ThreeLetterWord", "Вал", "Вал", Encoding::Utf8},
    {"QuotedName", "ТОВ «Деталь»", "ТОВ «Деталь»", Encoding::Utf8},
    {"LatinLetters", "Müller, Kraków", "Müller, Kraków", Encoding::Utf8},
    {"NumeroSign", "№ 5", "№ 5", Encoding::Utf8},
};

INSTANTIATE_TEST_SUITE_P(Encoding, ShortText, ::testing::ValuesIn(kShortTexts), CaseName());

// A row with more bad bytes than are listed one by one: the rest are counted
// (with those read ahead while the list was full), and memory stays bounded.
TEST_F(Reader, TooManyBadBytesAreCountedInOneWarning) {
    Write("bad.csv", "\xEF\xBB\xBF" + Row(std::string(5000, '\xB9'), 15) + "\n" + Row("B", 15) + "\n# \xB9\n");
    BatchReader reader;
    ASSERT_TRUE(reader.Open("bad.csv", {}));
    std::vector<std::string> items;
    std::size_t warnings = 0;
    Item item;
    while (reader.Next(item)) {
        if (std::holds_alternative<Warning>(item) && ++warnings > 4096 - 1 && warnings < 4096 + 2) {
            items.push_back(MessageLine(std::get<Warning>(item)));
        } else if (const auto* batch = std::get_if<BatchInput>(&item)) {
            items.push_back(batch->Identification.substr(0, 6) + " @" + std::to_string(batch->Line));
        } else if (!std::holds_alternative<Warning>(item)) {
            items.push_back(MessageLine(std::get<Refusal>(item)));
        }
    }
    EXPECT_EQ(items, (std::vector<std::string>{"bad.csv:1: byte 0xB9 is not UTF-8",
                                               "bad.csv:1: 905 more bytes from here on could not be read as text and became U+FFFD; "
                                               "too many to list one by one",
                                               "\uFFFD\uFFFD @1", "B @2"}));
    EXPECT_EQ(warnings, 4096u + 1);
}

// Feeds standard input through a pipe while the reader spools it, then puts
// the test's own standard input back.
class StandardInput : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ::dup(STDIN_FILENO); }
    void TearDown() override {
        if (writer_.joinable()) writer_.join();
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    void Feed(std::string bytes) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        ::close(ends[0]);
        writer_ = std::thread([fd = ends[1], bytes = std::move(bytes)] {
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (put <= 0) break;
                done += static_cast<std::size_t>(put);
            }
            ::close(fd);
        });
    }

private:
    int saved_ = -1;
    std::thread writer_;
};

TEST_F(StandardInput, IsReadAsItComes) {
    // Far more than a pipe holds, with the only Windows-1251 bytes near the end:
    // the encoding is decided where they come, and the ASCII before reads the same.
    std::string bytes;
    const int rows = 3000;
    for (int k = 0; k < rows; ++k) {
        std::string id = "A";
        id += std::to_string(k);
        bytes += Row(id, 15) + "\n";
    }
    bytes += Row(IdIn1251, 15) + "\n" + Row("", 15) + "\n";
    Feed(bytes);
    BatchReader reader;
    ASSERT_TRUE(reader.Open("-", {})) << MessageLine(reader.error());
    EXPECT_FALSE(reader.Size());
    Item item;
    int batches = 0;
    std::string last;
    std::vector<std::string> refusals;
    while (reader.Next(item)) {
        if (const auto* batch = std::get_if<BatchInput>(&item)) {
            ++batches;
            last = Describe(*batch);
            EXPECT_EQ(batch->File, "-");
        } else {
            refusals.push_back(std::holds_alternative<Refusal>(item) ? MessageLine(std::get<Refusal>(item)) : "a warning");
        }
    }
    EXPECT_EQ(reader.encoding(), Encoding::Windows1251);
    EXPECT_EQ(refusals, std::vector<std::string>{"-:3002:1: the identification is empty"});
    EXPECT_EQ(batches, rows + 1);
    EXPECT_EQ(last, RowBatch(rows + 1, rows + 1, Id, 15));
    EXPECT_EQ(reader.BytesRead(), bytes.size());
}

// UTF-8 through a pipe, where characters fall across the pieces read: every
// good character is kept and the one bad byte is named with its line.
TEST_F(StandardInput, KeepsUtf8AcrossReadsAndNamesABadByte) {
    std::string bytes;
    std::vector<std::string> expected;
    const int rows = 2000;
    for (int k = 1; k <= rows; ++k) {
        std::string id = "Партія №" + std::to_string(k);
        if (k == 1500) id = "Партія \xB9" + std::to_string(k);  // Windows-1251 "№"
        bytes += Row(id, 15) + "\n";
        if (k == 1500) {
            expected.push_back("warning -:1500: byte 0xB9 is not UTF-8");
            id = "Партія \uFFFD" + std::to_string(k);
        }
        expected.push_back(RowBatch(k, k, id, 15));
    }
    Feed(bytes);
    BatchReader reader;
    ASSERT_TRUE(reader.Open("-", {})) << MessageLine(reader.error());
    std::vector<std::string> items;
    Item item;
    while (reader.Next(item)) {
        if (const auto* batch = std::get_if<BatchInput>(&item))
            items.push_back(Describe(*batch));
        else if (const auto* warning = std::get_if<Warning>(&item))
            items.push_back("warning " + MessageLine(*warning));
        else
            items.push_back(MessageLine(std::get<Refusal>(item)));
    }
    EXPECT_EQ(reader.encoding(), Encoding::Utf8);
    EXPECT_EQ(items, expected);
}

TEST_F(StandardInput, ColumnIsNamedStdin) {
    Feed(Column15);
    BatchReader reader;
    ASSERT_TRUE(reader.Open("-", Limits)) << MessageLine(reader.error());
    EXPECT_EQ(ReadItems(reader), std::vector<std::string>{ColumnBatch(1, "stdin", 15)});
}

// A batch handed to the window's reading: the fields it shows, the colours
// the reading leaves, and the refusal made from the reading's codes.
class Fields : public InTemporaryDirectory {
protected:
    BatchInput ReadOne(const std::string& bytes, const ColumnOptions& column = {}) {
        Write("batches.csv", bytes);
        BatchReader reader;
        EXPECT_TRUE(reader.Open("batches.csv", column)) << MessageLine(reader.error());
        Item item;
        EXPECT_TRUE(reader.Next(item));
        EXPECT_TRUE(std::holds_alternative<BatchInput>(item));
        return std::holds_alternative<BatchInput>(item) ? std::get<BatchInput>(item) : BatchInput{};
    }
    // The refusal after the window's input step, or "" when it passes.
    static std::string AfterReading(const BatchInput& batch) {
        BatchFields fields(batch);
        CalcState state;
        state.SampleSize = SampleSizeRule(fields);
        const bool passed = ReadInputs(state, fields);
        const std::optional<Refusal> refusal = GateRefusal(fields, state.ParseCodes);
        EXPECT_EQ(passed, !refusal.has_value());
        return refusal ? MessageLine(*refusal) : "";
    }
};

TEST_F(Fields, ShowTheBatchAsTheWindowsEditBoxes) {
    const BatchInput batch = ReadOne(HeaderIn1251 + "\n" + Row(IdIn1251, 16) + "\n");
    BatchFields fields(batch);
    EXPECT_EQ(SampleSizeRule(fields), 16);
    for (int f = 1; f <= 16; ++f) {
        EXPECT_TRUE(fields.Enabled(f)) << f;
        EXPECT_EQ(fields.Text(f), test::U32(SizeTexts(16)[static_cast<std::size_t>(f - 1)])) << f;
        EXPECT_EQ(fields.Where(f), (Location{2, 3 + f})) << f;
    }
    for (int f = 17; f <= 25; ++f) {
        EXPECT_FALSE(fields.Enabled(f)) << f;
        EXPECT_EQ(fields.Text(f), U"") << f;
    }
    EXPECT_EQ(fields.Text(IdentificationField), U"Партія 7");
    EXPECT_EQ(fields.Text(LowerLimitField), U"20,00");
    EXPECT_EQ(fields.Text(UpperLimitField), U"20,70");
    EXPECT_EQ(fields.Where(IdentificationField), (Location{2, 1}));
    EXPECT_EQ(fields.Where(LowerLimitField), (Location{2, 2}));
    EXPECT_EQ(fields.Where(UpperLimitField), (Location{2, 3}));

    CalcState state;
    state.SampleSize = SampleSizeRule(fields);
    EXPECT_TRUE(ReadInputs(state, fields));
    EXPECT_NEAR(state.Sizes[16], 20.16, 1e-12);
    EXPECT_EQ(state.Sizes[17], 0.0);
    for (int f : {1, 16, IdentificationField, LowerLimitField, UpperLimitField}) EXPECT_EQ(fields.Color(f), clWindow) << f;
    fields.SetColor(5, InvalidFieldColor);
    EXPECT_EQ(fields.Color(5), InvalidFieldColor);
}

struct GateCase {
    const char* Name;
    std::string Bytes;  // one batch, with 20,00..20,70 as the limits unless replaced
    std::string Refusal;
    ColumnOptions Column{};
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.Name; }

class Gate : public Fields, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, RefusesTheFirstBadCellInCellOrder) {
    const GateCase& c = GetParam();
    EXPECT_EQ(AfterReading(ReadOne(c.Bytes, c.Column)), c.Refusal);
}

// Replaces size k (1-based) of Row(id, n) by text.
std::string RowWithSize(int n, int k, const std::string& text, const std::string& separator = ";") {
    std::vector<std::string> sizes = SizeTexts(n);
    sizes[static_cast<std::size_t>(k - 1)] = text;
    return "A" + separator + "20,00" + separator + "20,70" + separator + Join(sizes, separator);
}

const GateCase kGateCases[] = {
    {"GoodBatch", Row("A", 15), ""},
    {"LetterInD6", Header + "\n\n# shift 2\n\n\n# 7\n" + RowWithSize(15, 6, "20,1a"),
     "batches.csv:7:9: D6 \"20,1a\" is not a number at character 5"},
    // A first row with a bad Dmin would be a header.
    {"DminBeforeTheSizes", Header + "\nA;20.0.0;20,70;" + Join(SizeTexts(14), ";") + ";x",
     "batches.csv:2:2: Dmin \"20.0.0\" is not a number at character 5"},
    // Only words make a heading: a mistyped or empty Dmin in the first row is a batch to refuse, not to skip.
    {"MistypedDminInTheFirstRow", "A;20,0a;20,70;" + Join(SizeTexts(15), ";"),
     "batches.csv:1:2: Dmin \"20,0a\" is not a number at character 5"},
    {"EmptyDminInTheFirstRow", "A;;20,70;" + Join(SizeTexts(15), ";"), "batches.csv:1:2: Dmin is empty"},
    {"DmaxBeforeTheSizes", "A;20,00;2 0;x;" + Join(SizeTexts(14), ";"), "batches.csv:1:3: Dmax \"2 0\" is not a number at character 2"},
    {"EmptySizeCell", RowWithSize(20, 17, ""), "batches.csv:1:20: D17 is empty"},
    {"LastOf25", RowWithSize(25, 25, "1e"), "batches.csv:1:28: D25 \"1e\" is not a number at character 3"},
    {"TrailingBlankCountsAsTyped", RowWithSize(15, 1, "20,01 "), "batches.csv:1:4: D1 \"20,01 \" is not a number at character 6"},
    {"ControlCharactersAreEscaped", RowWithSize(15, 2, "\"2\n0\"\"\\\x01\""),
     "batches.csv:1:5: D2 \"2\\n0\\\"\\\\\\x01\" is not a number at character 2"},
    {"QuotedTabInACell", RowWithSize(15, 3, "\"\t20,03\""), "batches.csv:1:6: D3 \"\\t20,03\" is not a number at character 1"},
    {"Windows1251TextShownAsTyped", RowWithSize(15, 4, "20,0\xE1"), "batches.csv:1:7: D4 \"20,0б\" is not a number at character 5"},
    {"LongTextIsCut", RowWithSize(15, 5, std::string(70, '1') + "x"),
     "batches.csv:1:8: D5 \"" + std::string(64, '1') + "\"... is not a number at character 71"},
    {"ColumnSizeNamesItsLine", "D\n" + Join(SizeTexts(15), "\n").replace(6 * 9, 5, "20;10"),
     "batches.csv:11:1: D10 \"20;10\" is not a number at character 3", Limits},
    {"BadDminOption", Column15, "batches.csv:1: --dmin \"2o\" is not a number at character 2", {"2o", "20,70", std::nullopt}},
    {"EmptyDmaxOption", Column15, "batches.csv:1: --dmax is empty", {"20,00", "", std::nullopt}},
};

INSTANTIATE_TEST_SUITE_P(Reader, Gate, ::testing::ValuesIn(kGateCases), CaseName());

TEST(GateRefusal, EmptyIdentificationComesFirst) {
    BatchInput batch;
    batch.File = "b.csv";
    batch.Line = 4;
    batch.IdentificationAt = {4, 1};
    batch.LowerLimit = "x";
    batch.LowerLimitAt = {4, 2};
    BatchFields fields(batch);
    CalcState state;
    EXPECT_FALSE(ReadInputs(state, fields));
    ASSERT_TRUE(GateRefusal(fields, state.ParseCodes));
    EXPECT_EQ(MessageLine(*GateRefusal(fields, state.ParseCodes)), "b.csv:4:1: the identification is empty");
    ASSERT_TRUE(FirstBadNumber(batch, state.ParseCodes));
    EXPECT_EQ(MessageLine(*FirstBadNumber(batch, state.ParseCodes)), "b.csv:4:2: Dmin \"x\" is not a number at character 1");
}

// Windows-1251 against the C library's own conversion table.
TEST(Windows1251, MatchesIconvForEveryHighByte) {
    iconv_t cd = ::iconv_open("UTF-32LE", "CP1251");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char out[4] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        const bool converted = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        const char32_t expected = converted
                                      ? static_cast<char32_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                                                              static_cast<unsigned char>(out[2]) << 16)
                                      : char32_t{0xFFFD};
        EXPECT_EQ(Windows1251Char(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
    ::iconv_close(cd);
    std::string utf8;
    AppendWindows1251AsUtf8("\xCF\xB3\xE2 \xA5\xB4\xAA\xBA\xAF\xBF \x98", utf8);
    EXPECT_EQ(utf8, "Пів ҐґЄєЇї \xEF\xBF\xBD");
}

struct Utf8Case {
    const char* Name;
    std::string Bytes;
    bool Valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.Name; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// One strict decoder for the whole program: well-formed text decodes and
// encodes back to itself; anything else stops the valid prefix and gives
// U+FFFD, as the window's own texts do.
TEST_P(Utf8, IsDecodedStrictly) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(ValidUtf8Prefix(c.Bytes) == c.Bytes.size(), c.Valid);
    std::u32string characters;
    DecodeUtf8(c.Bytes, characters);
    EXPECT_EQ(characters.find(U'\uFFFD') == std::u32string::npos, c.Valid);
    EXPECT_EQ(form::FromUtf8(c.Bytes), characters);
    // What is shown on a terminal or in a report is decoded alike.
    std::size_t shown = 0;
    for (char32_t code = 0; shown < c.Bytes.size();) {
        const std::size_t length = Utf8CharacterAt(std::string_view(c.Bytes).substr(shown), code);
        if (length == 0) break;
        shown += length;
    }
    EXPECT_EQ(shown == c.Bytes.size(), c.Valid);
    if (c.Valid) {
        std::string again;
        for (const char32_t ch : characters) AppendUtf8(ch, again);
        EXPECT_EQ(again, c.Bytes);
    }
}

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "A;20,00;" + std::string(200, 'x'), true},
    {"CyrillicAfterALongAsciiRun", std::string(100, 'x') + "Партія", true},
    {"Extremes", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", true},
    {"Surrogate", "\xED\xA0\x80", false},
    {"OverlongSlash", "\xC0\xAF", false},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", false},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false},
    {"AboveU10FFFF", "\xF4\x90\x80\x80", false},
    {"LeadF5", "\xF5\x80\x80\x80", false},
    {"LoneContinuation", "a\x80", false},
    {"CutAtTheEnd", "Парті\xD1", false},
    {"Windows1251Word", IdIn1251, false},
};

INSTANTIATE_TEST_SUITE_P(Encoding, Utf8, ::testing::ValuesIn(kUtf8Cases), CaseName());

TEST(DecodeUtf8, GivesReplacementCharactersForBadBytesOfAnOption) {
    std::u32string characters;
    DecodeUtf8(
        "2\xC0\xAF\xE2\x82"
        "1\xD1",
        characters);
    EXPECT_EQ(characters, U"2\uFFFD\uFFFD\uFFFD\uFFFD1\uFFFD");
}

}  // namespace
}  // namespace brv::files
