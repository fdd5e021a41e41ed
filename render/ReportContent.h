#pragma once
// What a report page shows of a batch's capability: the same rows and
// verdict as every other output, for the window's report and brv-report's.
#include <string_view>

#include "render/ReportPdf.h"
#include "stats/Capability.h"

namespace brv {

// Sets the page's capability rows and verdict line from the figures.
void SetCapability(ReportPage& page, const Capability& capability, std::string_view separator);

}  // namespace brv
