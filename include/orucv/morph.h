/* orucv: Morphology: erosion, dilation and composite morphology. Included by orucv.h.

   Flat structuring elements are byte masks (row-major, maskSize.width x maskSize.height,
   nonzero = in the element). The anchor is column (maskWidth - 1) / 2, row
   (maskHeight - 1) / 2 of the mask. Erosion writes the minimum of the source pixels under
   the element, dilation the maximum. Border rules: oruBorderReplicate, oruBorderMirror
   (not for 1u), oruBorderConstant (the caller's value per channel), oruBorderNeutral (the
   value that never wins), each with any of the memory flags 0x10-0x80, or
   oruBorderMemAll. Specs hold pointers into themselves: build them where they are used.
   A call's ROI may not exceed the ROI given to Init (-6 otherwise). 1u images are packed
   eight pixels to a byte, least significant bit first, from a per-image bit offset. */
#ifndef ORUCV_MORPH_H
#define ORUCV_MORPH_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* Opaque specs built in caller memory by the Init functions below. */
typedef struct MorphBorderSpec MorphBorderSpec;
typedef struct MorphSpecL MorphSpecL;
typedef struct MorphAdvSpec MorphAdvSpec;
typedef struct MorphAdvSpecL MorphAdvSpecL;

/* ---- Erosion and dilation, 32-bit sizes ---- */

/* Spec and work-buffer bytes of erosion/dilation of 8u_C1 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_8u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 8u_C3 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_8u_C3R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 8u_C4 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_8u_C4R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 16u_C1 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_16u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 16s_C1 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_16s_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 32f_C1 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_32f_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 32f_C3 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_32f_C3R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 32f_C4 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_32f_C4R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Spec and work-buffer bytes of erosion/dilation of 1u_C1 images for ROIs up to roiSize.
   -8 null output, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphologyBorderGetSize_1u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                     int32_t* pBufferSize);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_8u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_8u_C3R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_8u_C4R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_16u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_16s_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_32f_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_32f_C3R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_32f_C4R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* Analyses pMask into pSpec (serves erosion and dilation for ROIs up to roiSize); pBuffer is
   scratch of the queried size. -8 null pointer, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphologyBorderInit_1u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                                  MorphBorderSpec* pSpec, Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: 3 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru8u* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: 3 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru8u* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: 4 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru8u* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: 4 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru8u* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border; -9998 when pSrc == pDst. */
ORUCV_API OruStatus oruiErodeBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru16u borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru16u borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border; -9998 when pSrc == pDst. */
ORUCV_API OruStatus oruiErodeBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru16s borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border; -9998 when pSrc == pDst. */
ORUCV_API OruStatus oruiDilateBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru16s borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru32f borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: the oruBorderConstant value.
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, Oru32f borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: 3 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru32f* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: 3 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru32f* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = minimum of src under the element anchored at (x, y). borderValue: 4 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiErodeBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru32f* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* dst(x, y) = maximum of src under the element anchored at (x, y). borderValue: 4 oruBorderConstant values (-8 if null with that rule).
   -8 null, -6 ROI < 1 or larger than the spec's, -16 step < row bytes, -108 step not a multiple of the element,
   -225 bad border. */
ORUCV_API OruStatus oruiDilateBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep, RoiSize roiSize,
                                      BorderType borderType, const Oru32f* borderValue, const MorphBorderSpec* pSpec,
                                      Oru8u* pBuffer);

/* 1-bit: dst bit = 1 where every source bit under the element is 1. Bits of dst bytes outside the ROI are kept.
   Offsets count bits from the pointers; steps must cover ((offset & 7) + width + 7) / 8 bytes.
   borderValue: 0 or 1 (nonzero counts as 1). -8 null, -6 ROI < 1, larger than the spec's or a
   negative offset, -16 short step, -225 bad border (mirror is refused), -9998 pSrc == pDst. */
ORUCV_API OruStatus oruiErodeBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                          BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                          Oru8u* pBuffer);

/* 1-bit: dst bit = 1 where any source bit under the element is 1. Bits of dst bytes outside the ROI are kept.
   Offsets count bits from the pointers; steps must cover ((offset & 7) + width + 7) / 8 bytes.
   borderValue: 0 or 1 (nonzero counts as 1). -8 null, -6 ROI < 1, larger than the spec's or a
   negative offset, -16 short step, -225 bad border (mirror is refused), -9998 pSrc == pDst. */
ORUCV_API OruStatus oruiDilateBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                          BorderType borderType, Oru8u borderValue, const MorphBorderSpec* pSpec,
                                          Oru8u* pBuffer);

/* ---- Erosion and dilation, 64-bit sizes ---- */

/* Spec bytes for ROIs up to roiSize (erosion and dilation share specs).
   -8 null, -232 ROI or mask above 0x7fffffff, -6 a size < 1. */
ORUCV_API OruStatus oruiErodeGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, int64_t* pSpecSize);
/* Same as oruiErodeGetSpecSize_L. */
ORUCV_API OruStatus oruiDilateGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, int64_t* pSpecSize);
/* Work-buffer bytes for dataType (0 = 1u, oruType8u, oruType16u, oruType16s, oruType32f) and
   numChannels (1, 3, 4). -8 null, -232 ROI or mask above 0x7fffffff, -6 a size < 1, -59 type, -47 channels. */
ORUCV_API OruStatus oruiErodeGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                             int32_t numChannels, int64_t* pBufferSize);
/* Same as oruiErodeGetBufferSize_L. */
ORUCV_API OruStatus oruiDilateGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                              int32_t numChannels, int64_t* pBufferSize);
/* Analyses pMask into pSpec (any type and channel count). -8 null, -6 a size < 1,
   -232 ROI or mask above 0x7fffffff. */
ORUCV_API OruStatus oruiErodeInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, MorphSpecL* pSpec);
/* Same as oruiErodeInit_L. */
ORUCV_API OruStatus oruiDilateInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, MorphSpecL* pSpec);

/* As oruiErodeBorder_8u_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_8u_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_8u_C3R with 64-bit sizes; pBorderValue: 3 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_8u_C3R with 64-bit sizes; pBorderValue: 3 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_8u_C4R with 64-bit sizes; pBorderValue: 4 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_8u_C4R with 64-bit sizes; pBorderValue: 4 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru8u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_16u_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff or, after the border check, a size or step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru16u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_16u_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff or, after the border check, a size or step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru16u* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_16s_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff or, after the border check, a size or step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru16s* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_16s_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff or, after the border check, a size or step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru16s* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_32f_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_32f_C1R with 64-bit sizes; pBorderValue: 1 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_32f_C3R with 64-bit sizes; pBorderValue: 3 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_32f_C3R with 64-bit sizes; pBorderValue: 3 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_32f_C4R with 64-bit sizes; pBorderValue: 4 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiErode_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiDilateBorder_32f_C4R with 64-bit sizes; pBorderValue: 4 value(s) for oruBorderConstant. Stage-1
   flags 0x100-0x800 count as the memory flags. -232 ROI above 0x7fffffff; after the border check -6 / -16 for a size / step above 0x7ffffffe. */
ORUCV_API OruStatus oruiDilate_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep, RoiSizeL roiSize,
                                  BorderType borderType, const Oru32f* pBorderValue, const MorphSpecL* pSpec,
                                  Oru8u* pBuffer);

/* As oruiErodeBorder_1u_C1R with 64-bit sizes; pBorderValue points to the border bit. */
ORUCV_API OruStatus oruiErode_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                     int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize, BorderType borderType,
                                     const Oru8u* pBorderValue, const MorphSpecL* pSpec, Oru8u* pBuffer);

/* As oruiDilateBorder_1u_C1R with 64-bit sizes; pBorderValue points to the border bit. */
ORUCV_API OruStatus oruiDilate_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                     int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize, BorderType borderType,
                                     const Oru8u* pBorderValue, const MorphSpecL* pSpec, Oru8u* pBuffer);

/* ---- Composite morphology ----
   open = dilate(erode(src)), close = erode(dilate(src)), top-hat = src - open,
   black-hat = close - src, gradient = dilate(src) - erode(src); differences saturate at 0
   for integer types. The second stage uses the element turned by 180 degrees (see
   oruiMorphSetMode) and the caller's rule without its memory flags (oruBorderNeutral
   after oruBorderMemAll). Gradient accepts only 240 or rules 1, 3, 6 below 256. */

/* Selects the second stage's element: mode 0 or 4 the turned element (as after Init), 1 or 5
   the caller's element unchanged; bit 2 is kept in the spec. -8 null, -14 other modes. */
ORUCV_API OruStatus oruiMorphSetMode(int32_t mode, MorphAdvSpec* pSpec);
/* As oruiMorphSetMode for the 64-bit-size spec. */
ORUCV_API OruStatus oruiMorphSetMode_L(int32_t mode, MorphAdvSpecL* pSpec);

/* Composite spec and buffer bytes (8u_C1R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_8u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_8u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (8u_C3R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_8u_C3R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_8u_C3R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (8u_C4R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_8u_C4R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_8u_C4R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (16u_C1R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_16u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_16u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (16s_C1R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_16s_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_16s_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (32f_C1R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_32f_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_32f_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (32f_C3R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_32f_C3R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_32f_C3R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (32f_C4R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_32f_C4R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_32f_C4R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* Composite spec and buffer bytes (1u_C1R). -8 null, -6 a size < 1, -232 a result above 0x7fffffff. */
ORUCV_API OruStatus oruiMorphAdvGetSize_1u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                             int32_t* pBufferSize);
/* Builds the composite spec (caller's and turned element). -8 null, -6 a size < 1. */
ORUCV_API OruStatus oruiMorphAdvInit_1u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                          MorphAdvSpec* pSpec, Oru8u* pBuffer);

/* 64-bit-size composite spec bytes, buffer bytes and construction, for dataType 0 (1u),
   oruType8u, oruType16u, oruType16s, oruType32f and 1, 3 or 4 channels.
   -8 null, -6 a size < 1, -232 ROI or mask above 0x7fffffff, -59 type, -47 channels. */
ORUCV_API OruStatus oruiMorphGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                           int32_t numChannels, int64_t* pSpecSize);
/* See oruiMorphGetSpecSize_L. */
ORUCV_API OruStatus oruiMorphGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                             int32_t numChannels, int64_t* pBufferSize);
/* See oruiMorphGetSpecSize_L. */
ORUCV_API OruStatus oruiMorphInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, DataType dataType,
                                    int32_t numChannels, MorphAdvSpecL* pSpec);

/* Morphological opening, arguments and statuses as oruiErodeBorder_8u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru8u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_8u_C1R_L. */
ORUCV_API OruStatus oruiMorphOpen_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_8u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru8u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_8u_C1R_L. */
ORUCV_API OruStatus oruiMorphClose_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_8u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru8u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_8u_C1R_L. */
ORUCV_API OruStatus oruiMorphTophat_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_8u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru8u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_8u_C1R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_8u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru8u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_8u_C1R_L. */
ORUCV_API OruStatus oruiMorphGradient_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_8u_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_8u_C3R_L. */
ORUCV_API OruStatus oruiMorphOpen_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_8u_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_8u_C3R_L. */
ORUCV_API OruStatus oruiMorphClose_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_8u_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_8u_C3R_L. */
ORUCV_API OruStatus oruiMorphTophat_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_8u_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_8u_C3R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_8u_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_8u_C3R_L. */
ORUCV_API OruStatus oruiMorphGradient_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_8u_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_8u_C4R_L. */
ORUCV_API OruStatus oruiMorphOpen_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_8u_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_8u_C4R_L. */
ORUCV_API OruStatus oruiMorphClose_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_8u_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_8u_C4R_L. */
ORUCV_API OruStatus oruiMorphTophat_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_8u_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_8u_C4R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_8u_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru8u* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_8u_C4R_L. */
ORUCV_API OruStatus oruiMorphGradient_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_16u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_16u_C1R_L. */
ORUCV_API OruStatus oruiMorphOpen_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_16u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_16u_C1R_L. */
ORUCV_API OruStatus oruiMorphClose_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_16u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_16u_C1R_L. */
ORUCV_API OruStatus oruiMorphTophat_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_16u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_16u_C1R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_16u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16u borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_16u_C1R_L. */
ORUCV_API OruStatus oruiMorphGradient_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_16s_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16s borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_16s_C1R_L. */
ORUCV_API OruStatus oruiMorphOpen_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_16s_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16s borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_16s_C1R_L. */
ORUCV_API OruStatus oruiMorphClose_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_16s_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16s borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_16s_C1R_L. */
ORUCV_API OruStatus oruiMorphTophat_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_16s_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16s borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_16s_C1R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_16s_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru16s borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_16s_C1R_L. */
ORUCV_API OruStatus oruiMorphGradient_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_32f_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru32f borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_32f_C1R_L. */
ORUCV_API OruStatus oruiMorphOpen_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_32f_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru32f borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_32f_C1R_L. */
ORUCV_API OruStatus oruiMorphClose_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_32f_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru32f borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_32f_C1R_L. */
ORUCV_API OruStatus oruiMorphTophat_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_32f_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru32f borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_32f_C1R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_32f_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, Oru32f borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_32f_C1R_L. */
ORUCV_API OruStatus oruiMorphGradient_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_32f_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_32f_C3R_L. */
ORUCV_API OruStatus oruiMorphOpen_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_32f_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_32f_C3R_L. */
ORUCV_API OruStatus oruiMorphClose_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_32f_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_32f_C3R_L. */
ORUCV_API OruStatus oruiMorphTophat_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_32f_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_32f_C3R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_32f_C3R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_32f_C3R_L. */
ORUCV_API OruStatus oruiMorphGradient_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological opening, arguments and statuses as oruiErodeBorder_32f_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological opening with 64-bit sizes, as oruiErode_32f_C4R_L. */
ORUCV_API OruStatus oruiMorphOpen_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological closing, arguments and statuses as oruiErodeBorder_32f_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological closing with 64-bit sizes, as oruiErode_32f_C4R_L. */
ORUCV_API OruStatus oruiMorphClose_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological top-hat, arguments and statuses as oruiErodeBorder_32f_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological top-hat with 64-bit sizes, as oruiErode_32f_C4R_L. */
ORUCV_API OruStatus oruiMorphTophat_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological black-hat, arguments and statuses as oruiErodeBorder_32f_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological black-hat with 64-bit sizes, as oruiErode_32f_C4R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* Morphological gradient, arguments and statuses as oruiErodeBorder_32f_C4R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                           RoiSize roiSize, BorderType borderType, const Oru32f* borderValue,
                                           const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* Morphological gradient with 64-bit sizes, as oruiErode_32f_C4R_L. */
ORUCV_API OruStatus oruiMorphGradient_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                       RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                       const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* 1-bit morphological opening, arguments as oruiErodeBorder_1u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphOpenBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset,
                                              Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                              BorderType borderType, Oru8u borderValue,
                                              const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* 1-bit morphological opening with 64-bit sizes, as oruiErode_1u_C1R_L. */
ORUCV_API OruStatus oruiMorphOpen_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize,
                                          BorderType borderType, const Oru8u* pBorderValue,
                                          const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* 1-bit morphological closing, arguments as oruiErodeBorder_1u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphCloseBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset,
                                              Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                              BorderType borderType, Oru8u borderValue,
                                              const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* 1-bit morphological closing with 64-bit sizes, as oruiErode_1u_C1R_L. */
ORUCV_API OruStatus oruiMorphClose_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize,
                                          BorderType borderType, const Oru8u* pBorderValue,
                                          const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* 1-bit morphological top-hat, arguments as oruiErodeBorder_1u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphTophatBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset,
                                              Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                              BorderType borderType, Oru8u borderValue,
                                              const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* 1-bit morphological top-hat with 64-bit sizes, as oruiErode_1u_C1R_L. */
ORUCV_API OruStatus oruiMorphTophat_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize,
                                          BorderType borderType, const Oru8u* pBorderValue,
                                          const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* 1-bit morphological black-hat, arguments as oruiErodeBorder_1u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphBlackhatBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset,
                                              Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                              BorderType borderType, Oru8u borderValue,
                                              const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* 1-bit morphological black-hat with 64-bit sizes, as oruiErode_1u_C1R_L. */
ORUCV_API OruStatus oruiMorphBlackhat_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize,
                                          BorderType borderType, const Oru8u* pBorderValue,
                                          const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

/* 1-bit morphological gradient, arguments as oruiErodeBorder_1u_C1R (no in-place refusal). */
ORUCV_API OruStatus oruiMorphGradientBorder_1u_C1R(const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset,
                                              Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, RoiSize roiSize,
                                              BorderType borderType, Oru8u borderValue,
                                              const MorphAdvSpec* pSpec, Oru8u* pBuffer);
/* 1-bit morphological gradient with 64-bit sizes, as oruiErode_1u_C1R_L. */
ORUCV_API OruStatus oruiMorphGradient_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset, Oru8u* pDst,
                                          int64_t dstStep, int32_t dstBitOffset, RoiSizeL roiSize,
                                          BorderType borderType, const Oru8u* pBorderValue,
                                          const MorphAdvSpecL* pSpec, Oru8u* pBuffer);

ORUCV_EXTERN_C_END

#endif
