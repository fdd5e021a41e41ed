#pragma once
// The narrow window interface through which the calculation stages caption,
// place and show result controls and read their current size. Controls are
// named as in the window ("Label95", "z3", "Image4", ...).
#include <string>
#include <string_view>

namespace brv {

class ResultView {
public:
    virtual ~ResultView() = default;
    virtual void SetCaption(std::string_view control, const std::string& caption) = 0;
    virtual int Left(std::string_view control) const = 0;
    // The current width; a label's follows its caption.
    virtual int Width(std::string_view control) const = 0;
    virtual void SetLeft(std::string_view control, int left) = 0;
    virtual void SetTop(std::string_view control, int top) = 0;
    virtual void Show(std::string_view control) = 0;
    // Whether the control's caption will ever be seen. A view that only
    // reports numbers declines the tick labels, so that their texts are not
    // formatted for nothing; a caption never decides a fault.
    virtual bool WantsCaption(std::string_view control) const {
        (void)control;
        return true;
    }
};

}  // namespace brv
