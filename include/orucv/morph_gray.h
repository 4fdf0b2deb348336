/* orucv: gray-scale (valued) morphology and morphological reconstruction. Included by orucv.h. */
#ifndef ORUCV_MORPH_GRAY_H
#define ORUCV_MORPH_GRAY_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* State of the valued erosion and dilation, built by oruiMorphGrayInit_* in caller
   memory of the size oruiMorphGrayGetSize_* returns. It holds a pointer into itself:
   use it at the address where it was built. It is only read by the operations, so one
   state may serve several threads at once. */
typedef struct MorphGrayState MorphGrayState;

/* Size in bytes of a MorphGrayState for a maskSize element (8u and 32f alike):
   4 * maskWidth * maskHeight + 32. pMask is not read.
   Statuses: -8 pMask or pSize null; -6 a roi or mask dimension < 1;
   -232 the size exceeds 0x7fffffff. */
ORUCV_API OruStatus oruiMorphGrayGetSize_8u_C1R(RoiSize roiSize, const void* pMask, RoiSize maskSize,
                                                int32_t* pSize);
ORUCV_API OruStatus oruiMorphGrayGetSize_32f_C1R(RoiSize roiSize, const void* pMask, RoiSize maskSize,
                                                 int32_t* pSize);

/* Builds the state: copies the maskWidth x maskHeight element values (row-major) and
   records the anchor and the largest ROI the operations will be called with.
   Statuses: -8 pMask or pState null; -6 a roi or mask dimension < 1;
   -34 anchor outside the mask. */
ORUCV_API OruStatus oruiMorphGrayInit_8u_C1R(MorphGrayState* pState, RoiSize roiSize, const Oru32s* pMask,
                                             RoiSize maskSize, Point anchor);
ORUCV_API OruStatus oruiMorphGrayInit_32f_C1R(MorphGrayState* pState, RoiSize roiSize, const Oru32f* pMask,
                                              RoiSize maskSize, Point anchor);

/* Valued erosion and dilation with the element of pState (built by the Init of the
   same type):
     erode:  dst(x, y) = min over i, j of src(x + i - anchorX, y + j - anchorY) + e(i, j)
     dilate: dst(x, y) = max over i, j of the same sums
   Element value e(i, j) (column i, row j) pairs with the source pixel at the same offset
   from the anchor, as for the flat erosion and dilation. Pixels outside the ROI are
   replicated edge pixels. 8u: sums are exact and the result saturates to 0..255;
   32f: sums in float. Source and destination must not overlap.
   Statuses: -8 null pointer; -6 roi < 1; -16 a step below the row size; -108 (32f) a
   step not a multiple of 4; -5 borderType other than oruBorderReplicate; -6 roi
   larger than the ROI given to Init. */
ORUCV_API OruStatus oruiGrayErodeBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const MorphGrayState* pState);
ORUCV_API OruStatus oruiGrayDilateBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                                RoiSize roiSize, BorderType borderType, const MorphGrayState* pState);
ORUCV_API OruStatus oruiGrayErodeBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                                RoiSize roiSize, BorderType borderType, const MorphGrayState* pState);
ORUCV_API OruStatus oruiGrayDilateBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                                 RoiSize roiSize, BorderType borderType, const MorphGrayState* pState);

/* Work-buffer size in bytes of the reconstruction entries for roiSize (W x H):
   8u 4W + H + 161, 16u 2(4W + H) + 322, 32f 16W + H + 164, 64f 32W + H + 168.
   Statuses: -8 pBufferSize null; -6 roi < 1; -59 dataType not oruType8u, oruType16u,
   oruType32f or oruType64f; -53 numChannels not 1; -232 the size exceeds 0x7fffffff. */
ORUCV_API OruStatus oruiMorphReconstructGetBufferSize(RoiSize roiSize, DataType dataType, int32_t numChannels,
                                                      int32_t* pBufferSize);

/* Morphological reconstruction of the marker in pSrcDst under the mask pSrc, in place.
   By dilation: the marker is raised by repeated dilation limited by the mask,
     marker = min(max(marker, neighbours), mask), until nothing changes;
   by erosion the dual (lowered by erosion, limited from below by the mask).
   norm 0: 8-neighbourhood, norm 1: 4-neighbourhood. A marker beyond the mask on entry
   (above it for dilation, below it for erosion) is first clipped to the mask there.
   pBuffer: scratch of the size oruiMorphReconstructGetBufferSize returns.
   Statuses: -8 null pointer; -6 roi < 1; -16 a step below the row size; -5 norm not 0 or 1. */
ORUCV_API OruStatus oruiMorphReconstructDilate_8u_C1IR(const Oru8u* pSrc, int32_t srcStep, Oru8u* pSrcDst,
                                                       int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                       int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructDilate_16u_C1IR(const Oru16u* pSrc, int32_t srcStep, Oru16u* pSrcDst,
                                                        int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                        int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructDilate_32f_C1IR(const Oru32f* pSrc, int32_t srcStep, Oru32f* pSrcDst,
                                                        int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                        int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructDilate_64f_C1IR(const Oru64f* pSrc, int32_t srcStep, Oru64f* pSrcDst,
                                                        int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                        int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructErode_8u_C1IR(const Oru8u* pSrc, int32_t srcStep, Oru8u* pSrcDst,
                                                      int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                      int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructErode_16u_C1IR(const Oru16u* pSrc, int32_t srcStep, Oru16u* pSrcDst,
                                                       int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                       int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructErode_32f_C1IR(const Oru32f* pSrc, int32_t srcStep, Oru32f* pSrcDst,
                                                       int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                       int32_t norm);
ORUCV_API OruStatus oruiMorphReconstructErode_64f_C1IR(const Oru64f* pSrc, int32_t srcStep, Oru64f* pSrcDst,
                                                       int32_t srcDstStep, RoiSize roiSize, Oru8u* pBuffer,
                                                       int32_t norm);

ORUCV_EXTERN_C_END

#endif
