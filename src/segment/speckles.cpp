// Speckle marking: regions of pixels joined through 4-neighbours that differ by at most
// maxDiff are numbered in raster order of their first pixel; a region of at most
// maxSpeckleSize pixels is overwritten with speckleValue.
#include <orucv/segment.h>

#include <cmath>
#include <cstring>

#include "core/check.hpp"
#include "segment/scanfill.hpp"

namespace oru::seg {
namespace {

// |p - q| <= maxDiff without overflow (integers widened, floats in float).
template <class T>
inline bool near(T p, T q, T maxDiff) {
  if constexpr (std::is_floating_point_v<T>) return std::fabs(p - q) <= maxDiff;
  else return std::abs(int32_t(p) - int32_t(q)) <= int32_t(maxDiff);
}

constexpr int64_t speckleBufferBytes(int64_t w, int64_t h) { return 13 * w * h + 64; }

// Buffer (from its first 64-byte boundary): a stack of (x, y) pairs for every pixel, the
// int32 region map, one flag byte per region number.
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

  const int32_t w = roi.width, h = roi.height;
  const int64_t n = int64_t(w) * h;
  uint8_t* base = alignUp(buf, 64);
  auto* stack = reinterpret_cast<int32_t*>(base);
  auto* region = reinterpret_cast<int32_t*>(base + 8 * n);
  uint8_t* speckle = base + 12 * n;
  std::memset(region, 0, size_t(n) * sizeof(int32_t));

  auto* bytes = reinterpret_cast<uint8_t*>(img);
  auto pixel = [&](int32_t x, int32_t y) -> T& { return reinterpret_cast<T*>(bytes + ptrdiff_t(y) * step)[x]; };

  int32_t r = 1;
  for (int32_t y = 0; y < h; ++y) {
    T* row = &pixel(0, y);
    int32_t* rrow = region + int64_t(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      if (rrow[x] != 0) {
        if (speckle[rrow[x] - 1]) row[x] = speckleValue;
        continue;
      }
      if (row[x] == speckleValue) continue;
      // Grow region r from its first pixel; pixels before it in raster order are all
      // numbered or equal to speckleValue, so no comparison sees an overwritten pixel.
      rrow[x] = r;
      int64_t top = 0;
      int32_t count = 1;
      stack[0] = x, stack[1] = y;
      top = 1;
      while (top > 0) {
        --top;
        const int32_t px = stack[2 * top], py = stack[2 * top + 1];
        const T p = pixel(px, py);
        auto visit = [&](int32_t qx, int32_t qy) {
          int32_t& q = region[int64_t(qy) * w + qx];
          if (q != 0) return;
          const T v = pixel(qx, qy);
          if (v == speckleValue || !near(p, v, maxDiff)) return;
          q = r;
          ++count;
          stack[2 * top] = qx, stack[2 * top + 1] = qy;
          ++top;
        };
        if (px + 1 < w) visit(px + 1, py);
        if (px > 0) visit(px - 1, py);
        if (py > 0) visit(px, py - 1);
        if (py + 1 < h) visit(px, py + 1);
      }
      const bool isSpeckle = count <= maxSpeckleSize;
      speckle[r - 1] = isSpeckle ? 1 : 0;
      if (isSpeckle) row[x] = speckleValue;
      ++r;
    }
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
