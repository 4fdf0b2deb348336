// Masked norms of an image, of a difference and of a difference relative to the second image.
#include <orucv/stats.h>

#include <cmath>
#include <cstring>

#include "core/check.hpp"
#include "stats/reduce_kernels.hpp"
#include "stats/stat_checks.hpp"
#include "stats/stat_walk.hpp"

namespace oru::stats {
namespace {

// The L2 accumulator holds a sum of squares, so its root is taken here, while Inf and L1 values
// are returned as accumulated. For example, differences 3 and 4 accumulate 25, which gives 5.
template <Norm K>
double finish(double v) {
  return K == Norm::L2 ? std::sqrt(v) : v;
}

template <class T, int C, Norm K>
OruStatus norm(const T* src, int srcStep, const Oru8u* mask, int maskStep, RoiSize roi, int coi,
               Oru64f* pValue) {
  // Every form in this file is masked, and the mask and pValue are both required.
  ORU_CHECK(checkPointers(src, mask, pValue));
  ORU_CHECK((checkStatsArgs<T, C>(roi, {srcStep}, true, maskStep, coi)));
  NormAcc<T, K, false> acc;
  // A null second source with step 0 makes a single-image walk.
  walkRows<T, C>(channel(src, coi), srcStep, nullptr, 0, mask, maskStep, roi.width, roi.height, acc);
  *pValue = finish<K>(acc.value());
  return oruStatusOk;
}

// The norm of the pixelwise difference of two images of the same size, read on the same channel of
// each.
template <class T, int C, Norm K>
OruStatus normDiff(const T* src1, int src1Step, const T* src2, int src2Step, const Oru8u* mask,
                   int maskStep, RoiSize roi, int coi, Oru64f* pValue) {
  ORU_CHECK(checkPointers(src1, src2, mask, pValue));
  // Both source steps are validated against the one ROI.
  ORU_CHECK((checkStatsArgs<T, C>(roi, {src1Step, src2Step}, true, maskStep, coi)));
  NormAcc<T, K, true> acc;
  // Both images are offset to the same coi and walked in step with the mask.
  walkRows<T, C>(channel(src1, coi), src1Step, channel(src2, coi), src2Step, mask, maskStep, roi.width,
                 roi.height, acc);
  *pValue = finish<K>(acc.value());
  return oruStatusOk;
}

// Two values, acc.num and acc.den, are gathered in one walk and then divided.
template <class T, int C, Norm K>
OruStatus normRel(const T* src1, int src1Step, const T* src2, int src2Step, const Oru8u* mask,
                  int maskStep, RoiSize roi, int coi, Oru64f* pValue) {
  ORU_CHECK(checkPointers(src1, src2, mask, pValue));
  ORU_CHECK((checkStatsArgs<T, C>(roi, {src1Step, src2Step}, true, maskStep, coi)));
  RelNormAcc<T, K> acc;
  walkRows<T, C>(channel(src1, coi), src1Step, channel(src2, coi), src2Step, mask, maskStep, roi.width,
                 roi.height, acc);
  // num and den are used only after the walk, so that the zero test below sees the complete sums.
  const double num = acc.num.value(), den = acc.den.value();
  // Only an exactly zero denominator is special; a tiny nonzero one still divides.
  if (den == 0.0) {
    // A positive numerator gives +infinity, while zero or NaN (NaN > 0 is false) falls through to
    // the NaN result.
    if (num > 0.0) {
      *pValue = HUGE_VAL;
    } else {
      // 0/0 (or a NaN numerator): the quiet NaN with the sign bit set.
      const uint64_t bits = 0xFFF8000000000000ull;
      // The bit pattern is copied into the double so that the sign bit survives as stored.
      std::memcpy(pValue, &bits, sizeof bits);
    }
    // Both zero-denominator results return this warning instead of Ok.
    return oruStatusZeroDenominator;
  }
  *pValue = K == Norm::L2 ? std::sqrt(num / den) : num / den;
  // For L2 the root of the ratio of sums of squares is taken; for example, num=9 and den=36 give
  // 0.5.
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::stats

using namespace oru::stats;

// Six exported entry points are made per norm kind and type: Norm, NormDiff and NormRel, each in
// single-channel and coi forms.
#define ORU_NORM_TYPE(n, K, t, T)                                                                 \
  ORU_EXPORT OruStatus oruiNorm_##n##_##t##_C1MR(const T* pSrc, int srcStep, const Oru8u* pMask,  \
                                                 int maskStep, RoiSize roiSize, Oru64f* pValue) { \
    return norm<T, 1, K>(pSrc, srcStep, pMask, maskStep, roiSize, 1, pValue);                     \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiNorm_##n##_##t##_C3CMR(const T* pSrc, int srcStep, const Oru8u* pMask, \
                                                  int maskStep, RoiSize roiSize, int coi,         \
                                                  Oru64f* pValue) {                               \
    return norm<T, 3, K>(pSrc, srcStep, pMask, maskStep, roiSize, coi, pValue);                   \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiNormDiff_##n##_##t##_C1MR(const T* pSrc1, int src1Step, const T* pSrc2, \
                                                     int src2Step, const Oru8u* pMask,            \
                                                     int maskStep, RoiSize roiSize, Oru64f* pValue) { \
    return normDiff<T, 1, K>(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, roiSize, 1, pValue); \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiNormDiff_##n##_##t##_C3CMR(const T* pSrc1, int src1Step, const T* pSrc2, \
                                                      int src2Step, const Oru8u* pMask,           \
                                                      int maskStep, RoiSize roiSize, int coi,     \
                                                      Oru64f* pValue) {                           \
    return normDiff<T, 3, K>(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, roiSize, coi,     \
                             pValue);                                                             \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiNormRel_##n##_##t##_C1MR(const T* pSrc1, int src1Step, const T* pSrc2, \
                                                    int src2Step, const Oru8u* pMask,             \
                                                    int maskStep, RoiSize roiSize, Oru64f* pValue) { \
    return normRel<T, 1, K>(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, roiSize, 1, pValue); \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiNormRel_##n##_##t##_C3CMR(const T* pSrc1, int src1Step, const T* pSrc2, \
                                                     int src2Step, const Oru8u* pMask,            \
                                                     int maskStep, RoiSize roiSize, int coi,      \
                                                     Oru64f* pValue) {                            \
    return normRel<T, 3, K>(pSrc1, src1Step, pSrc2, src2Step, pMask, maskStep, roiSize, coi,      \
                            pValue);                                                              \
  }

// This expands one norm kind over the 8u, 16u and 32f types.
#define ORU_NORM(n, K)                   \
  ORU_NORM_TYPE(n, K, 8u, Oru8u)         \
  ORU_NORM_TYPE(n, K, 16u, Oru16u)       \
  ORU_NORM_TYPE(n, K, 32f, Oru32f)

// Three norm kinds times three types times six forms give 54 entry points.
ORU_NORM(Inf, Norm::Inf)
ORU_NORM(L1, Norm::L1)
ORU_NORM(L2, Norm::L2)
