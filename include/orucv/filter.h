/* orucv: Linear filtering: separable filter, Sobel kernels, colour gradients. Included by orucv.h. */
#ifndef ORUCV_FILTER_H
#define ORUCV_FILTER_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* ---- Separable filter ------------------------------------------------------------
   dst(x, y) = sum_j c[j] * sum_i r[i] * src(x + i - ax, y + j - ay), ax = (kW - 1) / 2,
   ay = (kH - 1) / 2 (a correlation; even kernels reach one pixel further right/down).
   Integer kernels divide each of the two passes by the divisor d, so the result is the
   nearest integer to sum c[j] r[i] s / d^2. Pixels outside the ROI follow borderType:
   oruBorderReplicate, oruBorderMirror or oruBorderConstant (borderValue), each with any
   of the oruBorderMem* flags, or oruBorderMemAll.

   The spec lives in caller memory; it refers to kernel copies inside itself, so it is
   used at the address where it was built. A spec built from float kernels serves the
   8u, 8u16s, 16u and 32f filters; one built from 16-bit kernels serves the 8u, 8u16s
   and 16s filters; any other pairing returns oruStatusBadDataType. */
typedef struct SeparableFilterSpec SeparableFilterSpec;

/* Spec size: (kW + kH) * e + 127 bytes, e = 2 for kernelType oruType16s, 4 for oruType32f.
   Statuses: -8 null pSpecSize, -6 kernel side < 1, -59 kernelType, -47 numChannels not
   1/3/4, -232 size above 0x7fffffff. The _L form checks the kernel size before the pointer. */
ORUCV_API OruStatus oruiFilterSeparableGetSpecSize(RoiSize kernelSize, DataType kernelType,
                                                   int32_t numChannels, int32_t* pSpecSize);
ORUCV_API OruStatus oruiFilterSeparableGetSpecSize_L(RoiSize kernelSize, DataType kernelType,
                                                     int32_t numChannels, int32_t* pSpecSize);

/* Work-buffer size for ROIs up to roiSize wide: 256 kW + 8 kH + 4 ch (kW e + (W + kW - 1) kH).
   dataType: oruType8u, oruType16u, oruType16s or oruType32f. Statuses: -8 null pointer,
   -6 ROI or kernel side < 1, -59 dataType or kernelType, -47 numChannels, -232 size
   above 0x7fffffff (32-bit form) or above INT64_MAX (_L form, which checks sizes first). */
ORUCV_API OruStatus oruiFilterSeparableGetBufferSize(RoiSize roiSize, RoiSize kernelSize,
                                                     DataType dataType, DataType kernelType,
                                                     int32_t numChannels, int32_t* pBufferSize);
ORUCV_API OruStatus oruiFilterSeparableGetBufferSize_L(RoiSizeL roiSize, RoiSize kernelSize,
                                                       DataType dataType, DataType kernelType,
                                                       int32_t numChannels, int64_t* pBufferSize);

/* Builds a spec from 16-bit row and column kernels and a divisor. fifthArgument is stored
   and not used. dataType: oruType8u or oruType16s. Statuses: -8 null pointer, -6 kernel
   width, then height < 1, -59 dataType, -47 numChannels, -51 divisor 0. */
ORUCV_API OruStatus oruiFilterSeparableInit_16s(const Oru16s* pRowKernel, const Oru16s* pColumnKernel,
                                                RoiSize kernelSize, int32_t divisor, int32_t fifthArgument,
                                                DataType dataType, int32_t numChannels,
                                                SeparableFilterSpec* pSpec);
ORUCV_API OruStatus oruiFilterSeparableInit_16s_L(const Oru16s* pRowKernel, const Oru16s* pColumnKernel,
                                                  RoiSize kernelSize, int32_t divisor, int32_t fifthArgument,
                                                  DataType dataType, int32_t numChannels,
                                                  SeparableFilterSpec* pSpec);
/* Builds a spec from float row and column kernels. dataType: oruType8u, oruType16u or
   oruType32f. Statuses: -8 null pointer, -6 kernel width, then height < 1, -59 dataType,
   -47 numChannels. */
ORUCV_API OruStatus oruiFilterSeparableInit_32f(const Oru32f* pRowKernel, const Oru32f* pColumnKernel,
                                                RoiSize kernelSize, DataType dataType, int32_t numChannels,
                                                SeparableFilterSpec* pSpec);
ORUCV_API OruStatus oruiFilterSeparableInit_32f_L(const Oru32f* pRowKernel, const Oru32f* pColumnKernel,
                                                  RoiSize kernelSize, DataType dataType, int32_t numChannels,
                                                  SeparableFilterSpec* pSpec);

/* Filters one ROI. C1 takes the border value by value, C3/C4 a pointer to one value per
   channel (required whatever the border type). Integer results are rounded to nearest
   (ties to even) and saturated; 32f results are stored as computed. Statuses, in order:
   -8 null pSrc/pDst/pSpec/pBuffer, -6 ROI side < 1, -8 null border-value pointer (C3/C4),
   -232 (_L) size or step above 0x7fffffff, -16 step below the row size, -108 step not a
   multiple of the element size (8u: none; 8u16s: dstStep only), -225 border type,
   -59 spec kernel kind not usable with this pixel type. The call masks the denormal-
   operand exception and computes with round-to-nearest and without flush-to-zero, then
   restores the caller's floating-point control and status words. pBuffer must be sized
   by oruiFilterSeparableGetBufferSize for a ROI at least this wide and this spec. */
ORUCV_API OruStatus oruiFilterSeparable_8u_C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, Oru8u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, Oru8u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u_C3R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u_C4R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru8u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C1R(const Oru8u* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, Oru8u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C1R_L(const Oru8u* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, Oru8u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C3R(const Oru8u* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C3R_L(const Oru8u* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C4R(const Oru8u* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_8u16s_C4R_L(const Oru8u* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru8u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C1R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, Oru16s borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C1R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, Oru16s borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C3R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru16s* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C3R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru16s* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C4R(const Oru16s* pSrc, int32_t srcStep, Oru16s* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru16s* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16s_C4R_L(const Oru16s* pSrc, int64_t srcStep, Oru16s* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru16s* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, Oru16u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C1R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, Oru16u borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C3R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru16u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C3R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru16u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C4R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru16u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_16u_C4R_L(const Oru16u* pSrc, int64_t srcStep, Oru16u* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru16u* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, Oru32f borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C1R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, Oru32f borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C3R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru32f* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C3R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru32f* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C4R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst, int32_t dstStep,
    RoiSize roiSize, BorderType borderType, const Oru32f* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);
ORUCV_API OruStatus oruiFilterSeparable_32f_C4R_L(const Oru32f* pSrc, int64_t srcStep, Oru32f* pDst, int64_t dstStep,
    RoiSizeL roiSize, BorderType borderType, const Oru32f* borderValue, const SeparableFilterSpec* pSpec, Oru8u* pBuffer);

/* ---- Sobel kernels ----------------------------------------------------------------
   Writes the kernelSize taps of (1 + z)^(kernelSize - 1 - order) * (z - 1)^order in
   ascending powers of z (3, order 1: -1 0 1), negated when sign < 0. The 16s form wraps
   taps beyond 16 bits. Statuses: -8 null pDst, -5 kernelSize <= order, < 1 or even, or
   order < 0. */
ORUCV_API OruStatus oruiGenSobelKernel_16s(Oru16s* pDst, int32_t kernelSize, int32_t order, int32_t sign);
ORUCV_API OruStatus oruiGenSobelKernel_32f(Oru32f* pDst, int32_t kernelSize, int32_t order, int32_t sign);

/* ---- Colour-to-gray gradient ---------------------------------------------------------
   dst = norm over the three channels of src: oruNormIndexInf max, oruNormIndexL1 the
   rounded mean (8u, 16u) or the sum of absolute values (32f), oruNormIndexL2
   sqrt((c0^2 + c1^2 + c2^2) / 3). Statuses: -8 null pointer, -6 ROI side < 1, -16 step
   below the row size, -108 step not a multiple of the element size (16u, 32f), -5 norm
   not 0..2. */
ORUCV_API OruStatus oruiGradientColorToGray_8u_C3C1R(const Oru8u* pSrc, int32_t srcStep, Oru8u* pDst,
                                                     int32_t dstStep, RoiSize roiSize, NormIndex norm);
ORUCV_API OruStatus oruiGradientColorToGray_16u_C3C1R(const Oru16u* pSrc, int32_t srcStep, Oru16u* pDst,
                                                      int32_t dstStep, RoiSize roiSize, NormIndex norm);
ORUCV_API OruStatus oruiGradientColorToGray_32f_C3C1R(const Oru32f* pSrc, int32_t srcStep, Oru32f* pDst,
                                                      int32_t dstStep, RoiSize roiSize, NormIndex norm);

ORUCV_EXTERN_C_END

#endif
