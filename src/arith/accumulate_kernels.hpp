// Accumulator row kernels: 8 float lanes per block. One vector operation defines each
// result; row tails and rows whose sources overlap the accumulator go through the same
// operation on stack copies, so every element gets the vector path's bits.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru::arith {

enum class AccOp {
  Add,       // acc + s1
  Square,    // acc + s1 * s1
  Product,   // acc + s1 * s2
  Weighted,  // acc + alpha * (s1 - acc)
  Blend,     // dst = s2 + alpha * (s1 - s2); the output is not read
};

// Eight source elements as floats; integers convert exactly.
inline __m256 loadF(const uint8_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m256 loadF(const uint16_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
inline __m256 loadF(const float* p) { return _mm256_loadu_ps(p); }

// All-ones lanes where the mask byte is 0.
inline __m256 maskOff(const uint8_t* m) {
  const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
  return _mm256_castsi256_ps(_mm256_cmpeq_epi32(v, _mm256_setzero_si256()));
}

template <AccOp kOp, bool kMasked, class TS>
struct AccumRow {
  static constexpr bool kTwoSources = kOp == AccOp::Product || kOp == AccOp::Blend;
  static constexpr bool kReadsAcc = kOp != AccOp::Blend;

  // `off` has all-ones lanes where the mask is 0 (unused when unmasked).
  static __m256 apply(__m256 a, __m256 s1, __m256 s2, __m256 off, __m256 alpha) {
    if constexpr (kOp == AccOp::Add) {
      // Masked sums add +0 where the mask is 0.
      return _mm256_add_ps(a, kMasked ? _mm256_andnot_ps(off, s1) : s1);
    } else if constexpr (kOp == AccOp::Square || kOp == AccOp::Product) {
      const __m256 t = kOp == AccOp::Square ? s1 : s2;
      // Unmasked: one rounding (fma). Masked: the product is rounded before the sum.
      if constexpr (kMasked) return _mm256_add_ps(a, _mm256_andnot_ps(off, _mm256_mul_ps(s1, t)));
      else return _mm256_fmadd_ps(s1, t, a);
    } else if constexpr (kOp == AccOp::Weighted) {
      // The difference is rounded, then acc + alpha * d rounded once.
      const __m256 r = _mm256_fmadd_ps(alpha, _mm256_sub_ps(s1, a), a);
      return kMasked ? _mm256_blendv_ps(r, a, off) : r;
    } else {
      return _mm256_fmadd_ps(alpha, _mm256_sub_ps(s1, s2), s2);
    }
  }

  template <bool kUsed, class P>
  static P* at(P* p, ptrdiff_t x) {
    if constexpr (kUsed) return p + x;
    else return p;
  }

  // Eight elements at each pointer.
  static void block(const TS* s1, const TS* s2, const uint8_t* m, float* acc, __m256 alpha) {
    const __m256 a = kReadsAcc ? _mm256_loadu_ps(acc) : _mm256_setzero_ps();
    const __m256 v1 = loadF(s1);
    __m256 v2 = _mm256_setzero_ps(), off = _mm256_setzero_ps();
    if constexpr (kTwoSources) v2 = loadF(s2);
    if constexpr (kMasked) off = maskOff(m);
    _mm256_storeu_ps(acc, apply(a, v1, v2, off, alpha));
  }

  // Fewer than 8 elements, through stack copies.
  static void part(const TS* s1, const TS* s2, const uint8_t* m, float* acc, size_t n, __m256 alpha) {
    TS b1[8] = {}, b2[8] = {};
    uint8_t bm[8] = {};
    float ba[8] = {};
    std::memcpy(b1, s1, n * sizeof(TS));
    if constexpr (kTwoSources) std::memcpy(b2, s2, n * sizeof(TS));
    if constexpr (kMasked) std::memcpy(bm, m, n);
    if constexpr (kReadsAcc) std::memcpy(ba, acc, n * sizeof(float));
    block(b1, b2, bm, ba, alpha);
    std::memcpy(acc, ba, n * sizeof(float));
  }

  static void run(const TS* s1, const TS* s2, const uint8_t* m, float* acc, ptrdiff_t n, __m256 alpha) {
    // Bring the accumulator to a 32-byte boundary: an access across two cache lines
    // costs twice.
    const uintptr_t mis = uintptr_t(acc) & 31;
    ptrdiff_t x = mis % 4 == 0 ? ptrdiff_t((32 - mis) & 31) / 4 : 0;
    if (x >= n) x = 0;
    if (x > 0) part(s1, s2, m, acc, size_t(x), alpha);
    for (; x + 16 <= n; x += 16) {
      block(s1 + x, at<kTwoSources>(s2, x), at<kMasked>(m, x), acc + x, alpha);
      block(s1 + x + 8, at<kTwoSources>(s2, x + 8), at<kMasked>(m, x + 8), acc + x + 8, alpha);
    }
    if (x + 8 <= n) {
      block(s1 + x, at<kTwoSources>(s2, x), at<kMasked>(m, x), acc + x, alpha);
      x += 8;
    }
    if (x < n) part(s1 + x, at<kTwoSources>(s2, x), at<kMasked>(m, x), acc + x, size_t(n - x), alpha);
  }

  // A source or the mask overlaps the accumulator: strictly one element after the other,
  // each read before it is written.
  static void runSequential(const TS* s1, const TS* s2, const uint8_t* m, float* acc, ptrdiff_t n, __m256 alpha) {
    for (ptrdiff_t x = 0; x < n; ++x)
      part(s1 + x, at<kTwoSources>(s2, x), at<kMasked>(m, x), acc + x, 1, alpha);
  }
};

}  // namespace oru::arith
