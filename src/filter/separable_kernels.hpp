// Row kernels of the separable filter. A call keeps a ring of kH horizontally filtered
// float rows; the horizontal pass runs in place on a ring row that first holds the
// bordered source row converted to float, the vertical pass reads kH ring rows.
//
// Every loop handles its last elements with masked loads (and a stack bounce for the
// narrow stores), so tails go through the same arithmetic as the vector body.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace oru::sep {

// How the horizontal pass accumulates Σ r_i · s.
enum class HMode {
  Fma,          // float kernels: fused multiply-add
  FmaScaled,    // integer kernels whose products are all exact in float (8u sources; 16s
                // sources with small taps): a fused multiply-add equals "product, then add";
                // the sum is scaled by 1/d
  MulAddScaled  // integer kernels, other 16s cases: the product is rounded to float, then added
};

inline __m256i tailMask(int64_t n) {
  alignas(32) static constexpr int32_t kLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes + 8 - n));
}

// ---- source row -> float ----------------------------------------------------------

inline __m256 loadAsFloat(const uint8_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline __m256 loadAsFloat(const uint16_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
inline __m256 loadAsFloat(const int16_t* p) {
  return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}
inline __m256 loadAsFloat(const float* p) { return _mm256_loadu_ps(p); }

// out[0..n) = float(src[0..n)).
template <class T>
inline void convertRow(const T* src, float* out, int64_t n) {
  int64_t k = 0;
  for (; k + 32 <= n; k += 32) {
    const __m256 a = loadAsFloat(src + k), b = loadAsFloat(src + k + 8);
    const __m256 c = loadAsFloat(src + k + 16), d = loadAsFloat(src + k + 24);
    _mm256_storeu_ps(out + k, a);
    _mm256_storeu_ps(out + k + 8, b);
    _mm256_storeu_ps(out + k + 16, c);
    _mm256_storeu_ps(out + k + 24, d);
  }
  for (; k + 8 <= n; k += 8) _mm256_storeu_ps(out + k, loadAsFloat(src + k));
  for (; k < n; ++k) out[k] = float(src[k]);  // int -> float conversion is exact here
}

// ---- horizontal pass ----------------------------------------------------------------

template <HMode M>
inline __m256 hStep(__m256 acc, __m256 r, __m256 s) {
  if constexpr (M == HMode::MulAddScaled)
    return _mm256_add_ps(acc, _mm256_mul_ps(r, s));
  else
    return _mm256_fmadd_ps(r, s, acc);
}

// Four blocks of 8 outputs at flat index k; K taps known at compile time when K > 0.
// rc holds the broadcast coefficients. The four tap chains are independent, which
// hides the latency of each chain.
template <HMode M, int C, int K, bool Masked = false>
inline void hBlocks(const float* in, const __m256* rc, int kw, __m256 scale, __m256* out, int nb,
                    __m256i mask = _mm256_setzero_si256()) {
  __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
  const int n = K > 0 ? K : kw;
  for (int i = 0; i < n; ++i) {
    const __m256 r = rc[i];
    for (int b = 0; b < nb; ++b) {
      const float* p = in + 8 * b + i * C;
      acc[b] = hStep<M>(acc[b], r, Masked ? _mm256_maskload_ps(p, mask) : _mm256_loadu_ps(p));
    }
  }
  for (int b = 0; b < nb; ++b) out[b] = M == HMode::Fma ? acc[b] : _mm256_mul_ps(acc[b], scale);
}

// out[k] = (Σ_i rc_i · in[k + i·C]) (· scale) for k in [0, n). Works in place
// (out == in): each step loads all its inputs before it stores, and later steps read
// only higher indices.
template <HMode M, int C, int K>
inline void hPassK(const float* in, float* out, int64_t n, const __m256* rc, int kw, __m256 scale) {
  __m256 v[4];
  int64_t k = 0;
  for (; k + 32 <= n; k += 32) {
    hBlocks<M, C, K>(in + k, rc, kw, scale, v, 4);
    for (int b = 0; b < 4; ++b) _mm256_storeu_ps(out + k + 8 * b, v[b]);
  }
  for (; k + 8 <= n; k += 8) {
    hBlocks<M, C, K>(in + k, rc, kw, scale, v, 1);
    _mm256_storeu_ps(out + k, v[0]);
  }
  if (k < n) {
    const __m256i mask = tailMask(n - k);
    hBlocks<M, C, K, true>(in + k, rc, kw, scale, v, 1, mask);
    _mm256_maskstore_ps(out + k, mask, v[0]);
  }
}

// Dedicated 3- and 5-tap paths; the same arithmetic as the general one.
template <HMode M, int C>
inline void hPass(const float* in, float* out, int64_t n, const __m256* rc, int kw, __m256 scale) {
  switch (kw) {
    case 3: return hPassK<M, C, 3>(in, out, n, rc, kw, scale);
    case 5: return hPassK<M, C, 5>(in, out, n, rc, kw, scale);
    default: return hPassK<M, C, 0>(in, out, n, rc, kw, scale);
  }
}

// ---- vertical pass ------------------------------------------------------------------

// Output conversion: integer destinations are rounded to nearest even (the call runs in
// the default rounding mode) and saturated. Only the upper clamp is done in float: a
// value too large for int32 would convert to INT32_MIN, while every value below the
// type's range, INT32_MIN included, saturates correctly in the packs. This equals
// "clamp to [-32768, 32767] (16u: [0, 65535]), round, saturate"; 32f stores the sum.
template <class TD>
inline __m256i toInt(__m256 v) {
  return _mm256_cvtps_epi32(_mm256_min_ps(v, _mm256_set1_ps(std::is_same_v<TD, uint16_t> ? 65535.0f : 32767.0f)));
}

template <class TD>
inline void storeOut(TD* dst, __m256 v) {
  if constexpr (std::is_same_v<TD, float>) {
    _mm256_storeu_ps(dst, v);
  } else {
    const __m256i i = toInt<TD>(v);
    const __m128i lo = _mm256_castsi256_si128(i), hi = _mm256_extracti128_si256(i, 1);
    if constexpr (std::is_same_v<TD, uint16_t>)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi32(lo, hi));
    else if constexpr (std::is_same_v<TD, int16_t>)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(lo, hi));
    else
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128()));
  }
}

// 32 outputs at once: the same conversion with whole-register packs.
template <class TD>
inline void storeOut4(TD* dst, const __m256* v) {
  if constexpr (std::is_same_v<TD, float>) {
    for (int b = 0; b < 4; ++b) _mm256_storeu_ps(dst + 8 * b, v[b]);
  } else {
    const __m256i a = toInt<TD>(v[0]), b = toInt<TD>(v[1]), c = toInt<TD>(v[2]), d = toInt<TD>(v[3]);
    if constexpr (std::is_same_v<TD, uint8_t>) {
      const __m256i p = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                          _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    } else {
      const __m256i ab = std::is_same_v<TD, uint16_t> ? _mm256_packus_epi32(a, b) : _mm256_packs_epi32(a, b);
      const __m256i cd = std::is_same_v<TD, uint16_t> ? _mm256_packus_epi32(c, d) : _mm256_packs_epi32(c, d);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute4x64_epi64(ab, 0xD8));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16), _mm256_permute4x64_epi64(cd, 0xD8));
    }
  }
}

template <class TD>
inline void storeOutPartial(TD* dst, __m256 v, int64_t n) {
  TD tmp[8];
  storeOut(tmp, v);
  std::memcpy(dst, tmp, size_t(n) * sizeof(TD));
}

// Ring rows of one output row: taps j < split read rows base0 + j·stride, the others
// base1 + (j - split)·stride (the ring wraps once).
struct RingWindow {
  const float* base0;
  const float* base1;
  int64_t stride;  // floats
  int split;
  const float* row(int j) const { return j < split ? base0 + j * stride : base1 + (j - split) * stride; }
};

template <int K>
inline __m256 vBlock(const float* const* rows, const __m256* cc, int64_t k) {
  __m256 acc = _mm256_setzero_ps();
  for (int j = 0; j < K; ++j) acc = _mm256_fmadd_ps(cc[j], _mm256_loadu_ps(rows[j] + k), acc);
  return acc;
}
template <int K>
inline __m256 vBlockMasked(const float* const* rows, const __m256* cc, int64_t k, __m256i mask) {
  __m256 acc = _mm256_setzero_ps();
  for (int j = 0; j < K; ++j) acc = _mm256_fmadd_ps(cc[j], _mm256_maskload_ps(rows[j] + k, mask), acc);
  return acc;
}

// Vertical pass with K (3 or 5) taps held in registers.
template <class TD, int K>
inline void vPassFixed(const RingWindow& w, const float* cf, TD* dst, int64_t n) {
  const float* rows[K];
  __m256 cc[K];
  for (int j = 0; j < K; ++j) {
    rows[j] = w.row(j);
    cc[j] = _mm256_set1_ps(cf[j]);
  }
  int64_t k = 0;
  for (; k + 32 <= n; k += 32) {
    const __m256 v[4] = {vBlock<K>(rows, cc, k), vBlock<K>(rows, cc, k + 8), vBlock<K>(rows, cc, k + 16),
                         vBlock<K>(rows, cc, k + 24)};
    storeOut4(dst + k, v);
  }
  for (; k + 8 <= n; k += 8) storeOut(dst + k, vBlock<K>(rows, cc, k));
  if (k < n) {
    const __m256i mask = tailMask(n - k);
    storeOutPartial(dst + k, vBlockMasked<K>(rows, cc, k, mask), n - k);
  }
}

// Any number of taps: the two ring segments are walked with pointer increments.
template <bool Masked>
inline __m256 vBlockAny(const RingWindow& w, const float* cf, int kh, int64_t k, __m256i mask) {
  __m256 acc = _mm256_setzero_ps();
  const float* p = w.base0 + k;
  int j = 0;
  for (; j < w.split && j < kh; ++j, p += w.stride) {
    const __m256 x = Masked ? _mm256_maskload_ps(p, mask) : _mm256_loadu_ps(p);
    acc = _mm256_fmadd_ps(_mm256_set1_ps(cf[j]), x, acc);
  }
  p = w.base1 + k;
  for (; j < kh; ++j, p += w.stride) {
    const __m256 x = Masked ? _mm256_maskload_ps(p, mask) : _mm256_loadu_ps(p);
    acc = _mm256_fmadd_ps(_mm256_set1_ps(cf[j]), x, acc);
  }
  return acc;
}

template <class TD>
inline void vPassAny(const RingWindow& w, const float* cf, int kh, TD* dst, int64_t n) {
  const __m256i none = _mm256_setzero_si256();
  int64_t k = 0;
  // Four independent blocks per step hide the latency of the tap chain.
  for (; k + 32 <= n; k += 32) {
    __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    const float* p = w.base0 + k;
    int j = 0;
    for (; j < w.split && j < kh; ++j, p += w.stride) {
      const __m256 c = _mm256_set1_ps(cf[j]);
      for (int b = 0; b < 4; ++b) acc[b] = _mm256_fmadd_ps(c, _mm256_loadu_ps(p + 8 * b), acc[b]);
    }
    p = w.base1 + k;
    for (; j < kh; ++j, p += w.stride) {
      const __m256 c = _mm256_set1_ps(cf[j]);
      for (int b = 0; b < 4; ++b) acc[b] = _mm256_fmadd_ps(c, _mm256_loadu_ps(p + 8 * b), acc[b]);
    }
    storeOut4(dst + k, acc);
  }
  for (; k + 8 <= n; k += 8) storeOut(dst + k, vBlockAny<false>(w, cf, kh, k, none));
  if (k < n) storeOutPartial(dst + k, vBlockAny<true>(w, cf, kh, k, tailMask(n - k)), n - k);
}

template <class TD>
inline void vPass(const RingWindow& w, const float* cf, int kh, TD* dst, int64_t n) {
  switch (kh) {
    case 3: return vPassFixed<TD, 3>(w, cf, dst, n);
    case 5: return vPassFixed<TD, 5>(w, cf, dst, n);
    default: return vPassAny(w, cf, kh, dst, n);
  }
}

}  // namespace oru::sep
