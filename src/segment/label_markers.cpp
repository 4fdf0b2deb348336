// Marker labeling: every component of nonzero pixels gets a label in raster order of
// its first pixel, by a plain seed fill of a reserved value that no label can take.
#include <orucv/segment.h>

#include <immintrin.h>

#include <limits>

#include "core/check.hpp"
#include "segment/scanfill.hpp"

namespace oru::seg {
namespace {

// Checks 5: label range and norm (0: 8-connectivity, 1: 4-connectivity).
OruStatus checkLabelArgs(int32_t minLabel, int32_t maxLabel, int64_t limit, int32_t norm) {
  if (minLabel < 1 || maxLabel > limit || minLabel > maxLabel || (norm != 0 && norm != 1))
    return oruStatusBadArgument;
  return oruStatusOk;
}

// Labels the pixels of `img` holding `reserved`.
template <class T, bool kEight>
int32_t labelReserved(T* img, int32_t step, RoiSize roi, T reserved, int32_t minLabel, int32_t maxLabel,
                      uint8_t* buf) {
  PlainTest<T, 1> test;
  test.s[0] = reserved;
  LineFiller<T, 1, PlainTest<T, 1>, kEight, false> f(img, step, roi.width, roi.height, buf, test);
  int32_t count = 0, label = minLabel;
  FillStats st;
  for (int32_t y = 0; y < roi.height; ++y) {
    for (int32_t x = 0; (x = f.findAccepted(y, x, roi.width - 1)) < roi.width; ++x) {
      const T value = T(label);
      f.fill(x, y, &value, st);
      ++count;
      label = label >= maxLabel ? minLabel : label + 1;
    }
  }
  return count;
}

template <class T>
int32_t labelReserved(T* img, int32_t step, RoiSize roi, T reserved, int32_t minLabel, int32_t maxLabel,
                      int32_t norm, uint8_t* buf) {
  return norm == 0 ? labelReserved<T, true>(img, step, roi, reserved, minLabel, maxLabel, buf)
                   : labelReserved<T, false>(img, step, roi, reserved, minLabel, maxLabel, buf);
}

// Every nonzero marker becomes the reserved value (the type's maximum).
template <class T>
void reserveInPlace(T* img, int32_t step, RoiSize roi) {
  constexpr T top = std::numeric_limits<T>::max();
  for (int32_t y = 0; y < roi.height; ++y) {
    T* row = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(img) + ptrdiff_t(y) * step);
    for (int32_t x = 0; x < roi.width; ++x) row[x] = row[x] ? top : T(0);
  }
}

void reserveLabels(const uint8_t* src, int32_t srcStep, int32_t* dst, int32_t dstStep, RoiSize roi) {
  constexpr int32_t top = std::numeric_limits<int32_t>::max();
  const __m256i zero = _mm256_setzero_si256(), topv = _mm256_set1_epi32(top);
  for (int32_t y = 0; y < roi.height; ++y) {
    const uint8_t* s = src + ptrdiff_t(y) * srcStep;
    int32_t* d = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstStep);
    int32_t x = 0;
    for (; x + 8 <= roi.width; x += 8) {
      const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_andnot_si256(_mm256_cmpeq_epi32(v, zero), topv));
    }
    for (; x < roi.width; ++x) d[x] = s[x] ? top : 0;
  }
}

OruStatus bufferSize(RoiSize roi, int32_t* size) {
  ORU_CHECK(checkPointers(size));
  ORU_CHECK(checkRoi(roi));
  const int64_t n = fillBufferBytes(roi.width, roi.height);
  ORU_CHECK(checkSizeResult(n));
  *size = int32_t(n);
  return oruStatusOk;
}

template <class T>
OruStatus labelInPlace(T* img, int32_t step, RoiSize roi, int32_t minLabel, int32_t maxLabel, int32_t norm,
                       int32_t* pNumber, uint8_t* buf) {
  ORU_CHECK(checkPointers(img, pNumber, buf));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, step));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(step));
  // The top value is reserved for unlabelled markers.
  ORU_CHECK(checkLabelArgs(minLabel, maxLabel, int64_t(std::numeric_limits<T>::max()) - 1, norm));
  reserveInPlace(img, step, roi);
  *pNumber = labelReserved<T>(img, step, roi, std::numeric_limits<T>::max(), minLabel, maxLabel, norm, buf);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::seg

ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_8u_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}
ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_8u32s_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}
ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_16u_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}

ORU_EXPORT OruStatus oruiLabelMarkers_8u32s_C1R(const Oru8u* pSrcMarker, int32_t srcStep, Oru32s* pDstLabel,
                                                int32_t dstStep, RoiSize roiSize, int32_t minLabel,
                                                int32_t maxLabel, int32_t norm, int32_t* pNumber,
                                                uint8_t* pBuffer) {
  using namespace oru;
  ORU_CHECK(checkPointers(pSrcMarker, pDstLabel, pBuffer, pNumber));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkStepFor<Oru8u>(roiSize.width, srcStep));
  ORU_CHECK(checkStepFor<Oru32s>(roiSize.width, dstStep));
  ORU_CHECK(checkStepMultipleFor<Oru32s>(dstStep));
  constexpr int32_t reserved = std::numeric_limits<int32_t>::max();
  ORU_CHECK(seg::checkLabelArgs(minLabel, maxLabel, int64_t(reserved) - 1, norm));
  seg::reserveLabels(pSrcMarker, srcStep, pDstLabel, dstStep, roiSize);
  *pNumber = seg::labelReserved<int32_t>(pDstLabel, dstStep, roiSize, reserved, minLabel, maxLabel, norm, pBuffer);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiLabelMarkers_8u_C1IR(Oru8u* pMarker, int32_t markerStep, RoiSize roiSize, int32_t minLabel,
                                              int32_t maxLabel, int32_t norm, int32_t* pNumber, uint8_t* pBuffer) {
  return oru::seg::labelInPlace(pMarker, markerStep, roiSize, minLabel, maxLabel, norm, pNumber, pBuffer);
}
ORU_EXPORT OruStatus oruiLabelMarkers_16u_C1IR(Oru16u* pMarker, int32_t markerStep, RoiSize roiSize,
                                               int32_t minLabel, int32_t maxLabel, int32_t norm, int32_t* pNumber,
                                               uint8_t* pBuffer) {
  return oru::seg::labelInPlace(pMarker, markerStep, roiSize, minLabel, maxLabel, norm, pNumber, pBuffer);
}
