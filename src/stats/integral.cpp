// Upright, squared and tilted integral images.
#include <orucv/stats.h>

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "core/check.hpp"
#include "stats/stat_walk.hpp"

namespace oru::stats {
namespace {

template <class T>
T* rowAtMut(T* base, ptrdiff_t step, int y) {
  return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(base) + step * y);
}

template <class T>
void fillRow(T* dst, int n, T v) {
  for (int i = 0; i < n; ++i) dst[i] = v;
}

// Eight source bytes as 32-bit lanes, squared when Sq.
template <bool Sq>
__m256i load8(const Oru8u* p) {
  int64_t bits;
  std::memcpy(&bits, p, 8);
  const __m256i x = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(bits));
  return Sq ? _mm256_mullo_epi32(x, x) : x;
}

// Prefix sums of eight 32-bit lanes, built from shifts within 64-bit lanes and in-lane
// shuffles. prefix8 returns the inclusive prefix and the lanes' total (broadcast); the
// caller adds its running sum, so the loop-carried chain is a single add per 8 pixels.
inline __m256i prefix8(__m256i x, __m256i& total) {
  const __m256i z = _mm256_setzero_si256();
  x = _mm256_add_epi32(x, _mm256_slli_epi64(x, 32));                                  // a, a+b, c, c+d
  x = _mm256_add_epi32(x, _mm256_blend_epi32(z, _mm256_shuffle_epi32(x, 0x50), 0xCC));  // in-lane prefix of 4
  const __m256i lo = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(3));
  const __m256i hi = _mm256_permutevar8x32_epi32(x, _mm256_set1_epi32(7));
  total = _mm256_add_epi32(lo, hi);
  return _mm256_add_epi32(x, _mm256_blend_epi32(z, lo, 0xF0));
}

// Inclusive prefix of eight bytes as 32-bit lanes without the carry into the upper four:
// each group of four bytes is broadcast to four lanes and multiplied by triangular
// 0/1 weights (maddubs + madd), so lane k holds the sum of bytes 4*(k/4) .. k.
inline __m256i groupPrefix8(const Oru8u* p) {
  const __m256i b = _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3,  //
                                          4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7);
  const __m256i tri = _mm256_setr_epi8(1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1,  //
                                       1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1);
  const __m256i w = _mm256_maddubs_epi16(_mm256_shuffle_epi8(b, spread), tri);
  return _mm256_madd_epi16(w, _mm256_set1_epi16(1));
}
// Full prefix of eight bytes and their total (broadcast).
inline __m256i prefixBytes8(const Oru8u* p, __m256i& total) {
  const __m256i d = groupPrefix8(p);
  const __m256i lo = _mm256_permutevar8x32_epi32(d, _mm256_set1_epi32(3));
  const __m256i hi = _mm256_permutevar8x32_epi32(d, _mm256_set1_epi32(7));
  total = _mm256_add_epi32(lo, hi);
  return _mm256_add_epi32(d, _mm256_blend_epi32(_mm256_setzero_si256(), lo, 0xF0));
}

// Prefix sums of 16 bytes as two vectors of eight 32-bit lanes: q0 holds the inclusive
// prefix of bytes 0..7, q1 that of bytes 8..15 alone; t0 and t1 broadcast their last lanes.
// The in-lane scan runs in 16-bit lanes, exact since eight bytes sum to at most 2040.
inline void prefixBytes16(const Oru8u* p, __m256i& q0, __m256i& q1, __m256i& t0, __m256i& t1) {
  __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
  x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi16(x, z), hi = _mm256_unpackhi_epi16(x, z);
  q0 = _mm256_permute2x128_si256(lo, hi, 0x20);
  q1 = _mm256_permute2x128_si256(lo, hi, 0x31);
  const __m256i last = _mm256_set1_epi32(7);
  t0 = _mm256_permutevar8x32_epi32(q0, last);
  t1 = _mm256_permutevar8x32_epi32(q1, last);
}

// One integral row of an 8-bit source row: out[x + 1] = above[x + 1] + s(x), s the running
// sum of src (or src^2). 32-bit integer outputs wrap (unsigned arithmetic).
// The output is larger than the mid-level cache at common sizes and the row is bound by
// fetching its lines for ownership; each 16 outputs (one line) fetch the same column of
// `next`, the following output row, for writing. `next` stays inside the image: the last
// row passes its own row.
template <bool Sq>
void rowInt(const Oru8u* src, const uint32_t* above, uint32_t* out, const uint32_t* next, int w) {
  int i = 0;
  __m256i run = _mm256_setzero_si256(), q0, q1, t0, t1;
  for (; i + 16 <= w; i += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(next + 1 + i), _MM_HINT_ET0);
    if constexpr (Sq) {
      q0 = prefix8(load8<true>(src + i), t0);
      q1 = prefix8(load8<true>(src + i + 8), t1);
    } else {
      prefixBytes16(src + i, q0, q1, t0, t1);
    }
    const __m256i run1 = _mm256_add_epi32(run, t0);
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 1 + i));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 9 + i));
    const __m256i o0 = _mm256_add_epi32(_mm256_add_epi32(a0, run), q0);
    const __m256i o1 = _mm256_add_epi32(_mm256_add_epi32(a1, run1), q1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + i), o0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 9 + i), o1);
    run = _mm256_add_epi32(run1, t1);
  }
  uint32_t s = uint32_t(_mm256_cvtsi256_si32(run));
  for (; i < w; ++i) {
    s += Sq ? uint32_t(src[i]) * src[i] : src[i];
    out[1 + i] = above[1 + i] + s;
  }
}

// Float outputs of an 8-bit source: the single-precision running sum holds exact integers
// while it stays below 2^24, so it equals the integer prefix converted; longer rows take
// the plain sequential single-precision sum.
void rowFloat8u(const Oru8u* src, const float* above, float* out, const float* next, int w) {
  int i = 0;
  if (int64_t(w) * 255 < (int64_t(1) << 24)) {
    __m256i run = _mm256_setzero_si256(), total;
    for (; i + 8 <= w; i += 8) {
      if ((i & 15) == 0) _mm_prefetch(reinterpret_cast<const char*>(next + 1 + i), _MM_HINT_ET0);
      const __m256i p = _mm256_add_epi32(prefixBytes8(src + i, total), run);
      run = _mm256_add_epi32(run, total);
      const __m256 a = _mm256_loadu_ps(above + 1 + i);
      _mm256_storeu_ps(out + 1 + i, _mm256_add_ps(a, _mm256_cvtepi32_ps(p)));
    }
    float s = float(_mm256_cvtsi256_si32(run));
    for (; i < w; ++i) {
      s += float(src[i]);
      out[1 + i] = above[1 + i] + s;
    }
    return;
  }
  float s = 0.0f;
  for (; i < w; ++i) {
    s += float(src[i]);
    out[1 + i] = above[1 + i] + s;
  }
}

// Double squared outputs: the running sum of squares is an exact integer, held in 32 bits
// while it cannot exceed 2^31 (rows up to 33025 pixels), else in 64 bits.
void rowSqr64f(const Oru8u* src, const double* above, double* out, const double* next, int w) {
  int i = 0;
  if (int64_t(w) * 65025 <= INT32_MAX) {
    __m256i run = _mm256_setzero_si256(), total;
    for (; i + 8 <= w; i += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(next + 1 + i), _MM_HINT_ET0);
      const __m256i p = _mm256_add_epi32(prefix8(load8<true>(src + i), total), run);
      run = _mm256_add_epi32(run, total);
      const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(p));
      const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(p, 1));
      _mm256_storeu_pd(out + 1 + i, _mm256_add_pd(_mm256_loadu_pd(above + 1 + i), lo));
      _mm256_storeu_pd(out + 5 + i, _mm256_add_pd(_mm256_loadu_pd(above + 5 + i), hi));
    }
    int64_t s = _mm256_cvtsi256_si32(run);
    for (; i < w; ++i) {
      s += int64_t(src[i]) * src[i];
      out[1 + i] = above[1 + i] + double(s);
    }
    return;
  }
  int64_t s = 0;
  for (; i < w; ++i) {
    s += int64_t(src[i]) * src[i];
    out[1 + i] = above[1 + i] + double(s);
  }
}

// Float source: plain sequential single-precision running sum.
void rowFloat32f(const float* src, const float* above, float* out, int w) {
  float s = 0.0f;
  for (int i = 0; i < w; ++i) {
    s += src[i];
    out[1 + i] = above[1 + i] + s;
  }
}

// Walks the rows: output row 0 is val, output row y + 1 is built from row y. Row kernels
// may also take the row after the one they write (the last row gets its own) as a
// prefetch target.
template <class Out, class Row>
void upright(const void* src, int srcStep, Out* dst, int dstStep, RoiSize roi, Out val, Row row) {
  fillRow(dst, roi.width + 1, val);
  for (int y = 0; y < roi.height; ++y) {
    Out* out = rowAtMut(dst, dstStep, y + 1);
    out[0] = val;
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(srcStep) * y;
    if constexpr (std::is_invocable_v<Row, const uint8_t*, const Out*, Out*, const Out*, int>)
      row(s, rowAtMut(dst, dstStep, y), out, y + 1 < roi.height ? rowAtMut(dst, dstStep, y + 2) : out,
          roi.width);
    else
      row(s, rowAtMut(dst, dstStep, y), out, roi.width);
  }
}

void integral32s(const Oru8u* src, int srcStep, Oru32s* dst, int dstStep, RoiSize roi, Oru32s val,
                 bool sq) {
  auto* d = reinterpret_cast<uint32_t*>(dst);
  if (sq) upright(src, srcStep, d, dstStep, roi, uint32_t(val), rowInt<true>);
  else upright(src, srcStep, d, dstStep, roi, uint32_t(val), rowInt<false>);
}
void integral32f(const Oru8u* src, int srcStep, Oru32f* dst, int dstStep, RoiSize roi, Oru32f val) {
  upright(src, srcStep, dst, dstStep, roi, val, rowFloat8u);
}
void sqr64f(const Oru8u* src, int srcStep, Oru64f* sqr, int sqrStep, RoiSize roi, Oru64f valSqr) {
  upright(src, srcStep, sqr, sqrStep, roi, valSqr, rowSqr64f);
}

// ---- Tilted integral ----------------------------------------------------------------------
//
// T[r][x] = val + sum of src[j][i] with i - j >= x - r + 1 and i + j <= x + r - 2: the
// upside-down triangle whose lowest row r - 2 holds columns x - 1 and x, one column wider
// on each side per row upwards, clipped to the image. Row r follows from rows r - 1 and
// r - 2 by inclusion-exclusion; the first column adds its own pixel src[r - 2][0] just as
// the column W adds src[r - 2][W - 1].

template <bool Sq>
inline uint32_t px(const Oru8u* s, int i) {
  return Sq ? uint32_t(s[i]) * s[i] : s[i];
}

template <bool Sq>
void tiltedRowInt(const Oru8u* __restrict s, const uint32_t* __restrict p1, const uint32_t* __restrict p2,
                  uint32_t* __restrict out, int w) {
  out[0] = p1[1] + px<Sq>(s, 0);
  for (int x = 1; x < w; ++x) out[x] = p1[x - 1] + p1[x + 1] - p2[x] + (px<Sq>(s, x - 1) + px<Sq>(s, x));
  out[w] = p1[w - 1] + p1[w + 1] - p2[w] + px<Sq>(s, w - 1);
  out[w + 1] = p1[w];
}

// Float and double outputs: each value is ((p1[x-1] - p2[x]) + p1[x+1]) + (s[x-1] + s[x])
// evaluated in double and rounded to the output type.
template <class Out, bool Sq>
void tiltedRowReal(const Oru8u* __restrict s, const Out* __restrict p1, const Out* __restrict p2,
                   Out* __restrict out, int w) {
  out[0] = Out(double(p1[1]) + double(px<Sq>(s, 0)));
  for (int x = 1; x < w; ++x)
    out[x] = Out(((double(p1[x - 1]) - double(p2[x])) + double(p1[x + 1])) +
                 (double(px<Sq>(s, x - 1)) + double(px<Sq>(s, x))));
  out[w] = Out(((double(p1[w - 1]) - double(p2[w])) + double(p1[w + 1])) + double(px<Sq>(s, w - 1)));
  out[w + 1] = p1[w];
}

template <class Out, class Row>
void tilted(const Oru8u* src, int srcStep, Out* dst, int dstStep, RoiSize roi, Out val, Row row) {
  fillRow(dst, roi.width + 2, val);
  fillRow(rowAtMut(dst, dstStep, 1), roi.width + 2, val);
  for (int y = 0; y < roi.height; ++y)
    row(src + ptrdiff_t(srcStep) * y, rowAtMut(dst, dstStep, y + 1), rowAtMut(dst, dstStep, y),
        rowAtMut(dst, dstStep, y + 2), roi.width);
}

void tilted32s(const Oru8u* src, int srcStep, Oru32s* dst, int dstStep, RoiSize roi, Oru32s val, bool sq) {
  auto* d = reinterpret_cast<uint32_t*>(dst);
  if (sq) tilted(src, srcStep, d, dstStep, roi, uint32_t(val), tiltedRowInt<true>);
  else tilted(src, srcStep, d, dstStep, roi, uint32_t(val), tiltedRowInt<false>);
}

// Step checks of the integral entries: source row bytes, then each output's row.
OruStatus checkSteps(int64_t srcRow, int srcStep, std::initializer_list<std::pair<int64_t, int>> outs) {
  ORU_CHECK(checkStep(srcRow, srcStep));
  for (auto [row, step] : outs) ORU_CHECK(checkStep(row, step));
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::stats

using namespace oru;
using namespace oru::stats;

ORU_EXPORT OruStatus oruiIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst, int dstStep,
                                            RoiSize roiSize, Oru32s val) {
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 4, dstStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  integral32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiIntegral_8u32f_C1R(const Oru8u* pSrc, int srcStep, Oru32f* pDst, int dstStep,
                                            RoiSize roiSize, Oru32f val) {
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 4, dstStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  integral32f(pSrc, srcStep, pDst, dstStep, roiSize, val);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiIntegral_32f_C1R(const Oru32f* pSrc, int srcStep, Oru32f* pDst, int dstStep,
                                          RoiSize roiSize) {
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(4 * w, srcStep, {{4 * w + 4, dstStep}}));
  ORU_CHECK(checkStepMultiple(4, srcStep, dstStep));
  upright(pSrc, srcStep, pDst, dstStep, roiSize, 0.0f,
          [](const uint8_t* s, const float* a, float* o, int wd) {
            rowFloat32f(reinterpret_cast<const float*>(s), a, o, wd);
          });
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiSqrIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst, int dstStep,
                                               Oru32s* pSqr, int sqrStep, RoiSize roiSize, Oru32s val,
                                               Oru32s valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 4, dstStep}, {4 * w + 4, sqrStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep, sqrStep));
  integral32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  integral32s(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr, true);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiSqrIntegral_8u32s64f_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst,
                                                  int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize,
                                                  Oru32s val, Oru64f valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 4, dstStep}, {8 * w + 8, sqrStep}}));
  ORU_CHECK(checkStepMultiple(8, sqrStep));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  integral32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  sqr64f(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiSqrIntegral_8u32f64f_C1R(const Oru8u* pSrc, int srcStep, Oru32f* pDst,
                                                  int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize,
                                                  Oru32f val, Oru64f valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 4, dstStep}, {8 * w + 8, sqrStep}}));
  ORU_CHECK(checkStepMultiple(8, sqrStep));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  integral32f(pSrc, srcStep, pDst, dstStep, roiSize, val);
  sqr64f(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiTiltedIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst, int dstStep,
                                                  RoiSize roiSize, Oru32s val) {
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 8, dstStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  tilted32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiTiltedIntegral_8u32f_C1R(const Oru8u* pSrc, int srcStep, Oru32f* pDst, int dstStep,
                                                  RoiSize roiSize, Oru32f val) {
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 8, dstStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  tilted(pSrc, srcStep, pDst, dstStep, roiSize, val, tiltedRowReal<float, false>);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiTiltedSqrIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst,
                                                     int dstStep, Oru32s* pSqr, int sqrStep, RoiSize roiSize,
                                                     Oru32s val, Oru32s valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 8, dstStep}, {4 * w + 8, sqrStep}}));
  ORU_CHECK(checkStepMultiple(4, dstStep, sqrStep));
  tilted32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  tilted32s(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr, true);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiTiltedSqrIntegral_8u32s64f_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst,
                                                        int dstStep, Oru64f* pSqr, int sqrStep,
                                                        RoiSize roiSize, Oru32s val, Oru64f valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 8, dstStep}, {8 * w + 16, sqrStep}}));
  ORU_CHECK(checkStepMultiple(8, sqrStep));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  tilted32s(pSrc, srcStep, pDst, dstStep, roiSize, val, false);
  tilted(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr, tiltedRowReal<double, true>);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiTiltedSqrIntegral_8u32f64f_C1R(const Oru8u* pSrc, int srcStep, Oru32f* pDst,
                                                        int dstStep, Oru64f* pSqr, int sqrStep,
                                                        RoiSize roiSize, Oru32f val, Oru64f valSqr) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSqr));
  ORU_CHECK(checkRoi(roiSize));
  const int64_t w = roiSize.width;
  ORU_CHECK(checkSteps(w, srcStep, {{4 * w + 8, dstStep}, {8 * w + 16, sqrStep}}));
  ORU_CHECK(checkStepMultiple(8, sqrStep));
  ORU_CHECK(checkStepMultiple(4, dstStep));
  tilted(pSrc, srcStep, pDst, dstStep, roiSize, val, tiltedRowReal<float, false>);
  tilted(pSrc, srcStep, pSqr, sqrStep, roiSize, valSqr, tiltedRowReal<double, true>);
  return oruStatusOk;
}
