/*
 * Turns the outcome of each batch into text, JSON or CSV in a buffer that the caller owns and
 * flushes. MakeWriter picks the writer; the caller then calls Begin once, Batch for each batch and
 * End last, since JSON needs its brackets and CSV its header. Figures that a fault left unreached
 * are left out of the text, null in JSON and empty in CSV. The JSON and CSV writers also collect
 * notes about bytes that are not UTF-8, which the caller fetches with TakeWarnings. The free
 * functions and JsonMembers carry the rules for numbers and strings that these writers share.
 */
#include "Writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/Numerals.h"
#include "common/VisibleText.h"
#include "input/ReadInputs.h"
#include "report/RowsWriter.h"
#include "stats/CapabilityText.h"
#include "stats/FormatFixed.h"

namespace brv::report {
namespace {

// The four result captions and what the window's group boxes call them.
constexpr std::string_view ResultNames[] = {"Поле допуску T", "Середнє арифметичне значення", "Середньоквадратичне відхилення S",
                                            "Сумарна похибка оброблення 6S"};

std::string_view KindName(BatchOutcome::Kind kind) {
    switch (kind) {
        case BatchOutcome::Kind::Done:
            return "done";
        case BatchOutcome::Kind::Refused:
            return "refused";
        case BatchOutcome::Kind::Faulted:
            return "fault";
    }
    // Reached only by a value outside the enumeration. Having no default label lets the compiler
    // warn when a new kind has no name here.
    return "";
}

// Lets ordinary text skip the decoding below. The cast matters where char is signed: a byte such
// as 0xD0 would be negative there and pass as less than 0x80.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

std::string_view VerdictName(CapabilityVerdict verdict) {
    switch (verdict) {
        case CapabilityVerdict::Capable:
            return "capable";
        case CapabilityVerdict::Marginal:
            return "marginal";
        case CapabilityVerdict::NotCapable:
            return "not capable";
        case CapabilityVerdict::Undefined:
            break;
    }
    return "not defined";
}

// Whether a number field of the batch holds a value: all do, unless a fault
// while reading ended the reading at a field, which holds none, nor do the
// fields read after it (sizes D1..D25, then Dmin, then Dmax).
bool WasRead(const BatchOutcome& o, int field) { return o.FaultFieldNumber == 0 || field < o.FaultFieldNumber; }

// Needs neither Begin nor End, as each batch is a block closed by a blank line. It raises no UTF-8
// notes because AppendVisible shows bad bytes as escapes instead of replacing them.
class TextWriter final : public OutputWriter {
public:
    explicit TextWriter(std::string separator) : separator_(std::move(separator)) {}

    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        AppendVisible(out, batch.Identification);
        out.append("\n  Джерело: ");
        AppendVisible(out, batch.File);
        if (batch.Line > 0) out.append(", рядок ").append(DecimalText(batch.Line));  // none for the window's batches
        out.append("\n");
        out.append("  Розміри D1…D").append(DecimalText(batch.Sizes.size())).append(", мм:");
        for (const std::string& size : batch.Sizes) AppendVisible(out.append(" "), size);
        AppendVisible(out.append("\n  Dmin = "), batch.LowerLimit);
        AppendVisible(out.append(" мм, Dmax = "), batch.UpperLimit);
        out.append(" мм\n");
        // Captions and ResultNames share one order: T, mean, S, 6S. A caption is empty when a
        // fault came before its figure, so a faulted batch still shows the results it reached.
        for (std::size_t i = 0; i < o.Captions.size(); ++i)
            if (!o.Captions[i].empty()) out.append("  ").append(ResultNames[i]).append(" ").append(o.Captions[i]).append("\n");
        // The scattering limits and capability rows below need a finished calculation, so a
        // faulted block closes here with its own blank line.
        if (o.Result == BatchOutcome::Kind::Faulted) {
            out.append("  Розрахунок перервано: ").append(o.Fault).append("\n\n");
            return;
        }
        out.append("  Межі поля розсіювання D̄ ± 3S: ")
            .append(FormatFixed(s.ScatterLow, 3, separator_))
            .append(" … ")
            .append(FormatFixed(s.ScatterHigh, 3, separator_))
            .append(" мм\n");
        for (const TextRow& row : CapabilityRows(o.Figures, separator_))
            out.append("  ").append(row.Name).append(": ").append(row.Value).append("\n");
        out.append("  Висновок: ").append(ShownVerdictLine(o.Figures, separator_)).append("\n\n");
    }

private:
    std::string separator_;
};

// A JSON array with one batch object per line: valid JSON that streams.
class JsonWriter final : public OutputWriter {
public:
    void Begin(std::string& out) override { out.append("["); }
    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        WarnIfNotUtf8(batch);
        // The comma goes before every object but the first, so no object has to know whether
        // another follows. End uses the same count to write an empty array as [] on one line.
        out.append(count_++ == 0 ? "\n" : ",\n");
        out += '{';
        JsonMembers object(out);
        object.Text("file", batch.File).Integer("line", batch.Line).Integer("row", batch.RowNumber);
        object.Text("result", KindName(o.Result));
        if (o.Result == BatchOutcome::Kind::Faulted)
            object.Text("fault", o.Fault);
        else
            object.Raw("fault", "null");
        object.Text("identification", batch.Identification).Integer("n", s.SampleSize);
        // With a fault at field 3, sizes 1 and 2 keep their values, while size 3, the later sizes
        // and both limits become null.
        object.Number("dmin", s.LowerLimit, WasRead(o, LowerLimitField)).Number("dmax", s.UpperLimit, WasRead(o, UpperLimitField));
        std::string sizes = "[";
        // The sizes in the state are counted from 1, as the field numbers are, so one index serves
        // both.
        for (int i = 1; i <= s.SampleSize; ++i) {
            if (i > 1) sizes += ',';
            // An empty text stands for a size that was not read and for one that is not finite;
            // JSON has no number for either.
            const std::string text = WasRead(o, i) ? ShortestText(s.Sizes[static_cast<std::size_t>(i)]) : std::string();
            sizes.append(text.empty() ? "null" : text);
        }
        sizes += ']';
        object.Raw("sizes", sizes);
        std::string captions = "{";
        // A second JsonMembers on its own string keeps its commas apart from those of the outer
        // object. When no caption was reached the result is {}.
        JsonMembers shown(captions);
        static constexpr std::string_view Keys[] = {"T", "mean", "S", "6S"};
        for (std::size_t i = 0; i < o.Captions.size(); ++i)
            if (!o.Captions[i].empty()) shown.Text(Keys[i], o.Captions[i]);
        captions += '}';
        object.Raw("captions", captions);
        // Every batch has the same members: what a fault left unreached is null.
        const bool done = o.Result == BatchOutcome::Kind::Done;
        const Capability c = ShownCapability(o.Figures);
        // Counts are integers and cannot be NaN to say that they are undefined, so limits in the
        // wrong order need this flag to make them null.
        const bool counted = done && c.Status != CapabilityStatus::LimitsNotOrdered;
        // A caption that is not empty is the sign that its figure was calculated; without it the
        // state's value must not be shown as a result.
        object.Number("T", s.ToleranceField, !o.Captions[0].empty()).Number("mean", s.MeanSize, !o.Captions[1].empty());
        object.Number("S", s.StdDev, !o.Captions[2].empty()).Number("6S", s.ScatterField, !o.Captions[3].empty());
        object.Number("scatterLow", s.ScatterLow, done).Number("scatterHigh", s.ScatterHigh, done);
        if (done)
            object.Text("capability", CapabilityStatusName(c.Status));
        else
            object.Raw("capability", "null");
        // It is enough to ask for done here: a figure that is undefined in a finished batch is
        // NaN, which Number writes as null.
        object.Number("Pp", c.Pp, done).Number("Ppk", c.Ppk, done).Number("PpkLow95", c.PpkLow, done).Number("PpkHigh95", c.PpkHigh, done);
        object.Number("shareBelow", c.ShareBelow, done).Number("shareAbove", c.ShareAbove, done);
        // The same share in three units: 0.0025 is 0.25 percent and 2500 ppm.
        object.Number("percentBelow", c.ShareBelow * 100, done).Number("percentAbove", c.ShareAbove * 100, done);
        object.Number("ppmBelow", c.ShareBelow * 1e6, done).Number("ppmAbove", c.ShareAbove * 1e6, done);
        object.Integer("countBelow", c.CountBelow, counted).Integer("countWithin", c.CountWithin, counted);
        object.Integer("countAbove", c.CountAbove, counted);
        object.Number("shapiroWilkW", c.Normality.W, done).Number("shapiroWilkP", c.Normality.P, done);
        // Three answers: null when the test gave no p value or the batch was not finished,
        // otherwise true or false.
        object.Raw("normalityRejected", !done || std::isnan(c.Normality.P) ? "null" : c.NotNormal ? "true" : "false");
        if (done)
            object.Text("verdict", VerdictName(c.Verdict));
        else
            object.Raw("verdict", "null");
        out += '}';
    }
    void End(std::string& out) override { out.append(count_ == 0 ? "]\n" : "\n]\n"); }

private:
    long count_ = 0;
};

// Cells are parted by semicolons, so a number with a decimal comma such as 0,5 needs no quotes.
class CsvWriter final : public OutputWriter {
public:
    explicit CsvWriter(std::string separator) : separator_(std::move(separator)) {
        // Only the first character of the separator is used for numbers; an empty one leaves the
        // point.
        if (!separator_.empty()) point_ = separator_.front();
    }

    // Batch must write its 28 cells in exactly this order, as nothing else ties a value to its
    // column. A new column has to be added in both places.
    void Begin(std::string& out) override {
        out.append(
            "file;line;identification;n;Dmin;Dmax;result;T;mean;S;6S;scatter low;scatter high;Pp;Ppk;Ppk low 95;Ppk high 95;"
            "below Dmin %;above Dmax %;below Dmin ppm;above Dmax ppm;count below;count within;count above;"
            "Shapiro-Wilk W;Shapiro-Wilk p;verdict;fault\n");
    }
    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        const bool done = o.Result == BatchOutcome::Kind::Done;
        WarnIfNotUtf8(batch);
        Cell(out, batch.File);
        out.append(";").append(DecimalText(batch.Line)).append(";");
        Cell(out, batch.Identification);
        out.append(";").append(DecimalText(s.SampleSize));
        Number(out, s.LowerLimit, WasRead(o, LowerLimitField));
        Number(out, s.UpperLimit, WasRead(o, UpperLimitField));
        out.append(";").append(KindName(o.Result));
        // The statistics that were reached; a fault leaves the later ones empty.
        const bool reached[] = {!o.Captions[0].empty(), !o.Captions[1].empty(), !o.Captions[2].empty(), !o.Captions[3].empty()};
        Number(out, s.ToleranceField, reached[0]);
        Number(out, s.MeanSize, reached[1]);
        Number(out, s.StdDev, reached[2]);
        Number(out, s.ScatterField, reached[3]);
        Number(out, s.ScatterLow, done);
        Number(out, s.ScatterHigh, done);
        // Figures that are not defined are NaN and give empty cells.
        const Capability c = ShownCapability(o.Figures);
        // The order follows the header: four indices, then both shares in percent, then both in
        // ppm.
        for (double v : {c.Pp, c.Ppk, c.PpkLow, c.PpkHigh, c.ShareBelow * 100, c.ShareAbove * 100, c.ShareBelow * 1e6, c.ShareAbove * 1e6})
            Number(out, v, done);
        const bool counted = done && c.Status != CapabilityStatus::LimitsNotOrdered;
        // The semicolon is written even without a count, so that the later cells stay in their
        // columns.
        for (int v : {c.CountBelow, c.CountWithin, c.CountAbove}) out.append(";").append(counted ? DecimalText(v) : "");
        Number(out, c.Normality.W, done);
        Number(out, c.Normality.P, done);
        out.append(";");
        // The verdict belongs to finished batches and the fault to the others, so at most one of
        // the last two cells is filled.
        if (done) Cell(out, ShownVerdictLine(c, separator_));
        out.append(";");
        if (!done) Cell(out, o.Fault);
        out.append("\n");
    }

private:
    // Writes the semicolon before its value, so the caller adds none. A value that is not shown,
    // or is NaN or infinite, leaves the cell empty.
    void Number(std::string& out, double value, bool shown = true) const {
        out.append(";");
        if (shown) out.append(ShortestText(value, point_));
    }
    // A text cell as valid UTF-8, quoted when it holds the separator, a quote
    // or a line end, and with an apostrophe in front when a spreadsheet would
    // take it for a formula (= + - @, a tab or a carriage return first).
    // Characters that act instead of showing (NUL, ESC, bidirectional
    // overrides) are written as the text output shows them; a tab and line
    // breaks stay, inside the quotes.
    static void Cell(std::string& out, std::string_view text) {
        std::string cell;
        // The apostrophe goes inside any quotes added later: =A1;B becomes "'=A1;B".
        if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) cell += '\'';
        std::string valid;
        // Made valid first, so that every position in the loop below holds a whole character and
        // the index always moves on.
        AppendValidUtf8(valid, text);
        for (std::size_t i = 0; i < valid.size();) {
            char32_t code = 0;
            const std::size_t length = Utf8CharacterAt(std::string_view(valid).substr(i), code);
            if (ActsInsteadOfShowing(code) && code != '\t' && code != '\n' && code != '\r')
                AppendCharacterEscape(code, cell);
            else
                cell.append(valid, i, length);
            i += length;
        }
        // Tested on the finished cell, after the escapes are in. Inside the quotes each quote is
        // doubled: 5" becomes "5""".
        if (cell.find_first_of(";\"\n\r") == std::string::npos) {
            out.append(cell);
            return;
        }
        out += '"';
        for (char ch : cell) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
    }
    std::string separator_;
    char point_ = '.';
    // AppendCsvCell lies outside the unnamed namespace and needs the private Cell, so that series
    // cells follow the same rules.
    friend void report::AppendCsvCell(std::string& out, std::string_view text);
};

// Steps through the text just as AppendValidUtf8 does, so the number in a warning equals the
// number of U+FFFD written. The bytes 41 FF 42 give 1.
std::size_t InvalidUtf8Bytes(std::string_view text) {
    if (IsAscii(text)) return 0;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = Utf8CharacterAt(text.substr(i), code);
        bad += length == 0;
        i += length == 0 ? 1 : length;
    }
    return bad;
}

// "1 byte" / "3 bytes" that are not UTF-8, written as U+FFFD
std::string Replaced(std::size_t bad) {
    std::string text = DecimalText(bad);
    text.append(bad == 1 ? " byte" : " bytes").append(" not UTF-8, written as U+FFFD");
    return text;
}

}  // namespace

void OutputWriter::WarnIfNotUtf8(const BatchInput& batch) {
    // Only the last name noted is remembered, which is enough while the batches of one file come
    // in a row. A name without bad bytes is checked again for each batch.
    if (batch.File != warnedFile_) {
        if (const std::size_t bad = InvalidUtf8Bytes(batch.File)) {
            warnedFile_ = batch.File;
            std::string warning = batch.File;
            warnings_.push_back(warning.append(": the file name has ").append(Replaced(bad)));
        }
    }
    // A column's identification is the file's name when no --id gives one: noted above.
    if (batch.IdentificationAt.Cell == 0 && std::string_view(batch.File).ends_with(batch.Identification)) return;
    if (const std::size_t bad = InvalidUtf8Bytes(batch.Identification)) {
        std::string warning = batch.File;
        // Uses the identification's own line when it has one, otherwise the batch's line; the cell
        // follows only when known, as in sizes.csv:12:3.
        warning.append(":").append(DecimalText(batch.IdentificationAt.Line != 0 ? batch.IdentificationAt.Line : batch.Line));
        if (batch.IdentificationAt.Cell != 0) warning.append(":").append(DecimalText(batch.IdentificationAt.Cell));
        warnings_.push_back(warning.append(": the identification has ").append(Replaced(bad)));
    }
}

// Leaves the list empty, so each note is handed out once.
std::vector<std::string> OutputWriter::TakeWarnings() { return std::exchange(warnings_, {}); }

std::string ShortestText(double value, char point) {
    if (!std::isfinite(value)) return {};
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back the same, whatever the
    // locale. The longest for a double has 24 characters, so the buffer suffices and the error
    // code need not be looked at.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // to_chars always writes a point, so another mark is put in afterwards: 0.5 becomes 0,5.
    if (point != '.')
        for (char& ch : text)
            if (ch == '.') ch = point;
    return text;
}

std::size_t AppendValidUtf8(std::string& out, std::string_view text) {
    if (IsAscii(text)) {
        out.append(text);
        return 0;
    }
    std::size_t bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = Utf8CharacterAt(text.substr(i), code);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");  // U+FFFD
            ++bad;
            // Moves on by one byte only, so that a good character right after a broken sequence is
            // kept: E2 82 41 gives two U+FFFD and then A.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return bad;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Declared at this level because text may become a view of it and is used until the end of the
    // function.
    std::string valid;
    if (InvalidUtf8Bytes(text) != 0) {
        AppendValidUtf8(valid, text);
        text = valid;
    }
    const auto plain =
        std::find_if(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == '"' || ch == '\\'; });
    // Most strings need no escape and are copied whole; otherwise the loop below starts again from
    // the first character.
    if (plain == text.end()) {
        out.append(text).append(1, '"');
        return;
    }
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (byte < 0x20) {
                    AppendHex(out.append("\\u00"), byte, 2, HexCase::Lower);
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendVisibleText(std::string& out, std::string_view text) { AppendVisible(out, text); }

void AppendCsvCell(std::string& out, std::string_view text) { CsvWriter::Cell(out, text); }

// The separator is used for text and CSV only. Text leaves the switch by break, so every path
// returns a writer.
std::unique_ptr<OutputWriter> MakeWriter(Format format, std::string separator) {
    switch (format) {
        case Format::Json:
            return std::make_unique<JsonWriter>();
        case Format::Csv:
            return std::make_unique<CsvWriter>(std::move(separator));
        case Format::Rows:
            return MakeRowsWriter();
        case Format::Text:
            break;
    }
    return std::make_unique<TextWriter>(std::move(separator));
}

JsonMembers& JsonMembers::Name(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    AppendJsonString(out_, name);
    out_ += ':';
    return *this;
}

JsonMembers& JsonMembers::Text(std::string_view name, std::string_view value) {
    AppendJsonString(Name(name).out_, value);
    return *this;
}

JsonMembers& JsonMembers::Number(std::string_view name, double value, bool known) {
    const std::string text = known ? ShortestText(value) : std::string();
    // ShortestText is also empty for NaN and infinities, so both cases end as null.
    Name(name).out_.append(text.empty() ? "null" : text);
    return *this;
}

JsonMembers& JsonMembers::Integer(std::string_view name, long value, bool known) {
    Name(name).out_.append(known ? DecimalText(value) : "null");
    return *this;
}

// Appends the value as it is, without escaping, so the caller must pass complete JSON such as null
// or an array already built.
JsonMembers& JsonMembers::Raw(std::string_view name, std::string_view json) {
    Name(name).out_.append(json);
    return *this;
}

// These words are the JSON value of "capability", so changing one changes the output format for
// its readers.
std::string_view CapabilityStatusName(CapabilityStatus status) {
    switch (status) {
        case CapabilityStatus::Defined:
            return "defined";
        case CapabilityStatus::LimitsNotOrdered:
            return "limits not ordered";
        case CapabilityStatus::OutOfRange:
            return "out of range";
        case CapabilityStatus::ZeroSpread:
            break;
    }
    return "zero spread";
}

}  // namespace brv::report
