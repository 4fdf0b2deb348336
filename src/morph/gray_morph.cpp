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
// same saturated sum for every p in 0..255 and keeps the arithmetic in bytes:
// sat(p + e) = subs(adds(p, max(e, 0)), max(-e, 0)). Erosion starts from 255 and dilation
// from 0, so the result is the saturated minimum / maximum of the exact sums.
template <bool Erode>
struct Ops8u {
  using T = uint8_t;
  using E = int32_t;
  using V = __m256i;
  static constexpr int kLanes = 32;
  struct Elem {
    V pos, neg;
    int value;
  };
  static Elem elem(const void* elements, int64_t k) {
    const int32_t raw = ld(static_cast<const int32_t*>(elements) + k);
    const int e = int(std::clamp<int32_t>(raw, -255, 255));
    return Elem{_mm256_set1_epi8(char(std::max(e, 0))), _mm256_set1_epi8(char(std::max(-e, 0))), e};
  }
  static V init() { return Erode ? _mm256_set1_epi8(char(0xFF)) : _mm256_setzero_si256(); }
  static V load(const T* p) { return Simd<T>::load(p); }
  static void store(T* p, V v) { Simd<T>::store(p, v); }
  static V step(V acc, V p, const Elem& e) {
    const V v = _mm256_subs_epu8(_mm256_adds_epu8(p, e.pos), e.neg);
    return Erode ? _mm256_min_epu8(acc, v) : _mm256_max_epu8(acc, v);
  }
  static int initScalar() { return Erode ? 255 : 0; }
  static int stepScalar(int acc, T p, const Elem& e) {
    const int v = std::clamp(int(p) + e.value, 0, 255);
    return Erode ? std::min(acc, v) : std::max(acc, v);
  }
  static T finish(int acc) { return T(acc); }
};

// 32f: float sums; the running extremum starts from +inf (erode) / -inf (dilate) and
// takes a new sum v as minOf(v, acc) / maxOf(v, acc), the vminps/vmaxps operand order.
template <bool Erode>
struct Ops32f {
  using T = float;
  using V = __m256;
  static constexpr int kLanes = 8;
  struct Elem {
    V vec;
    float value;
  };
  static Elem elem(const void* elements, int64_t k) {
    const float e = ld(static_cast<const float*>(elements) + k);
    return Elem{_mm256_set1_ps(e), e};
  }
  static constexpr float kStart = Erode ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity();
  static V init() { return _mm256_set1_ps(kStart); }
  static V load(const T* p) { return _mm256_loadu_ps(p); }
  static void store(T* p, V v) { _mm256_storeu_ps(p, v); }
  static V step(V acc, V p, const Elem& e) {
    const V v = _mm256_add_ps(p, e.vec);
    return Erode ? _mm256_min_ps(v, acc) : _mm256_max_ps(v, acc);
  }
  static float initScalar() { return kStart; }
  static float stepScalar(float acc, T p, const Elem& e) {
    const float v = p + e.value;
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
  constexpr int U = 4;  // vectors per block: amortises the element broadcasts
  const int64_t mw = hd.maskWidth, mh = hd.maskHeight, ax = hd.anchorX, ay = hd.anchorY;
  const void* elements = hd.elements;
  auto srcRow = [&](int64_t y) {
    y = std::clamp<int64_t>(y, 0, height - 1);
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + y * srcStep);
  };
  // Columns whose element window lies inside the row read the source directly.
  const int64_t xa = std::min(ax, width);
  const int64_t xb = std::max(xa, width - (mw - 1 - ax));

  auto vectorBlock = [&](int64_t y, int64_t x0, T* out, auto unroll) {
    constexpr int N = decltype(unroll)::value;
    V acc[N];
    for (int u = 0; u < N; ++u) acc[u] = Ops::init();
    for (int64_t j = 0; j < mh; ++j) {
      const T* row = srcRow(y + j - ay) + x0 - ax;
      for (int64_t i = 0; i < mw; ++i) {
        const auto e = Ops::elem(elements, j * mw + i);
        for (int u = 0; u < N; ++u) acc[u] = Ops::step(acc[u], Ops::load(row + i + u * L), e);
      }
    }
    for (int u = 0; u < N; ++u) Ops::store(out + x0 + u * L, acc[u]);
  };
  auto scalarPixel = [&](int64_t y, int64_t x, T* out) {
    auto acc = Ops::initScalar();
    for (int64_t j = 0; j < mh; ++j) {
      const T* row = srcRow(y + j - ay);
      for (int64_t i = 0; i < mw; ++i) {
        const int64_t sx = std::clamp<int64_t>(x + i - ax, 0, width - 1);
        acc = Ops::stepScalar(acc, ld(row + sx), Ops::elem(elements, j * mw + i));
      }
    }
    st(out + x, Ops::finish(acc));
  };

  for (int64_t y = 0; y < height; ++y) {
    T* out = reinterpret_cast<T*>(reinterpret_cast<char*>(dst) + y * dstStep);
    for (int64_t x = 0; x < xa; ++x) scalarPixel(y, x, out);
    int64_t x = xa;
    if (xb - xa >= L) {
      for (; x + U * L <= xb; x += U * L) vectorBlock(y, x, out, std::integral_constant<int, U>{});
      for (; x + L <= xb; x += L) vectorBlock(y, x, out, std::integral_constant<int, 1>{});
      // The last partial vector overlaps pixels already written with the same values.
      if (x < xb) vectorBlock(y, xb - L, out, std::integral_constant<int, 1>{});
      x = xb;
    }
    for (; x < width; ++x) scalarPixel(y, x, out);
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
