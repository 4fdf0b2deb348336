/* orucv: Gaussian filter. Included by orucv.h.

   dst = the image convolved with a square, separable, normalised Gaussian kernel of odd
   size k built from sigma. Rows are filtered horizontally into float rows, then the
   float rows vertically (folded symmetric kernel with fused multiply-add); integer
   types are rounded to nearest (ties to even) and saturated.

   Use: query the sizes, allocate the spec, the Init buffer and the work buffer, build
   the spec with an Init, then filter any number of times. A spec holds addresses
   relative to where it was built: use it in place, never move or byte-copy it.

   The _L entries use the Gaussian spec (FilterGaussianSpec); the 32-bit entries use the
   combined spec (FilterGaussianCombinedSpec), which stores the border type for the
   oruiFilterGaussianBorder_* members and must be built by oruiFilterGaussianInit for the
   data type of the member that uses it.

   Border types: replicate (1), mirror (3) or constant (6) with any of the in-memory
   flags (0x10 top, 0x20 bottom, 0x40 left, 0x80 right); a value with all four flags
   set is treated as 240 (every pixel read from memory). Common statuses: -8 null
   pointer, -6 ROI < 1, -5 kernel size < 3 or even (or sigma not > 0), -59 data type
   not 8u/16u/16s/32f (or a spec built for another data type), -47 channels not 1 or
   3, -225 border type, -16/-108 bad steps, -232 a 32-bit size that does not fit. */
#ifndef ORUCV_FILTER_GAUSSIAN_H
#define ORUCV_FILTER_GAUSSIAN_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* Opaque specs in caller memory. */
typedef struct FilterGaussianSpec FilterGaussianSpec;
typedef struct FilterGaussianCombinedSpec FilterGaussianCombinedSpec;

/* Size queries */

/* Byte sizes of the Gaussian spec (4 * (kernelSize + 1) / 2 + 128) and of the Init
   buffer (64) for the _L interface. Statuses: 0, -8, -5, -59, -47. */
ORUCV_API OruStatus oruiFilterGaussianGetSpecSize_L(int32_t kernelSize, DataType dataType, int32_t numChannels,
                                                    int64_t* pSpecSize, int64_t* pInitBufferSize);
/* 32-bit form. *pSpecSize is the size of the combined spec that oruiFilterGaussianInit
   builds (legacy block + Gaussian spec), so it can size that Init's memory directly.
   Statuses: 0, -8, -5, -59, -47, -232. */
ORUCV_API OruStatus oruiFilterGaussianGetSpecSize(int32_t kernelSize, DataType dataType, int32_t numChannels,
                                                  int32_t* pSpecSize, int32_t* pInitBufferSize);

/* Work-buffer size of one _L filter call:
   (kernelSize + 1) * align64(numChannels * width * 4) + 12 * kernelSize + 64.
   Statuses: 0, -8, -6 (height, then width), -5, -59, -47, -225, -232. */
ORUCV_API OruStatus oruiFilterGaussianGetBufferSize_L(RoiSizeL roiSize, int32_t kernelSize, DataType dataType,
                                                      BorderType borderType, int32_t numChannels,
                                                      int64_t* pBufferSize);
/* 32-bit interface: *pSpecSize = size of the combined spec, *pBufferSize = work buffer
   of a 32-bit filter call for any accepted border type (also enough as Init buffer).
   Statuses: 0, -8, -6, -5, -59, -47, -232. */
ORUCV_API OruStatus oruiFilterGaussianGetBufferSize(RoiSize roiSize, int32_t kernelSize, DataType dataType,
                                                    int32_t numChannels, int32_t* pSpecSize, int32_t* pBufferSize);

/* Init */

/* Builds the Gaussian spec: the half kernel w_r ... w_1, w_0 with
   w_i = exp(-i^2 / (2 sigma^2)) / S, S = 1 + 2 * sum w_i (single precision).
   pInitBuffer is scratch. Statuses: 0, -8, -6, -5 (kernel size), -59, -47,
   -5 (sigma not > 0), -225. */
ORUCV_API OruStatus oruiFilterGaussianInit_L(RoiSizeL roiSize, int32_t kernelSize, Oru32f sigma,
                                             BorderType borderType, DataType dataType, int32_t numChannels,
                                             FilterGaussianSpec* pSpec, Oru8u* pInitBuffer);
/* Builds the combined spec (legacy block holding kernel size, data type and border
   type, followed by the Gaussian spec). Same checks as oruiFilterGaussianInit_L. */
ORUCV_API OruStatus oruiFilterGaussianInit(RoiSize roiSize, int32_t kernelSize, Oru32f sigma, BorderType borderType,
                                           DataType dataType, int32_t numChannels,
                                           FilterGaussianCombinedSpec* pSpec, Oru8u* pInitBuffer);

/* Filters with the border type given per call.
   pBorderValue: one value (C1) or three (C3) of the pixel type; needed only by the
   constant border. Checks in order: -8 null image/spec/buffer; (32-bit: -16 step <= 0);
   -16 step < width * channels * element size; -6 ROI < 1; -108 step not a multiple of
   the element size; -225 border > 255; -8 constant border without value; -225 border
   type; -5 the spec's kernel size; -59 spec built for another data type. */
ORUCV_API OruStatus oruiFilterGaussian_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                              RoiSize roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                              const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
                                              RoiSize roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                              const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16u_C3R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16s_C3R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
                                               RoiSize roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                               const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);

/* _L forms: 64-bit steps and sizes, the Gaussian spec; same checks without the
   step <= 0 pre-check. */
ORUCV_API OruStatus oruiFilterGaussian_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                                RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                                const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
                                                RoiSizeL roiSize, BorderType borderType, const Oru8u* pBorderValue,
                                                const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16u_C3R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru16u* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_16s_C3R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru16s* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussian_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
                                                 RoiSizeL roiSize, BorderType borderType, const Oru32f* pBorderValue,
                                                 const FilterGaussianSpec* pSpec, Oru8u* pBuffer);

/* Legacy filters: the border type is the one stored in the combined spec at Init.
   C1 takes the border value by value, C3 a pointer to three values. A null pSpec
   gives -8; otherwise exactly as the matching 32-bit filter. */
ORUCV_API OruStatus oruiFilterGaussianBorder_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst,
                                                    int32_t dstStep, RoiSize roiSize, Oru8u borderValue,
                                                    const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst,
                                                    int32_t dstStep, RoiSize roiSize, const Oru8u* borderValue,
                                                    const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst,
                                                     int32_t dstStep, RoiSize roiSize, Oru16u borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_16u_C3R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst,
                                                     int32_t dstStep, RoiSize roiSize, const Oru16u* borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst,
                                                     int32_t dstStep, RoiSize roiSize, Oru16s borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_16s_C3R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst,
                                                     int32_t dstStep, RoiSize roiSize, const Oru16s* borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                     int32_t dstStep, RoiSize roiSize, Oru32f borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterGaussianBorder_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                     int32_t dstStep, RoiSize roiSize, const Oru32f* borderValue,
                                                     const FilterGaussianCombinedSpec* pSpec, Oru8u* pBuffer);

ORUCV_EXTERN_C_END

#endif
