#include "TextSource.h"

namespace brv::files {

std::string_view Prefixed::Next() {
    if (!given_) {
        given_ = true;
        if (!text_.empty()) return text_;
    } else if (!text_.empty()) {
        std::string().swap(text_);  // the caller is done with it
    }
    return rest_.Next();
}

}  // namespace brv::files
