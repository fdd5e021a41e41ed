#pragma once
// Nelson's eight rules on the X̄ chart, point by point: each flags the last
// point of every run of consecutive points that meets it (a run of ten
// points on one side flags its ninth and tenth). z is the point's distance
// from the centre line in its own sigma, (x̄ − X̿) / (σ̂ / √n).
//   1  |z| > 3
//   2  nine in a row with z > 0, or nine with z < 0
//   3  six in a row steadily rising or falling: five strict rises (or falls) of x̄
//   4  fourteen in a row alternating: thirteen non-zero differences of x̄ of alternating sign
//   5  two of three in a row with z > 2, or two of three with z < −2
//   6  four of five in a row with z > 1, or four of five with z < −1
//   7  fifteen in a row with |z| < 1
//   8  eight in a row with |z| > 1 (either side)
// A run never reaches back past Reset (the start of a stage).
#include <array>
#include <cstdint>
#include <string_view>

namespace brv::series {

inline constexpr int RuleCount = 8;

// Bit k − 1 of a rule set stands for rule k.
constexpr bool HasRule(std::uint8_t rules, int rule) { return (rules >> (rule - 1) & 1) != 0; }

class RuleCheck {
public:
    // The rules the point (its mean and z) closes a run of.
    std::uint8_t Next(double mean, double z);
    // A new chart: no run reaches back before the next point.
    void Reset() { *this = RuleCheck(); }

private:
    long points_ = 0;
    double lastMean_ = 0;
    int positive_ = 0, negative_ = 0;  // rule 2
    int rises_ = 0, falls_ = 0;        // rule 3
    int alternating_ = 0;              // rule 4: differences in the alternating run
    int lastDirection_ = 0;            // the sign of the last difference
    int inside_ = 0, outside_ = 0;     // rules 7 and 8
    // Rules 5 and 6: the last five points' sides beyond 2 and beyond 1 (+1, −1 or 0).
    std::array<std::int8_t, 5> beyond2_{}, beyond1_{};
};

// The rule in words, for people: "2 з 3 точок поспіль за 2σ з одного боку".
std::string_view RuleText(int rule);

// The S chart's rule in words.
std::string_view SRuleText();

}  // namespace brv::series
