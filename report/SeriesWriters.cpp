/*
 * Writes the finished series into one output buffer as JSON, CSV or Ukrainian text, as
 * WriteSeries() chooses. The three writers walk alike: series, then stages, then the points from
 * First to First + Count, with run.SourceOf() asked for each point's origin and flushIfFull called
 * after it, so that the buffer need not hold the whole output. run.Finish() has to come first,
 * since the stages' figures and the points' rules are only read here. Text taken from SourceOf()
 * is used up before the next call replaces it.
 */
#include "SeriesWriters.h"

#include <cmath>

#include "common/Numerals.h"
#include "series/Rules.h"
#include "series/SeriesText.h"
#include "stats/FormatFixed.h"

namespace brv::report {
namespace {

using series::ChartStatus;
using series::Point;
using series::PointFigures;
using series::Series;
using series::Stage;

std::string_view ChartsName(ChartStatus status) {
    switch (status) {
        case ChartStatus::Defined:
            return "defined";
        case ChartStatus::OneBatch:
            return "one batch";
        case ChartStatus::ZeroSpread:
            break;
    }
    return "zero spread";
}

// The stage's figures as JSON members.
void StageMembers(JsonMembers& m, const Stage& s) {
    // Shared by the series object, which repeats its last stage, and the entries of `stages`, so
    // both have the same member names.
    m.Text("charts", ChartsName(s.Charts)).Text("capability", CapabilityStatusName(s.Capability));
    m.Integer("sizes", s.Sizes).Number("grandMean", s.GrandMean).Number("sigmaWithin", s.SigmaWithin);
    m.Number("withinDegrees", s.WithinDegrees).Number("sigmaOverall", s.SigmaOverall);
    m.Number("Cp", s.Cp).Number("CpLow95", s.CpLow).Number("CpHigh95", s.CpHigh);
    m.Number("Cpk", s.Cpk).Number("CpkLow95", s.CpkLow).Number("CpkHigh95", s.CpkHigh);
    m.Number("Pp", s.Pp).Number("PpLow95", s.PpLow).Number("PpHigh95", s.PpHigh);
    m.Number("Ppk", s.Ppk).Number("PpkLow95", s.PpkLow).Number("PpkHigh95", s.PpkHigh);
    m.Integer("flaggedBatches", s.FlaggedPoints).Integer("sFlaggedBatches", s.SFlaggedPoints);
}

// [1,5]; null on a chart without limits.
std::string RuleList(const Stage& s, std::uint8_t rules) {
    // null is not the same as `[]`: the empty list says that the chart has limits and the point
    // broke no rule.
    if (s.Charts != ChartStatus::Defined) return "null";
    std::string list = "[";
    // A size above 1 tells that something already follows the `[`. '0' + rule gives one digit,
    // which holds for rule numbers up to 9.
    for (int rule = 1; rule <= series::RuleCount; ++rule)
        if (series::HasRule(rules, rule)) list.append(list.size() > 1 ? "," : "").append(1, static_cast<char>('0' + rule));
    return list.append("]");
}

void WriteJson(SeriesRun& run, std::string& out, const std::function<void()>& flushIfFull) {
    out.append("[");
    long number = 0;
    for (const Series& series : run.Set()) {
        // number still counts the series already written, so the first gets no comma; with no
        // series at all the output is `[]` and a line end.
        out.append(number == 0 ? "\n" : ",\n");
        out += '{';
        JsonMembers m(out);
        m.Integer("series", ++number).Number("dmin", series.LowerLimit).Number("dmax", series.UpperLimit);
        m.Integer("batches", static_cast<long>(series.Points.size()));
        // Needs a series with at least one stage: back() on an empty container is undefined.
        const Stage& last = series.Stages.back();
        m.Text("stage", last.Label);
        StageMembers(m, last);
        std::string stages = "[";
        for (const Stage& s : series.Stages) {
            stages.append(stages.size() > 1 ? ",{" : "{");
            JsonMembers sm(stages);
            sm.Text("stage", s.Label).Integer("firstBatch", static_cast<long>(s.First + 1)).Integer("batches", static_cast<long>(s.Count));
            StageMembers(sm, s);
            stages += '}';
        }
        m.Raw("stages", stages.append("]"));
        // The points go straight into `out` and not through a string like `stages`, so flushIfFull
        // can act between them. m must not be used after this, as the array and the object are
        // closed by hand.
        m.Name("points");
        out.append("[");
        for (std::size_t k = 0; k < series.Stages.size(); ++k) {
            const Stage& s = series.Stages[k];
            for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
                const Point& p = series.Points[i];
                const SeriesRun::Source source = run.SourceOf(p);
                const PointFigures f = series::FiguresAt(s, p);
                // i runs through the whole series, so only its first point lacks the comma: a
                // stage with First = 4 opens with one.
                out.append(i == 0 ? "\n{" : ",\n{");
                JsonMembers pm(out);
                pm.Text("file", source.File).Integer("line", source.Line).Integer("row", source.Row);
                // stage is the index into `stages` and counts from 0, while firstBatch counts from
                // 1.
                pm.Text("identification", source.Identification).Integer("stage", static_cast<long>(k));
                pm.Integer("n", p.N).Number("mean", p.Mean).Number("S", p.S).Number("z", f.Z);
                pm.Number("meanLow", f.MeanLow).Number("meanHigh", f.MeanHigh);
                pm.Number("sCenter", f.SCenter).Number("sLow", f.SLow).Number("sHigh", f.SHigh);
                // SOutside is passed as a rules value of its own, so sRules too is null on a chart
                // without limits.
                pm.Raw("rules", RuleList(s, p.Rules)).Raw("sRules", RuleList(s, p.SOutside ? 1 : 0));
                out += '}';
                flushIfFull();
            }
        }
        out.append("]}");
    }
    out.append(number == 0 ? "]\n" : "\n]\n");
}

void WriteCsv(SeriesRun& run, std::string_view separator, std::string& out, const std::function<void()>& flushIfFull) {
    // Only the first byte of the separator is used; an empty one gives a point.
    const char point = separator.empty() ? '.' : separator.front();
    // Puts the semicolon before the value, which is why the series number, first in the row, is
    // written without it.
    const auto number = [&](double value) { out.append(";").append(ShortestText(value, point)); };
    // The names must keep the order of the appends below: 20 for the batch, then 17 that repeat
    // the stage's figures on each of its rows, 37 in all.
    out.append(
        "series;Dmin;Dmax;stage;batch;file;line;row;identification;n;mean;S;z;mean low;mean high;S centre;S low;S high;rules;S rules;"
        "stage batches;stage sizes;grand mean;sigma within;sigma overall;Cp;Cp low 95;Cp high 95;Cpk;Cpk low 95;Cpk high 95;"
        "Pp;Pp low 95;Pp high 95;Ppk;Ppk low 95;Ppk high 95\n");
    long seriesNumber = 0;
    for (const Series& series : run.Set()) {
        ++seriesNumber;
        for (const Stage& s : series.Stages) {
            for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
                const Point& p = series.Points[i];
                const SeriesRun::Source source = run.SourceOf(p);
                const PointFigures f = series::FiguresAt(s, p);
                out.append(DecimalText(seriesNumber));
                number(series.LowerLimit);
                number(series.UpperLimit);
                out.append(";");
                AppendCsvCell(out, s.Label);
                out.append(";").append(DecimalText(i + 1)).append(";");
                AppendCsvCell(out, source.File);
                out.append(";").append(DecimalText(source.Line)).append(";").append(DecimalText(source.Row)).append(";");
                AppendCsvCell(out, source.Identification);
                out.append(";").append(DecimalText(static_cast<int>(p.N)));
                for (const double v : {p.Mean, p.S, f.Z, f.MeanLow, f.MeanHigh, f.SCenter, f.SLow, f.SHigh}) number(v);
                // "1 5": numbers apart by blanks, which no spreadsheet reads as one number.
                std::string rules;
                for (int rule = 1; rule <= series::RuleCount; ++rule)
                    if (series::HasRule(p.Rules, rule)) rules.append(rules.empty() ? "" : " ").append(1, static_cast<char>('0' + rule));
                out.append(";").append(rules).append(";").append(p.SOutside ? "1" : "");
                out.append(";").append(DecimalText(s.Count)).append(";").append(DecimalText(s.Sizes));
                for (const double v : {s.GrandMean, s.SigmaWithin, s.SigmaOverall, s.Cp, s.CpLow, s.CpHigh, s.Cpk, s.CpkLow, s.CpkHigh,
                                       s.Pp, s.PpLow, s.PpHigh, s.Ppk, s.PpkLow, s.PpkHigh})
                    number(v);
                out.append("\n");
                flushIfFull();
            }
        }
    }
}

// Pads `text` with blanks on the left to `width` characters (digits and the separator: one byte each).
void Column(std::string& out, std::string_view text, std::size_t width) {
    // Text wider than the column is kept whole and pushes the rest of its line to the right.
    if (text.size() < width) out.append(width - text.size(), ' ');
    out.append(text);
}

void WriteText(SeriesRun& run, std::string_view separator, std::string& out, const std::function<void()>& flushIfFull) {
    long number = 0;
    for (const Series& series : run.Set()) {
        out.append("Серія ").append(DecimalText(++number)).append(": Dmin = ");
        out.append(FormatFixed(series.LowerLimit, 3, separator))
            .append(" мм, Dmax = ")
            .append(FormatFixed(series.UpperLimit, 3, separator));
        out.append(" мм, партій: ").append(DecimalText(series.Points.size())).append("\n");
        for (const Stage& s : series.Stages) {
            out.append("  ").append(series::StageName(s.Label));
            out.append(": партії ").append(DecimalText(s.First + 1)).append("…").append(DecimalText(s.First + s.Count)).append("\n");
            for (const TextRow& row : series::StageRows(series, s, separator))
                out.append("    ").append(row.Name).append(": ").append(row.Value).append("\n");
            if (s.Charts != ChartStatus::Defined)
                out.append("    Контрольні межі і правила не визначені: ").append(series::ChartsMissing(s.Charts)).append("\n");
            // The heading is spaced by hand to the widths used below, 8, 8, 4, 14, 10 and 9
            // characters, then two blanks and 10 for the rules; change both together.
            out.append("       №   рядок   n   середнє, мм     S, мм        z  правила   ідентифікація\n");
            for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
                const series::PointRow row = series::RowOfPoint(series, i, separator);
                const SeriesRun::Source source = run.SourceOf(series.Points[i]);
                Column(out, row.Number, 8);
                Column(out, DecimalText(source.Line), 8);
                Column(out, row.N, 4);
                Column(out, row.Mean, 14);
                Column(out, row.S, 10);
                // For the dash, 11 less its 3 bytes leaves 8 blanks, and the dash makes 9
                // characters, the width a number gets.
                Column(out, row.Z, row.Z == "—" ? 11 : 9);  // "—" is one character of three bytes
                out.append("  ").append(row.Rules);
                // An empty text makes Column() write blanks only: 9 after the dash, 7 after three
                // bytes, 1 from ten bytes on. They fill the field to 10 characters or at least
                // keep the identification apart.
                Column(out, "", row.Rules == "—" ? 9 : row.Rules.size() < 10 ? 10 - row.Rules.size() : 1);
                AppendVisibleText(out, source.Identification);
                out.append("\n");
                flushIfFull();
            }
            // Without limits there are no rules to list, and saying that none was broken would
            // mislead.
            if (s.Charts != ChartStatus::Defined) continue;
            if (s.FlaggedPoints + s.SFlaggedPoints == 0) {
                out.append("    Порушень правил немає\n");
                continue;
            }
            out.append("    Партії з порушеннями правил:\n");
            // A second pass over the stage, which reads each flagged batch's source from the store
            // again, as the view got above is gone by now.
            for (std::size_t i = s.First; i < s.First + s.Count; ++i) {
                const Point& p = series.Points[i];
                if (p.Rules == 0 && !p.SOutside) continue;
                const SeriesRun::Source source = run.SourceOf(p);
                out.append("      № ").append(DecimalText(i + 1)).append(" «");
                AppendVisibleText(out, source.Identification);
                out.append("» (");
                AppendVisibleText(out, source.File);
                out.append(", рядок ").append(DecimalText(source.Line)).append("):\n");
                for (const std::string& words : series::RulesInWords(p.Rules, p.SOutside))
                    out.append("        ").append(words).append("\n");
                flushIfFull();
            }
        }
        out.append("\n");
    }
}

}  // namespace

void WriteSeries(Format format, SeriesRun& run, std::string_view separator, std::string& out, const std::function<void()>& flushIfFull) {
    switch (format) {
        case Format::Json:
            // JSON gets no separator, as a decimal comma would not be valid there.
            return WriteJson(run, out, flushIfFull);
        case Format::Csv:
            return WriteCsv(run, separator, out, flushIfFull);
        case Format::Text:
        case Format::Rows:  // refused with --control-charts by the options
            return WriteText(run, separator, out, flushIfFull);
    }
}

}  // namespace brv::report
