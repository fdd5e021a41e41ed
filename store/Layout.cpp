/*
 * Turns a batch's sizes into the single text a row keeps and back again, and puts a filter's time
 * bounds into the form the store compares. SplitSizes undoes JoinSizes for a list of at least one
 * size when no size holds ';'.
 */
#include "store/Layout.h"

#include <utility>

namespace brv::store {

std::string JoinSizes(const std::vector<std::string>& sizes) {
    std::string joined;
    for (const std::string& size : sizes) {
        // Comparing addresses keeps an empty first size: "" and "5" join as ";5", not as "5".
        if (!joined.empty() || &size != &sizes.front()) joined += ';';
        joined += size;
    }
    return joined;
}

void SplitSizes(std::string_view joined, std::vector<std::string>& sizes) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = joined.find(';', start);
        const std::string_view size = joined.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (count < sizes.size())
            sizes[count].assign(size);
        else
            sizes.emplace_back(size);
        ++count;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Drops the sizes left over from a longer batch read before.
    sizes.resize(count);
}

bool CanonicalBounds(const Filter& filter, std::string& from, std::string& before, Error& error) {
    for (const auto& [given, canonical] : {std::pair{&filter.AddedFrom, &from}, std::pair{&filter.AddedBefore, &before}}) {
        *canonical = given->empty() ? std::string() : CanonicalTime(*given);
        if (!given->empty() && canonical->empty()) {
            error.Kind = Failure::BadTime;
            error.Reason = *given;
            return false;
        }
    }
    return true;
}

}  // namespace brv::store
