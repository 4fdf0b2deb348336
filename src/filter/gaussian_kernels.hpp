// Gaussian filter kernels: the spec and work-buffer layouts, kernel construction, and
// the row pipeline (convert a source row to float with its border, filter it
// horizontally into a ring of float rows, filter the ring vertically into the
// destination row).
//
// Both passes use the folded symmetric form in single precision:
//   out = w0 * centre;  out = fma(w_i, before_i + after_i, out) for i = 1 .. r
// Every path (dedicated radii 1-3, the general radius, full vectors and masked tails,
// any strip width, float rows read in place, cached or streaming stores) evaluates
// exactly this, so all give the same bits.
#pragma once

#include <immintrin.h>
#include <orucv/core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/border.hpp"
#include "core/primitives.hpp"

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
// (int32): kernel size, data type, 0, border type, channel count; the rest is zero.
// The data type lets a filter refuse a block built for another type before it uses
// the type-dependent block length to find the Gaussian spec. Field 2 stays 0 so that a
// combined spec handed to an _L filter fails that filter's data-type check, and a
// Gaussian spec handed to a 32-bit filter has its header size (64) where the legacy
// data type would be.
constexpr int64_t legacySize(int64_t kernelSize, DataType t) {
  return t == oruType32f ? 32 * kernelSize + 32 : 16 * kernelSize + 36;
}
enum LegacyField { kLegacyKernelSize = 0, kLegacyDataType = 1, kLegacyBorder = 3, kLegacyChannels = 4 };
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
// boundary: kernelSize ring rows (split into one ring per strip, side by side), then
// the bordered source row, which may run up to 24 * r bytes into the 12 * kernelSize
// bytes of scratch behind it.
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

// ---- Source row to float --------------------------------------------------------------

// dst[i] = float(src[i]) for i < n (exact for every supported type). Each 64 source
// bytes converted also prefetch the line `ahead` bytes further on (the same columns of
// a later row; 0 touches the current line again).
template <class T>
inline void toFloat(const T* src, float* dst, int64_t n, ptrdiff_t ahead) {
  constexpr int64_t kStep = 64 / int64_t(sizeof(T));  // elements per cache line
  auto convert8 = [](const T* s) {
    if constexpr (std::is_same_v<T, Oru8u>)
      return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s))));
    else if constexpr (std::is_same_v<T, Oru16u>)
      return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    else if constexpr (std::is_same_v<T, Oru16s>)
      return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    else
      return _mm256_loadu_ps(s);
  };
  int64_t i = 0;
  for (; i + kStep <= n; i += kStep) {
    _mm_prefetch(reinterpret_cast<const char*>(src + i) + ahead, _MM_HINT_T0);
    for (int64_t j = 0; j < kStep; j += 8) _mm256_storeu_ps(dst + i + j, convert8(src + i + j));
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(dst + i, convert8(src + i));
  for (; i < n; ++i) dst[i] = float(src[i]);
}

// Builds the bordered float segment of source row `row` (column 0 of a row in memory)
// for the strip of columns [x0, x0 + ws) of a row `width` pixels wide:
// out[(x - x0 + r) * ch + c] for x0 - r <= x < x0 + ws + r, columns outside the row by
// the border rule.
template <class T>
inline void borderedRow(const T* row, int64_t width, int64_t x0, int64_t ws, int ch, int r, const BorderRule& rule,
                        const T* value, float* out, ptrdiff_t ahead) {
  const int64_t lo = std::max<int64_t>(x0 - r, 0), hi = std::min<int64_t>(x0 + ws + r, width);
  toFloat(row + lo * ch, out + (lo - x0 + r) * ch, (hi - lo) * ch, ahead);
  auto outside = [&](int64_t x) {
    float* o = out + (x - x0 + r) * ch;
    const int64_t mx = mapBorderCol(x, width, rule);
    if (mx == kBorderConstantIndex)
      for (int c = 0; c < ch; ++c) o[c] = float(value[c]);
    else
      for (int c = 0; c < ch; ++c) o[c] = float(row[mx * ch + c]);
  };
  for (int64_t x = x0 - r; x < lo; ++x) outside(x);
  for (int64_t x = hi; x < x0 + ws + r; ++x) outside(x);
}

// ---- Passes ----------------------------------------------------------------------------------
//
// Both passes work on blocks of kBlock vectors (64 floats) with the taps in the outer
// loop, so the general radius pays its per-tap setup once per block. The block at the
// end of a row uses masked loads (the lanes past n read 0, nothing past n is read).

constexpr int kBlock = 8;

// Loads of the vectors of a block: all lanes, or (at the end of a row) the first
// `count` floats of the block with the others read as 0.
struct FullLoads {
  __m256 operator()(const float* p, int j) const { return _mm256_loadu_ps(p + 8 * j); }
};
struct MaskedLoads {
  __m256i mask[kBlock];
  explicit MaskedLoads(int64_t count) {
    for (int j = 0; j < kBlock; ++j) {
      const int64_t left = count - 8 * j;
      mask[j] = laneMask(left < 0 ? 0 : (left > 8 ? 8 : left));
    }
  }
  __m256 operator()(const float* p, int j) const { return _mm256_maskload_ps(p + 8 * j, mask[j]); }
};

// The weights w_i = c[-i] as vectors: held for the whole row for the dedicated radii,
// broadcast per use for the general one.
template <int RC>
struct Weights {
  __m256 w[RC + 1];
  explicit Weights(const float* c) {
    for (int i = 0; i <= RC; ++i) w[i] = _mm256_broadcast_ss(c - i);
  }
  __m256 operator()(int i) const { return w[i]; }
};
template <>
struct Weights<0> {
  const float* c;
  explicit Weights(const float* weights) : c(weights) {}
  __m256 operator()(int i) const { return _mm256_broadcast_ss(c - i); }
};

// acc[j] (8 floats at e + 8j) = w0 * centre + sum_i w_i * (minus_i + plus_i), where
// minus(i) / plus(i) give the rows (or row positions) i taps before / after.
template <int RC, class Minus, class Plus, class Ld>
inline void foldBlock(__m256* acc, const float* centre, Minus minus, Plus plus, const Weights<RC>& w, int r,
                      const Ld& ld) {
  const __m256 w0 = w(0);
  for (int j = 0; j < kBlock; ++j) acc[j] = _mm256_mul_ps(w0, ld(centre, j));
  const int taps = RC > 0 ? RC : r;
  for (int i = 1; i <= taps; ++i) {
    const __m256 wi = w(i);
    const float* a = minus(i);
    const float* b = plus(i);
    for (int j = 0; j < kBlock; ++j) acc[j] = _mm256_fmadd_ps(wi, _mm256_add_ps(ld(a, j), ld(b, j)), acc[j]);
  }
}

// Horizontal: out[e] for e < n from the float segment `in` whose first r * ch floats
// lie left of out[0]'s pixel; taps are ch floats apart; w_i = c[-i] (c points at the
// centre weight, the last entry of the half kernel). Writes exactly n floats. With
// `prefetch` set, each block also prefetches the input `ahead` bytes further on.
// CH > 0 fixes the channel count at compile time (taps at constant offsets).
template <int RC, int CH = 0>
inline void hpass(const float* in, float* out, int64_t n, int chRun, const float* c, int rRun, ptrdiff_t ahead = 0,
                  bool prefetch = false) {
  const int r = RC > 0 ? RC : rRun;
  const int ch = CH > 0 ? CH : chRun;
  const float* centre = in + int64_t(r) * ch;
  const Weights<RC> w(c);
  int64_t e = 0;
  for (; e + 8 * kBlock <= n; e += 8 * kBlock) {
    const float* p = centre + e;
    if (prefetch)
      for (int line = 0; line < 4; ++line)
        _mm_prefetch(reinterpret_cast<const char*>(p + 16 * line) + ahead, _MM_HINT_T0);
    __m256 acc[kBlock];
    foldBlock<RC>(
        acc, p, [&](int i) { return p - int64_t(i) * ch; }, [&](int i) { return p + int64_t(i) * ch; }, w, r,
        FullLoads{});
    for (int j = 0; j < kBlock; ++j) _mm256_storeu_ps(out + e + 8 * j, acc[j]);
  }
  if (e < n) {
    const int64_t count = n - e;
    const MaskedLoads ld(count);
    const float* p = centre + e;
    __m256 acc[kBlock];
    foldBlock<RC>(
        acc, p, [&](int i) { return p - int64_t(i) * ch; }, [&](int i) { return p + int64_t(i) * ch; }, w, r, ld);
    for (int j = 0; j < kBlock && 8 * j < count; ++j) _mm256_maskstore_ps(out + e + 8 * j, ld.mask[j], acc[j]);
  }
}

// The ring of kernel-size float rows; source row j lives in slot (j + r) mod k. Slot
// indices are kept by the caller and wrapped with a compare (no division per row).
struct Ring {
  float* base;
  int64_t stride;  // floats
  int k;
  int64_t wrap(int64_t idx) const { return idx < 0 ? idx + k : (idx >= k ? idx - k : idx); }  // idx in [-k, 2k)
  float* at(int64_t idx) const { return base + wrap(idx) * stride; }
};

// Packs 8 float lanes per vector to T with rounding to nearest (the current MXCSR
// mode, ties to even by default) and saturation, one 32-byte store per call.
// The integer types need no clamp before converting: the weights are non-negative and
// sum to 1 (up to rounding), so every result lies within the input type's range
// (plus a few ulps) and the integer packs saturate exactly as the definition does.
template <class T>
struct Store;

template <>
struct Store<Oru8u> {
  static constexpr int kVecs = 4;
  static __m256i pack(const __m256* v) {
    const __m256i w = _mm256_packus_epi16(_mm256_packs_epi32(_mm256_cvtps_epi32(v[0]), _mm256_cvtps_epi32(v[1])),
                                          _mm256_packs_epi32(_mm256_cvtps_epi32(v[2]), _mm256_cvtps_epi32(v[3])));
    return _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  }
};
template <>
struct Store<Oru16u> {
  static constexpr int kVecs = 2;
  static __m256i pack(const __m256* v) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(_mm256_cvtps_epi32(v[0]), _mm256_cvtps_epi32(v[1])), 0xD8);
  }
};
template <>
struct Store<Oru16s> {
  static constexpr int kVecs = 2;
  static __m256i pack(const __m256* v) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_cvtps_epi32(v[0]), _mm256_cvtps_epi32(v[1])), 0xD8);
  }
};
template <>
struct Store<Oru32f> {
  static constexpr int kVecs = 1;
  static __m256i pack(const __m256* v) { return _mm256_castps_si256(v[0]); }
};

// Vertical: dst[e] for e < n from the ring rows around slot cs (the output row's own).
// stream: the 32-byte-aligned whole blocks bypass the caches (the caller fences after
// the image).
// ahead: bytes from this row to the destination row to prefetch (0: none ahead).
template <class T, int RC>
inline void vpass(const Ring& ring, int64_t cs, T* dst, int64_t n, const float* c, int rRun, bool stream,
                  ptrdiff_t ahead) {
  constexpr int kStores = kBlock / Store<T>::kVecs;  // 32-byte stores per block
  constexpr int64_t kElems = 8 * kBlock;
  const int r = RC > 0 ? RC : rRun;
  const float* centre = ring.at(cs);
  const Weights<RC> w(c);
  const float* rows[2 * (RC > 0 ? RC : 0) + 1];
  if constexpr (RC > 0)
    for (int i = -RC; i <= RC; ++i) rows[i + RC] = ring.at(cs + i);
  auto block = [&](int64_t e, __m256* acc, const auto& ld) {
    if constexpr (RC > 0) {
      foldBlock<RC>(
          acc, centre + e, [&](int i) { return rows[RC - i] + e; }, [&](int i) { return rows[RC + i] + e; }, w, r,
          ld);
    } else {
      // Rows i taps away from the centre slot, wrapping around the ring's ends.
      const int64_t span = int64_t(ring.k) * ring.stride;
      const int64_t off = centre - ring.base;
      foldBlock<0>(
          acc, centre + e,
          [&](int i) {
            const int64_t o = off - i * ring.stride;
            return ring.base + (o < 0 ? o + span : o) + e;
          },
          [&](int i) {
            const int64_t o = off + i * ring.stride;
            return ring.base + (o >= span ? o - span : o) + e;
          },
          w, r, ld);
    }
  };
  // Elements [e, e + count), count < a block: packed into a bounce buffer first.
  auto partial = [&](int64_t e, int64_t count) {
    __m256 acc[kBlock];
    block(e, acc, MaskedLoads(count));
    alignas(32) uint8_t bounce[32 * kStores];
    for (int s = 0; s < kStores; ++s)
      _mm256_store_si256(reinterpret_cast<__m256i*>(bounce + 32 * s), Store<T>::pack(acc + s * Store<T>::kVecs));
    std::memcpy(dst + e, bounce, size_t(count) * sizeof(T));
  };

  int64_t e = 0;
  const uintptr_t addr = reinterpret_cast<uintptr_t>(dst);
  const bool streamed = stream && addr % sizeof(T) == 0;
  if (streamed) {
    const int64_t head = std::min<int64_t>(int64_t(((32 - (addr & 31)) & 31) / sizeof(T)), n);
    if (head > 0) partial(0, head);
    e = head;
  }
  for (; e + kElems <= n; e += kElems) {
    // The destination rows a few rows on are fetched while this one is computed.
    for (size_t line = 0; line < sizeof(T); ++line)
      _mm_prefetch(reinterpret_cast<const char*>(dst + e) + ahead + 64 * line, _MM_HINT_T0);
    __m256 acc[kBlock];
    block(e, acc, FullLoads{});
    for (int s = 0; s < kStores; ++s) {
      const __m256i v = Store<T>::pack(acc + s * Store<T>::kVecs);
      auto* p = reinterpret_cast<__m256i*>(reinterpret_cast<uint8_t*>(dst + e) + 32 * s);
      if (streamed) _mm256_stream_si256(p, v);
      else _mm256_storeu_si256(p, v);
    }
  }
  if (e < n) partial(e, n - e);
}

// Vertical pass for two rows at once (dedicated radii): dst0 from the ring rows around
// slot cs, dst1 from those around cs + 1, where the row below the ring's last one is
// the spare (it cannot live in the ring yet: its slot still holds the top row dst0
// needs). Each loaded row vector serves both outputs; the spare's vectors are stored
// into that slot once loaded, so afterwards the ring is exactly as if both rows had
// been produced into it. Same arithmetic per output as hpass and vpass.
// CH == 0: `spare` is the filtered row. CH > 0: `spare` is the bordered float segment
// of the row with CH channels, filtered horizontally here, vector by vector; with
// First, the other new row (slot cs + RC) is likewise filtered here from the segment
// `first` and stored into its slot.
template <class T, int RC, int CH = 0, bool First = false>
inline void vpass2(const Ring& ring, int64_t cs, const float* spare, T* dst0, T* dst1, int64_t n, const float* c,
                   ptrdiff_t ahead, const float* first = nullptr) {
  static_assert(RC > 0);
  constexpr int kRows = 2 * RC + 2;
  constexpr int kVecs = 4;  // 32 floats per step
  constexpr int kStores = kVecs / Store<T>::kVecs;
  const Weights<RC> w(c);
  const float* rows[kRows];
  for (int i = 0; i < kRows - 1; ++i) rows[i] = ring.at(cs - RC + i);
  rows[kRows - 1] = CH > 0 ? spare + RC * CH : spare;  // the centre of the segment
  float* back = ring.at(cs - RC);  // the spare row's own slot
  float* front = ring.at(cs + RC);  // the first new row's slot
  static_assert(!First || CH > 0);
  if constexpr (First) rows[kRows - 2] = first + RC * CH;

  auto step = [&](int64_t e, __m256* a0, __m256* a1, auto load, auto keep) {
    auto hfilter = [&](const float* centre, int j) {
      __m256 h = _mm256_mul_ps(w(0), load(centre, j));
      for (int i = 1; i <= RC; ++i)
        h = _mm256_fmadd_ps(w(i), _mm256_add_ps(load(centre - i * CH, j), load(centre + i * CH, j)), h);
      return h;
    };
    for (int j = 0; j < kVecs; ++j) {
      __m256 v[kRows];
      for (int i = 0; i < kRows - 2; ++i) v[i] = load(rows[i] + e, j);
      if constexpr (CH > 0) {
        if constexpr (First) {
          v[kRows - 2] = hfilter(rows[kRows - 2] + e, j);
          keep(front + e, j, v[kRows - 2]);
        } else {
          v[kRows - 2] = load(rows[kRows - 2] + e, j);
        }
        v[kRows - 1] = hfilter(rows[kRows - 1] + e, j);
      } else {
        v[kRows - 2] = load(rows[kRows - 2] + e, j);
        v[kRows - 1] = load(rows[kRows - 1] + e, j);
      }
      keep(back + e, j, v[kRows - 1]);
      a0[j] = _mm256_mul_ps(w(0), v[RC]);
      a1[j] = _mm256_mul_ps(w(0), v[RC + 1]);
      for (int i = 1; i <= RC; ++i) {
        a0[j] = _mm256_fmadd_ps(w(i), _mm256_add_ps(v[RC - i], v[RC + i]), a0[j]);
        a1[j] = _mm256_fmadd_ps(w(i), _mm256_add_ps(v[RC + 1 - i], v[RC + 1 + i]), a1[j]);
      }
    }
  };
  int64_t e = 0;
  for (; e + 8 * kVecs <= n; e += 8 * kVecs) {
    _mm_prefetch(reinterpret_cast<const char*>(dst0 + e) + ahead, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst1 + e) + ahead, _MM_HINT_T0);
    __m256 a0[kVecs], a1[kVecs];
    step(
        e, a0, a1, [](const float* p, int j) { return _mm256_loadu_ps(p + 8 * j); },
        [](float* p, int j, __m256 v) { _mm256_storeu_ps(p + 8 * j, v); });
    for (int s = 0; s < kStores; ++s) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(reinterpret_cast<uint8_t*>(dst0 + e) + 32 * s),
                          Store<T>::pack(a0 + s * Store<T>::kVecs));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(reinterpret_cast<uint8_t*>(dst1 + e) + 32 * s),
                          Store<T>::pack(a1 + s * Store<T>::kVecs));
    }
  }
  if (e < n) {  // fewer than 32 floats left: masked loads, outputs through a bounce buffer
    const int64_t count = n - e;
    __m256i mask[kVecs];
    for (int j = 0; j < kVecs; ++j) mask[j] = laneMask(std::clamp<int64_t>(count - 8 * j, 0, 8));
    __m256 a0[kVecs], a1[kVecs];
    step(
        e, a0, a1, [&](const float* p, int j) { return _mm256_maskload_ps(p + 8 * j, mask[j]); },
        [&](float* p, int j, __m256 v) { _mm256_maskstore_ps(p + 8 * j, mask[j], v); });
    alignas(32) uint8_t bounce[2][32 * kStores];
    for (int s = 0; s < kStores; ++s) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(bounce[0] + 32 * s), Store<T>::pack(a0 + s * Store<T>::kVecs));
      _mm256_store_si256(reinterpret_cast<__m256i*>(bounce[1] + 32 * s), Store<T>::pack(a1 + s * Store<T>::kVecs));
    }
    std::memcpy(dst0 + e, bounce[0], size_t(count) * sizeof(T));
    std::memcpy(dst1 + e, bounce[1], size_t(count) * sizeof(T));
  }
}

// ---- One image ---------------------------------------------------------------------------

constexpr int64_t kPrefetchRows = 2;

struct Plan {
  int radius;      // kernel size / 2
  bool general;    // use the general-radius passes even for radius 1-3
  bool stream;     // streaming stores for the destination
  int64_t strip;   // columns per strip (0: choose for the cache)
  int64_t band;    // rows per band (0: kBandRows)
};

constexpr int64_t kBandRows = 32;

// Columns per strip: the image is filtered in vertical strips whose ring of float rows
// stays in the first-level cache. Strips are cut at multiples of 64 pixels, so rows
// of whole strips are whole blocks.
inline int64_t chooseStrip(int64_t width, int ch, int k) {
  const int64_t target = 24 * 1024 / (4 * int64_t(ch) * (k + 1));
  const int64_t strips = std::max<int64_t>(1, (width + target - 1) / std::max<int64_t>(target, 64));
  const int64_t s = (width + strips - 1) / strips;
  return std::min(width, (s + 63) & ~int64_t(63));
}

// Large outputs go around the caches: W * H * 8 bytes of at least 0x80000 ask for the
// largest cache size and stream when they are not smaller than it. A failed query
// leaves the size 0 and so also selects streaming; the results are the same either way.
inline bool streamOutput(int64_t width, int64_t height, CacheAnswer (*query)()) {
  int64_t bytes = 0;
  if (__builtin_mul_overflow(width, height, &bytes) || __builtin_mul_overflow(bytes, int64_t(8), &bytes))
    bytes = INT64_MAX;
  if (bytes < 0x80000) return false;
  return bytes >= query().size;
}

template <class T, int RC>
inline void runRadius(const T* src, int64_t srcStep, T* dst, int64_t dstStep, int64_t width, int64_t height,
                      int ch, const BorderRule& rule, const T* value, const float* half, uint8_t* buffer,
                      const Plan& plan) {
  const int r = plan.radius;
  const int k = 2 * r + 1;
  const float* weights = half + r;  // centre weight; w_i = weights[-i]
  const int64_t strip = plan.strip > 0 ? std::min(plan.strip, width) : chooseStrip(width, ch, k);
  const int64_t band = plan.band > 0 ? plan.band : kBandRows;
  // Each strip has its own ring of k rows of its width, side by side (together k rows
  // of the whole width, at most k row strides); the bordered row follows them.
  float* base = reinterpret_cast<float*>(alignPtr64(buffer));
  float* bordered = base + int64_t(k) * (rowStride(width * ch) / 4);

  // The first new row's bordered segment for the two-row step (fits every strip
  // chosen for the cache).
  alignas(64) float firstSeg[RC == 1 && !std::is_same_v<T, Oru32f> ? 2048 : 1];

  // Produces source row j of the strip at x0 (width ws) into `slot`.
  auto produce = [&](int64_t x0, int64_t ws, int64_t j, float* slot) {
    const int64_t n = ws * ch;
    const T* row = borderRowPointer(src, ptrdiff_t(srcStep), j, height, rule);
    if (!row) {  // a constant row is the border value itself: the kernel sums to 1
      for (int64_t e = 0; e < n; ++e) slot[e] = float(value[e % ch]);
      return;
    }
    // `slot` may be `bordered` itself: the horizontal pass reads each block of its
    // input before storing the block's outputs, and outputs never run ahead of inputs.
    // Source rows come from memory once per strip: fetch the same columns a few
    // rows ahead while converting this one.
    const ptrdiff_t ahead = (j >= 0 && j + kPrefetchRows < height) ? ptrdiff_t(kPrefetchRows * srcStep) : 0;
    if constexpr (std::is_same_v<T, Oru32f>) {
      // Float rows need no conversion: the columns whose taps stay inside the row are
      // filtered straight from the source; only the edges go through `bordered`.
      const int64_t aL = std::clamp<int64_t>(r - x0, 0, ws);
      const int64_t aR = std::clamp<int64_t>(width - r - x0, aL, ws);
      if (aL > 0) {
        borderedRow(row, width, x0, aL, ch, r, rule, value, bordered, 0);
        hpass<RC>(bordered, slot, aL * ch, ch, weights, r);
      }
      if (aR > aL)
        hpass<RC>(row + (x0 + aL - r) * ch, slot + aL * ch, (aR - aL) * ch, ch, weights, r, ahead, true);
      if (ws > aR) {
        borderedRow(row, width, x0 + aR, ws - aR, ch, r, rule, value, bordered, 0);
        hpass<RC>(bordered, slot + aR * ch, (ws - aR) * ch, ch, weights, r);
      }
    } else {
      borderedRow(row, width, x0, ws, ch, r, rule, value, bordered, ahead);
      if (ch == 1) hpass<RC, 1>(bordered, slot, n, ch, weights, r);
      else if (ch == 3) hpass<RC, 3>(bordered, slot, n, ch, weights, r);
      else hpass<RC>(bordered, slot, n, ch, weights, r);
    }
  };

  // Rows go in bands, and within a band strip by strip, so the pages of a band's rows
  // are reused by every strip. Row j of every strip lives in ring slot (j + r) mod k.
  for (int64_t y0 = 0; y0 < height; y0 += band) {
    const int64_t y1 = std::min(height, y0 + band);
    float* ringBase = base;
    for (int64_t x0 = 0; x0 < width; x0 += strip) {
      const int64_t ws = std::min(strip, width - x0);
      const int64_t n = ws * ch;
      const Ring ring{ringBase, n, k};  // rows are written and read exactly n floats long
      ringBase += int64_t(k) * ring.stride;
      if (y0 == 0)
        for (int64_t j = -r; j < r; ++j) produce(x0, ws, j, ring.at(j + r));
      int64_t cs = (y0 + r) % k;  // slot of row y
      auto outRow = [&](int64_t y) { return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(dst) + y * dstStep) + x0 * ch; };
      int64_t y = y0;
      // Dedicated radii with cached stores go two rows at a time: the second new row is
      // filtered horizontally in place in the bordered-row area and serves as the spare.
      // Float sources read rows in place and need that area for their edges.
      if constexpr (RC > 0 && !std::is_same_v<T, Oru32f>) {
        if (!plan.stream) {
          for (; y + 1 < y1; y += 2, cs = ring.wrap(cs + 2)) {
            const ptrdiff_t ahead = y + 1 + kPrefetchRows < y1 ? ptrdiff_t(kPrefetchRows * dstStep) : 0;
            // The second new row's horizontal pass runs inside the vertical one unless
            // the row is the constant border row. For radius 1 the first one's does too
            // (measured: with more taps the registers run short and it is slower),
            // unless its segment does not fit the stack (only strips wider than the
            // cache-sized ones).
            const int64_t j = y + r + 1;
            const T* row = borderRowPointer(src, ptrdiff_t(srcStep), j, height, rule);
            const T* row0 = borderRowPointer(src, ptrdiff_t(srcStep), j - 1, height, rule);
            const ptrdiff_t srcAhead = j + kPrefetchRows < height ? ptrdiff_t(kPrefetchRows * srcStep) : 0;
            const bool fuse = row && (ch == 1 || ch == 3);
            float* seg = nullptr;
            if (RC == 1 && fuse && row0 && (ws + 2 * r) * ch <= int64_t(sizeof(firstSeg) / sizeof(float))) {
              seg = firstSeg;
              borderedRow(row0, width, x0, ws, ch, r, rule, value, seg, srcAhead);
            } else {
              produce(x0, ws, y + r, ring.at(cs + r));
            }
            if (fuse) {
              borderedRow(row, width, x0, ws, ch, r, rule, value, bordered, srcAhead);
              auto go = [&](auto chTag, auto firstTag) {
                vpass2<T, RC, decltype(chTag)::value, decltype(firstTag)::value>(
                    ring, cs, bordered, outRow(y), outRow(y + 1), n, weights, ahead, seg);
              };
              using One = std::integral_constant<int, 1>;
              using Three = std::integral_constant<int, 3>;
              if (seg) {
                if (ch == 1) go(One{}, std::true_type{});
                else go(Three{}, std::true_type{});
              } else {
                if (ch == 1) go(One{}, std::false_type{});
                else go(Three{}, std::false_type{});
              }
            } else {
              produce(x0, ws, j, bordered);
              vpass2<T, RC>(ring, cs, bordered, outRow(y), outRow(y + 1), n, weights, ahead);
            }
          }
        }
      }
      for (; y < y1; ++y, cs = ring.wrap(cs + 1)) {
        produce(x0, ws, y + r, ring.at(cs + r));
        const ptrdiff_t ahead = (!plan.stream && y + kPrefetchRows < y1) ? ptrdiff_t(kPrefetchRows * dstStep) : 0;
        vpass<T, RC>(ring, cs, outRow(y), n, weights, r, plan.stream, ahead);
      }
    }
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
