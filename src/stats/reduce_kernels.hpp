// Span accumulators of the masked statistics. Each takes contiguous runs of a row
// (span) and is told when a row ends (endRow). Masked-out pixels are replaced by a value
// that cannot change the result (0 for sums, the type's extreme for min/max).
//
// Integer sources: exact per-row integer sums, converted to double and added to the
// total at the end of every row. Float sources: 32 single-precision lanes per row (pixel i
// of the row goes to lane i mod 32, squares fused into the lane), added to the double
// total in lane order at the end of the row. Vector bodies and scalar tails share lanes.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <orucv/core.h>

namespace oru::stats {

constexpr int kLanes = 32;

// 32-bit lanes flushed to 64 bits before they can overflow: 4096 iterations add at most
// 4096 * 2 * 2 * 65535 (16u) or 4096 * 2 * 130050 (8u squares), both below 2^31.
constexpr int kFlushIters = 4096;

inline uint64_t hsum64(__m256i v) {
  alignas(32) uint64_t t[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(t), v);
  return t[0] + t[1] + t[2] + t[3];
}
inline __m256i widen32to64(__m256i acc64, __m256i v32) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_add_epi64(acc64, _mm256_add_epi64(_mm256_unpacklo_epi32(v32, z), _mm256_unpackhi_epi32(v32, z)));
}
// Squares of the sixteen 16-bit lanes of x (values < 2^16) summed into 64-bit lanes.
inline __m256i addSquares16(__m256i acc64, __m256i x) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi16(x, z), hi = _mm256_unpackhi_epi16(x, z);
  acc64 = _mm256_add_epi64(acc64, _mm256_mul_epu32(lo, lo));
  acc64 = _mm256_add_epi64(acc64, _mm256_mul_epu32(_mm256_srli_epi64(lo, 32), _mm256_srli_epi64(lo, 32)));
  acc64 = _mm256_add_epi64(acc64, _mm256_mul_epu32(hi, hi));
  return _mm256_add_epi64(acc64, _mm256_mul_epu32(_mm256_srli_epi64(hi, 32), _mm256_srli_epi64(hi, 32)));
}
// Sum of the sixteen 16-bit lanes of x as 32-bit lanes.
inline __m256i sum16to32(__m256i x) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_add_epi32(_mm256_unpacklo_epi16(x, z), _mm256_unpackhi_epi16(x, z));
}
// Sum of squares of 32 bytes as eight 32-bit lanes (each at most 4 * 65025). The even and
// odd bytes are split by mask and shift rather than by shuffles.
inline __m256i squares8(__m256i x) {
  const __m256i even = _mm256_and_si256(x, _mm256_set1_epi16(0x00FF)), odd = _mm256_srli_epi16(x, 8);
  return _mm256_add_epi32(_mm256_madd_epi16(even, even), _mm256_madd_epi16(odd, odd));
}
// All-ones lanes where the mask is zero, for 32 bytes / 16 words / 8 floats of a row.
inline __m256i maskZero8(const Oru8u* m) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m)), _mm256_setzero_si256());
}
inline __m256i maskZero16(const Oru8u* m) {
  const __m256i w = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)));
  return _mm256_cmpeq_epi16(w, _mm256_setzero_si256());
}
inline __m256 maskZero32f(const Oru8u* m) {
  int64_t bits;
  std::memcpy(&bits, m, 8);
  const __m256i w = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(bits));
  return _mm256_castsi256_ps(_mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
}
inline int countNonzero32(const Oru8u* m) {
  return 32 - __builtin_popcount(uint32_t(_mm256_movemask_epi8(maskZero8(m))));
}

// Float lanes of one row and the double total they are carried into.
struct FloatLanes {
  alignas(32) float l[kLanes] = {};
  double total = 0.0;
  void load(__m256 (&v)[4]) const {
    for (int k = 0; k < 4; ++k) v[k] = _mm256_load_ps(l + 8 * k);
  }
  void store(const __m256 (&v)[4]) {
    for (int k = 0; k < 4; ++k) _mm256_store_ps(l + 8 * k, v[k]);
  }
  void endRow() {
    for (int k = 0; k < kLanes; ++k) total += double(l[k]);
    std::memset(l, 0, sizeof l);
  }
};

// ---- Sum, sum of squares and count of the selected pixels ----------------------------

template <class T, bool Masked, bool Sq>
struct MomentAcc;

// Scalar tail of the integer moments: the exact sums the vector blocks form.
template <bool Masked, class T>
inline void integerTail(const T* a, const Oru8u* m, int i, int len, uint64_t& t1, uint64_t& t2, int64_t& cnt) {
  for (; i < len; ++i) {
    if (Masked && m[i] == 0) continue;
    const uint64_t x = a[i];
    t1 += x;
    t2 += x * x;
    ++cnt;
  }
}

template <bool Masked, bool Sq>
struct MomentAcc<Oru8u, Masked, Sq> {
  double s1 = 0, s2 = 0;
  int64_t n = 0;
  uint64_t r1 = 0, r2 = 0;
  void span(const Oru8u* a, const Oru8u*, const Oru8u* m, int len) {
    const __m256i z = _mm256_setzero_si256();
    __m256i v1 = z, v2 = z, v2w = z;
    int i = 0, it = 0;
    int64_t cnt = 0;
    for (; i + 32 <= len; i += 32) {
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      if constexpr (Masked) {
        const __m256i mz = maskZero8(m + i);
        x = _mm256_andnot_si256(mz, x);
        cnt += 32 - __builtin_popcount(uint32_t(_mm256_movemask_epi8(mz)));
      }
      v1 = _mm256_add_epi64(v1, _mm256_sad_epu8(x, z));
      if constexpr (Sq) {
        v2 = _mm256_add_epi32(v2, squares8(x));
        if (++it == kFlushIters) { v2w = widen32to64(v2w, v2); v2 = z; it = 0; }
      }
    }
    uint64_t t1 = hsum64(v1), t2 = Sq ? hsum64(widen32to64(v2w, v2)) : 0;
    integerTail<Masked>(a, m, i, len, t1, t2, cnt);
    r1 += t1;
    r2 += t2;
    n += Masked ? cnt : len;
  }
  void endRow() { s1 += double(r1); s2 += double(r2); r1 = r2 = 0; }
};

template <bool Masked, bool Sq>
struct MomentAcc<Oru16u, Masked, Sq> {
  double s1 = 0, s2 = 0;
  int64_t n = 0;
  uint64_t r1 = 0, r2 = 0;
  void span(const Oru16u* a, const Oru16u*, const Oru8u* m, int len) {
    const __m256i z = _mm256_setzero_si256();
    __m256i v1 = z, v1w = z, v2 = z;
    int i = 0, it = 0;
    int64_t cnt = 0;
    for (; i + 16 <= len; i += 16) {
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      if constexpr (Masked) {
        const __m256i mz = maskZero16(m + i);
        x = _mm256_andnot_si256(mz, x);
        cnt += 16 - __builtin_popcount(uint32_t(_mm256_movemask_epi8(mz))) / 2;
      }
      v1 = _mm256_add_epi32(v1, sum16to32(x));
      if (++it == kFlushIters) { v1w = widen32to64(v1w, v1); v1 = z; it = 0; }
      if constexpr (Sq) v2 = addSquares16(v2, x);
    }
    uint64_t t1 = hsum64(widen32to64(v1w, v1)), t2 = hsum64(v2);
    integerTail<Masked>(a, m, i, len, t1, t2, cnt);
    r1 += t1;
    r2 += t2;
    n += Masked ? cnt : len;
  }
  void endRow() { s1 += double(r1); s2 += double(r2); r1 = r2 = 0; }
};

template <bool Masked, bool Sq>
struct MomentAcc<Oru32f, Masked, Sq> {
  FloatLanes L1, L2;
  double s1 = 0, s2 = 0;
  int64_t n = 0;
  void span(const Oru32f* a, const Oru32f*, const Oru8u* m, int len) {
    __m256 v1[4], v2[4];
    L1.load(v1);
    L2.load(v2);
    int i = 0;
    int64_t cnt = 0;
    for (; i + 32 <= len; i += 32) {
      if constexpr (Masked) cnt += countNonzero32(m + i);
      for (int k = 0; k < 4; ++k) {
        __m256 x = _mm256_loadu_ps(a + i + 8 * k);
        if constexpr (Masked) x = _mm256_andnot_ps(maskZero32f(m + i + 8 * k), x);
        v1[k] = _mm256_add_ps(v1[k], x);
        if constexpr (Sq) v2[k] = _mm256_fmadd_ps(x, x, v2[k]);
      }
    }
    L1.store(v1);
    L2.store(v2);
    for (; i < len; ++i) {
      const bool take = !Masked || m[i] != 0;
      const float x = take ? a[i] : 0.0f;
      cnt += take;
      L1.l[i % kLanes] += x;
      if constexpr (Sq) L2.l[i % kLanes] = std::fma(x, x, L2.l[i % kLanes]);
    }
    n += Masked ? cnt : len;
  }
  void endRow() {
    L1.endRow();
    L2.endRow();
    s1 = L1.total;
    s2 = L2.total;
  }
};

// Second pass of the float standard deviation: sum of (x - mean)^2 with the mean rounded to
// single precision and the differences formed in single precision, summed like the
// squares of the first pass (32 fused lanes per row carried into a double total).
template <bool Masked>
struct DeviationAcc {
  FloatLanes L;
  float mean = 0.0f;
  void span(const Oru32f* a, const Oru32f*, const Oru8u* m, int len) {
    __m256 v[4];
    L.load(v);
    const __m256 mv = _mm256_set1_ps(mean);
    int i = 0;
    for (; i + 32 <= len; i += 32)
      for (int k = 0; k < 4; ++k) {
        __m256 d = _mm256_sub_ps(_mm256_loadu_ps(a + i + 8 * k), mv);
        if constexpr (Masked) d = _mm256_andnot_ps(maskZero32f(m + i + 8 * k), d);
        v[k] = _mm256_fmadd_ps(d, d, v[k]);
      }
    L.store(v);
    for (; i < len; ++i) {
      const float d = (!Masked || m[i] != 0) ? a[i] - mean : 0.0f;
      L.l[i % kLanes] = std::fma(d, d, L.l[i % kLanes]);
    }
  }
  void endRow() { L.endRow(); }
  double total() const { return L.total; }
};

// ---- Row minimum and maximum -----------------------------------------------------------

// Minimum and maximum of the selected pixels of each row; a row without a selected
// (non-NaN) pixel ends with min > max. The global extrema change only on a strictly
// smaller / larger row extremum, so the first row holding the extremum is kept.
template <class T, bool Masked>
struct MinMaxAcc {
  using Lim = std::numeric_limits<T>;
  static constexpr T kHi = std::is_floating_point_v<T> ? Lim::infinity() : Lim::max();
  static constexpr T kLo = std::is_floating_point_v<T> ? -Lim::infinity() : Lim::lowest();
  T rmin = kHi, rmax = kLo;
  T gmin = kHi, gmax = kLo;
  bool found = false;
  int row = 0, minRow = 0, maxRow = 0;

  void span(const T* a, const T*, const Oru8u* m, int len) {
    int i = 0;
    alignas(32) T tmin[32 / sizeof(T)], tmax[32 / sizeof(T)];
    if constexpr (std::is_same_v<T, Oru8u>) {
      __m256i vmin = _mm256_set1_epi8(char(0xFF)), vmax = _mm256_setzero_si256();
      for (; i + 32 <= len; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        if constexpr (Masked) {
          const __m256i mz = maskZero8(m + i);
          vmin = _mm256_min_epu8(vmin, _mm256_or_si256(x, mz));
          vmax = _mm256_max_epu8(vmax, _mm256_andnot_si256(mz, x));
        } else {
          vmin = _mm256_min_epu8(vmin, x);
          vmax = _mm256_max_epu8(vmax, x);
        }
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmin), vmin);
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmax), vmax);
    } else if constexpr (std::is_same_v<T, Oru16u>) {
      __m256i vmin = _mm256_set1_epi16(-1), vmax = _mm256_setzero_si256();
      for (; i + 16 <= len; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        if constexpr (Masked) {
          const __m256i mz = maskZero16(m + i);
          vmin = _mm256_min_epu16(vmin, _mm256_or_si256(x, mz));
          vmax = _mm256_max_epu16(vmax, _mm256_andnot_si256(mz, x));
        } else {
          vmin = _mm256_min_epu16(vmin, x);
          vmax = _mm256_max_epu16(vmax, x);
        }
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmin), vmin);
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmax), vmax);
    } else {
      // min_ps(x, acc) returns acc when x is NaN: NaN pixels never become extrema.
      const __m256 hi = _mm256_set1_ps(kHi), lo = _mm256_set1_ps(kLo);
      __m256 vmin = hi, vmax = lo;
      for (; i + 8 <= len; i += 8) {
        const __m256 x = _mm256_loadu_ps(a + i);
        if constexpr (Masked) {
          const __m256 mz = maskZero32f(m + i);
          vmin = _mm256_min_ps(_mm256_blendv_ps(x, hi, mz), vmin);
          vmax = _mm256_max_ps(_mm256_blendv_ps(x, lo, mz), vmax);
        } else {
          vmin = _mm256_min_ps(x, vmin);
          vmax = _mm256_max_ps(x, vmax);
        }
      }
      _mm256_store_ps(tmin, vmin);
      _mm256_store_ps(tmax, vmax);
    }
    T mn = rmin, mx = rmax;
    for (int k = 0; k < int(32 / sizeof(T)); ++k) {
      if (tmin[k] < mn) mn = tmin[k];
      if (tmax[k] > mx) mx = tmax[k];
    }
    for (; i < len; ++i) {
      if (Masked && m[i] == 0) continue;
      if (a[i] < mn) mn = a[i];
      if (a[i] > mx) mx = a[i];
    }
    rmin = mn;
    rmax = mx;
  }
  void endRow() {
    if (rmin <= rmax) {
      if (!found || rmin < gmin) { gmin = rmin; minRow = row; }
      if (!found || rmax > gmax) { gmax = rmax; maxRow = row; }
      found = true;
    }
    rmin = kHi;
    rmax = kLo;
    ++row;
  }
};

// ---- Norms -------------------------------------------------------------------------------

enum class Norm { Inf, L1, L2 };

// Masked norm of d = a (Diff false) or d = a - b (Diff true). value(): Inf -> max |d|,
// L1 -> sum |d|, L2 -> sum d^2 (the caller takes the root).
template <class T, Norm K, bool Diff>
struct NormAcc;

template <Norm K, bool Diff>
struct NormAcc<Oru8u, K, Diff> {
  double sum = 0;
  uint64_t rsum = 0;
  uint32_t mx = 0;
  void span(const Oru8u* a, const Oru8u* b, const Oru8u* m, int len) {
    const __m256i z = _mm256_setzero_si256();
    __m256i acc = z, acc32 = z;
    int i = 0, it = 0;
    for (; i + 32 <= len; i += 32) {
      const __m256i mz = maskZero8(m + i);
      const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      if constexpr (K == Norm::L1) {
        if constexpr (Diff) {
          const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
          acc = _mm256_add_epi64(acc, _mm256_sad_epu8(x, _mm256_blendv_epi8(y, x, mz)));
        } else {
          acc = _mm256_add_epi64(acc, _mm256_sad_epu8(_mm256_andnot_si256(mz, x), z));
        }
        continue;
      }
      __m256i d = x;
      if constexpr (Diff) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        d = _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
      }
      d = _mm256_andnot_si256(mz, d);
      if constexpr (K == Norm::Inf) {
        acc = _mm256_max_epu8(acc, d);
      } else {
        acc32 = _mm256_add_epi32(acc32, squares8(d));
        if (++it == kFlushIters) { acc = widen32to64(acc, acc32); acc32 = z; it = 0; }
      }
    }
    uint64_t t = 0;
    uint32_t tm = mx;
    if constexpr (K == Norm::Inf) {
      alignas(32) uint8_t v[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(v), acc);
      for (uint8_t e : v) tm = e > tm ? e : tm;
    } else {
      t = hsum64(widen32to64(acc, acc32));
    }
    for (; i < len; ++i) {
      if (m[i] == 0) continue;
      const int di = Diff ? int(a[i]) - int(b[i]) : int(a[i]);
      const uint32_t d = uint32_t(di < 0 ? -di : di);
      if constexpr (K == Norm::Inf) tm = d > tm ? d : tm;
      else if constexpr (K == Norm::L1) t += d;
      else t += d * d;
    }
    mx = tm;
    rsum += t;
  }
  void endRow() { sum += double(rsum); rsum = 0; }
  double value() const { return K == Norm::Inf ? double(mx) : sum; }
};

template <Norm K, bool Diff>
struct NormAcc<Oru16u, K, Diff> {
  double sum = 0;
  uint64_t rsum = 0;
  uint32_t mx = 0;
  void span(const Oru16u* a, const Oru16u* b, const Oru8u* m, int len) {
    const __m256i z = _mm256_setzero_si256();
    __m256i acc = z, acc32 = z;
    int i = 0, it = 0;
    for (; i + 16 <= len; i += 16) {
      const __m256i mz = maskZero16(m + i);
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
      if constexpr (Diff) {
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        d = _mm256_or_si256(_mm256_subs_epu16(d, y), _mm256_subs_epu16(y, d));
      }
      d = _mm256_andnot_si256(mz, d);
      if constexpr (K == Norm::Inf) {
        acc = _mm256_max_epu16(acc, d);
      } else if constexpr (K == Norm::L1) {
        acc32 = _mm256_add_epi32(acc32, sum16to32(d));
        if (++it == kFlushIters) { acc = widen32to64(acc, acc32); acc32 = z; it = 0; }
      } else {
        acc = addSquares16(acc, d);
      }
    }
    uint64_t t = 0;
    uint32_t tm = mx;
    if constexpr (K == Norm::Inf) {
      alignas(32) uint16_t v[16];
      _mm256_store_si256(reinterpret_cast<__m256i*>(v), acc);
      for (uint16_t e : v) tm = e > tm ? e : tm;
    } else {
      t = hsum64(widen32to64(acc, acc32));
    }
    for (; i < len; ++i) {
      if (m[i] == 0) continue;
      const int64_t di = Diff ? int64_t(a[i]) - int64_t(b[i]) : int64_t(a[i]);
      const uint64_t d = uint64_t(di < 0 ? -di : di);
      if constexpr (K == Norm::Inf) tm = uint32_t(d) > tm ? uint32_t(d) : tm;
      else if constexpr (K == Norm::L1) t += d;
      else t += d * d;
    }
    mx = tm;
    rsum += t;
  }
  void endRow() { sum += double(rsum); rsum = 0; }
  double value() const { return K == Norm::Inf ? double(mx) : sum; }
};

template <Norm K, bool Diff>
struct NormAcc<Oru32f, K, Diff> {
  FloatLanes L;
  float mx = 0.0f;
  void span(const Oru32f* a, const Oru32f* b, const Oru8u* m, int len) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    __m256 v[4];
    L.load(v);
    __m256 vmax = _mm256_set1_ps(mx);
    int i = 0;
    for (; i + 32 <= len; i += 32)
      for (int k = 0; k < 4; ++k) {
        __m256 d = _mm256_loadu_ps(a + i + 8 * k);
        if constexpr (Diff) d = _mm256_sub_ps(d, _mm256_loadu_ps(b + i + 8 * k));
        d = _mm256_andnot_ps(maskZero32f(m + i + 8 * k), d);
        // max_ps(|d|, acc) keeps acc for a NaN |d|, like the scalar comparison below.
        if constexpr (K == Norm::Inf) vmax = _mm256_max_ps(_mm256_andnot_ps(signBit, d), vmax);
        else if constexpr (K == Norm::L1) v[k] = _mm256_add_ps(v[k], _mm256_andnot_ps(signBit, d));
        else v[k] = _mm256_fmadd_ps(d, d, v[k]);
      }
    L.store(v);
    float tm = mx;
    if constexpr (K == Norm::Inf) {
      alignas(32) float t[8];
      _mm256_store_ps(t, vmax);
      for (float e : t) tm = e > tm ? e : tm;
    }
    for (; i < len; ++i) {
      float d = 0.0f;
      if (m[i] != 0) d = Diff ? a[i] - b[i] : a[i];
      const float ad = std::fabs(d);
      if constexpr (K == Norm::Inf) tm = ad > tm ? ad : tm;
      else if constexpr (K == Norm::L1) L.l[i % kLanes] += ad;
      else L.l[i % kLanes] = std::fma(d, d, L.l[i % kLanes]);
    }
    mx = tm;
  }
  void endRow() {
    if constexpr (K != Norm::Inf) L.endRow();
  }
  double value() const { return K == Norm::Inf ? double(mx) : L.total; }
};

// Numerator N(a - b) and denominator N(b) of a relative norm in one walk.
template <class T, Norm K>
struct RelNormAcc {
  NormAcc<T, K, true> num;
  NormAcc<T, K, false> den;
  void span(const T* a, const T* b, const Oru8u* m, int len) {
    num.span(a, b, m, len);
    den.span(b, nullptr, m, len);
  }
  void endRow() { num.endRow(); den.endRow(); }
};

}  // namespace oru::stats
