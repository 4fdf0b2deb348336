// Minimum and maximum of the selected pixels with the first position of each.
#include <orucv/stats.h>

#include "core/check.hpp"
#include "stats/reduce_kernels.hpp"
#include "stats/stat_checks.hpp"
#include "stats/stat_walk.hpp"

namespace oru::stats {
namespace {

// Leftmost selected pixel of row y equal to v (the row is known to hold one).
template <class T, int C>
int firstInRow(const T* src, int srcStep, const Oru8u* mask, int maskStep, int width, int y, T v) {
  const T* r = rowAt(src, srcStep, y);
  // A null mask row selects every pixel of the row.
  const Oru8u* mr = mask ? rowAt(mask, maskStep, y) : nullptr;
  // Scanning x upward makes the first match the leftmost one; the stride of C elements stays on
  // the channel that src already points at.
  for (int x = 0; x < width; ++x)
    if ((!mr || mr[x] != 0) && r[ptrdiff_t(x) * C] == v) return x;
  // Reached only when no selected pixel of the row equals v, and the column then falls back to 0.
  return 0;
}

// The accumulator yields the extreme values and a row for each, and the column is then found by
// rescanning that row; the masked form also works out whether anything was selected, so that it
// can return a warning.
template <class T, int C, bool Masked>
OruStatus minMax(const T* src, int srcStep, const Oru8u* mask, int maskStep, RoiSize roi, int coi,
                 Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex) {
  // The masked forms also require the mask pointer.
  if constexpr (Masked) ORU_CHECK(checkPointers(src, mask));
  else ORU_CHECK(checkPointers(src));
  ORU_CHECK((checkStatsArgs<T, C>(roi, {srcStep}, Masked, maskStep, coi)));
  // Requesting no output at all skips the walk: the masked forms then report NothingDone and the
  // unmasked ones report Ok.
  const bool anyValue = pMinVal || pMaxVal, anyIndex = pMinIndex || pMaxIndex;
  if (!anyValue && !anyIndex) return Masked ? oruStatusNothingDone : oruStatusOk;

  // The three-channel forms pass the caller's coi, and the single-channel forms pass 1.
  const T* s = channel(src, coi);
  // Unmasked forms pass a null mask so that walkRows and firstInRow select every pixel.
  const Oru8u* m = Masked ? mask : nullptr;
  MinMaxAcc<T, Masked> acc;
  // A null second source with step 0 gives a single-image walk.
  walkRows<T, C>(s, srcStep, nullptr, 0, m, maskStep, roi.width, roi.height, acc);
  // No selected pixel (or only NaN pixels): 0 values at (0, 0).
  Point minAt{0, 0}, maxAt{0, 0};
  float minV = 0.0f, maxV = 0.0f;
  if (acc.found) {
    // For example, if the reported min row holds [5, 2, 7, 2] with every pixel selected and gmin
    // is 2, the column found is 1.
    minAt = {firstInRow<T, C>(s, srcStep, m, maskStep, roi.width, acc.minRow, acc.gmin), acc.minRow};
    maxAt = {firstInRow<T, C>(s, srcStep, m, maskStep, roi.width, acc.maxRow, acc.gmax), acc.maxRow};
    // The value at the reported position (for floats: +0 and -0 compare equal).
    minV = float(rowAt(s, srcStep, minAt.y)[ptrdiff_t(minAt.x) * C]);
    // Converting to float is exact for 8u and for 16u values up to 65535.
    maxV = float(rowAt(s, srcStep, maxAt.y)[ptrdiff_t(maxAt.x) * C]);
  }
  // Each output is optional and is written only when its pointer is non-null.
  if (pMinVal) *pMinVal = minV;
  if (pMaxVal) *pMaxVal = maxV;
  if (pMinIndex) *pMinIndex = minAt;
  if (pMaxIndex) *pMaxIndex = maxAt;
  // The unmasked forms return Ok even when nothing was found.
  if constexpr (!Masked) return oruStatusOk;

  // Warning 1 exactly when nothing was found, told apart from a genuine extremum at (0, 0)
  // or a genuine 0 value through the mask.
  if (anyIndex) {
    // The min index is used when requested, otherwise the max index, and both are (0, 0) when
    // nothing was found.
    const Point p = pMinIndex ? minAt : maxAt;
    if (p.x != 0 || p.y != 0) return oruStatusOk;
    // An index of (0, 0) can only be a genuine extremum if pixel (0, 0) is selected, so a zero
    // mask byte there means that nothing was found.
    return mask[0] == 0 ? oruStatusNothingDone : oruStatusOk;
  }
  // Without indices, a nonzero requested value proves a find; when every requested value is 0, the
  // mask has to be scanned.
  if ((pMinVal && minV != 0.0f) || (pMaxVal && maxV != 0.0f)) return oruStatusOk;
  // This full mask pass runs only in the ambiguous all-zero case, and the first selected byte ends
  // it with Ok.
  for (int y = 0; y < roi.height; ++y) {
    const Oru8u* mr = rowAt(mask, maskStep, y);
    for (int x = 0; x < roi.width; ++x)
      if (mr[x] != 0) return oruStatusOk;
  }
  // The mask selects no pixel of the ROI.
  return oruStatusNothingDone;
}

}  // namespace
}  // namespace oru::stats

using namespace oru::stats;

// Four exported entry points are made per type: unmasked single channel, unmasked three channel
// with a coi, and the two masked counterparts.
#define ORU_MINMAX(t, T)                                                                          \
  ORU_EXPORT OruStatus oruiMinMaxIndx_##t##_C1R(const T* pSrc, int srcStep, RoiSize roiSize,      \
                                                Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, \
                                                Point* pMaxIndex) {                               \
    return minMax<T, 1, false>(pSrc, srcStep, nullptr, 0, roiSize, 1, pMinVal, pMaxVal, pMinIndex, \
                               pMaxIndex);                                                        \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiMinMaxIndx_##t##_C3CR(const T* pSrc, int srcStep, RoiSize roiSize,     \
                                                 int coi, Oru32f* pMinVal, Oru32f* pMaxVal,       \
                                                 Point* pMinIndex, Point* pMaxIndex) {            \
    return minMax<T, 3, false>(pSrc, srcStep, nullptr, 0, roiSize, coi, pMinVal, pMaxVal,         \
                               pMinIndex, pMaxIndex);                                             \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiMinMaxIndx_##t##_C1MR(const T* pSrc, int srcStep, const Oru8u* pMask,  \
                                                 int maskStep, RoiSize roiSize, Oru32f* pMinVal,  \
                                                 Oru32f* pMaxVal, Point* pMinIndex,               \
                                                 Point* pMaxIndex) {                              \
    return minMax<T, 1, true>(pSrc, srcStep, pMask, maskStep, roiSize, 1, pMinVal, pMaxVal,       \
                              pMinIndex, pMaxIndex);                                              \
  }                                                                                               \
  ORU_EXPORT OruStatus oruiMinMaxIndx_##t##_C3CMR(const T* pSrc, int srcStep, const Oru8u* pMask, \
                                                  int maskStep, RoiSize roiSize, int coi,         \
                                                  Oru32f* pMinVal, Oru32f* pMaxVal,               \
                                                  Point* pMinIndex, Point* pMaxIndex) {           \
    return minMax<T, 3, true>(pSrc, srcStep, pMask, maskStep, roiSize, coi, pMinVal, pMaxVal,     \
                              pMinIndex, pMaxIndex);                                              \
  }

// Twelve entry points in all, four for each of the three pixel types.
ORU_MINMAX(8u, Oru8u)
ORU_MINMAX(16u, Oru16u)
ORU_MINMAX(32f, Oru32f)
