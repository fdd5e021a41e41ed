#include "CapabilityText.h"

#include <charconv>
#include <cmath>

#include "stats/FormatFixed.h"

namespace brv {
namespace {

std::string Count(int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// "0,0123 % (123,4 ppm)"
std::string ShareText(double share, std::string_view separator) {
    if (std::isnan(share)) return std::string(NotDefinedText);
    std::string text = FormatFixed(Extended{share} * 100, 4, separator);
    text.append(" % (").append(FormatFixed(Extended{share} * 1'000'000, 1, separator)).append(" ppm)");
    return text;
}

}  // namespace

std::string FigureText(double value, int decimals, std::string_view separator) {
    if (std::isnan(value)) return std::string(NotDefinedText);
    if (std::isinf(value)) return value > 0 ? "∞" : "-∞";
    return FormatFixed(value, decimals, separator);
}

std::vector<TextRow> CapabilityRows(const Capability& c, std::string_view separator) {
    std::vector<TextRow> rows;
    rows.reserve(7);
    rows.push_back({"Індекс продуктивності процесу Pp", FigureText(c.Pp, IndexDecimals, separator)});
    rows.push_back({"Індекс продуктивності процесу Ppk", FigureText(c.Ppk, IndexDecimals, separator)});
    std::string interval = FigureText(c.PpkLow, IndexDecimals, separator);
    if (!std::isnan(c.PpkLow) || !std::isnan(c.PpkHigh)) interval.append(" … ").append(FigureText(c.PpkHigh, IndexDecimals, separator));
    rows.push_back({"Ppk, довірчий інтервал 95 %", interval});
    rows.push_back({"Очікувана частка нижче Dmin", ShareText(c.ShareBelow, separator)});
    rows.push_back({"Очікувана частка вище Dmax", ShareText(c.ShareAbove, separator)});
    std::string counts(NotDefinedText);
    if (c.Status != CapabilityStatus::LimitsNotOrdered) {
        counts = Count(c.CountBelow);
        counts.append(" / ").append(Count(c.CountWithin)).append(" / ").append(Count(c.CountAbove));
    }
    rows.push_back({"Деталей нижче Dmin / у межах / вище Dmax", counts});
    std::string normality(NotDefinedText);
    if (!std::isnan(c.Normality.W)) {
        normality = "W = ";
        normality.append(FigureText(c.Normality.W, 4, separator)).append("; p ");
        // A p-value below the last shown place is not zero: say so.
        if (c.Normality.P < 0.00005)
            normality.append("< 0").append(separator).append("0001");
        else
            normality.append("= ").append(FigureText(c.Normality.P, 4, separator));
    }
    rows.push_back({"Нормальність (Шапіро–Уілк)", normality});
    return rows;
}

}  // namespace brv
