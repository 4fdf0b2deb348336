// Erosion and dilation entries: spec and buffer queries, spec construction and the
// operations of both generations, stamped out from one template per image kind.
#include <orucv/morph.h>

#include "core/check.hpp"
#include "morph/morph_entry.hpp"

namespace oru::morph {
namespace {

// Element size in bytes plus channel count. An element size of 0 marks the 1-bit layout:
// getBorderSize tests for it, and bufferSizeL passes it when dataType is 0.
constexpr Layout layoutOf(int64_t elem, int64_t channels) { return Layout{elem, channels}; }

// Shared by every 32-bit GetSize entry. It computes both sizes in 128-bit arithmetic, and putSize
// fails on a result its int32 output cannot hold.
OruStatus getBorderSize(RoiSize roi, RoiSize mask, int32_t* pSpecSize, int32_t* pBufferSize, Layout l) {
  ORU_CHECK(checkPointers(pSpecSize, pBufferSize));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  // Only the spec size depends on the bit layout. The buffer size gets the whole layout, including
  // the channel count.
  const bool bits = l.elem == 0;
  const i128 spec = borderSpecSize(mask.width, mask.height, bits);
  const i128 buf = borderBufferSize(roi.width, roi.height, mask.width, mask.height, l);
  // Both conversions go through locals, so if either one fails, neither caller output is written.
  int32_t s = 0, b = 0;
  ORU_CHECK(putSize(spec, &s));
  ORU_CHECK(putSize(buf, &b));
  *pSpecSize = s;
  *pBufferSize = b;
  return oruStatusOk;
}

// Builds the structuring element from pMask into pSpec, recording both the mask and ROI
// dimensions. The final false matches the call in initL, so the 32-bit and _L inits build the
// element the same way.
OruStatus initBorder(RoiSize roi, const Oru8u* pMask, RoiSize mask, void* pSpec, const Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pMask, pSpec, pBuffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  // pMask is read as maskSize.width by maskSize.height bytes.
  buildElement(pSpec, pMask, mask.width, mask.height, roi.width, roi.height, false);
  return oruStatusOk;
}

// Shared body of the 32-bit flat entries. Max selects dilation (true) or erosion (false), and C is
// the channel count. A failed check returns its status before any pixel is written.
template <class T, int C, bool Max>
OruStatus flat32(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, RoiSize roi, BorderType border,
                 const T* value, bool valueByPointer, const void* pSpec, Oru8u* pBuffer, bool refuseInPlace) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  // C1 entries pass the address of their by-value border value, so this null test can only fail
  // for C3 and C4. Even then it fails only when the border type, masked by kBorderTypeMask, is
  // constant.
  if (valueByPointer && (border & kBorderTypeMask) == oruBorderConstant && !value) return oruStatusNullPointer;
  ORU_CHECK(checkRoi(roi));
  // The extra parentheses keep the template argument comma from splitting the macro argument.
  ORU_CHECK((checkStepFor<T, C>(roi.width, srcStep, dstStep)));
  ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  ORU_CHECK(checkBorderSingle(border, false));
  // The element comes from the spec filled by the Init call. checkSpecRoi compares it with this
  // call's ROI.
  const Element& e = *specElement(pSpec);
  ORU_CHECK(checkSpecRoi(e, roi.width, roi.height));
  // The macro instances decide this flag: only 16u erosion and both 16s operations reject a
  // destination equal to the source.
  if (refuseInPlace) ORU_CHECK(checkNotInPlace(pSrc, pDst));
  DstSink<T> sink{pDst, dstStep};
  // Only the low byte of the border value reaches runFlat here. The _L path passes
  // foldStage1(border) instead.
  runFlat<T, Max>(pSrc, srcStep, sink, roi.width, roi.height, C, border & 0xFFu, value, e, pBuffer);
  return oruStatusOk;
}

// 64-bit variant of flat32. The ROI must still fit 32 bits, and checkIndexL also checks the ROI
// and steps against the element type.
template <class T, int C, bool Max>
OruStatus flatL(const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep, RoiSizeL roi, BorderType border,
                const T* pValue, const void* pSpec, Oru8u* pBuffer, bool refuseInPlace) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK((checkStepFor<T, C>(roi.width, srcStep, dstStep)));
  ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  ORU_CHECK(checkBorderSingleL(border, false));
  ORU_CHECK(checkIndexL<T>(roi, srcStep, dstStep));
  // Every _L entry takes the border value by pointer, so a null value with a constant border is
  // rejected for any channel count. This check runs only after the step and border checks.
  if ((border & kBorderTypeMask) == oruBorderConstant && !pValue) return oruStatusNullPointer;
  const Element& e = *specElement(pSpec);
  ORU_CHECK(checkSpecRoi(e, roi.width, roi.height));
  if (refuseInPlace) ORU_CHECK(checkNotInPlace(pSrc, pDst));
  DstSink<T> sink{pDst, ptrdiff_t(dstStep)};
  runFlat<T, Max>(pSrc, srcStep, sink, roi.width, roi.height, C, foldStage1(border), pValue, e, pBuffer);
  return oruStatusOk;
}

// Splits each bit offset into a byte advance and a bit position. For example, an offset of 13
// starts 1 byte in at bit 5, since 13 >> 3 = 1 and 13 & 7 = 5.
template <bool Max>
OruStatus bitsRun(const Oru8u* pSrc, int64_t srcStep, int64_t srcOff, Oru8u* pDst, int64_t dstStep, int64_t dstOff,
                  int64_t W, int64_t H, uint32_t border, int value, const Element& e, Oru8u* pBuffer) {
  const BitImage src{pSrc + (srcOff >> 3), ptrdiff_t(srcStep), int(srcOff & 7)};
  BitSink sink{BitImageOut{pDst + (dstOff >> 3), ptrdiff_t(dstStep), int(dstOff & 7)}};
  runBits<Max>(src, sink, W, H, border, value, e, pBuffer);
  return oruStatusOk;
}

// A nonzero border value counts as 1.
template <bool Max>
OruStatus bits32(const Oru8u* pSrc, int32_t srcStep, int32_t srcOff, Oru8u* pDst, int32_t dstStep, int32_t dstOff,
                 RoiSize roi, BorderType border, Oru8u value, const void* pSpec, Oru8u* pBuffer) {
  // The ROI width, height and both bit offsets are checked together before the steps, since the
  // steps must cover offset plus width in bits.
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkBitRoi(roi.width, roi.height, srcOff, dstOff));
  ORU_CHECK(checkBitSteps(roi.width, srcOff, srcStep, dstOff, dstStep));
  ORU_CHECK(checkBorderSingle(border, true));
  const Element& e = *specElement(pSpec);
  ORU_CHECK(checkSpecRoi(e, roi.width, roi.height));
  // Bit images reject in-place use in both operations, unlike most flat layouts.
  ORU_CHECK(checkNotInPlace(pSrc, pDst));
  return bitsRun<Max>(pSrc, srcStep, srcOff, pDst, dstStep, dstOff, roi.width, roi.height, border & 0xFFu, value != 0,
                      e, pBuffer);
}

// 64-bit variant of bits32. It keeps 32-bit bit offsets and requires the ROI and both steps to
// pass the 32-bit index checks.
template <bool Max>
OruStatus bitsL(const Oru8u* pSrc, int64_t srcStep, int32_t srcOff, Oru8u* pDst, int64_t dstStep, int32_t dstOff,
                RoiSizeL roi, BorderType border, const Oru8u* pValue, const void* pSpec, Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkBitRoi(roi.width, roi.height, srcOff, dstOff));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK(checkBitSteps(roi.width, srcOff, srcStep, dstOff, dstStep));
  ORU_CHECK(checkBorderSingleL(border, true));
  ORU_CHECK(checkIndex32Size(roi));
  ORU_CHECK(checkIndex32Step(srcStep, dstStep));
  // A null pValue is accepted for non-constant borders. In that case the value passed on is 0,
  // because the expression pValue && *pValue != 0 yields false.
  if ((border & kBorderTypeMask) == oruBorderConstant && !pValue) return oruStatusNullPointer;
  const Element& e = *specElement(pSpec);
  ORU_CHECK(checkSpecRoi(e, roi.width, roi.height));
  ORU_CHECK(checkNotInPlace(pSrc, pDst));
  return bitsRun<Max>(pSrc, srcStep, srcOff, pDst, dstStep, dstOff, roi.width, roi.height, foldStage1(border),
                      pValue && *pValue != 0, e, pBuffer);
}

// _L sizes: mask dimensions above 2^31 - 1 are reported as overflow as well.
OruStatus checkMaskL(RoiSizeL mask) {
  return (mask.width <= kMax32 && mask.height <= kMax32) ? oruStatusOk : oruStatusSizeOverflow;
}

// The _L spec size depends only on the mask. It is the border spec size of the non-bit layout plus
// 16 bytes, so one spec size serves every data type.
OruStatus specSizeL(RoiSizeL roi, RoiSizeL mask, int64_t* pSpecSize) {
  ORU_CHECK(checkPointers(pSpecSize));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  ORU_CHECK(checkMaskL(mask));
  // The 16 bytes are added in 128-bit arithmetic before putSize range-checks the result.
  return putSize(borderSpecSize(mask.width, mask.height, false) + 16, pSpecSize);
}

// A dataType of 0 skips the type check and later selects the bit layout. Any other type must be
// 8u, 16u, 16s or 32f. Only channel counts 1, 3 and 4 are accepted, whatever the type.
OruStatus checkTypeChannels(DataType dataType, int32_t numChannels) {
  if (dataType != 0) ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>(dataType)));
  if (numChannels != 1 && numChannels != 3 && numChannels != 4) return oruStatusBadChannelCount;
  return oruStatusOk;
}

// The _L buffer size, checked in this order: pointer, ROI fits 32 bits, both sizes, type and
// channels, then mask fits 32 bits.
OruStatus bufferSizeL(RoiSizeL roi, RoiSizeL mask, DataType dataType, int32_t numChannels, int64_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  ORU_CHECK(checkTypeChannels(dataType, numChannels));
  ORU_CHECK(checkMaskL(mask));
  // The element size comes from dataTypeSize. The channel count is carried into the layout
  // unchanged.
  const Layout l = layoutOf(dataType == 0 ? 0 : dataTypeSize(dataType), numChannels);
  return putSize(borderBufferSize(roi.width, roi.height, mask.width, mask.height, l), pBufferSize);
}

// Same element build as initBorder, but without a work buffer. The ROI must fit 32 bits and the
// mask must not exceed 2^31 - 1 in either dimension.
OruStatus initL(RoiSizeL roi, const Oru8u* pMask, RoiSizeL mask, void* pSpec) {
  ORU_CHECK(checkPointers(pMask, pSpec));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK(checkMaskL(mask));
  buildElement(pSpec, pMask, mask.width, mask.height, roi.width, roi.height, false);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::morph

using namespace oru;
using namespace oru::morph;

// Members with a scalar border value (C1) and with a per-channel pointer (C3, C4).
#define ORU_MORPH_FLAT(SUF, T, C, ELEM, VALT, VALPTR, BYPTR, RE, RD)                                               \
  ORU_EXPORT OruStatus oruiMorphologyBorderGetSize_##SUF(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,    \
                                                         int32_t* pBufferSize) {                                   \
    return getBorderSize(roiSize, maskSize, pSpecSize, pBufferSize, layoutOf(ELEM, C));                           \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiMorphologyBorderInit_##SUF(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,      \
                                                      MorphBorderSpec* pSpec, Oru8u* pBuffer) {                    \
    return initBorder(roiSize, pMask, maskSize, pSpec, pBuffer);                                                   \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiErodeBorder_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep,             \
                                             RoiSize roiSize, BorderType borderType, VALT borderValue,             \
                                             const MorphBorderSpec* pSpec, Oru8u* pBuffer) {                       \
    return flat32<T, C, false>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, VALPTR, BYPTR, pSpec, pBuffer, RE); \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiDilateBorder_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep,            \
                                              RoiSize roiSize, BorderType borderType, VALT borderValue,            \
                                              const MorphBorderSpec* pSpec, Oru8u* pBuffer) {                      \
    return flat32<T, C, true>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, VALPTR, BYPTR, pSpec, pBuffer, RD); \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiErode_##SUF##_L(const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep,               \
                                           RoiSizeL roiSize, BorderType borderType, const T* pBorderValue,         \
                                           const MorphSpecL* pSpec, Oru8u* pBuffer) {                              \
    return flatL<T, C, false>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, pBorderValue, pSpec, pBuffer, RE); \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiDilate_##SUF##_L(const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep,              \
                                            RoiSizeL roiSize, BorderType borderType, const T* pBorderValue,        \
                                            const MorphSpecL* pSpec, Oru8u* pBuffer) {                             \
    return flatL<T, C, true>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, pBorderValue, pSpec, pBuffer, RD); \
  }

// Argument order is: suffix, pixel type, channels, element bytes, border-value parameter type,
// value pointer expression, whether that pointer may be null-checked, then in-place refusal for
// erode and for dilate.
ORU_MORPH_FLAT(8u_C1R, Oru8u, 1, 1, Oru8u, &borderValue, false, false, false)
ORU_MORPH_FLAT(8u_C3R, Oru8u, 3, 1, const Oru8u*, borderValue, true, false, false)
ORU_MORPH_FLAT(8u_C4R, Oru8u, 4, 1, const Oru8u*, borderValue, true, false, false)
ORU_MORPH_FLAT(16u_C1R, Oru16u, 1, 2, Oru16u, &borderValue, false, true, false)
ORU_MORPH_FLAT(16s_C1R, Oru16s, 1, 2, Oru16s, &borderValue, false, true, true)
ORU_MORPH_FLAT(32f_C1R, Oru32f, 1, 4, Oru32f, &borderValue, false, false, false)
ORU_MORPH_FLAT(32f_C3R, Oru32f, 3, 4, const Oru32f*, borderValue, true, false, false)
ORU_MORPH_FLAT(32f_C4R, Oru32f, 4, 4, const Oru32f*, borderValue, true, false, false)

ORU_EXPORT OruStatus oruiMorphologyBorderGetSize_1u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                        int32_t* pBufferSize) {
  // The 1-bit layout has element size 0 and one channel, so the spec size uses the bit form of
  // borderSpecSize.
  return getBorderSize(roiSize, maskSize, pSpecSize, pBufferSize, layoutOf(0, 1));
}
ORU_EXPORT OruStatus oruiMorphologyBorderInit_1u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                     MorphBorderSpec* pSpec, Oru8u* pBuffer) {
  // 1u uses the same element build as every other layout. Only the run step differs.
  return initBorder(roiSize, pMask, maskSize, pSpec, pBuffer);
}
ORU_EXPORT OruStatus oruiErodeBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                            int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                            BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                            Oru8u* pBuffer) {
  // Erosion is the bits32 instance with Max false.
  return bits32<false>(pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType, borderValue,
                       pSpec, pBuffer);
}
ORU_EXPORT OruStatus oruiDilateBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                             int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                             BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                             Oru8u* pBuffer) {
  // Dilation is the bits32 instance with Max true.
  return bits32<true>(pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType, borderValue,
                      pSpec, pBuffer);
}
ORU_EXPORT OruStatus oruiErode_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                        int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize, BorderType borderType,
                                        const Oru8u* pBorderValue, const MorphSpecL* pSpec, Oru8u* pBuffer) {
  // Erosion is the bitsL instance with Max false.
  return bitsL<false>(pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType, pBorderValue,
                      pSpec, pBuffer);
}
ORU_EXPORT OruStatus oruiDilate_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                         int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize, BorderType borderType,
                                         const Oru8u* pBorderValue, const MorphSpecL* pSpec, Oru8u* pBuffer) {
  // Dilation is the bitsL instance with Max true.
  return bitsL<true>(pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType, pBorderValue,
                     pSpec, pBuffer);
}

// The spec size ignores the data type and channels. It depends only on the mask, once the ROI
// passes its checks.
ORU_EXPORT OruStatus oruiErodeGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, int64_t* pSpecSize) {
  return specSizeL(roiSize, maskSize, pSpecSize);
}
ORU_EXPORT OruStatus oruiDilateGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, int64_t* pSpecSize) {
  // Dilation's spec size forwards to erosion's, so both operations report the same spec size.
  return oruiErodeGetSpecSize_L(roiSize, maskSize, pSpecSize);
}
ORU_EXPORT OruStatus oruiErodeGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                              int32_t numChannels, int64_t* pBufferSize) {
  // The buffer size is where the data type and channel count matter.
  return bufferSizeL(roiSize, maskSize, dataType, numChannels, pBufferSize);
}
ORU_EXPORT OruStatus oruiDilateGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                               int32_t numChannels, int64_t* pBufferSize) {
  // Dilation forwards to erosion here as well, so both operations need the same buffer size for
  // the same arguments.
  return oruiErodeGetBufferSize_L(roiSize, maskSize, dataType, numChannels, pBufferSize);
}
ORU_EXPORT OruStatus oruiErodeInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, MorphSpecL* pSpec) {
  // Fills pSpec from the mask. It should be called after sizing pSpec with GetSpecSize_L.
  return initL(roiSize, pMask, maskSize, pSpec);
}
ORU_EXPORT OruStatus oruiDilateInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, MorphSpecL* pSpec) {
  // Forwards to the erode init, so dilation builds its spec exactly as erosion does.
  return oruiErodeInit_L(roiSize, pMask, maskSize, pSpec);
}
