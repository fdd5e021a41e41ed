// The texts both front-ends build from the fields: the copied results, the
// suggested file name and the measurements file, with the Ukrainian words for
// what the batch file reader refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#ifndef __EMSCRIPTEN__
#include "FifoWatchdog.h"
#endif

#include "form/FileNames.h"
#include "form/MeasurementsFile.h"
#include "form/ResultsText.h"

namespace brv::form {
namespace {

// Tests of the texts made from the form's fields and of the way back from a file to fields. Batch
// builds a set of valid inputs that a test then spoils in one place. The file tests write bytes
// into a private directory and call ReadMeasurements, which yields either the fields or a message
// for the user, never both. Messages are compared word for word, including line, cell and
// character positions, so a change in wording has to be made here too. The last tests cover the
// copied results and the small helpers that clean single cells.
TEST(SuggestedFileName, KeepsLettersAndMakesTheRestSafe) {
    // A run of unsafe characters becomes one underscore, and such characters at either end are
    // dropped: "../../etc/passwd" gives "etc_passwd", and "-rf" loses its hyphen. If nothing is
    // left, as with "...", the stem is "BRV". Letters of any script, commas and apostrophes stay.
    const struct {
        const char* Identification;
        const char* Name;
    } cases[] = {
        {"Петренко", "Петренко_2025-03-14.png"},
        {"  група 3,  варіант 2 ", "група_3,_варіант_2_2025-03-14.png"},
        {"ТОВ \"Деталь\": 7/2", "ТОВ_Деталь_7_2_2025-03-14.png"},
        {"a/b\\c:d*e?f\"g<h>i|j;k&l$m`n#o", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_2025-03-14.png"},
        {"Прокоп'юк", "Прокоп'юк_2025-03-14.png"},
        {"../../etc/passwd", "etc_passwd_2025-03-14.png"},
        {"-rf", "rf_2025-03-14.png"},
        {"\t\n", "BRV_2025-03-14.png"},
        {"...", "BRV_2025-03-14.png"},
        {"", "BRV_2025-03-14.png"},
        // White space beyond ASCII, and invisible format characters, as the window's Unicode tables have them.
        {"a\u00A0b\u3000c\u2028d", "a_b_c_d_2025-03-14.png"},
        {"a\u200Bb\u00ADc\u2066d\uFEFFe", "a_b_c_d_e_2025-03-14.png"},
        {"a\u0600b\u061Cc\u180Ed\uFFF9e\u08E2f", "a_b_c_d_e_f_2025-03-14.png"},
        // Unassigned in the window's Unicode version, and format characters beyond the first plane: kept.
        {"a\u2065b\U000E0001c", "a\u2065b\U000E0001c_2025-03-14.png"},
        {"\x7F\x01x\x1F", "x_2025-03-14.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(SuggestedFileName(c.Identification, "2025-03-14", "png"), c.Name) << c.Identification;
}

// The limit counts UTF-16 units, not bytes: "ї" takes two bytes in UTF-8 but one unit, so 80 of
// them fit.
TEST(SuggestedFileName, CutsTheStemToEightyUtf16UnitsNeverInsideACharacter) {
    const auto times = [](std::string_view text, int n) {
        std::string out;
        for (int k = 0; k < n; ++k) out += text;
        return out;
    };
    // With one "x" in front, 39 emoji make 1 + 2 * 39 = 79 units; a fortieth would need units 80
    // and 81, so it is dropped whole. With 79 "x" and ".y" the cut leaves a dot at the end, which
    // is then trimmed away, giving 79.
    const struct {
        std::string Identification, Stem;
    } cases[] = {
        {times("x", 80), times("x", 80)},
        {times("x", 81), times("x", 80)},
        {times("ї", 85), times("ї", 80)},
        // A character beyond the first plane takes two units: the one that would straddle the cut goes.
        {"x" + times("😀", 60), "x" + times("😀", 39)},
        {times("😀", 60), times("😀", 40)},
        // Ends trimmed after the cut, leading ones before it.
        {times("x", 79) + ".y", times("x", 79)},
        {"..." + times("x", 80), times("x", 80)},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFileStem(c.Identification), c.Stem) << c.Identification;
}

// The sizes run 20,01, 20,02 and so on; the zero is added by hand below 10 so that D10 becomes
// 20,10. The count is not checked, which lets tests build batches that the reader must refuse,
// such as 3 or 26 sizes.
Measurements Batch(std::string identification, int n) {
    Measurements texts{std::move(identification), "19,90", "20,40", {}};
    for (int k = 1; k <= n; ++k) texts.Sizes.push_back(k < 10 ? "20,0" + std::to_string(k) : "20," + std::to_string(k));
    return texts;
}

// A cell is quoted only when it has to be: a "#" at its start would make the row a comment, while
// in "a#7" it is harmless. Separators, tabs, line breaks and quotes also need quoting, and a quote
// inside is doubled.
TEST(MeasurementsFile, QuotesTheCellsTheReaderWouldTakeApart) {
    const struct {
        const char* Identification;
        const char* Cell;
    } cases[] = {
        {"Партія 5", "Партія 5"}, {"#7", "\"#7\""},     {"a#7", "a#7"},
        {"a;b", "\"a;b\""},       {"a\tb", "\"a\tb\""}, {"ТОВ \"Деталь\"", "\"ТОВ \"\"Деталь\"\"\""},
        {"a\r\nb", "\"a\r\nb\""},
    };
    for (const auto& c : cases) {
        Measurements texts = Batch(c.Identification, 15);
        // A size is written as typed: the leading blank and the decimal point stay, even though
        // the other cells use a comma.
        texts.Sizes[1] = " 20.20";
        EXPECT_EQ(MeasurementsFileText(texts),
                  "Ідентифікація;Dmin;Dmax;D1;D2;D3;D4;D5;D6;D7;D8;D9;D10;D11;D12;D13;D14;D15\n" + std::string(c.Cell) +
                      ";19,90;20,40;20,01; 20.20;20,03;20,04;20,05;20,06;20,07;20,08;20,09;20,10;20,11;20,12;20,13;20,14;20,15\n")
            << c.Identification;
    }
}

// The check goes through the identification, then the sizes, then the limits, and reports only the
// first problem. Savable fields give an empty text. Positions count from 1: in "19.9.0" the second
// point is character 5.
TEST(MeasurementsFile, WhyNotSavableNamesTheFirstFieldThatWouldNotOpenAgain) {
    const struct {
        const char* Name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*Change)(Measurements&);
        const char* Says;
    } cases[] = {
        {"savable", [](Measurements&) {}, ""},
        {"empty identification", [](Measurements& t) { t.Identification.clear(); },
         "Вимірювання не збережено: поле «Ідентифікаційні дані користувача» порожнє."},
        {"size not a number", [](Measurements& t) { t.Sizes[6] = "20,3 5"; },
         "Вимірювання не збережено: D7 «20,3 5»: символ 5 (пробіл) — не число."},
        {"sizes before the limits",
         [](Measurements& t) {
             // Both a limit and a size are spoiled, and the message must name D20: this is what
             // fixes the order of the checks.
             t.LowerLimit = "x";
             t.Sizes[19] = "";
         },
         "Вимірювання не збережено: D20 «»: поле порожнє — введіть число."},
        {"Dmin", [](Measurements& t) { t.LowerLimit = "19.9.0"; }, "Вимірювання не збережено: Dmin «19.9.0»: символ 5 («.») — не число."},
        {"Dmax", [](Measurements& t) { t.UpperLimit = "1e"; }, "Вимірювання не збережено: Dmax «1e»: після «e» бракує цифр порядку."},
    };
    for (const auto& c : cases) {
        // Each case starts from a new batch, so one change cannot leak into the next. Twenty sizes
        // make index 19 the last one, D20.
        Measurements texts = Batch("id", 20);
        c.Change(texts);
        EXPECT_EQ(WhyNotSavable(texts), c.Says) << c.Name;
    }
}

class MeasurementsFileRead : public ::testing::Test {
protected:
    // A directory of its own: tests run side by side under ctest -j.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "brv-measurements-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer it is given, so it needs the string's
        // own storage, and the real name is known only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Binary mode and an explicit length keep the bytes as given, including "\r\n" and NUL. Each
    // call overwrites the same file, so a test can write one case after another.
    std::string Write(std::string_view bytes) {
        const std::string path = (dir / "bad.csv").string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // by the check above and the function leaves by hand.
        if (file == nullptr) return path;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return path;
    }
    std::filesystem::path dir;
};

// Joins the fields without a header, quoting or final line break, unlike MeasurementsFileText.
// That lets a test hand the reader rows that the program itself would not write.
std::string Row(const Measurements& texts) {
    std::string row = texts.Identification + ";" + texts.LowerLimit + ";" + texts.UpperLimit;
    for (const std::string& size : texts.Sizes) row += ";" + size;
    return row;
}

// The identification holds a leading "#", a separator and quotes, so the trip through the file
// works only if quoting and unquoting agree. The sizes must come back as text, not as numbers:
// "2035E-2" stays as typed.
TEST_F(MeasurementsFileRead, WhatWasSavedOpensAsTheSameFields) {
    Measurements texts = Batch("#7; ТОВ \"Деталь\"", 18);
    texts.Sizes[1] = " 20.20";
    texts.Sizes[17] = "2035E-2";
    const auto read = ReadMeasurements(Write(MeasurementsFileText(texts)), "batch.csv");
    ASSERT_TRUE(std::holds_alternative<Measurements>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<Measurements>(read), texts);
}

TEST_F(MeasurementsFileRead, LineBreaksInTheIdentificationBecomeBlanks) {
    // With an empty identification the row starts with its separator; substr(1) drops that one
    // because the quoted cell already brings its own. The pair "\r\n" counts as one break and
    // gives one blank.
    const auto read = ReadMeasurements(Write("\"a\r\nb\u2028c\u2029d\";" + Row(Batch("", 15)).substr(1) + "\n"), "batch.csv");
    ASSERT_TRUE(std::holds_alternative<Measurements>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<Measurements>(read).Identification, "a b c d");
}

TEST_F(MeasurementsFileRead, SaysWhatIsWrongAndWhere) {
    std::string badSize = Row(Batch("id", 20));
    // D2 is cell 5, after the identification, two limits and D1. The searched text is 7 bytes long
    // including both separators, so neighbouring cells stay untouched.
    badSize.replace(badSize.find(";20,02;"), 7, ";20,0a;");
    std::string nulSize = Row(Batch("id", 20));
    // The length is given because a string built from the bare literal would end at the NUL. In
    // the message the unprintable bytes appear as \x00 and \x1b.
    nulSize.replace(nulSize.find(";20,02;"), 7, std::string(";2\0\x1b[0;", 7));
    const std::string header = "Ідентифікація;Dmin;Dmax;D1\n";
    // A wrong number of sizes points at the cell where the row goes wrong. With 3 sizes the row
    // has 3 + 3 = 6 cells and the message names 7, the first one missing; with 26 it names 29, the
    // first one too many. Comment lines count towards the line number.
    const struct {
        const char* Name;
        std::string Bytes, Says;
    } cases[] = {
        {"size not a number", badSize, "Файл «bad.csv», рядок 1, клітинка 5: D2 «20,0a»: символ 5 («a») — не число."},
        {"a NUL and an escape in a size", nulSize,
         "Файл «bad.csv», рядок 1, клітинка 5: D2 «2\\x00\\x1b[0»: символ 2 (U+0000) — не число."},
        {"3 sizes", Row(Batch("id", 3)), "Файл «bad.csv», рядок 1, клітинка 7: 3 розміри; у партії має бути від 15 до 25 розмірів."},
        {"26 sizes", Row(Batch("id", 26)), "Файл «bad.csv», рядок 1, клітинка 29: 26 розмірів; у партії має бути від 15 до 25 розмірів."},
        {"1 size", Row(Batch("id", 1)), "Файл «bad.csv», рядок 1, клітинка 5: 1 розмір; у партії має бути від 15 до 25 розмірів."},
        {"empty identification", Row(Batch("", 20)), "Файл «bad.csv», рядок 1, клітинка 1: ідентифікація порожня."},
        {"a byte that is not UTF-8", "# Партія\n" + Row(Batch("Партія \xB9", 20)),
         "Файл «bad.csv», рядок 2: байт 0xB9 не належить до жодного символу UTF-8. Файл не відкрито, щоб не змінити його текст."},
        {"two batches", Row(Batch("a", 20)) + "\n# next\n" + Row(Batch("b", 20)) + "\n",
         "У файлі «bad.csv» більше однієї партії (рядки 1 і 3); вікно відкриває одну партію."},
        {"no batch", header + "# nothing measured yet\n",
         "У файлі «bad.csv» немає жодної партії: потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з 15–25 розмірами."},
        {"a column of sizes", "20,1\n20,2\n20,3\n",
         "Файл «bad.csv» — стовпець розмірів без ідентифікації та граничних розмірів. Потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» з "
         "15–25 розмірами."},
        {"a quote left open over the next row", "\"id;19,9;20,4\n" + Row(Batch("b", 20)) + "\n",
         "Файл «bad.csv», рядок 1, клітинка 1: лапки, відкриті тут, не закрито до кінця файлу: наступний 1 рядок потрапив у цю клітинку."},
        {"words", "Доброго дня\nЯк справи?\n",
         "Файл «bad.csv», рядок 2: «Як справи?» — слова без чисел; це не вимірювання. Потрібен рядок «ідентифікація;Dmin;Dmax;D1;…;Dn» "
         "з 15–25 розмірами."},
        // A first row longer than any look-ahead is still a row, not the start of a column.
        {"a first row of 3 MiB", std::string(3 << 20, 'x') + Row(Batch("", 20)) + "\n" + Row(Batch("b", 20)) + "\n",
         "Файл «bad.csv», рядок 1, клітинка 1: рядок довший за 1048576 байтів."},
        {"a quoted first cell of 3 MiB", "\"" + std::string(3 << 20, 'x') + "\"" + Row(Batch("", 20)) + "\n" + Row(Batch("b", 20)) + "\n",
         "Файл «bad.csv», рядок 1, клітинка 1: клітинка в лапках довша за 1048576 байтів."},
        {"a quoted first cell of 3 MiB over many lines",
         "\"" +
             [] {
                 std::string lines;
                 for (int k = 0; k < (3 << 14); ++k) lines += std::string(63, 'x') + "\n";
                 return lines;
             }() +
             "\"" + Row(Batch("", 20)) + "\n" + Row(Batch("b", 20)) + "\n",
         "Файл «bad.csv», рядок 1, клітинка 1: клітинка в лапках довша за 1048576 байтів."},
    };
    for (const auto& c : cases) {
        const auto read = ReadMeasurements(Write(c.Bytes), "bad.csv");
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.Name;
        EXPECT_EQ(std::get<std::string>(read), c.Says) << c.Name;
    }
    // The displayed name is passed apart from the path, so the message shows no directory.
    const auto missing = ReadMeasurements((dir / "missing.csv").string(), "missing.csv");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing), "Не вдалося прочитати файл «missing.csv»: такого файлу немає.");
}

// The comment is three times as long as the longest row allowed, so the limit must not apply to
// comment lines, and the reader has to look past them to find the batch.
TEST_F(MeasurementsFileRead, OpensABatchAfterLongComments) {
    const Measurements texts = Batch("Партія 7", 16);
    const auto read = ReadMeasurements(Write("# " + std::string(3 << 20, '-') + "\n" + Row(texts) + "\n"), "batch.csv");
    ASSERT_TRUE(std::holds_alternative<Measurements>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<Measurements>(read), texts);
}

#ifndef __EMSCRIPTEN__  // the page's files are its own, in memory
// The window reads regular files only: a FIFO without a writer would keep it
// waiting in open() for ever, a device reading for ever. Both are refused at once.
TEST_F(MeasurementsFileRead, RefusesWhatIsNotARegularFileWithoutWaiting) {
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "gauge.fifo").string();
    // Some file systems do not support FIFOs; the test is then skipped rather than failed.
    if (::mkfifo(fifo.c_str(), 0600) != 0) GTEST_SKIP() << "no FIFOs here";
    // Declared outside the block so that the result outlives the watchdog. It starts out holding
    // empty Measurements, so the check for a message below can pass only if the read assigned one.
    std::variant<Measurements, std::string> fromFifo;
    {
        const test::FifoWatchdog watchdog(fifo);
        fromFifo = ReadMeasurements(fifo, "gauge.fifo");
    }
    ASSERT_TRUE(std::holds_alternative<std::string>(fromFifo));
    EXPECT_EQ(std::get<std::string>(fromFifo), "Не вдалося прочитати файл «gauge.fifo»: це іменований канал, а не звичайний файл.");

    const auto fromDevice = ReadMeasurements("/dev/zero", "zero");
    ASSERT_TRUE(std::holds_alternative<std::string>(fromDevice));
    EXPECT_EQ(std::get<std::string>(fromDevice), "Не вдалося прочитати файл «zero»: це пристрій, а не звичайний файл.");
}
#endif

TEST(ResultsText, CopiesTheFieldsAsTypedAndTheCaptionsDigits) {
    // The tab and the line break would split the copied table into extra cells or rows, so both
    // must come out as blanks.
    Measurements inputs = Batch("Партія\t5\n", 15);
    // Leading blanks are dropped, and both the point and the comma become the requested decimal
    // mark: "  20.01" is copied as "20·01". The numbers taken from the captions keep their own
    // comma.
    inputs.Sizes[0] = "  20.01";
    inputs.LowerLimit = " 19,9";
    CalcState state;
    state.SampleSize = 15;
    const std::string text = ResultsText(inputs, state, {"= 0,500 мм", "= 20,080 мм", "= 0,045 мм", "= 0,270 мм"}, "·");
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) rows.push_back(text.substr(at, end - at));
    // The slices below reach up to row 23, so a shorter text has to stop the test before the
    // iterators run past the end.
    ASSERT_GE(rows.size(), 24u);
    const std::vector<std::string> first{"Ідентифікаційні дані користувача\tПартія 5 ", "n\t15", "D1, мм\t20·01", "D2, мм\t20·02"};
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4), first);
    const std::vector<std::string> after{"D15, мм\t20·15",
                                         "Dmin, мм\t19·9",
                                         "Dmax, мм\t20·40",
                                         "Поле допуску T, мм\t0,500",
                                         "Середнє арифметичне значення, мм\t20,080",
                                         "Середньоквадратичне відхилення S, мм\t0,045",
                                         "Поле розсіювання 6S, мм\t0,270"};
    // Row 0 is the identification, row 1 the count, and D1 to D15 take rows 2 to 16. The slice
    // therefore starts at D15 and covers the limits and the four results.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 16, rows.begin() + 23), after);
    // Only the label before the tab is compared; the wording of the conclusion is not fixed here.
    EXPECT_EQ(rows.back().substr(0, rows.back().find('\t')), "Висновок");
}

TEST(ResultsText, CellHelpers) {
    // Every point or comma is replaced, even in text that is no number, and only leading blanks
    // go: the one at the end stays.
    EXPECT_EQ(TypedNumber("   20,1.5 ", ";"), "20;1;5 ");
    EXPECT_EQ(TypedNumber("", ","), "");
    EXPECT_EQ(CaptionNumber("= 0,700 мм"), "0,700");
    EXPECT_EQ(CaptionNumber("0,700"), "0,700");
    // The prefix is "= " with its blank, so a bare "=" is kept while the unit is still removed.
    EXPECT_EQ(CaptionNumber("=0,7 мм"), "=0,7");
    // Each character is replaced on its own, so "\r\n" gives two blanks here, unlike in the
    // identification read from a file.
    EXPECT_EQ(OneCell("a\tb\r\nc"), "a b  c");
}

}  // namespace
}  // namespace brv::form
