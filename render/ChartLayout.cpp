#include "ChartLayout.h"

namespace brv {

const std::vector<ChartControl>& ChartControls() {
    static const std::vector<ChartControl> controls = [] {
        std::vector<ChartControl> list;
        for (int k = 0; k <= 10; ++k) {
            std::string name = "z";
            name += std::to_string(k);  // not "z" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
            list.push_back({name, false, 56 + 32 * k, 384, 13, name, FontClass::Small});
        }
        list.push_back({"Label82", false, 272, 471, 20, "T", FontClass::Large});
        list.push_back({"Label83", false, 272, 412, 18, "ε", FontClass::Large});
        list.push_back({"Label84", false, 424, 474, 16, "виправний брак", FontClass::Medium});
        list.push_back({"Label85", false, 48, 474, 16, "невиправний брак", FontClass::Medium});
        list.push_back({"Label86", false, 1088, 377, 20, "D", FontClass::Large});
        list.push_back({"Label87", false, 1100, 381, 13, ", мм", FontClass::Small});
        list.push_back({"Label99", false, 224, 498, 16, "придатні деталі", FontClass::Medium});
        list.push_back({"Image4", true, 152, 168, 13, "", FontClass::Small});
        return list;
    }();
    return controls;
}

const std::vector<ChartControl>& ResultValueLabels() {
    static const std::vector<ChartControl> labels{
        {"Label95", false, 120, 45, 20, "= 0,999 мм", FontClass::Large},
        {"Label79", false, 89, 48, 20, "= 52,512 мм", FontClass::Large},
        {"Label80", false, 151, 56, 20, "= 0,9999 мм", FontClass::Large},
        {"Label81", false, 123, 48, 20, "= 0,9999 мм", FontClass::Large},
    };
    return labels;
}

}  // namespace brv
