// Gaussian filter kernels: the spec and work-buffer layouts, kernel construction, and
// the row pipeline (convert a source row to float with its border, filter it
// horizontally into a ring of float rows, filter the ring vertically into the
// destination row).
//
// Both passes use the folded symmetric form in single precision:
//   out = w0 * centre;  out = fma(w_i, before_i + after_i, out) for i = 1 .. r
// Every path (dedicated radii 1-3, the general radius, full vectors and masked tails,
// cached or streaming stores) evaluates exactly this, so all give the same bits.
#pragma once

#include <immintrin.h>
#include <orucv/core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/border.hpp"

namespace oru::gauss {

constexpr int64_t align64(int64_t v) { return (v + 63) & ~int64_t(63); }

template <class T>
constexpr DataType dataTypeOf() {
  if constexpr (std::is_same_v<T, Oru8u>) return oruType8u;
  else if constexpr (std::is_same_v<T, Oru16u>) return oruType16u;
  else if constexpr (std::is_same_v<T, Oru16s>) return oruType16s;
  else return oruType32f;
}

// ---- Object layouts --------------------------------------------------------------

// Gaussian spec: int32 kernel size, int32 header size (64), int32 data type, int32 0,
// then the half kernel w_r .. w_1, w_0 at the first 64-byte boundary at or after byte 20.
constexpr int32_t kSpecHeaderSize = 64;
constexpr int64_t kHalfKernelMinOffset = 20;
constexpr int64_t specSize(int64_t kernelSize) { return 4 * (kernelSize + 1) / 2 + 128; }
constexpr int64_t kInitBufferSize = 64;

// Legacy block in front of the Gaussian spec in the combined (32-bit) spec. Fields
// (int32): kernel size, data type, channel count, border type; the rest is zero.
// The data type lets a filter refuse a block built for another type before it uses
// the type-dependent block length to find the Gaussian spec.
constexpr int64_t legacySize(int64_t kernelSize, DataType t) {
  return t == oruType32f ? 32 * kernelSize + 32 : 16 * kernelSize + 36;
}
enum LegacyField { kLegacyKernelSize = 0, kLegacyDataType = 1, kLegacyChannels = 2, kLegacyBorder = 3 };
// The legacy block needs no work memory of its own: the 32-bit filters use only the
// Gaussian work buffer, and Init needs no scratch.
constexpr int64_t kLegacyBufferNeed = 0;

inline int32_t loadI32(const void* base, int index) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + 4 * index, 4);
  return v;
}
inline void storeI32(void* base, int index, int32_t v) {
  std::memcpy(static_cast<uint8_t*>(base) + 4 * index, &v, 4);
}

template <class P>
inline P* alignPtr64(P* p, int64_t minOffset = 0) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p) + uintptr_t(minOffset);
  return reinterpret_cast<P*>((a + 63) & ~uintptr_t(63));
}
inline const float* halfKernel(const uint8_t* spec) {
  return reinterpret_cast<const float*>(alignPtr64(spec, kHalfKernelMinOffset));
}

// Work buffer: kernelSize + 1 float rows of rowStride bytes from the first 64-byte
// boundary (kernelSize ring rows, then the bordered source row, which may run up to
// 24 * r bytes into the 12 * kernelSize bytes of scratch behind it).
constexpr int64_t rowStride(int64_t elems) { return align64(elems * 4); }
constexpr int64_t bufferSize(int64_t kernelSize, int64_t elems) {
  return (kernelSize + 1) * rowStride(elems) + 12 * kernelSize + 64;
}

// Builds the spec at `spec` (specSize(kernelSize) bytes): all arithmetic in single
// precision, the weights in the order the definition gives them.
inline void buildSpec(uint8_t* spec, int32_t kernelSize, float sigma, DataType type) {
  std::memset(spec, 0, size_t(specSize(kernelSize)));
  storeI32(spec, 0, kernelSize);
  storeI32(spec, 1, kSpecHeaderSize);
  storeI32(spec, 2, type);
  storeI32(spec, 3, 0);
  float* h = const_cast<float*>(halfKernel(spec));
  const int32_t r = kernelSize / 2;
  const float q = 1.0f / (sigma * sigma);
  float s = 0.0f;
  for (int32_t i = r; i >= 1; --i) {
    const float w = std::exp(q * float(-i) * (0.5f * float(i)));
    h[r - i] = w;
    s = std::fma(2.0f, w, s);
  }
  h[r] = 1.0f;
  s = s + 1.0f;
  const float inv = 1.0f / s;
  for (int32_t i = 0; i <= r; ++i) h[i] = h[i] * inv;
}

// ---- Vector helpers -----------------------------------------------------------------

inline __m256i laneMask(int64_t count) {  // lanes [0, count) set, count in 0..8
  const __m256i idx = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(count)), idx);
}

// A load of 8 floats: all lanes, or only the first `count` (the others read as 0).
struct FullLoad {
  __m256 operator()(const float* p) const { return _mm256_loadu_ps(p); }
};
struct MaskedLoad {
  __m256i mask;
  __m256 operator()(const float* p) const { return _mm256_maskload_ps(p, mask); }
};

// ---- Source row to float --------------------------------------------------------------

// dst[i] = float(src[i]) for i < n (exact for every supported type).
template <class T>
inline void toFloat(const T* src, float* dst, int64_t n) {
  int64_t i = 0;
  if constexpr (std::is_same_v<T, Oru8u>) {
    for (; i + 16 <= n; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      _mm256_storeu_ps(dst + i, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b)));
      _mm256_storeu_ps(dst + i + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(b, 8))));
    }
  } else if constexpr (std::is_same_v<T, Oru16u> || std::is_same_v<T, Oru16s>) {
    for (; i + 16 <= n; i += 16) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      __m256i lo, hi;
      if constexpr (std::is_same_v<T, Oru16u>) {
        lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(b));
        hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(b, 1));
      } else {
        lo = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(b));
        hi = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(b, 1));
      }
      _mm256_storeu_ps(dst + i, _mm256_cvtepi32_ps(lo));
      _mm256_storeu_ps(dst + i + 8, _mm256_cvtepi32_ps(hi));
    }
  } else {
    std::memcpy(dst, src, size_t(n) * sizeof(float));
    return;
  }
  for (; i < n; ++i) dst[i] = float(src[i]);
}

// Builds the bordered float row of source row `row` (column 0 of a row in memory):
// out[(x + r) * ch + c] for -r <= x < width + r, outside columns by the border rule.
template <class T>
inline void borderedRow(const T* row, int64_t width, int ch, int r, const BorderRule& rule, const T* value,
                        float* out) {
  toFloat(row, out + int64_t(r) * ch, width * ch);
  auto outside = [&](int64_t x) {
    float* o = out + (x + r) * ch;
    const int64_t mx = mapBorderCol(x, width, rule);
    if (mx == kBorderConstantIndex)
      for (int c = 0; c < ch; ++c) o[c] = float(value[c]);
    else
      for (int c = 0; c < ch; ++c) o[c] = float(row[mx * ch + c]);
  };
  for (int64_t x = -r; x < 0; ++x) outside(x);
  for (int64_t x = width; x < width + r; ++x) outside(x);
}

// ---- Horizontal pass ----------------------------------------------------------------------

// out[e] for e < n (n = width * ch) from the bordered row `in`; taps are ch floats
// apart. w_i = c[-i] (c points at the centre weight, the last of the half kernel). `out` has room for n rounded up to 8; the
// lanes past n are written with values computed from zeros.
template <int RC>
inline void hpass(const float* in, float* out, int64_t n, int ch, const float* c, int rRun) {
  const int r = RC > 0 ? RC : rRun;
  const float* centre = in + int64_t(r) * ch;
  const int64_t s = ch;
  auto vec = [&](int64_t e, auto load) {
    const float* p = centre + e;
    __m256 acc = _mm256_mul_ps(_mm256_broadcast_ss(c), load(p));
    if constexpr (RC > 0) {
      for (int i = 1; i <= RC; ++i)
        acc = _mm256_fmadd_ps(_mm256_broadcast_ss(c - i), _mm256_add_ps(load(p - i * s), load(p + i * s)), acc);
    } else {
      for (int i = 1; i <= r; ++i)
        acc = _mm256_fmadd_ps(_mm256_broadcast_ss(c - i), _mm256_add_ps(load(p - i * s), load(p + i * s)), acc);
    }
    return acc;
  };
  int64_t e = 0;
  for (; e + 32 <= n; e += 32) {
    const __m256 a0 = vec(e, FullLoad{}), a1 = vec(e + 8, FullLoad{});
    const __m256 a2 = vec(e + 16, FullLoad{}), a3 = vec(e + 24, FullLoad{});
    _mm256_store_ps(out + e, a0);
    _mm256_store_ps(out + e + 8, a1);
    _mm256_store_ps(out + e + 16, a2);
    _mm256_store_ps(out + e + 24, a3);
  }
  for (; e + 8 <= n; e += 8) _mm256_store_ps(out + e, vec(e, FullLoad{}));
  if (e < n) _mm256_store_ps(out + e, vec(e, MaskedLoad{laneMask(n - e)}));
}

// ---- Vertical pass ---------------------------------------------------------------------

// The kernel-size ring rows of the work buffer; source row j lives in slot (j + r) % k.
struct Ring {
  float* base;
  int64_t stride;  // floats
  int k;
  float* slot(int64_t j, int r) const { return base + ((j + r) % k) * stride; }
};

// Converts 8 float lanes per vector to T with rounding to nearest (current MXCSR mode,
// ties to even by default) and saturation, packing one 32-byte store's worth.
template <class T>
struct Store;

template <>
struct Store<Oru8u> {
  static constexpr int kVecs = 4;
  static __m256i pack(const __m256* v) {
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f);
    __m256i q[4];
    for (int i = 0; i < 4; ++i) q[i] = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v[i], hi), lo));
    const __m256i w = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
    return _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
};
template <>
struct Store<Oru16u> {
  static constexpr int kVecs = 2;
  static __m256i pack(const __m256* v) {
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(65535.0f);
    const __m256i a = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v[0], hi), lo));
    const __m256i b = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v[1], hi), lo));
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
  }
};
template <>
struct Store<Oru16s> {
  static constexpr int kVecs = 2;
  static __m256i pack(const __m256* v) {
    const __m256 lo = _mm256_set1_ps(-32768.0f), hi = _mm256_set1_ps(32767.0f);
    const __m256i a = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v[0], hi), lo));
    const __m256i b = _mm256_cvtps_epi32(_mm256_max_ps(_mm256_min_ps(v[1], hi), lo));
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
  }
};
template <>
struct Store<Oru32f> {
  static constexpr int kVecs = 1;
  static __m256i pack(const __m256* v) { return _mm256_castps_si256(v[0]); }
};

// dst[e] for e < n from the ring rows of output row y. stream: whole 32-byte blocks at
// 32-byte-aligned addresses bypass the caches (the caller fences after the image).
template <class T, int RC>
inline void vpass(const Ring& ring, int64_t y, T* dst, int64_t n, const float* c, int rRun, bool stream) {
  constexpr int kVecs = Store<T>::kVecs;
  constexpr int64_t kChunk = 8 * kVecs;  // elements per 32-byte store
  const int r = RC > 0 ? RC : rRun;
  const float* centre = ring.slot(y, r);
  // Dedicated radii keep the row pointers in an array; the general radius walks the
  // ring outward from the centre slot, wrapping at its ends.
  const float* rowPtr[2 * (RC > 0 ? RC : 1) + 1];
  if constexpr (RC > 0)
    for (int i = -RC; i <= RC; ++i) rowPtr[i + RC] = ring.slot(y + i, r);
  const float* ringBegin = ring.base;
  const float* ringEnd = ring.base + int64_t(ring.k) * ring.stride;

  auto vec = [&](int64_t e, auto load) {
    __m256 acc = _mm256_mul_ps(_mm256_broadcast_ss(c), load(centre + e));
    if constexpr (RC > 0) {
      for (int i = 1; i <= RC; ++i)
        acc = _mm256_fmadd_ps(_mm256_broadcast_ss(c - i),
                              _mm256_add_ps(load(rowPtr[RC - i] + e), load(rowPtr[RC + i] + e)), acc);
    } else {
      const float* up = centre;
      const float* down = centre;
      for (int i = 1; i <= r; ++i) {
        up -= ring.stride;
        if (up < ringBegin) up += int64_t(ring.k) * ring.stride;
        down += ring.stride;
        if (down >= ringEnd) down -= int64_t(ring.k) * ring.stride;
        acc = _mm256_fmadd_ps(_mm256_broadcast_ss(c - i), _mm256_add_ps(load(up + e), load(down + e)), acc);
      }
    }
    return acc;
  };
  auto full = [&](int64_t e) {
    __m256 v[kVecs];
    for (int j = 0; j < kVecs; ++j) v[j] = vec(e + 8 * j, FullLoad{});
    return Store<T>::pack(v);
  };
  // Elements [e, e + count), count < kChunk: masked loads, stored through a bounce block.
  auto partial = [&](int64_t e, int64_t count) {
    __m256 v[kVecs];
    for (int j = 0; j < kVecs; ++j) {
      const int64_t left = count - 8 * j;
      v[j] = vec(e + 8 * j, MaskedLoad{laneMask(left < 0 ? 0 : (left > 8 ? 8 : left))});
    }
    alignas(32) uint8_t bounce[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bounce), Store<T>::pack(v));
    std::memcpy(dst + e, bounce, size_t(count) * sizeof(T));
  };

  int64_t e = 0;
  const uintptr_t addr = reinterpret_cast<uintptr_t>(dst);
  if (stream && addr % sizeof(T) == 0) {
    const int64_t head = int64_t(((32 - (addr & 31)) & 31) / sizeof(T));
    if (head > 0) {
      const int64_t h = head < n ? head : n;
      partial(0, h);
      e = h;
    }
    for (; e + kChunk <= n; e += kChunk)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + e), full(e));
  }
  for (; e + kChunk <= n; e += kChunk) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + e), full(e));
  if (e < n) partial(e, n - e);
}

// ---- One image ---------------------------------------------------------------------------

struct Plan {
  int radius;        // kernel size / 2
  bool general;      // use the general-radius passes even for radius 1-3
  bool stream;       // streaming stores for the destination
};

template <class T, int RC>
inline void runRadius(const T* src, int64_t srcStep, T* dst, int64_t dstStep, int64_t width, int64_t height,
                      int ch, const BorderRule& rule, const T* value, const float* half, uint8_t* buffer,
                      const Plan& plan) {
  const int r = plan.radius;
  const int k = 2 * r + 1;
  const int64_t n = width * ch;
  const float* weights = half + r;  // centre weight; w_i = weights[-i]

  const int64_t stride = rowStride(n) / 4;
  float* base = reinterpret_cast<float*>(alignPtr64(buffer));
  const Ring ring{base, stride, k};
  float* bordered = base + int64_t(k) * stride;
  const int64_t filled = (n + 7) & ~int64_t(7);

  auto produce = [&](int64_t j) {
    float* slot = ring.slot(j, r);
    const T* row = borderRowPointer(src, ptrdiff_t(srcStep), j, height, rule);
    if (!row) {  // a constant row is the border value itself: the kernel sums to 1
      for (int64_t e = 0; e < filled; ++e) slot[e] = e < n ? float(value[e % ch]) : 0.0f;
      return;
    }
    borderedRow(row, width, ch, r, rule, value, bordered);
    hpass<RC>(bordered, slot, n, ch, weights, r);
  };
  for (int64_t j = -r; j < r; ++j) produce(j);
  for (int64_t y = 0; y < height; ++y) {
    produce(y + r);
    vpass<T, RC>(ring, y, reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(dst) + y * dstStep), n, weights, r,
                 plan.stream);
  }
  if (plan.stream) _mm_sfence();
}

// Runs the filter on a validated call. `half` is the spec's half kernel (w_r first).
template <class T>
inline void run(const T* src, int64_t srcStep, T* dst, int64_t dstStep, int64_t width, int64_t height, int ch,
                const BorderRule& rule, const T* value, const float* half, uint8_t* buffer, const Plan& plan) {
  const int sel = plan.general ? 0 : plan.radius;
  switch (sel) {
    case 1: return runRadius<T, 1>(src, srcStep, dst, dstStep, width, height, ch, rule, value, half, buffer, plan);
    case 2: return runRadius<T, 2>(src, srcStep, dst, dstStep, width, height, ch, rule, value, half, buffer, plan);
    case 3: return runRadius<T, 3>(src, srcStep, dst, dstStep, width, height, ch, rule, value, half, buffer, plan);
    default: return runRadius<T, 0>(src, srcStep, dst, dstStep, width, height, ch, rule, value, half, buffer, plan);
  }
}

}  // namespace oru::gauss
