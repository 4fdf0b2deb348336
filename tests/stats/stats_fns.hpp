// The masked-statistics entries of one element type, for typed tests.
#pragma once

#include <orucv.h>

namespace statfns {

// Declared but never defined, so naming Fns<T> for an element type without a STAT_FNS
// specialization below fails to compile; only Oru8u, Oru16u and Oru32f get one.
template <class T>
struct Fns;

// Pastes the suffix t into each entry name, so one expansion gathers that type's mean, standard
// deviation, extrema and norm entries as constexpr function pointers. Each norm array holds the
// Inf, L1 and L2 entries in that order, the same order as statref::Kind's enumerators. The array
// element type is taken from the Inf entry through decltype, so the L1 and L2 entries must share
// its exact signature or the initializer will not compile.
#define STAT_FNS(t, T)                                                              \
  template <>                                                                       \
  struct Fns<T> {                                                                   \
    static constexpr auto meanC1M = oruiMean_##t##_C1MR;                            \
    static constexpr auto meanC3M = oruiMean_##t##_C3CMR;                           \
    static constexpr auto sdC1 = oruiMean_StdDev_##t##_C1R;                         \
    static constexpr auto sdC3 = oruiMean_StdDev_##t##_C3CR;                        \
    static constexpr auto sdC1M = oruiMean_StdDev_##t##_C1MR;                       \
    static constexpr auto sdC3M = oruiMean_StdDev_##t##_C3CMR;                      \
    static constexpr auto mmC1 = oruiMinMaxIndx_##t##_C1R;                          \
    static constexpr auto mmC3 = oruiMinMaxIndx_##t##_C3CR;                         \
    static constexpr auto mmC1M = oruiMinMaxIndx_##t##_C1MR;                        \
    static constexpr auto mmC3M = oruiMinMaxIndx_##t##_C3CMR;                       \
    static constexpr decltype(&oruiNorm_Inf_##t##_C1MR) normC1[3] = {               \
        oruiNorm_Inf_##t##_C1MR, oruiNorm_L1_##t##_C1MR, oruiNorm_L2_##t##_C1MR};   \
    static constexpr decltype(&oruiNorm_Inf_##t##_C3CMR) normC3[3] = {              \
        oruiNorm_Inf_##t##_C3CMR, oruiNorm_L1_##t##_C3CMR, oruiNorm_L2_##t##_C3CMR}; \
    static constexpr decltype(&oruiNormDiff_Inf_##t##_C1MR) diffC1[3] = {           \
        oruiNormDiff_Inf_##t##_C1MR, oruiNormDiff_L1_##t##_C1MR,                    \
        oruiNormDiff_L2_##t##_C1MR};                                                \
    static constexpr decltype(&oruiNormDiff_Inf_##t##_C3CMR) diffC3[3] = {          \
        oruiNormDiff_Inf_##t##_C3CMR, oruiNormDiff_L1_##t##_C3CMR,                  \
        oruiNormDiff_L2_##t##_C3CMR};                                               \
    static constexpr decltype(&oruiNormRel_Inf_##t##_C1MR) relC1[3] = {            \
        oruiNormRel_Inf_##t##_C1MR, oruiNormRel_L1_##t##_C1MR,                      \
        oruiNormRel_L2_##t##_C1MR};                                                 \
    static constexpr decltype(&oruiNormRel_Inf_##t##_C3CMR) relC3[3] = {           \
        oruiNormRel_Inf_##t##_C3CMR, oruiNormRel_L1_##t##_C3CMR,                    \
        oruiNormRel_L2_##t##_C3CMR};                                                \
  };

// The t argument must be the suffix spelled in the entry names, such as 8u, and T its element
// type; the macro is undefined right after these three uses so it does not leak into files that
// include this header.
STAT_FNS(8u, Oru8u)
STAT_FNS(16u, Oru16u)
STAT_FNS(32f, Oru32f)
#undef STAT_FNS

}  // namespace statfns
