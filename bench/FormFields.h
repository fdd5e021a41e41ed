#pragma once
// The input fields of the benchmarks: the window's default texts (D1..D25,
// an identification typed in, Dmin, Dmax), every field enabled.
#include <array>
#include <string>

#include "input/InputFields.h"

namespace brv::bench {

inline const std::array<std::u32string, 28> FormTexts{
    U"20,10", U"20,20", U"20,20", U"20,30", U"20,30", U"20,30", U"20,35", U"20,35", U"20,35", U"20,35",
    U"20,40", U"20,40", U"20,40", U"20,45", U"20,45", U"20,45", U"20,50", U"20,50", U"20,60", U"20,60",
    U"20,70", U"20,75", U"20,80", U"21,00", U"20,55", U"Партія 7", U"20,00", U"20,70"};

class FormFields : public InputFields {
public:
    FormFields() { color_.fill(clWindow); }
    std::u32string Text(int f) const override { return FormTexts[static_cast<std::size_t>(f - 1)]; }
    bool Enabled(int) const override { return true; }
    TColor Color(int f) const override { return color_[static_cast<std::size_t>(f)]; }
    void SetColor(int f, TColor c) override { color_[static_cast<std::size_t>(f)] = c; }

private:
    std::array<TColor, 29> color_{};
};

}  // namespace brv::bench
