#include "Writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "report/DecimalText.h"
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
    return "";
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
            return "undefined";
    }
    return "";
}

class TextWriter final : public OutputWriter {
public:
    explicit TextWriter(std::string separator) : separator_(std::move(separator)) {}

    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        out.append(batch.Identification).append("\n");
        out.append("  Джерело: ").append(batch.File).append(", рядок ").append(DecimalText(batch.Line)).append("\n");
        out.append("  Розміри D1…D").append(DecimalText(batch.Sizes.size())).append(", мм:");
        for (const std::string& size : batch.Sizes) out.append(" ").append(size);
        out.append("\n  Dmin = ").append(batch.LowerLimit).append(" мм, Dmax = ").append(batch.UpperLimit).append(" мм\n");
        for (std::size_t i = 0; i < o.Captions.size(); ++i)
            if (!o.Captions[i].empty()) out.append("  ").append(ResultNames[i]).append(" ").append(o.Captions[i]).append("\n");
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
        out.append("  Висновок: ").append(VerdictText(o.Figures.Verdict, separator_)).append("\n\n");
    }

private:
    std::string separator_;
};

// One member "name": value.
class JsonObject {
public:
    explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
    JsonObject& Text(std::string_view name, std::string_view value) {
        Name(name);
        AppendJsonString(out_, value);
        return *this;
    }
    JsonObject& Number(std::string_view name, double value) {
        Name(name);
        const std::string text = ShortestText(value);
        out_.append(text.empty() ? "null" : text);
        return *this;
    }
    JsonObject& Integer(std::string_view name, long value) {
        Name(name);
        out_.append(DecimalText(value));
        return *this;
    }
    JsonObject& Raw(std::string_view name, std::string_view json) {
        Name(name);
        out_.append(json);
        return *this;
    }
    void Close() { out_ += '}'; }

private:
    void Name(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        AppendJsonString(out_, name);
        out_ += ':';
    }
    std::string& out_;
    bool first_ = true;
};

// A JSON array with one batch object per line: valid JSON that streams.
class JsonWriter final : public OutputWriter {
public:
    void Begin(std::string& out) override { out.append("["); }
    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        out.append(count_++ == 0 ? "\n" : ",\n");
        JsonObject object(out);
        object.Text("file", batch.File).Integer("line", batch.Line).Integer("row", batch.RowNumber);
        object.Text("result", KindName(o.Result));
        if (o.Result == BatchOutcome::Kind::Faulted) object.Text("fault", o.Fault);
        object.Text("identification", batch.Identification).Integer("n", s.SampleSize);
        object.Number("dmin", s.LowerLimit).Number("dmax", s.UpperLimit);
        std::string sizes = "[";
        for (int i = 1; i <= s.SampleSize; ++i) {
            if (i > 1) sizes += ',';
            const std::string text = ShortestText(s.Sizes[static_cast<std::size_t>(i)]);
            sizes.append(text.empty() ? "null" : text);
        }
        sizes += ']';
        object.Raw("sizes", sizes);
        std::string captions;
        JsonObject shown(captions);
        static constexpr std::string_view Keys[] = {"T", "mean", "S", "6S"};
        for (std::size_t i = 0; i < o.Captions.size(); ++i)
            if (!o.Captions[i].empty()) shown.Text(Keys[i], o.Captions[i]);
        shown.Close();
        object.Raw("captions", captions);
        if (o.Result == BatchOutcome::Kind::Done) {
            const Capability& c = o.Figures;
            object.Number("T", s.ToleranceField).Number("mean", s.MeanSize).Number("S", s.StdDev).Number("6S", s.ScatterField);
            object.Number("scatterLow", s.ScatterLow).Number("scatterHigh", s.ScatterHigh);
            object.Number("Cp", c.Cp).Number("Cpk", c.Cpk).Number("CpkLow95", c.CpkLow).Number("CpkHigh95", c.CpkHigh);
            object.Number("shareBelow", c.ShareBelow).Number("shareAbove", c.ShareAbove);
            object.Number("percentBelow", c.ShareBelow * 100).Number("percentAbove", c.ShareAbove * 100);
            object.Number("ppmBelow", c.ShareBelow * 1e6).Number("ppmAbove", c.ShareAbove * 1e6);
            object.Integer("countBelow", c.CountBelow).Integer("countWithin", c.CountWithin).Integer("countAbove", c.CountAbove);
            object.Number("shapiroWilkW", c.Normality.W).Number("shapiroWilkP", c.Normality.P);
            object.Text("verdict", VerdictName(c.Verdict));
        }
        object.Close();
    }
    void End(std::string& out) override { out.append(count_ == 0 ? "]\n" : "\n]\n"); }

private:
    long count_ = 0;
};

class CsvWriter final : public OutputWriter {
public:
    explicit CsvWriter(std::string separator) : separator_(std::move(separator)) {
        if (!separator_.empty()) point_ = separator_.front();
    }

    void Begin(std::string& out) override {
        out.append(
            "file;line;identification;n;Dmin;Dmax;result;T;mean;S;6S;scatter low;scatter high;Cp;Cpk;Cpk low 95;Cpk high 95;"
            "below Dmin %;above Dmax %;below Dmin ppm;above Dmax ppm;count below;count within;count above;"
            "Shapiro-Wilk W;Shapiro-Wilk p;verdict;fault\n");
    }
    void Batch(const BatchInput& batch, const BatchOutcome& o, std::string& out) override {
        const CalcState& s = o.State;
        const bool done = o.Result == BatchOutcome::Kind::Done;
        Cell(out, batch.File);
        out.append(";").append(DecimalText(batch.Line)).append(";");
        Cell(out, batch.Identification);
        out.append(";").append(DecimalText(s.SampleSize));
        Number(out, s.LowerLimit);
        Number(out, s.UpperLimit);
        out.append(";").append(KindName(o.Result));
        // The statistics that were reached; a fault leaves the later ones empty.
        const bool reached[] = {!o.Captions[0].empty(), !o.Captions[1].empty(), !o.Captions[2].empty(), !o.Captions[3].empty()};
        Number(out, s.ToleranceField, reached[0]);
        Number(out, s.MeanSize, reached[1]);
        Number(out, s.StdDev, reached[2]);
        Number(out, s.ScatterField, reached[3]);
        Number(out, s.ScatterLow, done);
        Number(out, s.ScatterHigh, done);
        const Capability& c = o.Figures;
        for (double v : {c.Cp, c.Cpk, c.CpkLow, c.CpkHigh, c.ShareBelow * 100, c.ShareAbove * 100, c.ShareBelow * 1e6, c.ShareAbove * 1e6})
            Number(out, v, done);
        for (int v : {c.CountBelow, c.CountWithin, c.CountAbove}) out.append(";").append(done ? DecimalText(v) : "");
        Number(out, c.Normality.W, done);
        Number(out, c.Normality.P, done);
        out.append(";");
        if (done) Cell(out, VerdictText(c.Verdict, separator_));
        out.append(";");
        if (!done) Cell(out, o.Fault);
        out.append("\n");
    }

private:
    void Number(std::string& out, double value, bool shown = true) const {
        out.append(";");
        if (shown) out.append(ShortestText(value, point_));
    }
    static void Cell(std::string& out, std::string_view text) {
        if (text.find_first_of(";\"\n\r") == std::string_view::npos) {
            out.append(text);
            return;
        }
        out += '"';
        for (char ch : text) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
    }
    std::string separator_;
    char point_ = '.';
};

}  // namespace

std::string ShortestText(double value, char point) {
    if (!std::isfinite(value)) return {};
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (point != '.')
        for (char& ch : text)
            if (ch == '.') ch = point;
    return text;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    const auto plain =
        std::find_if(utf8.begin(), utf8.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == '"' || ch == '\\'; });
    if (plain == utf8.end()) {
        out.append(utf8).append(1, '"');
        return;
    }
    for (const char ch : utf8) {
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
                    static constexpr char Hex[] = "0123456789abcdef";
                    out.append("\\u00").append(1, Hex[byte >> 4]).append(1, Hex[byte & 15]);
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

std::unique_ptr<OutputWriter> MakeWriter(Format format, std::string separator) {
    switch (format) {
        case Format::Json:
            return std::make_unique<JsonWriter>();
        case Format::Csv:
            return std::make_unique<CsvWriter>(std::move(separator));
        case Format::Text:
            break;
    }
    return std::make_unique<TextWriter>(std::move(separator));
}

}  // namespace brv::report
