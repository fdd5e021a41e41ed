/*
 * Copies two groups of controls out of the layout table, each once on first use, and then hands
 * out the same lists. The order of the names becomes the order of the list.
 */
#include "ChartLayout.h"

namespace brv {
namespace {

template <std::size_t N>
std::vector<ChartControl> FromLayout(const std::array<std::string_view, N>& names) {
    std::vector<ChartControl> list;
    for (std::string_view name : names) {
        // Each name must exist in the layout table, as the result is dereferenced directly.
        const form::Control& c = *form::Find(name);
        list.push_back(
            {std::string(c.Name), c.Kind == form::ControlKind::Picture, c.Left, c.Top, c.Height, std::string(c.Caption), c.Font});
    }
    return list;
}

}  // namespace

const std::vector<ChartControl>& ChartControls() {
    static const std::vector<ChartControl> controls = FromLayout(form::ChartControlNames);
    return controls;
}

const std::vector<ChartControl>& ResultValueLabels() {
    static const std::vector<ChartControl> labels = FromLayout(form::ResultValueNames);
    return labels;
}

}  // namespace brv
