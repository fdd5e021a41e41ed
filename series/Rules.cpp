/*
 * Tests a series' points one at a time against eight run rules and supplies the rules' texts.
 * RuleCheck keeps run lengths, the last mean and direction, and the sides of the newest five
 * points between calls, so Next must get each point once, in series order.
 */
#include "Rules.h"

#include <algorithm>

namespace brv::series {
namespace {

int Side(double z, double beyond) { return z > beyond ? 1 : z < -beyond ? -1 : 0; }

// Whether at least `needed` of the first `window` sides are +1, or at least that many −1.
bool ManyOnOneSide(const std::array<std::int8_t, 5>& sides, int window, int needed) {
    const auto first = sides.begin(), last = sides.begin() + window;
    return std::count(first, last, std::int8_t{1}) >= needed || std::count(first, last, std::int8_t{-1}) >= needed;
}

}  // namespace

std::uint8_t RuleCheck::Next(double mean, double z) {
    std::uint8_t rules = 0;
    const auto flag = [&rules](int rule, bool met) {
        // Rule r sets bit r - 1: rules 2 and 3 together give 6.
        if (met) rules |= static_cast<std::uint8_t>(1u << (rule - 1));
    };
    ++points_;

    flag(1, z > 3 || z < -3);

    // A z of exactly 0 ends both runs.
    positive_ = z > 0 ? positive_ + 1 : 0;
    negative_ = z < 0 ? negative_ + 1 : 0;
    flag(2, positive_ >= 9 || negative_ >= 9);

    const int direction = points_ == 1 ? 0 : mean > lastMean_ ? 1 : mean < lastMean_ ? -1 : 0;
    rises_ = direction > 0 ? rises_ + 1 : 0;
    falls_ = direction < 0 ? falls_ + 1 : 0;
    // Five rises in a row link six points, hence 5 here for a rule of 6.
    flag(3, rises_ >= 5 || falls_ >= 5);

    // An equal mean resets the count to 0, and the next change starts again at 1; thirteen
    // alternating steps link fourteen points.
    alternating_ = direction == 0 ? 0 : direction == -lastDirection_ ? alternating_ + 1 : 1;
    lastDirection_ = direction;
    flag(4, alternating_ >= 13);

    // The newest point first.
    std::copy_backward(beyond2_.begin(), beyond2_.end() - 1, beyond2_.end());
    // Copied from the back because the ranges overlap; a forward copy would spread the first side
    // over the array.
    std::copy_backward(beyond1_.begin(), beyond1_.end() - 1, beyond1_.end());
    beyond2_[0] = static_cast<std::int8_t>(Side(z, 2));
    beyond1_[0] = static_cast<std::int8_t>(Side(z, 1));
    // Waits for a full window, then counts sides wherever they stand: z of 2.5, 2.3 and 0 still
    // flags the third point.
    flag(5, points_ >= 3 && ManyOnOneSide(beyond2_, 3, 2));
    flag(6, points_ >= 5 && ManyOnOneSide(beyond1_, 5, 4));

    // A z of exactly 1 or -1 ends both the inside and the outside run.
    inside_ = z < 1 && z > -1 ? inside_ + 1 : 0;
    outside_ = z > 1 || z < -1 ? outside_ + 1 : 0;
    flag(7, inside_ >= 15);
    flag(8, outside_ >= 8);

    lastMean_ = mean;
    return rules;
}

std::string_view RuleText(int rule) {
    switch (rule) {
        case 1:
            return "точка за контрольною межею (|z| > 3)";
        case 2:
            return "9 точок поспіль по один бік від центральної лінії";
        case 3:
            return "6 точок поспіль неухильно зростають або спадають";
        case 4:
            return "14 точок поспіль почергово зростають і спадають";
        case 5:
            return "2 з 3 точок поспіль далі за 2σ з одного боку";
        case 6:
            return "4 з 5 точок поспіль далі за 1σ з одного боку";
        case 7:
            return "15 точок поспіль ближче за 1σ до центральної лінії";
        case 8:
            return "8 точок поспіль далі за 1σ від центральної лінії";
        default:
            return "";
    }
}

// Has no rule number, since Next receives no S and its mask has no bit for it.
std::string_view SRuleText() { return "S за контрольною межею карти S"; }

}  // namespace brv::series
