// Colour-to-gray gradient: one channel from three by a norm across the channels.
#include <orucv/filter.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/check.hpp"

namespace {

// Scales the sum of squares before the square root, so every L2 result is the root mean square of
// the three channels rather than their Euclidean length.
constexpr float kThird = 0.33333334f;  // 0x3EAAAAAB

// ---- 8u: 16 pixels per step -----------------------------------------------------------

// pshufb masks gathering channel ch of 16 pixels from the three 16-byte chunks of 48 bytes.
struct Deinterleave {
  // m[ch][q] is the pshufb mask applied to chunk q when gathering channel ch. The 16-byte
  // alignment lets channel() use aligned loads.
  alignas(16) int8_t m[3][3][16];
  constexpr Deinterleave() : m{} {
    for (int ch = 0; ch < 3; ++ch)
      for (int q = 0; q < 3; ++q)
        for (int i = 0; i < 16; ++i) {
          // b is the byte offset of channel ch of pixel i within the 48 bytes. Example: ch = 1, i
          // = 6 gives b = 19, found in chunk 1 at offset 3.
          const int b = 3 * i + ch;
          // A mask byte of -128 has its high bit set, so pshufb writes zero there. Each output
          // byte is therefore nonzero in exactly one of the three shuffles, and OR-ing them merges
          // the chunks.
          m[ch][q][i] = int8_t(b / 16 == q ? b % 16 : -128);
        }
  }
};
// The constexpr constructor builds the table at compile time, so it carries no runtime
// initialisation.
constexpr Deinterleave kDeint;

inline __m128i channel(const __m128i* chunks, int ch) {
  const auto* m = reinterpret_cast<const __m128i*>(kDeint.m[ch]);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(chunks[0], _mm_load_si128(m)),
                                   _mm_shuffle_epi8(chunks[1], _mm_load_si128(m + 1))),
                      _mm_shuffle_epi8(chunks[2], _mm_load_si128(m + 2)));
}

// Takes the low 8 bytes of each channel register. The signed-saturating pack is harmless because
// the result never exceeds 255.
inline __m128i l2Half8u(__m128i c0, __m128i c1, __m128i c2) {  // 8 pixels, as 8 int32
  const __m256 f0 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(c0));
  const __m256 f1 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(c1));
  const __m256 f2 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(c2));
  // Squares and their sum stay below 2^24: exact in float, as the 32-bit integer sum is.
  const __m256 sq = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(f0, f0), _mm256_mul_ps(f1, f1)), _mm256_mul_ps(f2, f2));
  // The conversion rounds in the current MXCSR mode. Example: pixel (255, 0, 0) gives 65025 / 3 =
  // 21675, whose square root is about 147.2, stored as 147.
  const __m256i r = _mm256_cvtps_epi32(_mm256_sqrt_ps(_mm256_mul_ps(sq, _mm256_set1_ps(kThird))));
  return _mm_packs_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
}

inline __m128i block8u(const uint8_t* s, int norm) {
  const __m128i chunks[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32))};
  const __m128i c0 = channel(chunks, 0), c1 = channel(chunks, 1), c2 = channel(chunks, 2);
  // Norm 0 takes the largest of the three channels. Unsigned bytes need no absolute value.
  if (norm == 0) return _mm_max_epu8(_mm_max_epu8(c0, c1), c2);
  if (norm == 1) {
    // (sum · 1365 + 2048) >> 12 == (sum · 10920 + 2^14) >> 15, which mulhrs computes
    // exactly for sum <= 765.
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_cvtepu8_epi16(c0), _mm256_cvtepu8_epi16(c1)),
                                         _mm256_cvtepu8_epi16(c2));
    // mulhrs computes (a·b + 2^14) >> 15. Example: sum 765 gives (8353800 + 16384) >> 15 = 255.
    const __m256i m = _mm256_mulhrs_epi16(sum, _mm256_set1_epi16(10920));
    // Every quotient is at most 255, so the unsigned-saturating pack only narrows the values.
    return _mm_packus_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
  }
  const __m128i lo = l2Half8u(c0, c1, c2);
  // The byte shift moves pixels 8–15 of each channel into the low half that l2Half8u converts.
  const __m128i hi = l2Half8u(_mm_srli_si128(c0, 8), _mm_srli_si128(c1, 8), _mm_srli_si128(c2, 8));
  return _mm_packus_epi16(lo, hi);
}

void row8u(const uint8_t* s, uint8_t* d, int64_t w, int norm) {
  int64_t x = 0;
  for (; x + 16 <= w; x += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), block8u(s + 3 * x, norm));
  // The zero-filled buffer keeps loads inside the row, and only w - x outputs are copied back.
  // Example: w = 20 runs one full step, then copies 12 source bytes and writes 4 outputs.
  if (x < w) {  // the last pixels through the same block, via a bounce buffer
    uint8_t in[48] = {}, out[16];
    std::memcpy(in, s + 3 * x, size_t(w - x) * 3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block8u(in, norm));
    std::memcpy(d + x, out, size_t(w - x));
  }
}

// ---- 16u and 32f: 8 pixels per step -------------------------------------------------

// Channel ch of 8 three-channel float pixels held in a, b, c (24 floats): a blend picks
// each element from the register that holds it, a permutation puts them in order.
template <int ch>
inline __m256 channel8(__m256 a, __m256 b, __m256 c) {
  // Blend bits mark where channel ch sits among floats 0–7. For channel 0 those are floats 0, 3
  // and 6, giving bits 0x49.
  constexpr int ma = ch == 0 ? 0x49 : ch == 1 ? 0x92 : 0x24;  // lanes taken from a
  constexpr int mb = ch == 0 ? 0x92 : ch == 1 ? 0x24 : 0x49;  // from b; the rest from c
  // The inner blend takes lanes from b where mb is set and from c otherwise. The outer blend then
  // overrides the ma lanes with a. The three masks are disjoint and cover all 8 lanes.
  const __m256 t = _mm256_blend_ps(_mm256_blend_ps(c, b, mb), a, ma);
  // After blending, pixel p of channel 0 sits in lane (3p) mod 8; the permutation gathers those
  // lanes back into pixel order.
  const __m256i order = ch == 0   ? _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5)
                        : ch == 1 ? _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6)
                                  : _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
  return _mm256_permutevar8x32_ps(t, order);
}

inline __m256 block32f(const float* s, int norm) {
  const __m256 a = _mm256_loadu_ps(s), b = _mm256_loadu_ps(s + 8), c = _mm256_loadu_ps(s + 16);
  const __m256 c0 = channel8<0>(a, b, c), c1 = channel8<1>(a, b, c), c2 = channel8<2>(a, b, c);
  const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  // Clearing the sign bit yields absolute values for the max and sum norms. The L2 branch squares
  // the raw values, so it needs no mask.
  const __m256 a0 = _mm256_and_ps(c0, absMask), a1 = _mm256_and_ps(c1, absMask), a2 = _mm256_and_ps(c2, absMask);
  if (norm == 0) return _mm256_max_ps(_mm256_max_ps(a0, a1), a2);
  if (norm == 1) return _mm256_add_ps(_mm256_add_ps(a1, a0), a2);
  // The fused chain adds c0², c1² and c2² in that order.
  const __m256 sq = _mm256_fmadd_ps(c2, c2, _mm256_fmadd_ps(c1, c1, _mm256_mul_ps(c0, c0)));
  return _mm256_sqrt_ps(_mm256_mul_ps(sq, _mm256_set1_ps(kThird)));
}

void row32f(const float* s, float* d, int64_t w, int norm) {
  int64_t x = 0;
  for (; x + 8 <= w; x += 8) _mm256_storeu_ps(d + x, block32f(s + 3 * x, norm));
  if (x < w) {  // the last pixels through the same block, via a bounce buffer
    float in[24] = {}, out[8];
    std::memcpy(in, s + 3 * x, size_t(w - x) * 3 * sizeof(float));
    _mm256_storeu_ps(out, block32f(in, norm));
    std::memcpy(d + x, out, size_t(w - x) * sizeof(float));
  }
}

inline __m128i block16u(const uint16_t* s, int norm) {
  // Zero-extended to 32 bits, the channels deinterleave with the float shuffles.
  const __m256 a = _mm256_castsi256_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
  const __m256 b = _mm256_castsi256_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8))));
  const __m256 c = _mm256_castsi256_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16))));
  const __m256i c0 = _mm256_castps_si256(channel8<0>(a, b, c));
  const __m256i c1 = _mm256_castps_si256(channel8<1>(a, b, c));
  const __m256i c2 = _mm256_castps_si256(channel8<2>(a, b, c));
  __m256i r;
  if (norm == 0) {
    // A signed maximum is correct because the zero-extended values are at most 65535.
    r = _mm256_max_epi32(_mm256_max_epi32(c0, c1), c2);
  } else if (norm == 1) {  // the sum stays below 2^18, its product with 5461 below 2^31
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(c0, c1), c2);
    // The sum is multiplied by 5461 / 2^14 with rounding. Example: sum 300 gives (1638300 + 8192)
    // >> 14 = 100.
    r = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(sum, _mm256_set1_epi32(5461)), _mm256_set1_epi32(8192)), 14);
  } else {
    // Squares reach 2^32 and their sum 2^34: exact in double, then rounded once to
    // float, as the conversion of the exact integer sum is.
    auto half = [](__m128i x0, __m128i x1, __m128i x2) {
      const __m256d d0 = _mm256_cvtepi32_pd(x0), d1 = _mm256_cvtepi32_pd(x1), d2 = _mm256_cvtepi32_pd(x2);
      return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d0, d0), _mm256_mul_pd(d1, d1)), _mm256_mul_pd(d2, d2)));
    };
    const __m128 lo = half(_mm256_castsi256_si128(c0), _mm256_castsi256_si128(c1), _mm256_castsi256_si128(c2));
    const __m128 hi = half(_mm256_extracti128_si256(c0, 1), _mm256_extracti128_si256(c1, 1), _mm256_extracti128_si256(c2, 1));
    // The high half comes first in _mm256_set_m128, which puts pixels 4–7 in the upper lane.
    const __m256 sq = _mm256_set_m128(hi, lo);
    // The quotient sq / 3 is at most 65535², so the square root stays within 16 bits before the
    // pack.
    r = _mm256_cvtps_epi32(_mm256_sqrt_ps(_mm256_mul_ps(sq, _mm256_set1_ps(kThird))));
  }
  // The unsigned-saturating pack narrows the 32-bit results to uint16.
  return _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
}

void row16u(const uint16_t* s, uint16_t* d, int64_t w, int norm) {
  int64_t x = 0;
  for (; x + 8 <= w; x += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), block16u(s + 3 * x, norm));
  if (x < w) {
    // Uses the same bounce-buffer tail as row8u, so the last w mod 8 pixels never read past the
    // row.
    uint16_t in[24] = {}, out[8];
    std::memcpy(in, s + 3 * x, size_t(w - x) * 3 * sizeof(uint16_t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block16u(in, norm));
    std::memcpy(d + x, out, size_t(w - x) * sizeof(uint16_t));
  }
}

// Validates every argument before touching any pixel. It then walks the rows by byte steps and
// hands each row to the depth-specific kernel.
template <class T>
OruStatus gradient(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, RoiSize roi, NormIndex norm,
                   void (*row)(const T*, T*, int64_t, int)) {
  using namespace oru;
  ORU_CHECK(checkPointers(pSrc, pDst));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK((checkStepFor<T, 3>(roi.width, srcStep)));
  ORU_CHECK((checkStepFor<T, 1>(roi.width, dstStep)));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  // The unsigned cast also rejects negative values: -1 becomes 0xFFFFFFFF, which exceeds 2.
  if (uint32_t(norm) > 2) return oruStatusBadArgument;
  // y is int64_t, so y * step is formed in 64 bits and cannot wrap on tall images.
  for (int64_t y = 0; y < roi.height; ++y)
    row(reinterpret_cast<const T*>(reinterpret_cast<const char*>(pSrc) + y * srcStep),
        reinterpret_cast<T*>(reinterpret_cast<char*>(pDst) + y * dstStep), roi.width, int(norm));
  return oruStatusOk;
}

}  // namespace

// Each exported entry binds the row kernel for its pixel depth and shares the checks in gradient.
ORU_EXPORT OruStatus oruiGradientColorToGray_8u_C3C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst,
                                                     int32_t dstStep, RoiSize roiSize, NormIndex norm) {
  return gradient(pSrc, srcStep, pDst, dstStep, roiSize, norm, row8u);
}
ORU_EXPORT OruStatus oruiGradientColorToGray_16u_C3C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst,
                                                      int32_t dstStep, RoiSize roiSize, NormIndex norm) {
  return gradient(pSrc, srcStep, pDst, dstStep, roiSize, norm, row16u);
}
ORU_EXPORT OruStatus oruiGradientColorToGray_32f_C3C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                      int32_t dstStep, RoiSize roiSize, NormIndex norm) {
  return gradient(pSrc, srcStep, pDst, dstStep, roiSize, norm, row32f);
}
