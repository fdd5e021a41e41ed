#pragma once
// The error box's text for a floating-point fault that ended a handler, as
// the window and the page show it.
#include <string>
#include <string_view>

namespace brv::form {

// The fault's text with a full stop appended when it ends in a character
// sorting after '.', as a letter does: "Floating point overflow.". Every
// character beyond ASCII sorts after it, as each byte of its UTF-8 form does.
inline std::string ErrorBoxText(std::string_view what) {
    std::string text(what);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace brv::form
