#include "C4.h"

#include <array>
#include <cstdlib>

namespace brv::series {
namespace {

Extended FromBits(ExtendedBits bits) {
#if BRV_SOFT_EXTENDED
    return SoftExtended::FromBits(bits);
#else
    return NativeFromBits(bits);
#endif
}

// c4(15) .. c4(25), each the extended value nearest to the formula, worked
// out in 60-digit decimal arithmetic from the gamma ratios' products
// (n even: prod 2j/(2j−1) / sqrt(pi); n odd: k prod (2j−1)/2j * sqrt(pi)).
constexpr std::array<ExtendedBits, MostSizes - FewestSizes + 1> C4Bits{{
    {0x3FFE, 0xFB7912AF3ECDB35Bu},  // 15: 0.98231617716265056333
    {0x3FFE, 0xFBC593A471D29D2Eu},  // 16: 0.98348353161584119415
    {0x3FFE, 0xFC089C9E343B70B9u},  // 17: 0.98450640547183155719
    {0x3FFE, 0xFC43D5274E3D898Eu},  // 18: 0.98541004380807897195
    {0x3FFE, 0xFC788798AADAAD71u},  // 19: 0.98621413686019351098
    {0x3FFE, 0xFCA7B96251F2AFABu},  // 20: 0.98693426752465529079
    {0x3FFE, 0xFCD23C1D656FCC8Du},  // 21: 0.98758292882615634419
    {0x3FFE, 0xFCF8B9C8DF1C8FBDu},  // 22: 0.98817025331583096729
    {0x3FFE, 0xFD1BBDB72FC3A576u},  // 23: 0.98870454523399916389
    {0x3FFE, 0xFD3BBB2C63B89D9Fu},  // 24: 0.98919267495850468102
    {0x3FFE, 0xFD591257F116A1DAu},  // 25: 0.98964037558570308389
}};

std::size_t Slot(int n) {
    if (n < FewestSizes || n > MostSizes) std::abort();  // a batch never has another size
    return static_cast<std::size_t>(n - FewestSizes);
}

}  // namespace

Extended C4(int n) { return FromBits(C4Bits[Slot(n)]); }

Extended WeightOf(int n) {
    const Extended c4 = C4(n);
    const Extended square = c4 * c4;
    return square / (Extended(1) - square);
}

}  // namespace brv::series
