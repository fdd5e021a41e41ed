/*
 * Runs a file of several batches through the window's calculation and keeps the outcome for the
 * page to query. Reading fills three stores together: the calculated series, the source batches
 * they came from, and the lines that yielded nothing. A point in a series carries a tag, the index
 * of its batch, and that is how the table rows and the form's fields find their way back to the
 * source texts. The JSON, the charts and the fields are derived from these stores on request, so a
 * successful read has to come first, and the next read discards them.
 */
#include "PageSeries.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <variant>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/CalcState.h"
#include "common/FloatError.h"
#include "common/ResultView.h"
#include "files/BatchFields.h"
#include "files/BatchReader.h"
#include "form/CaptionWidth.h"
#include "form/FileNames.h"
#include "form/Layout.h"
#include "form/Utf8.h"
#include "series/SeriesText.h"
#include "stats/FormatFixed.h"

namespace brv::web {
namespace {

// The page's decimal separator, as its form shows results.
constexpr std::string_view Separator = ",";

// The calculation's view when only its numbers are wanted: no caption is
// formatted, and the only widths its arithmetic reads (the zone captions' and
// the symbol's, fixed texts) come from the layout font's advance table, as
// the page's form measures them.
class NumbersView final : public ResultView {
public:
    void SetCaption(std::string_view, const std::string&) override {}
    int Left(std::string_view control) const override { return control == "Image3" ? form::ChartImageLeft : 0; }
    int Width(std::string_view control) const override {
        const form::Control* c = form::Find(control);
        if (!c) return 0;
        return c->Kind == form::ControlKind::Label ? form::CaptionWidth(c->Caption, c->Font) : c->Width;
    }
    void SetLeft(std::string_view, int) override {}
    void SetTop(std::string_view, int) override {}
    void Show(std::string_view) override {}
    bool WantsCaption(std::string_view) const override { return false; }
};

std::string Integer(long n) {
    char digits[24];
    // Twenty characters are enough for the longest 64-bit value with its sign. to_chars writes no
    // terminating null, so the string is cut at the pointer it returns.
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A double's bits as 16 hexadecimal digits, its sign first ("4034800000000000"): the figure
// itself, for whoever checks the texts against another program's numbers (the C++ library of
// WebAssembly writes no shortest decimal form of a double); null for a figure not defined (NaN).
std::string Exact(double value) {
    if (std::isnan(value)) return "null";
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text = "\"";
    // Takes four bits at a time from the top, so the digits do not depend on the byte order in
    // memory: 20.5 gives "4034800000000000".
    for (int shift = 60; shift >= 0; shift -= 4) text += Hex[(bits >> shift) & 15];
    return text + "\"";
}

// A JSON string; control characters escaped, everything else as UTF-8.
void AppendString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        // char may be signed: without the cast the bytes of a Cyrillic letter would be negative,
        // fall below 0x20 and be escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            static constexpr char Hex[] = "0123456789abcdef";
            json += "\\u00";
            json += Hex[u >> 4];
            json += Hex[u & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

std::string Quoted(std::string_view text) {
    std::string json;
    AppendString(json, text);
    return json;
}

}  // namespace

bool HoldsSeveralBatches(const std::string& path) {
    files::BatchReader reader;
    if (!reader.Open(path, {}, files::Accept::RegularFile)) return false;
    files::Item item;
    int batches = 0;
    // The count is tested first, so reading stops at the second batch and a long file is not read
    // to its end. A warning is not counted because its batch follows as an item of its own.
    while (batches < 2 && reader.Next(item))
        if (!std::holds_alternative<files::Warning>(item)) ++batches;
    return batches >= 2;
}

bool PageSeries::Read(const std::string& path, std::string_view fileName, std::string& why) {
    fileName_ = std::string(fileName);
    // The old content goes before the file is opened, so a failed read leaves nothing of the
    // previous file behind.
    batches_.clear();
    leftOut_.clear();
    set_ = series::SeriesSet();
    files::BatchReader reader;
    if (!reader.Open(path, {}, files::Accept::RegularFile)) {
        why = "Не вдалося прочитати файл «" + fileName_ + "».";
        return false;
    }
    NumbersView view;
    Canvas image = Canvas::WithoutPixels(form::ChartImageWidth, form::ChartImageHeight);
    files::Item item;
    while (reader.Next(item)) {
        if (const auto* refusal = std::get_if<files::Refusal>(&item)) {
            leftOut_.push_back(refusal->Line);
            continue;
        }
        auto* batch = std::get_if<files::BatchInput>(&item);
        if (!batch) continue;  // a warning: its batch follows, read with the replacement character
        // Each batch from a fresh state, as brv-report runs it.
        CalcState state;
        files::BatchFields fields(*batch);
        bool done = false;
        // A floating-point fault and a plain false from Calculate end the same way: the batch's
        // line is noted and reading goes on.
        try {
            done = Calculate(state, fields, image, view, Separator);
        } catch (const FloatError&) {
            done = false;
        }
        if (!done) {
            leftOut_.push_back(batch->Line);
            continue;
        }
        // The tag is taken before the push_back below, so it equals the index the batch is about
        // to get: if row one is refused and row two calculated, row two gets tag 0. The batch is
        // moved away last because its stage is still read here.
        set_.Add(state.LowerLimit, state.UpperLimit, batch->Stage, series::FiguresOf(state), batches_.size(), series::SizesOf(state));
        batches_.push_back(std::move(*batch));
    }
    // Next() also returns false when reading the file fails; without this test a partly read file
    // would pass as complete.
    if (reader.failure() == files::Failure::Unreadable) {
        why = "Не вдалося прочитати файл «" + fileName_ + "».";
        return false;
    }
    set_.Finish();
    if (set_.size() == 0) {
        why = "У файлі «" + fileName_ + "» немає жодної партії, яку можна розрахувати: кожен рядок відхилено або розрахунок перервано помилкою.";
        return false;
    }
    return true;
}

std::string PageSeries::Json() const {
    // The charts' full size, which the page draws them at where it has the room.
    std::string json = "{\"file\":" + Quoted(fileName_) + ",\"chartWidth\":" + Integer(SeriesChartWidth) + ",\"chartHeights\":[" +
                       Integer(MeanChartHeight) + "," + Integer(SChartHeight) + "," + Integer(HistogramHeight) +
                       "],\"smallest\":[" + Integer(SmallestChartWidth) + "," + Integer(SmallestChartHeight) + "],\"leftOut\":[";
    // The comma goes before every element but the first, as in the loops below; an empty list
    // gives [].
    for (std::size_t i = 0; i < leftOut_.size(); ++i) json += (i ? "," : "") + Integer(leftOut_[i]);
    json += "],\"series\":[";
    for (std::size_t k = 0; k < set_.size(); ++k) {
        const series::Series& s = set_[k];
        if (k) json += ',';
        // Limits are sent as strings, since a decimal comma is not valid in a JSON number; 20
        // becomes "20,000".
        json += "{\"dmin\":" + Quoted(FormatFixed(s.LowerLimit, 3, Separator)) + ",\"dmax\":" + Quoted(FormatFixed(s.UpperLimit, 3, Separator)) +
                ",\"stages\":[";
        for (std::size_t g = 0; g < s.Stages.size(); ++g) {
            const series::Stage& stage = s.Stages[g];
            if (g) json += ',';
            json += "{\"name\":" + Quoted(series::StageName(stage.Label)) + ",\"first\":" + Integer(static_cast<long>(stage.First + 1)) +
                    ",\"count\":" + Integer(static_cast<long>(stage.Count)) + ",\"rows\":[";
            const std::vector<TextRow> rows = series::StageRows(s, stage, Separator);
            for (std::size_t r = 0; r < rows.size(); ++r) json += (r ? ",[" : "[") + Quoted(rows[r].Name) + "," + Quoted(rows[r].Value) + "]";
            json += "],\"exact\":{\"grandMean\":" + Exact(stage.GrandMean) + ",\"sigmaWithin\":" + Exact(stage.SigmaWithin) +
                    ",\"sigmaOverall\":" + Exact(stage.SigmaOverall) + ",\"Cp\":" + Exact(stage.Cp) + ",\"Cpk\":" + Exact(stage.Cpk) +
                    ",\"Pp\":" + Exact(stage.Pp) + ",\"Ppk\":" + Exact(stage.Ppk) + "}}";
        }
        json += "],\"points\":[";
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            const series::Point& p = s.Points[i];
            // The tag set in Read() leads from the point to its batch, which holds the line and
            // the identification.
            const files::BatchInput& batch = batches_[static_cast<std::size_t>(p.Tag)];
            const series::PointRow row = series::RowOfPoint(s, i, Separator);
            if (i) json += ',';
            json += "{\"line\":" + Integer(batch.Line) + ",\"identification\":" + Quoted(batch.Identification) + ",\"n\":" + Quoted(row.N) +
                    ",\"mean\":" + Quoted(row.Mean) + ",\"S\":" + Quoted(row.S) + ",\"z\":" + Quoted(row.Z) + ",\"rules\":" + Quoted(row.Rules) +
                    ",\"words\":[";
            const std::vector<std::string> words = series::RulesInWords(p.Rules, p.SOutside);
            for (std::size_t w = 0; w < words.size(); ++w) json += (w ? "," : "") + Quoted(words[w]);
            json += "],\"exactMean\":" + Exact(p.Mean) + ",\"exactS\":" + Exact(p.S) + "}";
        }
        json += "]}";
    }
    return json + "]}";
}

SeriesChart PageSeries::Draw(std::size_t index, SeriesChartKind kind, int width, int height) const {
    // The index is not checked here; it has to be below size().
    const series::Series& s = set_[index];
    switch (kind) {
        case SeriesChartKind::Mean:
            return DrawMeanChart(s, width, height, Separator);
        case SeriesChartKind::S:
            return DrawSChart(s, width, height, Separator);
        case SeriesChartKind::Histogram:
            break;
    }
    return DrawHistogram(s, width, height, Separator);
}

form::FieldTexts PageSeries::Fields(std::size_t index, std::size_t point) const {
    const files::BatchInput& batch = batches_[static_cast<std::size_t>(set_[index].Points[point].Tag)];
    // As a file of one batch opens: line breaks in the identification become blanks.
    std::u32string identification = form::FromUtf8(batch.Identification);
    // Done on code points after decoding, because U+2028 and U+2029 take three bytes each in
    // UTF-8.
    for (char32_t& c : identification)
        if (c == U'\r' || c == U'\n' || c == U'\u2028' || c == U'\u2029') c = U' ';
    // The form gets the texts as the file wrote them, not figures formatted anew. Sizes starts
    // empty and is filled in the batch's order.
    form::FieldTexts texts{{}, identification, form::FromUtf8(batch.LowerLimit), form::FromUtf8(batch.UpperLimit)};
    for (const std::string& size : batch.Sizes) texts.Sizes.push_back(form::FromUtf8(size));
    return texts;
}

std::string PageSeries::ChartName(std::size_t index, SeriesChartKind kind) const {
    // The file's name without its extensions, the series and the chart: "зміни_серія_1_xbar".
    std::string stem = fileName_;
    // Cuts at the first dot, so "a.b.csv" becomes "a"; a name that starts with a dot is kept
    // whole, or the stem would be empty.
    if (const auto dot = stem.find('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    // Indexed by the value of SeriesChartKind, so the order must stay Mean, S, Histogram.
    static constexpr std::string_view Kinds[] = {"xbar", "s", "histogram"};
    return stem + " серія " + Integer(static_cast<long>(index + 1)) + " " + std::string(Kinds[static_cast<int>(kind)]);
}

}  // namespace brv::web
