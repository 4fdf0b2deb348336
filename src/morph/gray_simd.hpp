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
};

}  // namespace oru::gray
