/* orucv: corner measures and 3x3 peak finding. Included by orucv.h. */
#ifndef ORUCV_FEATURE_CORNER_H
#define ORUCV_FEATURE_CORNER_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* Structure tensor per pixel: a = sum dx*dx, b = sum dx*dy, c = sum dy*dy over an
   avgWindow x avgWindow window (3 or 5), derivatives by kernType 0 or 2 (Sobel, aperture
   3 or 5) or 1 (Scharr, aperture 3), pixels outside the ROI from borderType (types 1, 3,
   5, 6 with any in-memory flags; any other type only with all four flags), applied to
   the source and again to the product planes; s = 1/(255 * 2^(2*aperture-2)), times
   0.6125 for Scharr.
   oruiMinEigenVal*: dst = (a + c - sqrt((a-c)^2 + 4b^2)) * 0.5s, one float per pixel.
   The forms without Border use oruBorderReplicate. pBuffer: oruiMinEigenValGetBufferSize.
   Status: -8 null, -6 size, -16 source step below one row or dstStep below 4*width,
   -108 dstStep not a multiple of 4, -5 kernType above 2, aperture or avgWindow,
   -225 border. */
ORUCV_API OruStatus oruiMinEigenValBorder_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst,
                                                    int32_t dstStep, RoiSize roiSize, uint32_t kernType,
                                                    int32_t apertureSize, int32_t avgWindow, BorderType borderType,
                                                    Oru8u borderValue, Oru8u* pBuffer);
ORUCV_API OruStatus oruiMinEigenValBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                  int32_t dstStep, RoiSize roiSize, uint32_t kernType,
                                                  int32_t apertureSize, int32_t avgWindow, BorderType borderType,
                                                  Oru32f borderValue, Oru8u* pBuffer);
ORUCV_API OruStatus oruiMinEigenVal_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                              RoiSize roiSize, uint32_t kernType, int32_t apertureSize,
                                              int32_t avgWindow, Oru8u* pBuffer);
ORUCV_API OruStatus oruiMinEigenVal_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                            RoiSize roiSize, uint32_t kernType, int32_t apertureSize,
                                            int32_t avgWindow, Oru8u* pBuffer);

/* Eigenvalues and eigenvectors of the scaled tensor: six floats per pixel, lambda1,
   lambda2, x1, y1, x2, y2 (dstStep >= 24*width). Degenerate tensors give six zeros;
   a nearly diagonal one the vectors (0, 1) and (1, 0). Arguments and statuses as
   oruiMinEigenVal*. */
ORUCV_API OruStatus oruiEigenValsVecsBorder_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst,
                                                      int32_t dstStep, RoiSize roiSize, uint32_t kernType,
                                                      int32_t apertureSize, int32_t avgWindow,
                                                      BorderType borderType, Oru8u borderValue, Oru8u* pBuffer);
ORUCV_API OruStatus oruiEigenValsVecsBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                    int32_t dstStep, RoiSize roiSize, uint32_t kernType,
                                                    int32_t apertureSize, int32_t avgWindow, BorderType borderType,
                                                    Oru32f borderValue, Oru8u* pBuffer);
ORUCV_API OruStatus oruiEigenValsVecs_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                                RoiSize roiSize, uint32_t kernType, int32_t apertureSize,
                                                int32_t avgWindow, Oru8u* pBuffer);
ORUCV_API OruStatus oruiEigenValsVecs_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                              RoiSize roiSize, uint32_t kernType, int32_t apertureSize,
                                              int32_t avgWindow, Oru8u* pBuffer);

/* Work-buffer size of the MinEigenVal and EigenValsVecs entries for a ROI width,
   aperture (3, 5) and window (3, 5). Status: -8, -6, -5 aperture or window, -232. */
ORUCV_API OruStatus oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize roiSize, int32_t apertureSize,
                                                           int32_t avgWindow, int32_t* pBufferSize);
ORUCV_API OruStatus oruiMinEigenValGetBufferSize_32f_C1R(RoiSize roiSize, int32_t apertureSize, int32_t avgWindow,
                                                         int32_t* pBufferSize);

/* Harris response R = (mxx*myy - mxy^2 - k (mxx + myy)^2) * scale * m^4, where mxx, mxy,
   myy are the means of dx*dx, dx*dy, dy*dy over an m x m window (m = avgWndSize >= 1;
   m = 1 uses the products themselves), derivatives by filterType 2 (Sobel, mask 33 or
   55), 5 (Scharr, 33) or 8 (central differences, 33), source pixels outside the ROI from
   borderType (1, 3, 6 with any in-memory flags, or 240) and borderValue.
   pBuffer: oruiHarrisCornerGetBufferSize bytes.
   Status: -8, -6, -108 dstStep not a multiple of 4, -230 filterType, -33 mask, -225
   border, -5 avgWndSize 0, -16 a step shorter than one row, -232 a window whose buffer
   size exceeds 2^31-1. */
ORUCV_API OruStatus oruiHarrisCorner_8u32f_C1R(const Oru8u* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                               RoiSize roiSize, int32_t filterType, MaskSize filterMask,
                                               uint32_t avgWndSize, Oru32f k, Oru32f scale, BorderType borderType,
                                               Oru8u borderValue, Oru8u* pBuffer);
ORUCV_API OruStatus oruiHarrisCorner_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                             RoiSize roiSize, int32_t filterType, MaskSize filterMask,
                                             uint32_t avgWndSize, Oru32f k, Oru32f scale, BorderType borderType,
                                             Oru32f borderValue, Oru8u* pBuffer);

/* Work-buffer size of oruiHarrisCorner_*. Status: -8, -6, -33 mask, -59 dataType not
   oruType8u or oruType32f, -53 numChannels not 1, -5 avgWndSize 0, -232. */
ORUCV_API OruStatus oruiHarrisCornerGetBufferSize(RoiSize roiSize, MaskSize filterMask, uint32_t avgWndSize,
                                                  DataType dataType, int32_t numChannels, int32_t* pBufferSize);

/* Peaks of a response image: pixels at least `border` pixels inside the ROI with
   |p| > threshold that equal the maximum (p > 0) or minimum (p <= 0) of their
   neighbourhood (norm 0: 3x3 square, 1: 4-neighbour cross; ties pass; float equality
   within 1.1754944e-38). Reported as (x, y) in raster order into pPeak; *pPeakCount
   counts them; stops when maxPeakCount are found (not an error).
   Status: -8 null, -6 size, maxPeakCount or border < 1 or border above width/2 or
   height/2, -16 srcStep/4 < width, -108 srcStep not a multiple of 4, -5 norm above 1. */
ORUCV_API OruStatus oruiFindPeaks3x3_32f_C1R(const Oru32f* pSrc, int32_t srcStep, RoiSize roiSize, Oru32f threshold,
                                             Point* pPeak, int32_t maxPeakCount, int32_t* pPeakCount, int32_t norm,
                                             int32_t border, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFindPeaks3x3_32s_C1R(const Oru32s* pSrc, int32_t srcStep, RoiSize roiSize, Oru32s threshold,
                                             Point* pPeak, int32_t maxPeakCount, int32_t* pPeakCount, int32_t norm,
                                             int32_t border, Oru8u* pBuffer);

/* Work-buffer size of both peak finders: ((32*width + 160) rounded down to a multiple
   of 128) + 32 bytes. Status: -8, -6 width < 1, -232. */
ORUCV_API OruStatus oruiFindPeaks3x3GetBufferSize_32f_C1R(int32_t roiWidth, int32_t* pBufferSize);

ORUCV_EXTERN_C_END

#endif
