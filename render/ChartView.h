#pragma once
// The result controls of the window without a window: every control over the
// chart and the four result value labels, with the caption, place, size and
// visibility a calculation gives them, exactly as the window's controls would
// have them. The chart renderer and the report page draw from it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ResultView.h"
#include "render/ChartLayout.h"

namespace brv {

class ChartView : public ResultView {
public:
    enum class Widths {
        // A caption set by a calculation is measured as the window's label
        // measures it (CaptionWidth), so every Left is the window's.
        Measured,
        // Nothing will be drawn: captions set by a calculation (tick labels,
        // result values) are not measured and their Width reads 0, so the tick
        // labels' Left is not the window's (it never faults). The zone
        // captions' widths, fixed texts, are exact in both modes.
        NumbersOnly,
    };

    struct Control {
        std::string_view Name;
        bool Picture;         // Image4; the others are labels
        FontClass Size;       // a label's font
        std::string Caption;  // UTF-8; empty for the picture
        int Left, Top, Width, Height;
        bool Visible;
    };

    // Captions are measured from the compiled-in fonts' advance widths; no
    // font needs to be loaded.
    explicit ChartView(Widths widths = Widths::Measured);

    // Back to the layout's captions and places, everything hidden: the state
    // of a window that has just opened, for the next batch.
    void Reset();

    // The chart controls in stacking order (bottom to top, as ChartControls()),
    // then Label95, Label79, Label80 and Label81 (as ResultValueLabels()).
    const std::vector<Control>& Controls() const { return controls_; }
    // The control of that name; a name the layout lacks stops the program.
    const Control& operator[](std::string_view name) const { return controls_[Index(name)]; }

    // ResultView
    void SetCaption(std::string_view control, const std::string& caption) override;
    int Left(std::string_view control) const override;
    int Width(std::string_view control) const override;
    void SetLeft(std::string_view control, int left) override;
    void SetTop(std::string_view control, int top) override;
    void Show(std::string_view control) override;

private:
    std::size_t Index(std::string_view name) const;

    Widths widths_;
    std::vector<Control> controls_;
};

}  // namespace brv
