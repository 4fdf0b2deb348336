// 3x3 peak picking on a response image: positive peaks equal their neighbourhood maximum,
// non-positive ones its minimum, and |p| exceeds the threshold. Peaks are reported in
// raster order until the caller's array is full.
#include <immintrin.h>
#include <orucv/feature_corner.h>

#include <cmath>

#include "core/check.hpp"

namespace oru::peaks {
namespace {

constexpr float kFloatTie = 1.1754944e-38f;  // |p - extreme| at most this counts as equal

// Vector traits: 8 lanes of float or int32.
struct F32 {
  using T = float;
  static __m256i load(const float* p) { return _mm256_castps_si256(_mm256_loadu_ps(p)); }
  // Extremes that skip NaN neighbours: the accumulator (never NaN, it starts at p) is kept
  // when the neighbour is NaN.
  static __m256i max(__m256i acc, __m256i v) {
    return _mm256_castps_si256(_mm256_max_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(acc)));
  }
  static __m256i min(__m256i acc, __m256i v) {
    return _mm256_castps_si256(_mm256_min_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(acc)));
  }
  // Lanes with |p| > threshold, p > 0, and |p - e| within the tie tolerance.
  static __m256i above(__m256i p, float thr) {
    const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_castsi256_ps(p));
    return _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_set1_ps(thr), _CMP_GT_OQ));
  }
  static __m256i positive(__m256i p) {
    return _mm256_castps_si256(_mm256_cmp_ps(_mm256_castsi256_ps(p), _mm256_setzero_ps(), _CMP_GT_OQ));
  }
  static __m256i equal(__m256i p, __m256i e) {
    const __m256 d = _mm256_sub_ps(_mm256_castsi256_ps(p), _mm256_castsi256_ps(e));
    const __m256 a = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), d);
    return _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_set1_ps(kFloatTie), _CMP_LE_OQ));
  }
  // Scalar forms of the same tests.
  static float smax(float acc, float v) { return v > acc ? v : acc; }
  static float smin(float acc, float v) { return v < acc ? v : acc; }
  static bool sabove(float p, float thr) { return std::fabs(p) > thr; }
  static bool sequal(float p, float e) { return std::fabs(p - e) <= kFloatTie; }
};

struct S32 {
  using T = int32_t;
  static __m256i load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static __m256i max(__m256i acc, __m256i v) { return _mm256_max_epi32(acc, v); }
  static __m256i min(__m256i acc, __m256i v) { return _mm256_min_epi32(acc, v); }
  // |p| > thr in 64-bit terms: always for a negative threshold, else p > thr or p < -thr.
  static __m256i above(__m256i p, int32_t thr) {
    if (thr < 0) return _mm256_set1_epi32(-1);
    const __m256i t = _mm256_set1_epi32(thr);
    return _mm256_or_si256(_mm256_cmpgt_epi32(p, t), _mm256_cmpgt_epi32(_mm256_set1_epi32(-thr), p));
  }
  static __m256i positive(__m256i p) { return _mm256_cmpgt_epi32(p, _mm256_setzero_si256()); }
  static __m256i equal(__m256i p, __m256i e) { return _mm256_cmpeq_epi32(p, e); }
  static int32_t smax(int32_t acc, int32_t v) { return v > acc ? v : acc; }
  static int32_t smin(int32_t acc, int32_t v) { return v < acc ? v : acc; }
  static bool sabove(int32_t p, int32_t thr) { return std::llabs(int64_t(p)) > int64_t(thr); }
  static bool sequal(int32_t p, int32_t e) { return p == e; }
};

template <class V, class T>
OruStatus findPeaks(const T* src, int32_t srcStep, RoiSize roi, T threshold, Point* peaks, int32_t maxCount,
                    int32_t* count, int32_t selector, int32_t border, uint8_t* buffer) {
  ORU_CHECK(checkPointers(src, peaks, count, buffer));
  if (roi.width < 1 || roi.height < 1 || maxCount < 1 || border < 1 || border > roi.width / 2 ||
      border > roi.height / 2)
    return oruStatusBadSize;
  if (srcStep / 4 < roi.width) return oruStatusBadStep;
  ORU_CHECK(checkStepMultiple(4, srcStep));
  // The selector is taken as unsigned: 0 square, 1 cross, anything else (negatives too) fails.
  if (uint32_t(selector) > 1) return oruStatusBadArgument;

  *count = 0;
  const bool square = selector == 0;
  auto row = [&](int64_t y) { return reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + y * srcStep); };
  int32_t n = 0;
  for (int64_t y = border; y < roi.height - border; ++y) {
    const T* up = row(y - 1);
    const T* mid = row(y);
    const T* dn = row(y + 1);
    const int64_t end = roi.width - border;
    int64_t x = border;
    // Neighbours are always inside the ROI (border >= 1), so whole vectors need x + 9 <= width.
    for (; x + 8 <= end; x += 8) {
      const __m256i p = V::load(mid + x);
      __m256i hi = p, lo = p;
      auto take = [&](const T* q) {
        const __m256i v = V::load(q);
        hi = V::max(hi, v);
        lo = V::min(lo, v);
      };
      take(mid + x - 1), take(mid + x + 1), take(up + x), take(dn + x);
      if (square) take(up + x - 1), take(up + x + 1), take(dn + x - 1), take(dn + x + 1);
      const __m256i pos = V::positive(p);
      const __m256i eq = _mm256_blendv_epi8(V::equal(p, lo), V::equal(p, hi), pos);
      unsigned bits = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(eq, V::above(p, threshold)))));
      while (bits) {
        peaks[n] = Point{int32_t(x + __builtin_ctz(bits)), int32_t(y)};
        *count = ++n;
        if (n == maxCount) return oruStatusOk;
        bits &= bits - 1;
      }
    }
    for (; x < end; ++x) {
      const T p = mid[x];
      T hi = p, lo = p;
      auto take = [&](T v) { hi = V::smax(hi, v), lo = V::smin(lo, v); };
      take(mid[x - 1]), take(mid[x + 1]), take(up[x]), take(dn[x]);
      if (square) take(up[x - 1]), take(up[x + 1]), take(dn[x - 1]), take(dn[x + 1]);
      const bool eq = p > T(0) ? V::sequal(p, hi) : V::sequal(p, lo);
      if (eq && V::sabove(p, threshold)) {
        peaks[n] = Point{int32_t(x), int32_t(y)};
        *count = ++n;
        if (n == maxCount) return oruStatusOk;
      }
    }
  }
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::peaks

using namespace oru;
using namespace oru::peaks;

ORU_EXPORT OruStatus oruiFindPeaks3x3_32f_C1R(const Oru32f* pSrc, int32_t srcStep, RoiSize roiSize,
                                              Oru32f threshold, Point* pPeak, int32_t maxPeakCount,
                                              int32_t* pPeakCount, int32_t norm, int32_t border, Oru8u* pBuffer) {
  return findPeaks<F32>(pSrc, srcStep, roiSize, threshold, pPeak, maxPeakCount, pPeakCount, norm, border, pBuffer);
}

ORU_EXPORT OruStatus oruiFindPeaks3x3_32s_C1R(const Oru32s* pSrc, int32_t srcStep, RoiSize roiSize,
                                              Oru32s threshold, Point* pPeak, int32_t maxPeakCount,
                                              int32_t* pPeakCount, int32_t norm, int32_t border, Oru8u* pBuffer) {
  return findPeaks<S32>(pSrc, srcStep, roiSize, threshold, pPeak, maxPeakCount, pPeakCount, norm, border, pBuffer);
}

// ((32 * width + 160) rounded down to a multiple of 128) + 32 bytes.
ORU_EXPORT OruStatus oruiFindPeaks3x3GetBufferSize_32f_C1R(int32_t roiWidth, int32_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  if (roiWidth < 1) return oruStatusBadSize;
  const int64_t size = ((32 * int64_t(roiWidth) + 160) & ~int64_t(127)) + 32;
  ORU_CHECK(checkSizeResult(size));
  *pBufferSize = int32_t(size);
  return oruStatusOk;
}
