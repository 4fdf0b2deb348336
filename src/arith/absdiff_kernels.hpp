// Absolute-difference row kernels on 32-byte vectors. One vector operation defines each
// result; row tails and rows that overlap their output go through the same operation on a
// stack copy, so every element gets the vector path's bits.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru::arith {

template <class T>
struct AbsDiffOp;

// Integer differences are exact: the saturating difference in each direction is zero in
// one of them, so their OR is |a - b|.
template <>
struct AbsDiffOp<uint8_t> {
  static __m256i apply(__m256i a, __m256i b) { return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a)); }
};
template <>
struct AbsDiffOp<uint16_t> {
  static __m256i apply(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_subs_epu16(a, b), _mm256_subs_epu16(b, a));
  }
};
// Float: the single-precision a - b with its sign bit cleared (a NaN stays a NaN).
template <>
struct AbsDiffOp<float> {
  static __m256i apply(__m256i a, __m256i b) {
    const __m256 d = _mm256_sub_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b));
    return _mm256_and_si256(_mm256_castps_si256(d), _mm256_set1_epi32(0x7fffffff));
  }
};

inline __m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store32(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// dst = op(a, b) over `bytes` bytes (a multiple of sizeof(T)). With kConstFirst the first
// operand is the broadcast vector `c` and `a` is unused.
template <class T, bool kConstFirst>
struct AbsDiffRow {
  using Op = AbsDiffOp<T>;

  static __m256i first(const uint8_t* a, __m256i c) {
    if constexpr (kConstFirst) return c;
    else return load32(a);
  }

  // Fewer than 32 bytes, through stack copies.
  static void part(const uint8_t* a, const uint8_t* b, uint8_t* dst, size_t bytes, __m256i c) {
    alignas(32) uint8_t ba[32] = {}, bb[32] = {}, bd[32];
    if constexpr (!kConstFirst) std::memcpy(ba, a, bytes);
    std::memcpy(bb, b, bytes);
    store32(bd, Op::apply(first(ba, c), load32(bb)));
    std::memcpy(dst, bd, bytes);
  }

  static void run(const uint8_t* a, const uint8_t* b, uint8_t* dst, ptrdiff_t bytes, __m256i c) {
    // Bring the stores to a 32-byte boundary: a store across two cache lines costs twice.
    ptrdiff_t x = ptrdiff_t((32 - (uintptr_t(dst) & 31)) & 31);
    if (x % ptrdiff_t(sizeof(T)) != 0 || x >= bytes) x = 0;
    if (x > 0) part(a, b, dst, size_t(x), c);
    for (; x + 64 <= bytes; x += 64) {
      const __m256i r0 = Op::apply(first(kConstFirst ? nullptr : a + x, c), load32(b + x));
      const __m256i r1 = Op::apply(first(kConstFirst ? nullptr : a + x + 32, c), load32(b + x + 32));
      store32(dst + x, r0);
      store32(dst + x + 32, r1);
    }
    for (; x + 32 <= bytes; x += 32) store32(dst + x, Op::apply(first(kConstFirst ? nullptr : a + x, c), load32(b + x)));
    if (x < bytes) part(kConstFirst ? nullptr : a + x, b + x, dst + x, size_t(bytes - x), c);
  }

  // Overlapping input and output: strictly one element after the other.
  static void runSequential(const uint8_t* a, const uint8_t* b, uint8_t* dst, ptrdiff_t bytes, __m256i c) {
    for (ptrdiff_t x = 0; x < bytes; x += ptrdiff_t(sizeof(T)))
      part(kConstFirst ? nullptr : a + x, b + x, dst + x, sizeof(T), c);
  }
};

}  // namespace oru::arith
