// Element-wise minimum / maximum over runs of elements, the only arithmetic flat
// morphology needs. Vector bodies and scalar tails use the same operand order, so
// float results agree bit for bit (a < b ? a : b is what the min instruction does).
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace oru::morph {

template <class T>
struct Lanes;
template <>
struct Lanes<uint8_t> {
  static constexpr int N = 32;
  static __m256i min(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
  static __m256i max(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
};
template <>
struct Lanes<uint16_t> {
  static constexpr int N = 16;
  static __m256i min(__m256i a, __m256i b) { return _mm256_min_epu16(a, b); }
  static __m256i max(__m256i a, __m256i b) { return _mm256_max_epu16(a, b); }
};
template <>
struct Lanes<int16_t> {
  static constexpr int N = 16;
  static __m256i min(__m256i a, __m256i b) { return _mm256_min_epi16(a, b); }
  static __m256i max(__m256i a, __m256i b) { return _mm256_max_epi16(a, b); }
};
template <>
struct Lanes<float> {
  static constexpr int N = 8;
  static __m256i min(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_min_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b)));
  }
  static __m256i max(__m256i a, __m256i b) {
    return _mm256_castps_si256(_mm256_max_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b)));
  }
};

// Op: Max = dilation (maximum), !Max = erosion (minimum).
template <class T, bool Max>
struct Ext {
  static constexpr int N = Lanes<T>::N;
  static T op(T a, T b) {
    if constexpr (Max) return a > b ? a : b;
    else return a < b ? a : b;
  }
  static __m256i vop(__m256i a, __m256i b) {
    if constexpr (Max) return Lanes<T>::max(a, b);
    else return Lanes<T>::min(a, b);
  }
  static __m256i load(const T* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(T* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

  // The value that never wins: the type's maximum for erosion, minimum for dilation.
  static T neutral() {
    if constexpr (Max) return std::numeric_limits<T>::lowest();
    else return std::numeric_limits<T>::max();
  }

  // out[i] = op(... op(op(acc ? out[i] : in[0][i], in[1][i]) ...), for n elements.
  // The pointers are copied first: stores through a byte pointer could otherwise
  // alias the array and force a reload of every pointer on every iteration.
  template <int K, bool Acc>
  static void reduceK(T* out, const T* const* inArg, int64_t n) {
    constexpr int first = Acc ? 0 : 1;
    const T* in[K];
    for (int j = 0; j < K; ++j) in[j] = inArg[j];
    int64_t i = 0;
    for (; i + 2 * N <= n; i += 2 * N) {
      __m256i r0 = Acc ? load(out + i) : load(in[0] + i);
      __m256i r1 = Acc ? load(out + i + N) : load(in[0] + i + N);
      for (int j = first; j < K; ++j) {
        r0 = vop(r0, load(in[j] + i));
        r1 = vop(r1, load(in[j] + i + N));
      }
      store(out + i, r0);
      store(out + i + N, r1);
    }
    for (; i + N <= n; i += N) {
      __m256i r = Acc ? load(out + i) : load(in[0] + i);
      for (int j = first; j < K; ++j) r = vop(r, load(in[j] + i));
      store(out + i, r);
    }
    for (; i < n; ++i) {
      T r = Acc ? out[i] : in[0][i];
      for (int j = first; j < K; ++j) r = op(r, in[j][i]);
      out[i] = r;
    }
  }

  static constexpr int kMaxDirect = 10;  // inputs one reduceK pass takes

  template <bool Acc>
  static void reduceAny(T* out, const T* const* in, int k, int64_t n) {
    switch (k) {
      case 1: return reduceK<1, Acc>(out, in, n);
      case 2: return reduceK<2, Acc>(out, in, n);
      case 3: return reduceK<3, Acc>(out, in, n);
      case 4: return reduceK<4, Acc>(out, in, n);
      case 5: return reduceK<5, Acc>(out, in, n);
      case 6: return reduceK<6, Acc>(out, in, n);
      case 7: return reduceK<7, Acc>(out, in, n);
      case 8: return reduceK<8, Acc>(out, in, n);
      case 9: return reduceK<9, Acc>(out, in, n);
      case 10: return reduceK<10, Acc>(out, in, n);
      default: break;
    }
    // Longer lists: ten at a time, then fold the rest into out.
    reduceK<10, Acc>(out, in, n);
    for (int j = 10; j < k; j += 9) {
      const int m = std::min(9, k - j);
      const T* part[10] = {out};
      for (int t = 0; t < m; ++t) part[1 + t] = in[j + t];
      switch (m) {
        case 1: reduceK<2, false>(out, part, n); break;
        case 2: reduceK<3, false>(out, part, n); break;
        case 3: reduceK<4, false>(out, part, n); break;
        case 4: reduceK<5, false>(out, part, n); break;
        case 5: reduceK<6, false>(out, part, n); break;
        case 6: reduceK<7, false>(out, part, n); break;
        case 7: reduceK<8, false>(out, part, n); break;
        case 8: reduceK<9, false>(out, part, n); break;
        default: reduceK<10, false>(out, part, n); break;
      }
    }
  }

  // Two rows that share all inputs but one each: m = reduce(shared[0..K)),
  // outA = op(m, a), outB = op(m, b).
  template <int K>
  static void pairK(T* outA, T* outB, const T* const* sharedArg, const T* a, const T* b, int64_t n) {
    const T* sh[K];
    for (int j = 0; j < K; ++j) sh[j] = sharedArg[j];
    int64_t i = 0;
    for (; i + N <= n; i += N) {
      __m256i m = load(sh[0] + i);
      for (int j = 1; j < K; ++j) m = vop(m, load(sh[j] + i));
      store(outA + i, vop(m, load(a + i)));
      store(outB + i, vop(m, load(b + i)));
    }
    for (; i < n; ++i) {
      T m = sh[0][i];
      for (int j = 1; j < K; ++j) m = op(m, sh[j][i]);
      outA[i] = op(m, a[i]);
      outB[i] = op(m, b[i]);
    }
  }
  static void pair(T* outA, T* outB, const T* const* shared, int k, const T* a, const T* b, int64_t n) {
    switch (k) {
      case 1: return pairK<1>(outA, outB, shared, a, b, n);
      case 2: return pairK<2>(outA, outB, shared, a, b, n);
      case 3: return pairK<3>(outA, outB, shared, a, b, n);
      case 4: return pairK<4>(outA, outB, shared, a, b, n);
      case 5: return pairK<5>(outA, outB, shared, a, b, n);
      case 6: return pairK<6>(outA, outB, shared, a, b, n);
      case 7: return pairK<7>(outA, outB, shared, a, b, n);
      default: break;
    }
    reduce(outA, shared, k, n, false);
    const T* in[2] = {outA, b};
    reduceK<2, false>(outB, in, n);
    const T* in2[2] = {outA, a};
    reduceK<2, false>(outA, in2, n);
  }

  // One step of a running extremum: outP = op(p, r), outV = op(s, outP). outP may be p.
  static void prefixStep(T* outP, T* outV, const T* p, const T* r, const T* s, int64_t n) {
    int64_t i = 0;
    for (; i + N <= n; i += N) {
      const __m256i np = vop(load(p + i), load(r + i));
      store(outP + i, np);
      store(outV + i, vop(load(s + i), np));
    }
    for (; i < n; ++i) {
      const T np = op(p[i], r[i]);
      outP[i] = np;
      outV[i] = op(s[i], np);
    }
  }

  // As reduce for k <= 6 inputs.
  static void reduceSmall(T* out, const T* const* in, int k, int64_t n, bool acc) {
    switch (k * 2 + (acc ? 1 : 0)) {
      case 2: return reduceK<1, false>(out, in, n);
      case 3: return reduceK<1, true>(out, in, n);
      case 4: return reduceK<2, false>(out, in, n);
      case 5: return reduceK<2, true>(out, in, n);
      case 6: return reduceK<3, false>(out, in, n);
      case 7: return reduceK<3, true>(out, in, n);
      case 8: return reduceK<4, false>(out, in, n);
      case 9: return reduceK<4, true>(out, in, n);
      case 10: return reduceK<5, false>(out, in, n);
      case 11: return reduceK<5, true>(out, in, n);
      case 12: return reduceK<6, false>(out, in, n);
      default: return reduceK<6, true>(out, in, n);
    }
  }

  // out = reduce(in[0..k)) or, with acc, reduce(out, in[0..k)).
  static void reduce(T* out, const T* const* in, int k, int64_t n, bool acc) {
    if (acc) reduceAny<true>(out, in, k, n);
    else reduceAny<false>(out, in, k, n);
  }
};

}  // namespace oru::morph
