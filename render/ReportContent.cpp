#include "ReportContent.h"

#include "stats/CapabilityText.h"

namespace brv {
namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void SetCapability(ReportPage& page, const Capability& capability, std::string_view separator) {
    page.Capability.clear();
    for (const TextRow& row : CapabilityRows(capability, separator)) page.Capability.emplace_back(Utf8(row.Name), Utf8(row.Value));
    // The caution, when there is one, on a line of its own under the verdict.
    std::string verdict = ShownVerdictText(capability, separator);
    const std::string caution = ShownNormalityCaution(capability, separator);
    if (!caution.empty()) verdict.append("\n").append(caution);
    page.Verdict = Utf8(verdict);
}

}  // namespace brv
