// Vector and scalar min/max of the gray-scale morphology kernels, per element type.
//
// The scalar and vector forms pick the same operand in every case, NaN and signed zeros
// included, so vector blocks and scalar edge pixels give identical bits:
//   maxOf(a, b) = a > b ? a : b   (vmaxps/vmaxpd semantics: b when unordered or equal)
//   minOf(a, b) = a < b ? a : b
// Pixels are read and written through memcpy in scalar code: the entries accept steps
// that leave rows misaligned for the element type.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace oru::gray {

template <class T>
inline T ld(const T* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}
template <class T>
inline void st(T* p, T v) {
  std::memcpy(p, &v, sizeof(T));
}

template <class T>
inline T maxOf(T a, T b) {
  return a > b ? a : b;
}
template <class T>
inline T minOf(T a, T b) {
  return a < b ? a : b;
}

// Same bits (not same value): a NaN that stays a NaN is not a change.
template <class T>
inline bool sameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Lane shifts of 256-bit integer vectors across the 128-bit halves, by KB bytes
// (1..16, a multiple of the element size), filling with `fill`, a broadcast element.
// up:   result byte i = x[i - KB], fill for i < KB   (towards higher lanes)
// down: result byte i = x[i + KB], fill for i >= 32 - KB
template <int KB>
inline __m256i shiftUpBytes(__m256i x, __m256i fill) {
  const __m256i p = _mm256_permute2x128_si256(x, fill, 0x02);  // [fill.lo, x.lo]
  if constexpr (KB == 16) return p;
  else return _mm256_alignr_epi8(x, p, 16 - KB);
}
template <int KB>
inline __m256i shiftDownBytes(__m256i x, __m256i fill) {
  const __m256i p = _mm256_permute2x128_si256(x, fill, 0x21);  // [x.hi, fill.lo]
  if constexpr (KB == 16) return p;
  else return _mm256_alignr_epi8(p, x, KB);
}

template <class T>
struct Simd;

template <>
struct Simd<uint8_t> {
  using V = __m256i;
  static constexpr int kLanes = 32;
  static V load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V max(V a, V b) { return _mm256_max_epu8(a, b); }
  static V min(V a, V b) { return _mm256_min_epu8(a, b); }
  // Number of lanes whose bits differ.
  static int countDiff(V a, V b) {
    return 32 - __builtin_popcount(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, b))));
  }
  static V set1(uint8_t v) { return _mm256_set1_epi8(char(v)); }
  static V broadcastFirst(V v) { return _mm256_broadcastb_epi8(_mm256_castsi256_si128(v)); }
  static V broadcastLast(V v) { return _mm256_broadcastb_epi8(_mm_srli_si128(_mm256_extracti128_si256(v, 1), 15)); }
  static uint8_t first(V v) { return uint8_t(_mm_extract_epi8(_mm256_castsi256_si128(v), 0)); }
  static __m256i bits(V v) { return v; }
  static V fromBits(__m256i v) { return v; }
};

template <>
struct Simd<uint16_t> {
  using V = __m256i;
  static constexpr int kLanes = 16;
  static V load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static V max(V a, V b) { return _mm256_max_epu16(a, b); }
  static V min(V a, V b) { return _mm256_min_epu16(a, b); }
  static int countDiff(V a, V b) {
    return 16 - __builtin_popcount(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(a, b)))) / 2;
  }
  static V set1(uint16_t v) { return _mm256_set1_epi16(short(v)); }
  static V broadcastFirst(V v) { return _mm256_broadcastw_epi16(_mm256_castsi256_si128(v)); }
  static V broadcastLast(V v) { return _mm256_broadcastw_epi16(_mm_srli_si128(_mm256_extracti128_si256(v, 1), 14)); }
  static uint16_t first(V v) { return uint16_t(_mm_extract_epi16(_mm256_castsi256_si128(v), 0)); }
  static __m256i bits(V v) { return v; }
  static V fromBits(__m256i v) { return v; }
};

template <>
struct Simd<float> {
  using V = __m256;
  static constexpr int kLanes = 8;
  static V load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V max(V a, V b) { return _mm256_max_ps(a, b); }
  static V min(V a, V b) { return _mm256_min_ps(a, b); }
  static int countDiff(V a, V b) {
    const __m256i eq = _mm256_cmpeq_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b));
    return 8 - __builtin_popcount(uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(eq))));
  }
  static V set1(float v) { return _mm256_set1_ps(v); }
  static V broadcastFirst(V v) { return _mm256_broadcastss_ps(_mm256_castps256_ps128(v)); }
  static V broadcastLast(V v) { return _mm256_permutevar8x32_ps(v, _mm256_set1_epi32(7)); }
  static float first(V v) { return _mm256_cvtss_f32(v); }
  static __m256i bits(V v) { return _mm256_castps_si256(v); }
  static V fromBits(__m256i v) { return _mm256_castsi256_ps(v); }
};

template <>
struct Simd<double> {
  using V = __m256d;
  static constexpr int kLanes = 4;
  static V load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V max(V a, V b) { return _mm256_max_pd(a, b); }
  static V min(V a, V b) { return _mm256_min_pd(a, b); }
  static int countDiff(V a, V b) {
    const __m256i eq = _mm256_cmpeq_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b));
    return 4 - __builtin_popcount(uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(eq))));
  }
  static V set1(double v) { return _mm256_set1_pd(v); }
  static V broadcastFirst(V v) { return _mm256_broadcastsd_pd(_mm256_castpd256_pd128(v)); }
  static V broadcastLast(V v) { return _mm256_permute4x64_pd(v, 0xFF); }
  static double first(V v) { return _mm256_cvtsd_f64(v); }
  static __m256i bits(V v) { return _mm256_castpd_si256(v); }
  static V fromBits(__m256i v) { return _mm256_castsi256_pd(v); }
};

}  // namespace oru::gray
