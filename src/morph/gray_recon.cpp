// Morphological reconstruction by dilation and by erosion, 8u, 16u, 32f, 64f, in place.
//
// By dilation the marker J is raised under the mask I until J = min(max(J, neighbours), I)
// holds everywhere; by erosion the dual (grow = min, limit = max). The fixpoint is reached
// by raster passes: a forward pass (top-down, left to right) propagates from the upper
// row and the left pixel, a backward pass (bottom-up, right to left) from the lower row
// and the right pixel; the passes alternate until a backward pass changes nothing.
//
// A marker beyond the mask on entry is clipped to the mask there: the first forward pass
// limits every pixel by the mask, and the pixels it propagates from are already limited,
// so the result is the reconstruction of min(J, I) (dilation) / max(J, I) (erosion).
//
// Work buffer: one row of T (the vertical step's result, 32-byte aligned) and one byte
// per row saying which passes still need to visit the row.
#include <orucv/morph_gray.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/check.hpp"
#include "morph/gray_simd.hpp"

namespace oru::gray {
namespace {

// Row flags: the row must be visited by the next forward / backward pass.
constexpr uint8_t kNeedForward = 1;
constexpr uint8_t kNeedBackward = 2;

template <class T>
T* rowAt(T* base, ptrdiff_t step, int64_t y) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + y * step);
}
template <class T>
const T* rowAt(const T* base, ptrdiff_t step, int64_t y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + y * step);
}

template <class T, bool Dilate>
struct Recon {
  using S = Simd<T>;
  using V = typename S::V;
  static constexpr int L = S::kLanes;

  // grow(v, n): v moved towards neighbour n; limit(v, m): v bounded by mask m. With the
  // operand order of gray_simd.hpp a NaN neighbour or mask never wins, and a NaN marker
  // pixel stays as it is, so the passes terminate whatever the values.
  static T grow(T v, T n) { return Dilate ? maxOf(n, v) : minOf(n, v); }
  static T limit(T v, T m) { return Dilate ? minOf(m, v) : maxOf(m, v); }
  static V grow(V v, V n) { return Dilate ? S::max(n, v) : S::min(n, v); }
  static V limit(V v, V m) { return Dilate ? S::min(m, v) : S::max(m, v); }

  // out[x] = limit(grow(cur[x], nbr[x - 1], nbr[x], nbr[x + 1]), mask[x]); nbr == nullptr
  // for the first row of a pass. With four neighbours only nbr[x] is taken.
  static void vertical(const T* cur, const T* nbr, const T* mask, T* out, int64_t width, bool eight) {
    if (!nbr) {
      int64_t x = 0;
      for (; x + L <= width; x += L) S::store(out + x, limit(S::load(cur + x), S::load(mask + x)));
      for (; x < width; ++x) out[x] = limit(ld(cur + x), ld(mask + x));
      return;
    }
    if (!eight) {
      int64_t x = 0;
      for (; x + L <= width; x += L)
        S::store(out + x, limit(grow(S::load(cur + x), S::load(nbr + x)), S::load(mask + x)));
      for (; x < width; ++x) out[x] = limit(grow(ld(cur + x), ld(nbr + x)), ld(mask + x));
      return;
    }
    auto pixel = [&](int64_t x) {
      T v = ld(cur + x);
      if (x > 0) v = grow(v, ld(nbr + x - 1));
      v = grow(v, ld(nbr + x));
      if (x + 1 < width) v = grow(v, ld(nbr + x + 1));
      out[x] = limit(v, ld(mask + x));
    };
    pixel(0);
    int64_t x = 1;
    for (; x + L + 1 <= width; x += L) {
      V v = grow(S::load(cur + x), S::load(nbr + x - 1));
      v = grow(v, S::load(nbr + x));
      v = grow(v, S::load(nbr + x + 1));
      S::store(out + x, limit(v, S::load(mask + x)));
    }
    for (; x < width; ++x) pixel(x);
  }

  // Runs along the row in direction dir (+1 or -1): row[x] = limit(grow(t[x], row[x - dir]),
  // mask[x]), the first pixel taking t alone. Returns the number of pixels whose bits
  // changed.
  //
  // A run starts from grow's identity (the value that never wins: 0 or -inf for max),
  // which leaves the first t as it is (t is already limited). Vector by vector:
  // - settled stretches (most of the image after the first passes): when the old values
  //   satisfy the recurrence lane by lane, with the same operations, they are its solution;
  // - integers: each step applies f_x(v) = limit(grow(v, t_x), m_x), and two such maps
  //   compose into one of the same form, (t1, m1) then (t2, m2) giving
  //   (grow(t1, t2), limit(grow(m1, t2), m2)); a vector is reduced by a prefix composition
  //   over its lanes and applied to the carry. Integer min and max form a lattice, so this
  //   is exactly the pixel-by-pixel run;
  // - floats (where NaN breaks those identities) run pixel by pixel.
  static constexpr T kTop = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                                  : std::numeric_limits<T>::max();
  static constexpr T kBottom = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity() : T(0);
  static constexpr T kGrowId = Dilate ? kBottom : kTop;
  static constexpr T kLimitId = Dilate ? kTop : kBottom;

  template <int K, bool Up>
  static void compose(V& a, V& b, V growId, V limitId) {
    if constexpr (K < L) {
      constexpr int KB = K * int(sizeof(T));
      const V as = S::fromBits(Up ? shiftUpBytes<KB>(S::bits(a), S::bits(growId))
                                  : shiftDownBytes<KB>(S::bits(a), S::bits(growId)));
      const V bs = S::fromBits(Up ? shiftUpBytes<KB>(S::bits(b), S::bits(limitId))
                                  : shiftDownBytes<KB>(S::bits(b), S::bits(limitId)));
      b = limit(grow(bs, a), b);
      a = grow(as, a);
      compose<2 * K, Up>(a, b, growId, limitId);
    }
  }

  static int64_t scan(const T* t, const T* mask, T* row, int64_t width, int dir) {
    return dir > 0 ? scanDir<true>(t, mask, row, width) : scanDir<false>(t, mask, row, width);
  }

  template <bool Forward>
  static int64_t scanDir(const T* t, const T* mask, T* row, int64_t width) {
    constexpr int EB = int(sizeof(T));
    const V growId = S::set1(kGrowId), limitId = S::set1(kLimitId);
    int64_t changed = 0;
    V carry = growId;  // always a broadcast value
    auto pixel = [&](int64_t x, T& c) {
      c = limit(grow(t[x], c), ld(mask + x));
      changed += !sameBits(c, ld(row + x));
      st(row + x, c);
    };
    auto block = [&](int64_t x) {
      V a = S::load(t + x), b = S::load(mask + x);
      const V old = S::load(row + x);
      const V before = S::fromBits(Forward ? shiftUpBytes<EB>(S::bits(old), S::bits(carry))
                                           : shiftDownBytes<EB>(S::bits(old), S::bits(carry)));
      if (S::countDiff(limit(grow(a, before), b), old) == 0) {
        carry = Forward ? S::broadcastLast(old) : S::broadcastFirst(old);
        return;
      }
      if constexpr (std::is_integral_v<T>) {
        compose<1, Forward>(a, b, growId, limitId);
        const V v = limit(grow(a, carry), b);
        changed += S::countDiff(v, old);
        S::store(row + x, v);
        carry = Forward ? S::broadcastLast(v) : S::broadcastFirst(v);
      } else {
        T c = S::first(carry);
        if (Forward)
          for (int i = 0; i < L; ++i) pixel(x + i, c);
        else
          for (int i = L - 1; i >= 0; --i) pixel(x + i, c);
        carry = S::set1(c);
      }
    };
    if (Forward) {
      int64_t x = 0;
      for (; x + L <= width; x += L) block(x);
      T c = S::first(carry);
      for (; x < width; ++x) pixel(x, c);
    } else {
      int64_t x = width - L;
      for (; x >= 0; x -= L) block(x);
      T c = S::first(carry);
      for (int64_t i = x + L - 1; i >= 0; --i) pixel(i, c);
    }
    return changed;
  }

  // The second, opposite-direction run of a row in the two-way mode; counts changes too.
  static int64_t rescan(const T* mask, T* row, int64_t width, int dir, T* t) {
    for (int64_t x = 0; x < width; ++x) t[x] = ld(row + x);
    return scan(t, mask, row, width, dir);
  }
};

// One pass; forward = top-down and left to right. With twoWay each row is also run in
// the opposite horizontal direction, which lets paths that turn back along a row advance
// within the pass. Returns the number of changed pixels (a pixel changed by both runs of
// a row counts twice; the count only steers the mode).
template <class T, bool Dilate>
int64_t pass(const T* mask, ptrdiff_t maskStep, T* marker, ptrdiff_t markerStep, int64_t width, int64_t height,
             bool eight, bool forward, bool twoWay, T* t, uint8_t* flags) {
  using R = Recon<T, Dilate>;
  const uint8_t need = forward ? kNeedForward : kNeedBackward;
  const uint8_t other = forward ? kNeedBackward : kNeedForward;
  const int64_t dy = forward ? 1 : -1;
  const int dir = forward ? 1 : -1;
  int64_t total = 0;
  for (int64_t i = 0, y = forward ? 0 : height - 1; i < height; ++i, y += dy) {
    if (!(flags[y] & need)) continue;
    flags[y] &= uint8_t(~need);
    T* cur = rowAt(marker, markerStep, y);
    const T* m = rowAt(mask, maskStep, y);
    const int64_t py = y - dy;  // the row the pass comes from
    const T* nbr = (py >= 0 && py < height) ? rowAt(static_cast<const T*>(marker), markerStep, py) : nullptr;
    R::vertical(cur, nbr, m, t, width, eight);
    int64_t changed = R::scan(t, m, cur, width, dir);
    if (twoWay) changed += R::rescan(m, cur, width, -dir, t);
    if (changed) {
      total += changed;
      // The row itself must be revisited by the other pass; its neighbours by the pass
      // that reads this row: the next row of this pass and the previous one of the other.
      flags[y] |= other;
      const int64_t ny = y + dy;
      if (ny >= 0 && ny < height) flags[ny] |= need;
      if (py >= 0 && py < height) flags[py] |= other;
    }
  }
  return total;
}

template <class T, bool Dilate>
OruStatus reconstruct(const T* mask, int32_t maskStep, T* marker, int32_t markerStep, RoiSize roi, uint8_t* buffer,
                      int32_t norm) {
  ORU_CHECK(checkPointers(mask, marker, buffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, maskStep, markerStep));
  if (norm != 0 && norm != 1) return oruStatusBadArgument;
  const int64_t width = roi.width, height = roi.height;
  const bool eight = norm == 0;
  auto* t = reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(buffer) + 31) & ~uintptr_t(31));
  uint8_t* flags = reinterpret_cast<uint8_t*>(t + width);
  std::fill(flags, flags + height, uint8_t(kNeedForward | kNeedBackward));

  // Mode: 2 at the start, lowered by 2 after each pair of passes in which the backward
  // pass changed more than 0.9 times what the forward pass changed (propagation runs
  // against the raster as much as with it). At 0 and below rows are run both ways.
  int mode = 2;
  for (;;) {
    const int64_t fwd = pass<T, Dilate>(mask, maskStep, marker, markerStep, width, height, eight, true, mode <= 0,
                                        t, flags);
    const int64_t bwd = pass<T, Dilate>(mask, maskStep, marker, markerStep, width, height, eight, false, mode <= 0,
                                        t, flags);
    if (bwd == 0) break;
    if (0.9 * double(fwd) < double(bwd)) mode -= 2;
  }
  return oruStatusOk;
}

OruStatus bufferSize(RoiSize roi, DataType type, int32_t channels, int32_t* size) {
  ORU_CHECK(checkPointers(size));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType32f, oruType64f>(type)));
  if (channels != 1) return oruStatusBadNumChannels;
  const int64_t w = roi.width, h = roi.height;
  int64_t bytes = 0;
  switch (type) {
    case oruType8u: bytes = 4 * w + h + 161; break;
    case oruType16u: bytes = 2 * (4 * w + h) + 322; break;
    case oruType32f: bytes = 16 * w + h + 164; break;
    default: bytes = 32 * w + h + 168; break;
  }
  ORU_CHECK(checkSizeResult(bytes));
  *size = int32_t(bytes);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::gray

using namespace oru::gray;

ORU_EXPORT OruStatus oruiMorphReconstructGetBufferSize(RoiSize roiSize, DataType dataType, int32_t numChannels,
                                                       int32_t* pBufferSize) {
  return bufferSize(roiSize, dataType, numChannels, pBufferSize);
}

#define ORU_RECONSTRUCT_ENTRY(op, sfx, T, dilate)                                                     \
  ORU_EXPORT OruStatus oruiMorphReconstruct##op##_##sfx##_C1IR(const T* pSrc, int32_t srcStep, T* pSrcDst, \
                                                               int32_t srcDstStep, RoiSize roiSize,      \
                                                               Oru8u* pBuffer, int32_t norm) {           \
    return reconstruct<T, dilate>(pSrc, srcStep, pSrcDst, srcDstStep, roiSize, pBuffer, norm);          \
  }
ORU_RECONSTRUCT_ENTRY(Dilate, 8u, Oru8u, true)
ORU_RECONSTRUCT_ENTRY(Dilate, 16u, Oru16u, true)
ORU_RECONSTRUCT_ENTRY(Dilate, 32f, Oru32f, true)
ORU_RECONSTRUCT_ENTRY(Dilate, 64f, Oru64f, true)
ORU_RECONSTRUCT_ENTRY(Erode, 8u, Oru8u, false)
ORU_RECONSTRUCT_ENTRY(Erode, 16u, Oru16u, false)
ORU_RECONSTRUCT_ENTRY(Erode, 32f, Oru32f, false)
ORU_RECONSTRUCT_ENTRY(Erode, 64f, Oru64f, false)
