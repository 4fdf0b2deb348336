/* orucv: Edges and features: Canny edge detector. Included by orucv.h. */
#ifndef ORUCV_FEATURE_H
#define ORUCV_FEATURE_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* Work-buffer size of oruiCanny_16s8u_C1R / oruiCanny_32f8u_C1R for a ROI:
   (width+6)*16 + k*(width+2)*(height+2) + 64 bytes, k = 9 when a side exceeds 65532,
   else 5. Status: -8 null pointer, -6 width or height < 1, -232 size above 2^31-1. */
ORUCV_API OruStatus oruiCannyGetSize(RoiSize roiSize, int32_t* pBufferSize);

/* 64-bit form: width*16 + k*(width+2)*(height+2) + 160 bytes.
   Status: -8, -232 width or height above 2^31-1 (or size above 2^63-1), -6. */
ORUCV_API OruStatus oruiCannyGetSize_L(RoiSizeL roiSize, int64_t* pBufferSize);

/* Work-buffer size of oruiCannyBorder_8u_C1R for a ROI and mask (33 or 55); filterKernel
   and dataType are not examined. Status: -8, -6, -33 mask, -232 size above 2^31-1. */
ORUCV_API OruStatus oruiCannyBorderGetSize(RoiSize roiSize, int32_t filterKernel, MaskSize mask,
                                           DataType dataType, int32_t* pBufferSize);

/* Canny edges from derivative planes dx (positive rightwards) and dy (positive
   downwards): dst = 255 on edges, 0 elsewhere. L1 magnitude |dx| + |dy|; a pixel is a
   candidate when its magnitude exceeds trunc(low), is a maximum along its gradient
   direction and is strong when above high; weak candidates 8-connected to strong ones
   become edges. pBuffer: oruiCannyGetSize bytes.
   Status: -8 null, -6 size, -16 step shorter than a row, -108 dx/dy step odd,
   -5 unless 0 <= low <= high. */
ORUCV_API OruStatus oruiCanny_16s8u_C1R(const Oru16s* pSrcDx, int32_t srcDxStep, const Oru16s* pSrcDy,
                                        int32_t srcDyStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                        Oru32f lowThresh, Oru32f highThresh, Oru8u* pBuffer);

/* The same from float planes; a magnitude is kept when >= low.
   Status as above with -108 for dx/dy steps not multiples of 4. */
ORUCV_API OruStatus oruiCanny_32f8u_C1R(const Oru32f* pSrcDx, int32_t srcDxStep, const Oru32f* pSrcDy,
                                        int32_t srcDyStep, Oru8u* pDst, int32_t dstStep, RoiSize roiSize,
                                        Oru32f lowThresh, Oru32f highThresh, Oru8u* pBuffer);

/* 64-bit forms with a norm selector: oruNormL1 (2) or oruNormL2 (4). With L2 the 16s form
   compares dx^2 + dy^2 with the squared thresholds, the 32f form sqrt(dx^2 + dy^2) with
   the thresholds. pBuffer: oruiCannyGetSize_L bytes.
   Status: -8, -232 a size or step above 2^31-1, -6, -16, -108, -5 thresholds,
   -229 norm. */
ORUCV_API OruStatus oruiCanny_16s8u_C1R_L(const Oru16s* pSrcDx, int64_t srcDxStep, const Oru16s* pSrcDy,
                                          int64_t srcDyStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                          Oru32f lowThresh, Oru32f highThresh, NormType norm, Oru8u* pBuffer);
ORUCV_API OruStatus oruiCanny_32f8u_C1R_L(const Oru32f* pSrcDx, int64_t srcDxStep, const Oru32f* pSrcDy,
                                          int64_t srcDyStep, Oru8u* pDst, int64_t dstStep, RoiSizeL roiSize,
                                          Oru32f lowThresh, Oru32f highThresh, NormType norm, Oru8u* pBuffer);

/* Canny edges of an 8-bit image: derivatives by filterKernel 2 (Sobel, mask 33 or 55) or
   5 (Scharr, mask 33) with pixels outside the ROI from borderType (oruBorderReplicate,
   oruBorderConstant with borderValue, optionally with the in-memory flags, or
   oruBorderMemAll), float magnitude by norm (2 L1, 4 L2), candidates above low.
   pBuffer: oruiCannyBorderGetSize bytes.
   Status: -33 mask (also Scharr with 55), -8, -6, -5 kernel, -5 norm or thresholds,
   -225 border, -16 srcStep or dstStep shorter than a row, -232 a ROI whose buffer size
   exceeds 2^31-1. */
ORUCV_API OruStatus oruiCannyBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                           RoiSize roiSize, int32_t filterKernel, MaskSize mask,
                                           BorderType borderType, Oru8u borderValue, Oru32f lowThresh,
                                           Oru32f highThresh, NormType norm, Oru8u* pBuffer);

ORUCV_EXTERN_C_END

#endif
