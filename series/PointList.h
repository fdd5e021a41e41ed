#pragma once
// A growing list of a series' points whose memory stays close to what the
// points take: a small series grows as a vector, a long one in blocks that
// are never moved, so that no growth holds an old and a new copy at once.
#include <cstddef>
#include <memory>
#include <vector>

namespace brv::series {

template <class T>
class BlockList {
public:
    static constexpr std::size_t BlockSize = 4096;

    void push_back(const T& value) {
        if (size_ < BlockSize) {
            if (first_.size() == first_.capacity()) first_.reserve(std::min(BlockSize, std::max<std::size_t>(8, 2 * first_.capacity())));
            first_.push_back(value);
        } else {
            const std::size_t offset = size_ % BlockSize;
            if (offset == 0) blocks_.push_back(std::make_unique<T[]>(BlockSize));
            blocks_.back()[offset] = value;
        }
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return i < BlockSize ? first_[i] : blocks_[i / BlockSize - 1][i % BlockSize]; }
    const T& operator[](std::size_t i) const { return i < BlockSize ? first_[i] : blocks_[i / BlockSize - 1][i % BlockSize]; }
    T& back() { return (*this)[size_ - 1]; }

private:
    std::vector<T> first_;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace brv::series
