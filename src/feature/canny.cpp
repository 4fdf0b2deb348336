// Canny edge detector entries: from caller-supplied dx/dy planes (16s, 32f, and their
// 64-bit forms) and from an 8-bit image with built-in Sobel/Scharr derivatives.
#include <orucv/feature.h>

#include "core/border.hpp"
#include "core/check.hpp"
#include "feature/canny_kernels.hpp"
#include "feature/canny_size.hpp"

namespace oru::canny {
namespace {

// ---- derivative-plane entries ------------------------------------------------------

template <Mag M, class In, class Entry>
void runPlanes(const In* dx, ptrdiff_t dxStep, const In* dy, ptrdiff_t dyStep, uint8_t* dst, ptrdiff_t dstStep,
               int64_t width, int64_t height, const Params& p, uint8_t* buffer) {
  using MagT = std::conditional_t<isIntMag(M), uint32_t, float>;
  // Buffer: ring of 3 magnitude rows | map | stack (sizes from cannyPlanesBufferSize).
  uint8_t* base = alignUp(buffer, 8);
  // Buffer order: three magnitude rows, then the map right after them, then the stack at the next
  // 8-byte boundary.
  MagT* ring = reinterpret_cast<MagT*>(base);
  // Ring size: width 100 with float magnitudes is 3 * 102 * 4 = 1224 bytes.
  uint8_t* mapBase = base + 3 * (width + 2) * int64_t(sizeof(MagT));
  // The map has a one-pixel margin on every side, (width + 2) * (height + 2) bytes.
  Entry* stack = reinterpret_cast<Entry*>(alignUp(mapBase + (width + 2) * (height + 2), 8));
  // width + 3 is one stride plus one, so f.map points at row 0, column 0 inside the margin: offset
  // 103 for width 100.
  Frame<Entry> f{mapBase + width + 3, width + 2, dst, dstStep, width, height, stack};
  auto rows = [&](int64_t y, MagT* mag, uint8_t* codes) {
    // Steps are in bytes, so the row offset is taken on a char pointer.
    const auto* rx = reinterpret_cast<const In*>(reinterpret_cast<const char*>(dx) + y * dxStep);
    const auto* ry = reinterpret_cast<const In*>(reinterpret_cast<const char*>(dy) + y * dyStep);
    // codes is the map row itself; detect passes f.map + y * mapStride, and suppression later
    // overwrites those codes.
    magnitudeRow<M>(rx, ry, width, p, mag, codes);
  };
  // Squared magnitudes need a squared high threshold: high 10 becomes 100.
  const float high = M == Mag::IntL2Sq ? p.high * p.high : p.high;
  detect(rows, ring, mapBase, f, high);
}

template <Mag M, class In>
void dispatchPlanes(const In* dx, ptrdiff_t dxStep, const In* dy, ptrdiff_t dyStep, uint8_t* dst, ptrdiff_t dstStep,
                    int64_t width, int64_t height, const Params& p, uint8_t* buffer) {
  // Small frames use 2-byte row and column entries; large ones use 4-byte pairs.
  if (!largeFrame(width, height))
    runPlanes<M, In, PairEntry<uint16_t>>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
  else
    runPlanes<M, In, PairEntry<uint32_t>>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
}

// Thresholds: 0 <= low <= high; the negated form also refuses NaN.
inline OruStatus checkThresholds(float low, float high) {
  // Example: low 5, high 3 is refused; low 0, high 0 is accepted.
  return (low >= 0 && high >= low) ? oruStatusOk : oruStatusBadArgument;
}

template <class In>
OruStatus cannyPlanes(const In* dx, int64_t dxStep, const In* dy, int64_t dyStep, uint8_t* dst, int64_t dstStep,
                      int64_t width, int64_t height, float low, float high, int32_t norm, uint8_t* buffer) {
  Params p;
  p.high = high;
  // int16 input uses integer magnitudes and lowInt; float input uses p.low only.
  if constexpr (std::is_same_v<In, int16_t>) {
    if (norm == oruNormL2) {
      // Squared magnitudes against squared thresholds, compared as unsigned.
      p.lowInt = truncThreshold(low * low);
      dispatchPlanes<Mag::IntL2Sq>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
    } else {
      // low 2.5 truncates to 2, and an integer sum above 2 is exactly a sum above 2.5.
      p.lowInt = truncThreshold(low);
      dispatchPlanes<Mag::IntL1>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
    }
  } else {
    p.low = low;
    if (norm == oruNormL2)
      dispatchPlanes<Mag::FloatL2>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
    else
      dispatchPlanes<Mag::FloatL1>(dx, dxStep, dy, dyStep, dst, dstStep, width, height, p, buffer);
  }
  return oruStatusOk;
}

template <class In>
OruStatus cannyEntry(const In* dx, int32_t dxStep, const In* dy, int32_t dyStep, uint8_t* dst, int32_t dstStep,
                     RoiSize roi, float low, float high, uint8_t* buffer) {
  ORU_CHECK(checkPointers(dx, dy, dst, buffer));
  ORU_CHECK(checkRoi(roi));
  // Source steps must hold a row of width elements of the input type.
  ORU_CHECK(checkStep(rowBytes(roi.width, 1, sizeof(In)), dxStep, dyStep));
  // The destination is 8-bit, so a row is width bytes.
  ORU_CHECK(checkStep(roi.width, dstStep));
  ORU_CHECK(checkStepMultipleFor<In>(dxStep, dyStep));
  // The checks run in this order, so the first failing one sets the status.
  ORU_CHECK(checkThresholds(low, high));
  // The 32-bit entries take no norm argument and always use L1.
  return cannyPlanes(dx, dxStep, dy, dyStep, dst, dstStep, roi.width, roi.height, low, high, oruNormL1, buffer);
}

template <class In>
OruStatus cannyEntryL(const In* dx, int64_t dxStep, const In* dy, int64_t dyStep, uint8_t* dst, int64_t dstStep,
                      RoiSizeL roi, float low, float high, int32_t norm, uint8_t* buffer) {
  ORU_CHECK(checkPointers(dx, dy, dst, buffer));
  // 64-bit sizes and steps are checked against the 32-bit range before the ROI test.
  ORU_CHECK(checkFits32(roi, dxStep, dyStep, dstStep));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStep(rowBytes(roi.width, 1, sizeof(In)), dxStep, dyStep));
  ORU_CHECK(checkStep(roi.width, dstStep));
  ORU_CHECK(checkStepMultipleFor<In>(dxStep, dyStep));
  // Refused before any squaring, so a negative low threshold cannot pass as its square.
  ORU_CHECK(checkThresholds(low, high));
  // The norm is checked last, after all size and threshold checks.
  if (norm != oruNormL1 && norm != oruNormL2) return oruStatusBadNorm;
  return cannyPlanes(dx, dxStep, dy, dyStep, dst, dstStep, roi.width, roi.height, low, high, norm, buffer);
}

// ---- border entry: derivatives of an 8-bit image ------------------------------------

template <int S>
struct Taps;
template <>
struct Taps<3> {
  // Separable Sobel 3x3: smoothing along one axis, central difference along the other.
  static constexpr int smooth[3] = {1, 2, 1};
  static constexpr int deriv[3] = {-1, 0, 1};
};
template <>
struct Taps<5> {
  // The 5-tap Sobel pair; the derivative taps weigh the outer neighbours 1 and the inner 2.
  static constexpr int smooth[5] = {1, 4, 6, 4, 1};
  static constexpr int deriv[5] = {-1, -2, 0, 2, 1};
};
struct ScharrTaps {
  // Scharr weights replace the 1-2-1 smoothing; the derivative taps are the same as Sobel 3x3.
  static constexpr int smooth[3] = {3, 10, 3};
  static constexpr int deriv[3] = {-1, 0, 1};
};

template <int K>
inline __m256i mulConst(__m256i v) {
  // Taps of 1, -1, 2, -2 and 4 become adds, negations and shifts; 6, 10 and 3 use a 16-bit
  // multiply. Zero taps never get here because weighted skips them.
  if constexpr (K == 1) return v;
  else if constexpr (K == -1) return _mm256_sub_epi16(_mm256_setzero_si256(), v);
  else if constexpr (K == 2) return _mm256_add_epi16(v, v);
  else if constexpr (K == -2) return _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_add_epi16(v, v));
  else if constexpr (K == 4) return _mm256_slli_epi16(v, 2);
  else return _mm256_mullo_epi16(v, _mm256_set1_epi16(int16_t(K)));
}

// Weighted sum over taps of vectors (zero taps skipped). All partial sums of the three
// kernels stay within int16 for 8-bit input (at most 96 * 255 in magnitude).
template <const int* W, int S, int I = 0>
inline __m256i weighted(const __m256i* v, __m256i acc) {
  // The tap loop is unrolled at compile time by recursion on I.
  if constexpr (I == S) {
    return acc;
  } else {
    if constexpr (W[I] != 0) acc = _mm256_add_epi16(acc, mulConst<W[I]>(v[I]));
    return weighted<W, S, I + 1>(v, acc);
  }
}

// Magnitudes and direction codes of image row y from S bordered source rows
// (rows[i][x + j] is the pixel at column x + j - S/2 of source row y + i - S/2).
template <class K, int S, Mag M>
inline void derivativeRow(const uint8_t* const* rows, int64_t width, const Params& p, float* mag, uint8_t* codes) {
  int64_t x = 0;
  // With atan2 sectors every pixel goes through the scalar loop, where magnitudePixel applies
  // atan2.
  if (!p.atan2Sectors) {
    // 16 pixels per pass. The load for tap j reads rows[i][x + j .. x + j + 15]; with x + 16 <=
    // width and j <= S - 1 the last index is at most width + S - 2, inside the bordered row.
    for (; x + 16 <= width; x += 16) {
      __m256i hd[S], hs[S];
      for (int i = 0; i < S; ++i) {
        __m256i v[S];
        for (int j = 0; j < S; ++j)
          v[j] = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + x + j)));
        // Horizontal pass over one source row: derivative and smoothing sums.
        hd[i] = weighted<K::deriv, S>(v, _mm256_setzero_si256());
        hs[i] = weighted<K::smooth, S>(v, _mm256_setzero_si256());
      }
      // dx smooths the horizontal derivatives vertically; dy differentiates the horizontal
      // smoothings vertically.
      const __m256i dx = weighted<K::smooth, S>(hd, _mm256_setzero_si256());
      const __m256i dy = weighted<K::deriv, S>(hs, _mm256_setzero_si256());
      // magnitude8 takes 8 int32 lanes, so the 16 int16 results are split into two halves.
      magnitude8<M>(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(dx)),
                    _mm256_cvtepi16_epi32(_mm256_castsi256_si128(dy)), p, mag + x, codes + x);
      magnitude8<M>(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(dx, 1)),
                    _mm256_cvtepi16_epi32(_mm256_extracti128_si256(dy, 1)), p, mag + x + 8, codes + x + 8);
    }
  }
  // Remaining pixels after the vector loop, or all pixels with atan2 sectors; the sums match the
  // vector loop's.
  for (; x < width; ++x) {
    int dx = 0, dy = 0;
    for (int i = 0; i < S; ++i) {
      int hd = 0, hs = 0;
      for (int j = 0; j < S; ++j) {
        hd += K::deriv[j] * rows[i][x + j];
        hs += K::smooth[j] * rows[i][x + j];
      }
      dx += K::smooth[i] * hd;
      dy += K::deriv[i] * hs;
    }
    // The int16 casts keep the value, within the bound stated above weighted.
    magnitudePixel<M>(int16_t(dx), int16_t(dy), p, mag + x, codes + x);
  }
}

// Arguments of the border entry, carried unchanged into runBorder.
struct BorderCall {
  const uint8_t* src;
  ptrdiff_t srcStep;
  uint8_t* dst;
  ptrdiff_t dstStep;
  int64_t width, height;
  BorderRule rule;
  uint8_t borderValue;
  uint8_t* buffer;
};

template <class K, int S, Mag M, class Entry>
void runBorder(const BorderCall& c, const Params& p) {
  // W is the bordered row length: w 100 with S 5 gives 104, two border pixels each side.
  const int64_t w = c.width, h = c.height, W = w + S - 1;
  const CannyBorderLayout L = cannyBorderLayout(w, h, S);
  // The layout offsets are taken from a 32-byte aligned base.
  uint8_t* base = alignUp(c.buffer, 32);
  float* ring = reinterpret_cast<float*>(base);
  uint8_t* mapBase = base + L.mapOffset;
  Entry* stack = reinterpret_cast<Entry*>(base + L.stackOffset);
  // The bordered source rows live past the largest extent the stack can reach.
  uint8_t* srcRing = base + L.stackOffset + 4 * w * h;
  Frame<Entry> f{mapBase + w + 3, w + 2, c.dst, c.dstStep, w, h, stack};

  // Source row v (v in -S/2 .. h-1+S/2) lives in slot v mod S once built; rows are built
  // in increasing order, each once.
  int64_t built = -S / 2 - 1;
  // C++ % keeps the sign, so the second % S folds negatives: v -2 with S 5 gives slot 3.
  auto slot = [&](int64_t v) { return srcRing + ((v % S + S) % S) * W; };
  auto build = [&](int64_t v) {
    // Rows outside 0..h-1 are resolved by the border rule; the row is then padded with S/2 border
    // pixels on each side.
    const uint8_t* row = borderRowPointer(c.src, c.srcStep, v, h, c.rule);
    buildBorderedRow(row, w, 1, S / 2, S / 2, c.rule, &c.borderValue, slot(v));
  };
  auto rows = [&](int64_t y, float* mag, uint8_t* codes) {
    while (built < y + S / 2) build(++built);
    const uint8_t* r[S];
    for (int i = 0; i < S; ++i) r[i] = slot(y + i - S / 2);
    derivativeRow<K, S, M>(r, w, p, mag, codes);
  };
  // detect asks for rows 0 .. h - 1 in increasing order, which the build-once scheme relies on.
  detect(rows, ring, mapBase, f, p.high);
}

template <class K, int S, Mag M>
void dispatchBorder(const BorderCall& c, const Params& p) {
  // LinEntry is 4 bytes like PairEntry<uint16_t>; a pixel is pushed only when its destination byte
  // turns to kEdge, so at most w * h entries fill the 4 * w * h bytes reserved before srcRing.
  if (!largeFrame(c.width, c.height))
    runBorder<K, S, M, PairEntry<uint16_t>>(c, p);
  else
    runBorder<K, S, M, LinEntry>(c, p);
}

template <class K, int S>
void dispatchBorderNorm(const BorderCall& c, const Params& p, int32_t norm) {
  // Any norm other than L2 takes L1; the caller has already refused values other than L1 and L2.
  if (norm == oruNormL2)
    dispatchBorder<K, S, Mag::FloatL2>(c, p);
  else
    dispatchBorder<K, S, Mag::FloatL1>(c, p);
}

}  // namespace
}  // namespace oru::canny

using namespace oru;
using namespace oru::canny;

ORU_EXPORT OruStatus oruiCannyGetSize(RoiSize roiSize, int32_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  // Computed in 64 bits; checkSizeResult decides whether it fits before the narrowing to int32.
  const int64_t size = cannyPlanesBufferSize(roiSize.width, roiSize.height);
  ORU_CHECK(checkSizeResult(size));
  *pBufferSize = int32_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiCannyGetSize_L(RoiSizeL roiSize, int64_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  // Sides above kMax32 are refused as overflow before the ROI check.
  if (roiSize.width > kMax32 || roiSize.height > kMax32) return oruStatusSizeOverflow;
  ORU_CHECK(checkRoi(roiSize));
  const int64_t size = cannyPlanesBufferSizeL(roiSize.width, roiSize.height);
  // A negative size from cannyPlanesBufferSizeL reports overflow.
  if (size < 0) return oruStatusSizeOverflow;
  *pBufferSize = size;
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiCannyBorderGetSize(RoiSize roiSize, int32_t filterKernel, MaskSize mask, DataType dataType,
                                            int32_t* pBufferSize) {
  (void)filterKernel;  // one size serves every kernel and source type
  (void)dataType;
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  // Only 3x3 and 5x5 masks; the mask side is the only kernel parameter the size depends on.
  if (mask != oruMaskSize3x3 && mask != oruMaskSize5x5) return oruStatusBadMaskSize;
  const int64_t size = cannyBorderBufferSize(roiSize.width, roiSize.height, mask == oruMaskSize3x3 ? 3 : 5);
  ORU_CHECK(checkSizeResult(size));
  *pBufferSize = int32_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiCanny_16s8u_C1R(const Oru16s* pSrcDx, int32_t srcDxStep, const Oru16s* pSrcDy,
                                         int32_t srcDyStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                         Oru32f lowThresh, Oru32f highThresh, Oru8u* pBuffer) {
  // int16 derivative planes, L1 norm, 32-bit steps.
  return cannyEntry(pSrcDx, srcDxStep, pSrcDy, srcDyStep, pDst, dstStep, roiSize, lowThresh, highThresh, pBuffer);
}

ORU_EXPORT OruStatus oruiCanny_32f8u_C1R(const Oru32f* pSrcDx, int32_t srcDxStep, const Oru32f* pSrcDy,
                                         int32_t srcDyStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                         Oru32f lowThresh, Oru32f highThresh, Oru8u* pBuffer) {
  return cannyEntry(pSrcDx, srcDxStep, pSrcDy, srcDyStep, pDst, dstStep, roiSize, lowThresh, highThresh, pBuffer);
}

ORU_EXPORT OruStatus oruiCanny_16s8u_C1R_L(const Oru16s* pSrcDx, int64_t srcDxStep, const Oru16s* pSrcDy,
                                           int64_t srcDyStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                           Oru32f lowThresh, Oru32f highThresh, NormType norm, Oru8u* pBuffer) {
  // The _L forms take the norm as an argument.
  return cannyEntryL(pSrcDx, srcDxStep, pSrcDy, srcDyStep, pDst, dstStep, roiSize, lowThresh, highThresh, norm,
                     pBuffer);
}

ORU_EXPORT OruStatus oruiCanny_32f8u_C1R_L(const Oru32f* pSrcDx, int64_t srcDxStep, const Oru32f* pSrcDy,
                                           int64_t srcDyStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                           Oru32f lowThresh, Oru32f highThresh, NormType norm, Oru8u* pBuffer) {
  return cannyEntryL(pSrcDx, srcDxStep, pSrcDy, srcDyStep, pDst, dstStep, roiSize, lowThresh, highThresh, norm,
                     pBuffer);
}

ORU_EXPORT OruStatus oruiCannyBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                            RoiSize roiSize, int32_t filterKernel, MaskSize mask,
                                            BorderType borderType, Oru8u borderValue, Oru32f lowThresh,
                                            Oru32f highThresh, NormType norm, Oru8u* pBuffer) {
  // Mask checks come before the pointer checks; filterKernel 5 (Scharr) is refused with a 5x5
  // mask.
  if ((mask != oruMaskSize3x3 && mask != oruMaskSize5x5) || (filterKernel == 5 && mask == oruMaskSize5x5))
    return oruStatusBadMaskSize;
  ORU_CHECK(checkPointers(pSrc, pDst, pBuffer));
  ORU_CHECK(checkRoi(roiSize));
  // 2 selects Sobel at the mask size, 5 selects Scharr 3x3.
  if (filterKernel != 2 && filterKernel != 5) return oruStatusBadArgument;
  if (norm != oruNormL1 && norm != oruNormL2) return oruStatusBadArgument;
  // Written negated so NaN thresholds are refused, as in checkThresholds.
  if (!(lowThresh >= 0) || !(highThresh >= lowThresh)) return oruStatusBadArgument;
  // The filter-family set without mirror.
  ORU_CHECK(checkBorderFilter(borderType));
  // Mirror is refused unless the value is exactly oruBorderMemAll.
  if (borderType != oruBorderMemAll && (borderType & kBorderTypeMask) == oruBorderMirror) return oruStatusBadBorder;
  // Steps shorter than a row would make the derivative stage read, and the detector
  // write, outside the caller's images.
  ORU_CHECK(checkStep(roiSize.width, srcStep, dstStep));
  // The edge stack holds 4-byte entries only while the buffer size fits its query.
  const int S = mask == oruMaskSize3x3 ? 3 : 5;
  ORU_CHECK(checkSizeResult(cannyBorderBufferSize(roiSize.width, roiSize.height, S)));

  // Float magnitudes only; lowInt stays 0.
  Params p;
  p.low = lowThresh;
  p.high = highThresh;
  // The border entry keeps a magnitude only when it is strictly above low.
  p.strictLow = true;
  // Heights 1 to 3 take atan2 sectors and the scalar path for every pixel.
  p.atan2Sectors = roiSize.height < 4;
  const BorderCall c{pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height,
                     BorderRule::decode(borderType), borderValue, pBuffer};
  // filterKernel 5 always uses 3 taps; kernel 2 follows the mask.
  if (filterKernel == 5)
    dispatchBorderNorm<ScharrTaps, 3>(c, p, norm);
  else if (S == 3)
    dispatchBorderNorm<Taps<3>, 3>(c, p, norm);
  else
    dispatchBorderNorm<Taps<5>, 5>(c, p, norm);
  return oruStatusOk;
}
