// Standard deviation of a fixed window at every output position, read from an integral pair.
#include <orucv/stats.h>

#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "core/check.hpp"
#include "stats/stat_walk.hpp"

namespace oru::stats {
namespace {

// Difference of four integral values (c0 - c1) - (c2 - c3): in single precision for float
// integrals, modulo 2^32 for 32-bit integer ones (a window sum is exact even when the
// integral wrapped). A 32-bit squared integral's window sum is a sum of squares, hence
// read as unsigned.
inline float diff4(float c0, float c1, float c2, float c3) { return (c0 - c1) - (c2 - c3); }
inline double diff4(double c0, double c1, double c2, double c3) { return (c0 - c1) - (c2 - c3); }
inline int32_t diff4(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
  return int32_t((uint32_t(c0) - uint32_t(c1)) - (uint32_t(c2) - uint32_t(c3)));
}
inline double sqrWindow(double q) { return q; }
inline double sqrWindow(int32_t q) { return double(uint32_t(q)); }

// Round to nearest (ties to even) whatever the caller's rounding mode, saturate to int32.
inline int32_t roundSat(float v) {
  if (!(v >= 0.0f)) return 0;  // v is never negative; NaN cannot arise from integer input
  if (v >= 2147483648.0f) return INT32_MAX;
  return int32_t(_mm_cvtss_f32(_mm_round_ss(_mm_setzero_ps(), _mm_set_ss(v),
                                            _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)));
}

// Window corners relative to an output position, as (row, column) integral offsets.
struct Corners {
  int64_t r[4], c[4];
  double area;
};
// Upright: top-left, top-right, bottom-left, bottom-right.
Corners uprightCorners(Rect k) {
  return {{k.y, k.y, int64_t(k.y) + k.height, int64_t(k.y) + k.height},
          {k.x, int64_t(k.x) + k.width, k.x, int64_t(k.x) + k.width},
          double(int64_t(k.width) * k.height)};
}
// Tilted: the rotated rectangle's top, right, left and bottom corners. Top row r, columns
// c - 1 and c; w steps down-right and h steps down-left; 2 * w * h pixel positions.
Corners tiltedCorners(Rect k) {
  const int64_t r = k.y, c = k.x, w = k.width, h = k.height;
  return {{r, r + w, r + h, r + w + h}, {c, c + w, c - h, c + w - h}, 2.0 * double(w * h)};
}

template <class S, class Q, class D>
void rectStdDev(const S* src, int srcStep, const Q* sqr, int sqrStep, D* dst, int dstStep, RoiSize roi,
                const Corners& k, float scale) {
  const double a = 1.0 / k.area;
  for (int y = 0; y < roi.height; ++y) {
    const S* sr[4];
    const Q* qr[4];
    for (int i = 0; i < 4; ++i) {
      sr[i] = rowAt(src, srcStep, y + k.r[i]) + k.c[i];
      qr[i] = rowAt(sqr, sqrStep, y + k.r[i]) + k.c[i];
    }
    D* out = reinterpret_cast<D*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(dstStep) * y);
    for (int x = 0; x < roi.width; ++x) {
      const double m = a * double(diff4(sr[0][x], sr[1][x], sr[2][x], sr[3][x]));
      const double q = sqrWindow(diff4(qr[0][x], qr[1][x], qr[2][x], qr[3][x]));
      // The square of the mean is the fused product, as in the masked standard deviation.
      float v = float(std::fma(-m, m, a * q));
      if (v < 0.0f) v = 0.0f;
      const float sd = std::sqrt(v);
      if constexpr (std::is_same_v<D, float>) out[x] = sd;
      else out[x] = roundSat(sd * scale);
    }
  }
}

template <class S, class Q, class D, bool Tilted>
OruStatus entry(const S* src, int srcStep, const Q* sqr, int sqrStep, D* dst, int dstStep, RoiSize roi,
                Rect rect, int scaleFactor) {
  ORU_CHECK(checkPointers(src, sqr, dst));
  ORU_CHECK(checkRoi(roi));
  // The rightmost integral column read is rect.x + width - 1 + rect.width (both forms).
  const int64_t cols = int64_t(rect.x) + roi.width + rect.width;
  ORU_CHECK(checkStep(cols * int64_t(sizeof(S)), srcStep));
  ORU_CHECK(checkStep(cols * int64_t(sizeof(Q)), sqrStep));
  ORU_CHECK(checkStep(int64_t(roi.width) * int64_t(sizeof(D)), dstStep));
  ORU_CHECK(checkStepMultiple(sizeof(Q), sqrStep));
  ORU_CHECK(checkStepMultiple(4, dstStep, srcStep));
  // The tilted window's left corner lies rect.height columns left of its top corner.
  const int64_t left = Tilted ? int64_t(rect.x) - rect.height : rect.x;
  if (left < 0 || rect.y < 0 || rect.width < 1 || rect.height < 1) return oruStatusBadSize;
  // 2^-scaleFactor; beyond +-160 the float scale is 0 or infinite anyway.
  const int sf = scaleFactor < -160 ? -160 : (scaleFactor > 160 ? 160 : scaleFactor);
  const float scale = std::ldexp(1.0f, -sf);
  rectStdDev(src, srcStep, sqr, sqrStep, dst, dstStep, roi, Tilted ? tiltedCorners(rect) : uprightCorners(rect),
             scale);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::stats

using namespace oru::stats;

#define ORU_RECT_STDDEV(pre, tilted)                                                               \
  ORU_EXPORT OruStatus orui##pre##RectStdDev_32f_C1R(const Oru32f* pSrc, int srcStep,              \
                                                     const Oru64f* pSqr, int sqrStep, Oru32f* pDst, \
                                                     int dstStep, RoiSize roiSize, Rect rect) {    \
    return entry<Oru32f, Oru64f, Oru32f, tilted>(pSrc, srcStep, pSqr, sqrStep, pDst, dstStep,      \
                                                 roiSize, rect, 0);                                \
  }                                                                                                \
  ORU_EXPORT OruStatus orui##pre##RectStdDev_32s32f_C1R(const Oru32s* pSrc, int srcStep,           \
                                                        const Oru64f* pSqr, int sqrStep,           \
                                                        Oru32f* pDst, int dstStep, RoiSize roiSize, \
                                                        Rect rect) {                               \
    return entry<Oru32s, Oru64f, Oru32f, tilted>(pSrc, srcStep, pSqr, sqrStep, pDst, dstStep,      \
                                                 roiSize, rect, 0);                                \
  }                                                                                                \
  ORU_EXPORT OruStatus orui##pre##RectStdDev_32s_C1RSfs(const Oru32s* pSrc, int srcStep,           \
                                                        const Oru32s* pSqr, int sqrStep,           \
                                                        Oru32s* pDst, int dstStep, RoiSize roiSize, \
                                                        Rect rect, int scaleFactor) {              \
    return entry<Oru32s, Oru32s, Oru32s, tilted>(pSrc, srcStep, pSqr, sqrStep, pDst, dstStep,      \
                                                 roiSize, rect, scaleFactor);                      \
  }

ORU_RECT_STDDEV(, false)
ORU_RECT_STDDEV(Tilted, true)
