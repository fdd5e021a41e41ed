#include "TextSource.h"

namespace brv::files {

std::string_view Replay::Next() {
    if (recording_) {
        if (recorded_ >= bound_) return {};
        const std::string_view piece = source_.Next();
        if (piece.empty()) return {};
        recorded_ += piece.size();
        return pieces_.emplace_back(piece);
    }
    if (replayed_ < pieces_.size()) return pieces_[replayed_++];
    if (!pieces_.empty()) pieces_ = {};  // the caller is done with the last piece
    return source_.Next();
}

void Replay::Rewind() {
    recording_ = false;
    replayed_ = 0;
}

}  // namespace brv::files
