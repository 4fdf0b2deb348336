// Gaussian filter entries: size queries, Init (Gaussian spec and the 32-bit combined
// spec), and the filters of the 32-bit, _L and legacy Border interfaces.
#include <orucv/filter_gaussian.h>

#include <algorithm>

#include "core/border.hpp"
#include "core/check.hpp"
#include "core/primitives.hpp"
#include "filter/gaussian_kernels.hpp"

namespace oru::gauss {
namespace {

// Accepts only odd sizes of at least 3: 3 and 5 pass, while 1, 4 and -3 give oruStatusBadArgument.
constexpr OruStatus checkKernelSize(int64_t k) { return (k >= 3 && (k & 1)) ? oruStatusOk : oruStatusBadArgument; }
constexpr OruStatus checkType(DataType t) {
  return checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>(t);
}
// Only one or three channels pass; the filter entries below exist for C1 and C3 only.
constexpr OruStatus checkChannels(int32_t ch) {
  return (ch == 1 || ch == 3) ? oruStatusOk : oruStatusBadChannelCount;
}
// Queries and Init: all four memory flags accept any type; otherwise types 1, 3, 6.
constexpr OruStatus checkBorderInit(uint32_t b) {
  // Values above 255 fail before the flags are looked at, so stray high bits never reach the type
  // test.
  if (b > 255) return oruStatusBadBorder;
  // With all four memory flags set, the type bits are not checked at all.
  if ((b & kBorderMemFlags) == kBorderMemFlags) return oruStatusOk;
  const uint32_t t = b & kBorderTypeMask;
  // Otherwise the type bits must be replicate, mirror or constant.
  return (t == oruBorderReplicate || t == oruBorderMirror || t == oruBorderConstant) ? oruStatusOk
                                                                                     : oruStatusBadBorder;
}

// step >= width * ch * elemSize without overflowing for absurd widths.
OruStatus checkSteps(int64_t width, int64_t ch, int64_t elem, int64_t s1, int64_t s2) {
  // Refuses widths whose product with ch * elem would overflow; for example, with ch 3 and elem 4
  // the limit is INT64_MAX / 12. Zero or negative widths skip this test and are left to checkStep
  // and then checkRoi.
  if (width > 0 && width > INT64_MAX / (ch * elem)) return oruStatusBadStep;
  return checkStep(width * ch * elem, s1, s2);
}

// Row bytes are width * ch * 4, independent of the element type. The result is (kernelSize + 1)
// rows of align64(row) plus 12 * kernelSize + 64. For example, width 100, one channel and kernel 5
// give row 400 and total 6 * align64(400) + 124. Each step reports oruStatusSizeOverflow instead
// of wrapping.
OruStatus bufferSizeL(int64_t width, int64_t kernelSize, int64_t ch, int64_t* out) {
  int64_t row, rows, total;
  // The 63-byte headroom keeps the align64 call below from overflowing.
  if (__builtin_mul_overflow(width, ch * 4, &row) || row > INT64_MAX - 63) return oruStatusSizeOverflow;
  if (__builtin_mul_overflow(kernelSize + 1, align64(row), &rows) ||
      __builtin_add_overflow(rows, 12 * kernelSize + 64, &total))
    return oruStatusSizeOverflow;
  *out = total;
  return oruStatusOk;
}

// Checks run in a fixed order (ROI, kernel size, type, channels, sigma, border), and the first
// failure is the status returned.
OruStatus checkInit(int64_t width, int64_t height, int32_t kernelSize, float sigma, BorderType border,
                    DataType type, int32_t ch) {
  ORU_CHECK(checkRoi(width, height));
  ORU_CHECK(checkKernelSize(kernelSize));
  ORU_CHECK(checkType(type));
  ORU_CHECK(checkChannels(ch));
  ORU_CHECK(sigma > 0.0f ? oruStatusOk : oruStatusBadArgument);  // NaN fails too
  return checkBorderInit(border);
}

// Zeroes the whole legacy block first, so bytes outside the four stored fields read as zero.
void buildLegacy(uint8_t* block, int32_t kernelSize, DataType type, int32_t ch, BorderType border) {
  std::memset(block, 0, size_t(legacySize(kernelSize, type)));
  // The border stored here is what the legacy Border entries later read back in place of a border
  // argument.
  storeI32(block, kLegacyKernelSize, kernelSize);
  storeI32(block, kLegacyDataType, type);
  storeI32(block, kLegacyChannels, ch);
  storeI32(block, kLegacyBorder, int32_t(border));
}

// The checks of a filter call after its pointers, in order: steps, ROI, step multiples,
// border range, border value, border type. On success `border` holds the border to
// apply (any value with all four memory flags becomes exactly 240).
template <class T, int C>
OruStatus checkCall(int64_t srcStep, int64_t dstStep, int64_t width, int64_t height, uint32_t& border,
                    const T* value) {
  ORU_CHECK(checkSteps(width, C, sizeof(T), srcStep, dstStep));
  ORU_CHECK(checkRoi(width, height));
  // 8-bit steps may be any byte count; wider types must have steps that are multiples of their
  // element size.
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  if (border > 255) return oruStatusBadBorder;
  // After this, the constant-value test below sees the type bits of oruBorderMemAll, not the
  // caller's.
  if ((border & kBorderMemFlags) == kBorderMemFlags) border = oruBorderMemAll;
  // A constant border needs a value pointer; a null one gives oruStatusNullPointer rather than a
  // border error.
  if ((border & kBorderTypeMask) == oruBorderConstant && !value)
    return oruStatusNullPointer;
  return checkBorderFilter(border);
}

// The Gaussian spec's own fields: kernel size, then the data type it was built for.
template <class T>
OruStatus checkSpec(const uint8_t* spec) {
  // Reads the kernel size at 0 and the data type at 2, so a spec built for another element type
  // gives oruStatusBadDataType.
  ORU_CHECK(checkKernelSize(loadI32(spec, 0)));
  return loadI32(spec, 2) == dataTypeOf<T>() ? oruStatusOk : oruStatusBadDataType;
}

template <class T, int C>
void filterImage(const T* src, int64_t srcStep, T* dst, int64_t dstStep, int64_t width, int64_t height,
                 uint32_t border, const T* value, const uint8_t* spec, uint8_t* buffer) {
  // The first Plan field is the kernel radius, for example kernel 7 gives 3. Whether output is
  // streamed depends on the ROI size and systemCacheAnswer.
  const Plan plan{loadI32(spec, 0) / 2, false, streamOutput(width, height, systemCacheAnswer), 0, 0};
  run<T>(src, srcStep, dst, dstStep, width, height, C, BorderRule::decode(border), value, halfKernel(spec), buffer,
         plan);
}

template <class T, int C>
OruStatus filterL(const T* src, int64_t srcStep, T* dst, int64_t dstStep, RoiSizeL roi, BorderType border,
                  const T* value, const void* pSpec, uint8_t* buffer) {
  // Pointers are checked first, so a null spec fails before any step or border check.
  ORU_CHECK(checkPointers(src, dst, buffer, pSpec));
  uint32_t b = border;
  ORU_CHECK((checkCall<T, C>(srcStep, dstStep, roi.width, roi.height, b, value)));
  const auto* spec = static_cast<const uint8_t*>(pSpec);
  ORU_CHECK(checkSpec<T>(spec));
  filterImage<T, C>(src, srcStep, dst, dstStep, roi.width, roi.height, b, value, spec, buffer);
  return oruStatusOk;
}

template <class T, int C>
OruStatus filter32(const T* src, int32_t srcStep, T* dst, int32_t dstStep, RoiSize roi, BorderType border,
                   const T* value, const void* pSpec, uint8_t* buffer) {
  ORU_CHECK(checkPointers(src, dst, buffer, pSpec));
  // Unlike filterL, the 32-bit entries refuse zero or negative steps outright.
  if (srcStep <= 0 || dstStep <= 0) return oruStatusBadStep;
  uint32_t b = border;
  ORU_CHECK((checkCall<T, C>(srcStep, dstStep, roi.width, roi.height, b, value)));
  // The Gaussian spec sits behind the legacy block, whose length depends on the kernel
  // size and the data type: refuse a block built for another type before using it.
  const auto* legacy = static_cast<const uint8_t*>(pSpec);
  // The legacy kernel size and type are checked before use because they fix the offset of the
  // Gaussian spec. A wrong value would place the spec read at the wrong bytes.
  const int32_t k = loadI32(legacy, kLegacyKernelSize);
  ORU_CHECK(checkKernelSize(k));
  if (loadI32(legacy, kLegacyDataType) != dataTypeOf<T>()) return oruStatusBadDataType;
  // The same legacySize formula places the spec in oruiFilterGaussianInit, so both sides agree on
  // the offset.
  const uint8_t* spec = legacy + legacySize(k, dataTypeOf<T>());
  // The embedded spec is checked again, which covers a legacy block whose header matches but whose
  // spec does not.
  ORU_CHECK(checkSpec<T>(spec));
  filterImage<T, C>(src, srcStep, dst, dstStep, roi.width, roi.height, b, value, spec, buffer);
  return oruStatusOk;
}

template <class T, int C>
OruStatus filterBorder(const T* src, int32_t srcStep, T* dst, int32_t dstStep, RoiSize roi, const T* value,
                       const void* pSpec, uint8_t* buffer) {
  // Only the spec pointer is checked here, because the border comes from it. The other pointers
  // are checked inside filter32.
  ORU_CHECK(checkPointers(pSpec));
  const BorderType border = BorderType(loadI32(pSpec, kLegacyBorder));
  return filter32<T, C>(src, srcStep, dst, dstStep, roi, border, value, pSpec, buffer);
}

}  // namespace
}  // namespace oru::gauss

using namespace oru;
using namespace oru::gauss;

// The _L spec is the Gaussian spec alone, with no legacy block, so its size does not depend on the
// data type.
ORU_EXPORT OruStatus oruiFilterGaussianGetSpecSize_L(int32_t kernelSize, DataType dataType, int32_t numChannels,
                                                     int64_t* pSpecSize, int64_t* pInitBufferSize) {
  ORU_CHECK(checkPointers(pSpecSize, pInitBufferSize));
  ORU_CHECK(checkKernelSize(kernelSize));
  ORU_CHECK(checkType(dataType));
  ORU_CHECK(checkChannels(numChannels));
  *pSpecSize = specSize(kernelSize);
  *pInitBufferSize = kInitBufferSize;
  return oruStatusOk;
}

// Reports the combined spec (legacy block + Gaussian spec): that is what the 32-bit
// Init builds, so a caller sizing its memory with this query gets enough.
ORU_EXPORT OruStatus oruiFilterGaussianGetSpecSize(int32_t kernelSize, DataType dataType, int32_t numChannels,
                                                   int32_t* pSpecSize, int32_t* pInitBufferSize) {
  ORU_CHECK(checkPointers(pSpecSize, pInitBufferSize));
  ORU_CHECK(checkKernelSize(kernelSize));
  ORU_CHECK(checkType(dataType));
  ORU_CHECK(checkChannels(numChannels));
  // Summed in 64 bits and checked to fit before narrowing to the int32 outputs.
  const int64_t combined = legacySize(kernelSize, dataType) + specSize(kernelSize);
  ORU_CHECK(checkSizeResult(combined));
  *pSpecSize = int32_t(combined);
  *pInitBufferSize = int32_t(kInitBufferSize);
  return oruStatusOk;
}

// The size depends on the width, kernel size and channels only. The height, type and border are
// validated but do not change it.
ORU_EXPORT OruStatus oruiFilterGaussianGetBufferSize_L(RoiSizeL roiSize, int32_t kernelSize, DataType dataType,
                                                       BorderType borderType, int32_t numChannels,
                                                       int64_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkKernelSize(kernelSize));
  ORU_CHECK(checkType(dataType));
  ORU_CHECK(checkChannels(numChannels));
  ORU_CHECK(checkBorderInit(borderType));
  int64_t size = 0;
  ORU_CHECK(bufferSizeL(roiSize.width, kernelSize, numChannels, &size));
  *pBufferSize = size;
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiFilterGaussianGetBufferSize(RoiSize roiSize, int32_t kernelSize, DataType dataType,
                                                     int32_t numChannels, int32_t* pSpecSize, int32_t* pBufferSize) {
  ORU_CHECK(checkPointers(pSpecSize, pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkKernelSize(kernelSize));
  ORU_CHECK(checkType(dataType));
  ORU_CHECK(checkChannels(numChannels));
  // The largest need of any 32-bit call: the work buffer (the same for borders 240, 6,
  // 1 and 3), the legacy block's own need and the Init buffer.
  int64_t buffer = 0;
  ORU_CHECK(bufferSizeL(roiSize.width, kernelSize, numChannels, &buffer));
  // Taking the maximum lets one buffer serve the filter, the legacy block and Init alike.
  buffer = std::max({buffer, kLegacyBufferNeed, kInitBufferSize});
  // The same combined spec size as in oruiFilterGaussianGetSpecSize, so the two queries agree.
  const int64_t spec = legacySize(kernelSize, dataType) + specSize(kernelSize);
  ORU_CHECK(checkSizeResult(spec));
  ORU_CHECK(checkSizeResult(buffer));
  *pSpecSize = int32_t(spec);
  *pBufferSize = int32_t(buffer);
  return oruStatusOk;
}

// Writes only the Gaussian spec from kernel size, sigma and type. The ROI, border and channels are
// validated but not stored.
ORU_EXPORT OruStatus oruiFilterGaussianInit_L(RoiSizeL roiSize, int32_t kernelSize, Oru32f sigma,
                                              BorderType borderType, DataType dataType, int32_t numChannels,
                                              FilterGaussianSpec* pSpec, Oru8u* pInitBuffer) {
  ORU_CHECK(checkPointers(pSpec, pInitBuffer));
  ORU_CHECK(checkInit(roiSize.width, roiSize.height, kernelSize, sigma, borderType, dataType, numChannels));
  buildSpec(reinterpret_cast<uint8_t*>(pSpec), kernelSize, sigma, dataType);
  return oruStatusOk;
}

// Lays out the legacy block at the start and the Gaussian spec right after it, at offset
// legacySize(kernelSize, dataType). filter32 reads it back from that offset.
ORU_EXPORT OruStatus oruiFilterGaussianInit(RoiSize roiSize, int32_t kernelSize, Oru32f sigma, BorderType borderType,
                                            DataType dataType, int32_t numChannels,
                                            FilterGaussianCombinedSpec* pSpec, Oru8u* pInitBuffer) {
  ORU_CHECK(checkPointers(pSpec, pInitBuffer));
  ORU_CHECK(checkInit(roiSize.width, roiSize.height, kernelSize, sigma, borderType, dataType, numChannels));
  auto* block = reinterpret_cast<uint8_t*>(pSpec);
  buildLegacy(block, kernelSize, dataType, numChannels, borderType);
  // The Init buffer is scratch that neither part uses; the legacy share is empty.
  buildSpec(block + legacySize(kernelSize, dataType), kernelSize, sigma, dataType);
  return oruStatusOk;
}

// Each expansion defines two entries: the 32-bit one takes the combined spec and goes through
// filter32, and the _L one takes the bare Gaussian spec and goes through filterL.
#define ORU_GAUSSIAN_FILTERS(SUF, T, C)                                                                          \
  ORU_EXPORT OruStatus oruiFilterGaussian_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep,       \
                                                RoiSize roiSize, BorderType borderType, const T* pBorderValue,   \
                                                const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer) {       \
    return filter32<T, C>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, pBorderValue, pSpec, pBuffer);      \
  }                                                                                                              \
  ORU_EXPORT OruStatus oruiFilterGaussian_##SUF##_L(const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep,   \
                                                    RoiSizeL roiSize, BorderType borderType,                     \
                                                    const T* pBorderValue, const FilterGaussianSpec* pSpec,      \
                                                    Oru8u* pBuffer) {                                            \
    return filterL<T, C>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, pBorderValue, pSpec, pBuffer);       \
  }

// The eight expansions cover exactly the types accepted by checkType (8u, 16u, 16s, 32f) and the
// channel counts accepted by checkChannels (1, 3).
ORU_GAUSSIAN_FILTERS(8u_C1R, Oru8u, 1)
ORU_GAUSSIAN_FILTERS(8u_C3R, Oru8u, 3)
ORU_GAUSSIAN_FILTERS(16u_C1R, Oru16u, 1)
ORU_GAUSSIAN_FILTERS(16u_C3R, Oru16u, 3)
ORU_GAUSSIAN_FILTERS(16s_C1R, Oru16s, 1)
ORU_GAUSSIAN_FILTERS(16s_C3R, Oru16s, 3)
ORU_GAUSSIAN_FILTERS(32f_C1R, Oru32f, 1)
ORU_GAUSSIAN_FILTERS(32f_C3R, Oru32f, 3)

#define ORU_GAUSSIAN_BORDER_C1(SUF, T)                                                                           \
  ORU_EXPORT OruStatus oruiFilterGaussianBorder_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, \
                                                      RoiSize roiSize, T borderValue,                            \
                                                      const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer) { \
    return filterBorder<T, 1>(pSrc, srcStep, pDst, dstStep, roiSize, &borderValue, pSpec, pBuffer);              \
  }
#define ORU_GAUSSIAN_BORDER_C3(SUF, T)                                                                           \
  ORU_EXPORT OruStatus oruiFilterGaussianBorder_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, \
                                                      RoiSize roiSize, const T* borderValue,                     \
                                                      const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer) { \
    return filterBorder<T, 3>(pSrc, srcStep, pDst, dstStep, roiSize, borderValue, pSpec, pBuffer);               \
  }

ORU_GAUSSIAN_BORDER_C1(8u_C1R, Oru8u)
ORU_GAUSSIAN_BORDER_C3(8u_C3R, Oru8u)
ORU_GAUSSIAN_BORDER_C1(16u_C1R, Oru16u)
ORU_GAUSSIAN_BORDER_C3(16u_C3R, Oru16u)
ORU_GAUSSIAN_BORDER_C1(16s_C1R, Oru16s)
ORU_GAUSSIAN_BORDER_C3(16s_C3R, Oru16s)
ORU_GAUSSIAN_BORDER_C1(32f_C1R, Oru32f)
ORU_GAUSSIAN_BORDER_C3(32f_C3R, Oru32f)
