// Valued (non-flat) erosion and dilation of 8u and 32f images, and their state.
//
// dst(x, y) = min (erode) / max (dilate) over element positions (i, j) of
//   src(x + i - anchorX, y + j - anchorY) + e(i, j)
// with replicated edges. Element position (i, j) pairs with the source pixel at the same
// offset from the anchor (no reflection), as in the flat erosion and dilation, so an
// all-zero element gives the flat result of the full rectangle with that anchor.
#include <orucv/morph_gray.h>

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/border.hpp"
#include "core/check.hpp"
#include "morph/gray_simd.hpp"

namespace oru::gray {
namespace {

// MorphGrayState layout (caller memory, any alignment): six int32 fields, the pointer to
// the element copy, then the copy (int32 per position for 8u, float for 32f).
struct StateHeader {
  int32_t maskWidth, maskHeight, anchorX, anchorY, roiWidth, roiHeight;
  const void* elements;
};
static_assert(sizeof(StateHeader) == 32, "state header is 32 bytes");
constexpr int64_t kStateHeaderBytes = 32;

StateHeader readHeader(const MorphGrayState* s) {
  StateHeader h;
  std::memcpy(&h, s, sizeof h);
  return h;
}

// 8u: the exact sum p + e saturated to 0..255. Clamping e to [-255, 255] first gives the
// same saturated sum for every p in 0..255 and keeps the arithmetic in bytes: a saturating
// add of e (e >= 0) or subtract of -e (e < 0). Erosion starts from 255 and dilation from 0,
// so the result is the saturated minimum / maximum of the exact sums.
template <bool Erode>
struct Ops8u {
  using T = uint8_t;
  using V = __m256i;
  static constexpr int kLanes = 32;
  static int value(const void* elements, int64_t k) {
    return int(std::clamp<int32_t>(ld(static_cast<const int32_t*>(elements) + k), -255, 255));
  }
  // Positions with e >= 0 form group 0 (add), the others group 1 (subtract |e|).
  static int group(int e) { return e < 0 ? 1 : 0; }
  static V prepare(int e) { return _mm256_set1_epi8(char(e < 0 ? -e : e)); }
  static V init() { return Erode ? _mm256_set1_epi8(char(0xFF)) : _mm256_setzero_si256(); }
  static V load(const T* p) { return Simd<T>::load(p); }
  static void store(T* p, V v) { Simd<T>::store(p, v); }
  template <int G>
  static V step(V acc, V p, V e) {
    const V v = G == 0 ? _mm256_adds_epu8(p, e) : _mm256_subs_epu8(p, e);
    return Erode ? _mm256_min_epu8(acc, v) : _mm256_max_epu8(acc, v);
  }
  static int initScalar() { return Erode ? 255 : 0; }
  static int stepScalar(int acc, T p, int e) {
    const int v = std::clamp(int(p) + e, 0, 255);
    return Erode ? std::min(acc, v) : std::max(acc, v);
  }
  static T finish(int acc) { return T(acc); }
};

// 32f: float sums; the running extremum starts from +inf (erode) / -inf (dilate) and
// takes each new sum v, in element order, as minOf(v, acc) / maxOf(v, acc), the
// vminps/vmaxps operand order.
template <bool Erode>
struct Ops32f {
  using T = float;
  using V = __m256;
  static constexpr int kLanes = 8;
  static float value(const void* elements, int64_t k) { return ld(static_cast<const float*>(elements) + k); }
  static int group(float) { return 0; }
  static V prepare(float e) { return _mm256_set1_ps(e); }
  static constexpr float kStart = Erode ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity();
  static V init() { return _mm256_set1_ps(kStart); }
  static V load(const T* p) { return _mm256_loadu_ps(p); }
  static void store(T* p, V v) { _mm256_storeu_ps(p, v); }
  template <int G>
  static V step(V acc, V p, V e) {
    const V v = _mm256_add_ps(p, e);
    return Erode ? _mm256_min_ps(v, acc) : _mm256_max_ps(v, acc);
  }
  static float initScalar() { return kStart; }
  static float stepScalar(float acc, T p, float e) {
    const float v = p + e;
    return Erode ? minOf(v, acc) : maxOf(v, acc);
  }
  static T finish(float acc) { return acc; }
};

template <class Ops>
void grayMorph(const typename Ops::T* src, ptrdiff_t srcStep, typename Ops::T* dst, ptrdiff_t dstStep,
               int64_t width, int64_t height, const StateHeader& hd) {
  using T = typename Ops::T;
  using V = typename Ops::V;
  constexpr int L = Ops::kLanes;
  constexpr int U = 4;        // vectors per block
  constexpr int kChunk = 64;  // element positions whose broadcasts are held at once
  const int64_t mw = hd.maskWidth, mh = hd.maskHeight, ax = hd.anchorX, ay = hd.anchorY;
  const int64_t positions = mw * mh;
  const void* elements = hd.elements;
  // Outside pixels are replicated edge pixels (the shared border mapping).
  const BorderRule border = BorderRule::decode(oruBorderReplicate);
  auto srcRow = [&](int64_t y) { return borderRowPointer(src, srcStep, y, height, border); };
  // Columns whose element window lies inside the row read the source directly.
  const int64_t xa = std::min(ax, width);
  const int64_t xb = std::max(xa, width - (mw - 1 - ax));

  // One chunk of element positions: broadcasts sorted by group, and for the current row
  // the source pointer of each, offset so that destination column x reads ptr[k] + x.
  // Chunks after the first continue from the destination's partial result.
  alignas(32) V vec[kChunk];
  const T* ptr[kChunk];
  int groupEnd = 0, count = 0;

  auto block = [&](int64_t x0, T* out, bool first, auto unroll) {
    constexpr int N = decltype(unroll)::value;
    V acc[N];
    for (int u = 0; u < N; ++u) acc[u] = first ? Ops::init() : Ops::load(out + x0 + u * L);
    int k = 0;
    for (; k < groupEnd; ++k)
      for (int u = 0; u < N; ++u) acc[u] = Ops::template step<0>(acc[u], Ops::load(ptr[k] + x0 + u * L), vec[k]);
    for (; k < count; ++k)
      for (int u = 0; u < N; ++u) acc[u] = Ops::template step<1>(acc[u], Ops::load(ptr[k] + x0 + u * L), vec[k]);
    for (int u = 0; u < N; ++u) Ops::store(out + x0 + u * L, acc[u]);
  };
  auto scalarPixel = [&](int64_t y, int64_t x, T* out) {
    auto acc = Ops::initScalar();
    for (int64_t j = 0; j < mh; ++j) {
      const T* row = srcRow(y + j - ay);
      for (int64_t i = 0; i < mw; ++i) {
        const int64_t sx = mapBorderCol(x + i - ax, width, border);
        acc = Ops::stepScalar(acc, ld(row + sx), Ops::value(elements, j * mw + i));
      }
    }
    st(out + x, Ops::finish(acc));
  };

  for (int64_t y = 0; y < height; ++y) {
    T* out = reinterpret_cast<T*>(reinterpret_cast<char*>(dst) + y * dstStep);
    for (int64_t x = 0; x < xa; ++x) scalarPixel(y, x, out);
    if (xb - xa >= L) {
      for (int64_t k0 = 0; k0 < positions; k0 += kChunk) {
        count = int(std::min<int64_t>(kChunk, positions - k0));
        int n0 = 0;
        for (int k = 0; k < count; ++k) n0 += Ops::group(Ops::value(elements, k0 + k)) == 0;
        groupEnd = n0;
        for (int k = 0, i0 = 0, i1 = n0; k < count; ++k) {
          const auto e = Ops::value(elements, k0 + k);
          const int slot = Ops::group(e) == 0 ? i0++ : i1++;
          const int64_t j = (k0 + k) / mw, i = (k0 + k) % mw;
          vec[slot] = Ops::prepare(e);
          ptr[slot] = srcRow(y + j - ay) + (i - ax);
        }
        const bool first = k0 == 0;
        int64_t x = xa;
        for (; x + U * L <= xb; x += U * L) block(x, out, first, std::integral_constant<int, U>{});
        for (; x + L <= xb; x += L) block(x, out, first, std::integral_constant<int, 1>{});
        // The last partial vector overlaps pixels already finished; it recomputes them
        // from their partial result of the earlier chunks (min/max are idempotent).
        if (x < xb) block(xb - L, out, first, std::integral_constant<int, 1>{});
      }
    } else {
      for (int64_t x = xa; x < xb; ++x) scalarPixel(y, x, out);
    }
    for (int64_t x = xb; x < width; ++x) scalarPixel(y, x, out);
  }
}

OruStatus getSize(RoiSize roi, const void* mask, RoiSize maskSize, int32_t* size) {
  ORU_CHECK(checkPointers(mask, size));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(maskSize));
  const int64_t bytes = 4 * int64_t(maskSize.width) * maskSize.height + kStateHeaderBytes;
  ORU_CHECK(checkSizeResult(bytes));
  *size = int32_t(bytes);
  return oruStatusOk;
}

template <class E>
OruStatus init(MorphGrayState* state, RoiSize roi, const E* mask, RoiSize maskSize, Point anchor) {
  ORU_CHECK(checkPointers(mask, state));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(maskSize));
  if (anchor.x < 0 || anchor.x >= maskSize.width || anchor.y < 0 || anchor.y >= maskSize.height)
    return oruStatusBadAnchor;
  auto* base = reinterpret_cast<unsigned char*>(state);
  const StateHeader h{maskSize.width, maskSize.height, anchor.x, anchor.y,
                      roi.width,      roi.height,      base + kStateHeaderBytes};
  std::memcpy(base, &h, sizeof h);
  std::memmove(base + kStateHeaderBytes, mask, size_t(maskSize.width) * size_t(maskSize.height) * sizeof(E));
  return oruStatusOk;
}

template <class Ops>
OruStatus apply(const typename Ops::T* src, int32_t srcStep, typename Ops::T* dst, int32_t dstStep, RoiSize roi,
                BorderType border, const MorphGrayState* state) {
  using T = typename Ops::T;
  ORU_CHECK(checkPointers(src, dst, state));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, srcStep, dstStep));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  if (border != oruBorderReplicate) return oruStatusBadArgument;
  const StateHeader h = readHeader(state);
  if (roi.width > h.roiWidth || roi.height > h.roiHeight) return oruStatusBadSize;
  grayMorph<Ops>(src, srcStep, dst, dstStep, roi.width, roi.height, h);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::gray

using namespace oru::gray;

ORU_EXPORT OruStatus oruiMorphGrayGetSize_8u_C1R(RoiSize roiSize, const void* pMask, RoiSize maskSize,
                                                 int32_t* pSize) {
  return getSize(roiSize, pMask, maskSize, pSize);
}
ORU_EXPORT OruStatus oruiMorphGrayGetSize_32f_C1R(RoiSize roiSize, const void* pMask, RoiSize maskSize,
                                                  int32_t* pSize) {
  return getSize(roiSize, pMask, maskSize, pSize);
}

ORU_EXPORT OruStatus oruiMorphGrayInit_8u_C1R(MorphGrayState* pState, RoiSize roiSize, const Oru32s* pMask,
                                              RoiSize maskSize, Point anchor) {
  return init(pState, roiSize, pMask, maskSize, anchor);
}
ORU_EXPORT OruStatus oruiMorphGrayInit_32f_C1R(MorphGrayState* pState, RoiSize roiSize, const Oru32f* pMask,
                                               RoiSize maskSize, Point anchor) {
  return init(pState, roiSize, pMask, maskSize, anchor);
}

#define ORU_GRAY_MORPH_ENTRY(name, T, Ops)                                                            \
  ORU_EXPORT OruStatus name(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, RoiSize roiSize, \
                            BorderType borderType, const MorphGrayState* pState) {                     \
    return apply<Ops>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, pState);                      \
  }
ORU_GRAY_MORPH_ENTRY(oruiGrayErodeBorder_8u_C1R, Oru8u, Ops8u<true>)
ORU_GRAY_MORPH_ENTRY(oruiGrayDilateBorder_8u_C1R, Oru8u, Ops8u<false>)
ORU_GRAY_MORPH_ENTRY(oruiGrayErodeBorder_32f_C1R, Oru32f, Ops32f<true>)
ORU_GRAY_MORPH_ENTRY(oruiGrayDilateBorder_32f_C1R, Oru32f, Ops32f<false>)
