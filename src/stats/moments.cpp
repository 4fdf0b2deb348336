// Mean and mean with standard deviation of the selected pixels.
#include <orucv/stats.h>

#include <cmath>

#include "core/check.hpp"
#include "stats/reduce_kernels.hpp"
#include "stats/stat_checks.hpp"
#include "stats/stat_walk.hpp"

namespace oru::stats {
namespace {

// The mean is offered only in masked forms, so the mask is always passed to the walk.
template <class T, int C>
OruStatus mean(const T* src, int srcStep, const Oru8u* mask, int maskStep, RoiSize roi, int coi,
               Oru64f* pMean) {
  // Both the mask and pMean are required here, unlike in meanStdDev, where the outputs are
  // optional.
  ORU_CHECK(checkPointers(src, mask, pMean));
  ORU_CHECK((checkStatsArgs<T, C>(roi, {srcStep}, true, maskStep, coi)));
  // The third template argument is false here, while meanStdDev passes true and reads acc.s2.
  MomentAcc<T, true, false> acc;
  walkRows<T, C>(channel(src, coi), srcStep, nullptr, 0, mask, maskStep, roi.width, roi.height, acc);
  *pMean = acc.n ? acc.s1 / double(acc.n) : 0.0;
  // An empty selection yields a mean of 0.0 and still returns Ok.
  return oruStatusOk;
}

// This is a one-pass mean and population standard deviation, with a second pass for float sources
// when the spread is small against the mean.
template <class T, int C, bool Masked>
OruStatus meanStdDev(const T* src, int srcStep, const Oru8u* mask, int maskStep, RoiSize roi, int coi,
                     Oru64f* pMean, Oru64f* pStdDev) {
  // pMean and pStdDev are not checked, so either may be null, and the walk runs even when both are
  // null.
  if constexpr (Masked) ORU_CHECK(checkPointers(src, mask));
  else ORU_CHECK(checkPointers(src));
  ORU_CHECK((checkStatsArgs<T, C>(roi, {srcStep}, Masked, maskStep, coi)));
  const T* s = channel(src, coi);
  MomentAcc<T, Masked, true> acc;
  // Unmasked forms pass a null mask, which selects every pixel.
  walkRows<T, C>(s, srcStep, nullptr, 0, Masked ? mask : nullptr, maskStep, roi.width, roi.height, acc);
  // Both results stay 0 when no pixel is selected.
  double m = 0.0, sd = 0.0;
  if (acc.n > 0) {
    const double r = 1.0 / double(acc.n);
    m = r * acc.s1;
    // The variance is s2/n - m*m, taken as one fused operation so that m*m is not rounded
    // separately, and fabs absorbs a small negative rounding result. For example, values 1, 2, 3
    // give n=3, s1=6, s2=14, m=2, variance 14/3-4≈0.667 and sd≈0.816.
    sd = std::sqrt(std::fabs(std::fma(-m, m, r * acc.s2)));
    // A spread that is small against the mean loses digits in the one-pass formula;
    // float sources sum the squared deviations from the mean in a second pass.
    if constexpr (std::is_same_v<T, Oru32f>) {
      // This holds when sd < about 0.224*|m|; for example, values 1000 and 1001 give m=1000.5,
      // sd=0.5 and 50050 > 0.25, so the second pass runs. It runs only when pStdDev is requested.
      if (pStdDev && m * m * 0.05 > sd * sd) {
        DeviationAcc<Masked> dev;
        // The deviation walk is given the mean rounded to float.
        dev.mean = float(m);
        walkRows<T, C>(s, srcStep, nullptr, 0, Masked ? mask : nullptr, maskStep, roi.width, roi.height, dev);
        // The divisor is still n, so the result stays a population deviation over the same
        // selected pixels.
        sd = std::sqrt(dev.total() / double(acc.n));
      }
    }
  }
  if (pMean) *pMean = m;
  if (pStdDev) *pStdDev = sd;
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::stats

using namespace oru::stats;

// Six exported entry points are made per type: Mean in masked forms only, and Mean_StdDev in both
// unmasked and masked forms.
#define ORU_MEAN(t, T)                                                                          \
  ORU_EXPORT OruStatus oruiMean_##t##_C1MR(const T* pSrc, int srcStep, const Oru8u* pMask,      \
                                           int maskStep, RoiSize roiSize, Oru64f* pMean) {      \
    return mean<T, 1>(pSrc, srcStep, pMask, maskStep, roiSize, 1, pMean);                       \
  }                                                                                             \
  ORU_EXPORT OruStatus oruiMean_##t##_C3CMR(const T* pSrc, int srcStep, const Oru8u* pMask,     \
                                            int maskStep, RoiSize roiSize, int coi, Oru64f* pMean) { \
    return mean<T, 3>(pSrc, srcStep, pMask, maskStep, roiSize, coi, pMean);                     \
  }                                                                                             \
  ORU_EXPORT OruStatus oruiMean_StdDev_##t##_C1R(const T* pSrc, int srcStep, RoiSize roiSize,   \
                                                 Oru64f* pMean, Oru64f* pStdDev) {              \
    return meanStdDev<T, 1, false>(pSrc, srcStep, nullptr, 0, roiSize, 1, pMean, pStdDev);      \
  }                                                                                             \
  ORU_EXPORT OruStatus oruiMean_StdDev_##t##_C3CR(const T* pSrc, int srcStep, RoiSize roiSize,  \
                                                  int coi, Oru64f* pMean, Oru64f* pStdDev) {    \
    return meanStdDev<T, 3, false>(pSrc, srcStep, nullptr, 0, roiSize, coi, pMean, pStdDev);    \
  }                                                                                             \
  ORU_EXPORT OruStatus oruiMean_StdDev_##t##_C1MR(const T* pSrc, int srcStep, const Oru8u* pMask, \
                                                  int maskStep, RoiSize roiSize, Oru64f* pMean,  \
                                                  Oru64f* pStdDev) {                            \
    return meanStdDev<T, 1, true>(pSrc, srcStep, pMask, maskStep, roiSize, 1, pMean, pStdDev);  \
  }                                                                                             \
  ORU_EXPORT OruStatus oruiMean_StdDev_##t##_C3CMR(const T* pSrc, int srcStep, const Oru8u* pMask, \
                                                   int maskStep, RoiSize roiSize, int coi,       \
                                                   Oru64f* pMean, Oru64f* pStdDev) {            \
    return meanStdDev<T, 3, true>(pSrc, srcStep, pMask, maskStep, roiSize, coi, pMean, pStdDev); \
  }

// Eighteen entry points in all.
ORU_MEAN(8u, Oru8u)
ORU_MEAN(16u, Oru16u)
ORU_MEAN(32f, Oru32f)
