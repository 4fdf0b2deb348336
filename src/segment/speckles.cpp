// Speckle marking: regions of pixels joined through 4-neighbours that differ by at most
// maxDiff (pixels equal to speckleValue belong to none); every region of at most
// maxSpeckleSize pixels is overwritten with speckleValue.
#include <orucv/segment.h>

#include <cmath>
#include <algorithm>
#include <cstring>

#include "core/check.hpp"
#include "segment/scanfill.hpp"
#include "segment/union_find.hpp"

namespace oru::seg {
namespace {

// |p - q| <= maxDiff without overflow (integers widened, floats in float).
template <class T>
inline bool near(T p, T q, T maxDiff) {
  if constexpr (std::is_floating_point_v<T>) return std::fabs(p - q) <= maxDiff;
  else return std::abs(int32_t(p) - int32_t(q)) <= int32_t(maxDiff);
}

constexpr int64_t speckleBufferBytes(int64_t w, int64_t h) {
  return w * h >= kTooManyPixels ? INT64_MAX : 13 * w * h + 64;
}

// Regions are found in two passes: runs of joined pixels get provisional labels that
// union-find merges with the joined pixels of the row above while their sizes are
// counted; then every pixel of a region of at most maxSpeckleSize pixels is overwritten.
// This marks exactly the regions a raster-order region growing marks, since a region
// is a speckle or not by its size alone. All comparisons see the values from before
// the call: nothing is written until the regions are complete.
//
// Buffer (from its first 4-byte boundary): the int32 label of every pixel, then the
// parents and the sizes, w * h + 1 int32 each (a run without a joined pixel above
// creates a label, so there are at most w * h labels): 12 * w * h + 11 bytes.
template <class T>
OruStatus markSpeckles(T* img, int32_t step, RoiSize roi, T speckleValue, int32_t maxSpeckleSize, T maxDiff,
                       int32_t norm, uint8_t* buf) {
  ORU_CHECK(checkPointers(img, buf));
  ORU_CHECK(checkRoi(roi));
  // The step is checked like every other in-place image: a short step would make the
  // walk leave the caller's image.
  ORU_CHECK(checkStepFor<T>(roi.width, step));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(step));
  if (norm != oruNormInf) return oruStatusBadNorm;
  ORU_CHECK(checkSizeResult(speckleBufferBytes(roi.width, roi.height)));  // no buffer can be sized

  const int32_t w = roi.width, h = roi.height;
  const int64_t n = int64_t(w) * h;
  auto* labels = reinterpret_cast<int32_t*>(alignUp(buf, 4));
  UnionFind uf(labels + n);
  int32_t* size = labels + 2 * n + 1;
  size[0] = 0;  // label 0: speckleValue pixels, never rewritten
  auto* bytes = reinterpret_cast<uint8_t*>(img);
  auto rowPtr = [&](int32_t y) { return reinterpret_cast<T*>(bytes + ptrdiff_t(y) * step); };

  for (int32_t y = 0; y < h; ++y) {
    const T* row = rowPtr(y);
    const T* up = y > 0 ? rowPtr(y - 1) : nullptr;
    int32_t* lab = labels + int64_t(y) * w;
    const int32_t* labUp = lab - w;
    int32_t x = 0;
    while (x < w) {
      if (row[x] == speckleValue) {
        lab[x++] = 0;
        continue;
      }
      const int32_t x0 = x;
      for (++x; x < w && !(row[x] == speckleValue) && near(row[x - 1], row[x], maxDiff); ++x) {
      }
      int32_t r = 0;
      if (up) {
        int32_t last = 0;
        for (int32_t i = x0; i < x; ++i) {
          const int32_t u = labUp[i];
          if (u == 0 || u == last || !near(up[i], row[i], maxDiff)) continue;
          last = u;
          r = r ? uf.unite(r, u) : uf.find(u);
        }
      }
      if (!r) {
        r = uf.create();
        size[r] = 0;
      }
      size[r] += x - x0;
      std::fill(lab + x0, lab + x, r);
    }
  }

  // Region sizes at the roots, then one flag per label: 1 for a speckle.
  uf.flatten();
  const int32_t* parent = uf.parents();
  for (int32_t i = 1; i <= uf.count(); ++i)
    if (parent[i] != i) size[parent[i]] += size[i];
  for (int32_t i = 1; i <= uf.count(); ++i)
    size[i] = parent[i] == i ? int32_t(size[i] <= maxSpeckleSize) : size[parent[i]];  // parent < i: already a flag

  for (int32_t y = 0; y < h; ++y) {
    T* row = rowPtr(y);
    const int32_t* lab = labels + int64_t(y) * w;
    for (int32_t x = 0; x < w; ++x)
      if (size[lab[x]]) row[x] = speckleValue;
  }
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::seg

ORU_EXPORT OruStatus oruiMarkSpecklesGetBufferSize(RoiSize roiSize, DataType dataType, int32_t numChannels,
                                                   int32_t* pBufferSize) {
  using namespace oru;
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>(dataType)));
  if (numChannels != 1) return oruStatusBadNumChannels;
  const int64_t n = seg::speckleBufferBytes(roiSize.width, roiSize.height);
  ORU_CHECK(checkSizeResult(n));
  *pBufferSize = int32_t(n);
  return oruStatusOk;
}

#define ORU_SPECKLES(tag, T)                                                                         \
  ORU_EXPORT OruStatus oruiMarkSpeckles_##tag##_C1IR(T* pSrcDst, int32_t srcDstStep, RoiSize roiSize,    \
                                                     T speckleValue, int32_t maxSpeckleSize, T maxDiff, \
                                                     NormType norm, uint8_t* pBuffer) {               \
    return oru::seg::markSpeckles<T>(pSrcDst, srcDstStep, roiSize, speckleValue, maxSpeckleSize, maxDiff, \
                                     norm, pBuffer);                                                  \
  }
ORU_SPECKLES(8u, Oru8u)
ORU_SPECKLES(16u, Oru16u)
ORU_SPECKLES(16s, Oru16s)
ORU_SPECKLES(32f, Oru32f)
