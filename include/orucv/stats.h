/* orucv: Image statistics: masked statistics, integral images, rectangle standard deviation. Included by orucv.h. */
#ifndef ORUCV_STATS_H
#define ORUCV_STATS_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* ---- Masked statistics --------------------------------------------------------------
   Common rules:
   - src/srcStep/roiSize: the image; C3C entries read channel coi (1, 2 or 3) of three
     interleaved channels. mask/maskStep: 8-bit mask of the same ROI, a nonzero mask value
     selects the pixel (M entries). n is the number of selected pixels.
   - Integer sources are summed exactly (per-row integer sums carried into a double
     total). Float sources: each row summed in single precision in 32 interleaved partial
     sums (pixel i of a row goes to partial sum i mod 32; squares by fused multiply-add),
     the partial sums added to a double total in order at the end of each row. Pixel
     counts are 64-bit.
   - Checks in order: null source, mask or required output -> oruStatusNullPointer;
     width or height < 1 -> oruStatusBadSize; image step < width * channels * element
     size -> oruStatusBadStep; (16u, 32f) image step not a multiple of the element size ->
     oruStatusStepNotMultiple; mask step < width -> oruStatusBadStep; coi outside 1..3 ->
     oruStatusBadCoi. Nothing is written on failure. */

/* *pMean = (sum of selected pixels) / n, or 0 when n = 0. Returns oruStatusOk. */
ORUCV_API OruStatus oruiMean_8u_C1MR(const Oru8u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, Oru64f* pMean);
ORUCV_API OruStatus oruiMean_8u_C3CMR(const Oru8u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, int coi, Oru64f* pMean);
ORUCV_API OruStatus oruiMean_16u_C1MR(const Oru16u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, Oru64f* pMean);
ORUCV_API OruStatus oruiMean_16u_C3CMR(const Oru16u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, int coi, Oru64f* pMean);
ORUCV_API OruStatus oruiMean_32f_C1MR(const Oru32f* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, Oru64f* pMean);
ORUCV_API OruStatus oruiMean_32f_C3CMR(const Oru32f* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, int coi, Oru64f* pMean);

/* Mean and standard deviation sqrt(|sum(x^2)/n - mean^2|) of the selected pixels (every
   pixel in the unmasked forms); both 0 when n = 0. pMean and pStdDev are optional (null:
   not written). Float sources whose spread is small relative to the mean
   (0.05 * mean^2 > stdDev^2) recompute the deviation as sqrt(sum((x - mean)^2) / n) in
   a second pass (differences from the mean rounded to float, summed like the squares).
   Returns oruStatusOk. */
ORUCV_API OruStatus oruiMean_StdDev_8u_C1R(const Oru8u* pSrc, int srcStep, RoiSize roiSize,
    Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_8u_C3CR(const Oru8u* pSrc, int srcStep,
    RoiSize roiSize, int coi, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_8u_C1MR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_8u_C3CMR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pMean,
    Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_16u_C1R(const Oru16u* pSrc, int srcStep,
    RoiSize roiSize, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_16u_C3CR(const Oru16u* pSrc, int srcStep,
    RoiSize roiSize, int coi, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_16u_C1MR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_16u_C3CMR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pMean,
    Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_32f_C1R(const Oru32f* pSrc, int srcStep,
    RoiSize roiSize, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_32f_C3CR(const Oru32f* pSrc, int srcStep,
    RoiSize roiSize, int coi, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_32f_C1MR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pMean, Oru64f* pStdDev);
ORUCV_API OruStatus oruiMean_StdDev_32f_C3CMR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pMean,
    Oru64f* pStdDev);

/* Minimum and maximum of the selected pixels (as float) and their positions relative to
   the ROI; among equal extrema the first in row-major order. Every output is optional.
   Float NaN pixels are ignored. Unmasked forms return oruStatusOk. Masked forms with no
   selected pixel write 0, 0, (0, 0), (0, 0); they return oruStatusNothingDone when no
   pixel was selected (tested through a position output at (0, 0) whose mask value is 0,
   or, without position outputs, through values that are all 0 over an all-zero mask)
   or when no output pointer is given, else oruStatusOk. */
ORUCV_API OruStatus oruiMinMaxIndx_8u_C1R(const Oru8u* pSrc, int srcStep, RoiSize roiSize,
    Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_8u_C3CR(const Oru8u* pSrc, int srcStep, RoiSize roiSize,
    int coi, Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_8u_C1MR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru32f* pMinVal, Oru32f* pMaxVal,
    Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_8u_C3CMR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru32f* pMinVal,
    Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_16u_C1R(const Oru16u* pSrc, int srcStep,
    RoiSize roiSize, Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_16u_C3CR(const Oru16u* pSrc, int srcStep,
    RoiSize roiSize, int coi, Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex,
    Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_16u_C1MR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru32f* pMinVal, Oru32f* pMaxVal,
    Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_16u_C3CMR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru32f* pMinVal,
    Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_32f_C1R(const Oru32f* pSrc, int srcStep,
    RoiSize roiSize, Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_32f_C3CR(const Oru32f* pSrc, int srcStep,
    RoiSize roiSize, int coi, Oru32f* pMinVal, Oru32f* pMaxVal, Point* pMinIndex,
    Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_32f_C1MR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru32f* pMinVal, Oru32f* pMaxVal,
    Point* pMinIndex, Point* pMaxIndex);
ORUCV_API OruStatus oruiMinMaxIndx_32f_C3CMR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru32f* pMinVal,
    Oru32f* pMaxVal, Point* pMinIndex, Point* pMaxIndex);

/* Norms over the selected pixels of d = x: Inf = max |d| (0 when n = 0), L1 = sum |d|,
   L2 = sqrt(sum d^2). Float NaN values are ignored by the Inf norm and propagate through
   L1 and L2. *pValue required. Returns oruStatusOk. */
ORUCV_API OruStatus oruiNorm_Inf_8u_C1MR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_Inf_8u_C3CMR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_Inf_16u_C1MR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_Inf_16u_C3CMR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_Inf_32f_C1MR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_Inf_32f_C3CMR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_8u_C1MR(const Oru8u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_8u_C3CMR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_16u_C1MR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_16u_C3CMR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_32f_C1MR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L1_32f_C3CMR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_8u_C1MR(const Oru8u* pSrc, int srcStep, const Oru8u* pMask,
    int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_8u_C3CMR(const Oru8u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_16u_C1MR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_16u_C3CMR(const Oru16u* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_32f_C1MR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, Oru64f* pValue);
ORUCV_API OruStatus oruiNorm_L2_32f_C3CMR(const Oru32f* pSrc, int srcStep,
    const Oru8u* pMask, int maskStep, RoiSize roiSize, int coi, Oru64f* pValue);

/* The same norms of the difference d = x1 - x2 (exact for integer sources, single
   precision for float sources). Returns oruStatusOk. */
ORUCV_API OruStatus oruiNormDiff_Inf_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_Inf_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_Inf_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_Inf_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_Inf_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_Inf_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L1_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormDiff_L2_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);

/* Relative norms: N(x1 - x2) / N(x2) for Inf and L1, sqrt(sum (x1 - x2)^2 / sum x2^2) for
   L2. When the denominator is 0 the value is +infinity (numerator > 0) or the quiet NaN
   with the sign bit set, 0xFFF8000000000000 (numerator 0 or NaN), and the status is
   oruStatusZeroDenominator; else oruStatusOk. */
ORUCV_API OruStatus oruiNormRel_Inf_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_Inf_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_Inf_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_Inf_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_Inf_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_Inf_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L1_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_8u_C1MR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_8u_C3CMR(const Oru8u* pSrc1, int src1Step,
    const Oru8u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_16u_C1MR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_16u_C3CMR(const Oru16u* pSrc1, int src1Step,
    const Oru16u* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_32f_C1MR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    Oru64f* pValue);
ORUCV_API OruStatus oruiNormRel_L2_32f_C3CMR(const Oru32f* pSrc1, int src1Step,
    const Oru32f* pSrc2, int src2Step, const Oru8u* pMask, int maskStep, RoiSize roiSize,
    int coi, Oru64f* pValue);

/* ---- Integral images ----------------------------------------------------------------
   Upright integral of a W x H source: (W + 1) x (H + 1) values, row 0 and column 0 hold
   val, I[y][x] = val + sum(src[j][i], j < y, i < x). Squared integrals the same with src^2
   and valSqr. 32s outputs wrap in two's complement; float outputs add a single-precision
   running row sum to the value above; 64f squared outputs do the same in double.
   Tilted integral: (W + 2) x (H + 2) values, rows 0 and 1 hold val, and
   T[r][x] = val + sum of src[j][i] with i - j >= x - r + 1 and i + j <= x + r - 2
   (the upside-down triangle whose lowest row r - 2 holds columns x - 1 and x, widening
   by one column on each side per row upwards). Float tilted values evaluate each step of
   the row recurrence in double and round it to single precision (64f squares: in double).
   Checks: null pointer -> oruStatusNullPointer; width or height < 1 -> oruStatusBadSize;
   steps shorter than the rows (source W elements, outputs W + 1 or W + 2 elements) ->
   oruStatusBadStep; output steps (and the 32f source step) not a multiple of their element
   size -> oruStatusStepNotMultiple. */
ORUCV_API OruStatus oruiIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst,
    int dstStep, RoiSize roiSize, Oru32s val);
ORUCV_API OruStatus oruiIntegral_8u32f_C1R(const Oru8u* pSrc, int srcStep, Oru32f* pDst,
    int dstStep, RoiSize roiSize, Oru32f val);
/* Float source, start value 0; the running row sum is a plain sequential sum. */
ORUCV_API OruStatus oruiIntegral_32f_C1R(const Oru32f* pSrc, int srcStep, Oru32f* pDst,
    int dstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiSqrIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep, Oru32s* pDst,
    int dstStep, Oru32s* pSqr, int sqrStep, RoiSize roiSize, Oru32s val, Oru32s valSqr);
ORUCV_API OruStatus oruiSqrIntegral_8u32s64f_C1R(const Oru8u* pSrc, int srcStep,
    Oru32s* pDst, int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize, Oru32s val,
    Oru64f valSqr);
ORUCV_API OruStatus oruiSqrIntegral_8u32f64f_C1R(const Oru8u* pSrc, int srcStep,
    Oru32f* pDst, int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize, Oru32f val,
    Oru64f valSqr);
ORUCV_API OruStatus oruiTiltedIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep,
    Oru32s* pDst, int dstStep, RoiSize roiSize, Oru32s val);
ORUCV_API OruStatus oruiTiltedIntegral_8u32f_C1R(const Oru8u* pSrc, int srcStep,
    Oru32f* pDst, int dstStep, RoiSize roiSize, Oru32f val);
ORUCV_API OruStatus oruiTiltedSqrIntegral_8u32s_C1R(const Oru8u* pSrc, int srcStep,
    Oru32s* pDst, int dstStep, Oru32s* pSqr, int sqrStep, RoiSize roiSize, Oru32s val,
    Oru32s valSqr);
ORUCV_API OruStatus oruiTiltedSqrIntegral_8u32s64f_C1R(const Oru8u* pSrc, int srcStep,
    Oru32s* pDst, int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize, Oru32s val,
    Oru64f valSqr);
ORUCV_API OruStatus oruiTiltedSqrIntegral_8u32f64f_C1R(const Oru8u* pSrc, int srcStep,
    Oru32f* pDst, int dstStep, Oru64f* pSqr, int sqrStep, RoiSize roiSize, Oru32f val,
    Oru64f valSqr);

/* ---- Rectangle standard deviation ----------------------------------------------------
   For every output (x, y) of roiSize: the standard deviation of the pixels in a window
   read from an integral pair (pSrc: sums, pSqr: squares), dst = sqrt(max(0, float(a*q - m^2)))
   with m = a*s, a = 1 / (window pixel count).
   Upright: the window is rect.width x rect.height pixels whose top-left integral corner is
   (x + rect.x, y + rect.y).
   Tilted (reading tilted integrals): the window is the 45-degree rotated rectangle whose
   top row is source row y + rect.y, columns x + rect.x - 1 and x + rect.x, extending
   rect.width steps down-right and rect.height steps down-left (2 * rect.width *
   rect.height positions; positions right of the image count as 0). Its corners are the
   tilted-integral entries (r, c), (r + w, c + w), (r + h, c - h) and (r + w + h, c + w - h)
   with r = y + rect.y, c = x + rect.x.
   Checks: null pointer -> oruStatusNullPointer; width or height < 1 -> oruStatusBadSize;
   rect.x + width + rect.width integral elements not within srcStep or sqrStep, or width
   outputs not within dstStep -> oruStatusBadStep; steps not multiples of their element
   size -> oruStatusStepNotMultiple; rect.x < 0 (tilted: rect.x < rect.height), rect.y < 0,
   rect.width < 1 or rect.height < 1 -> oruStatusBadSize.
   _C1RSfs: 32-bit integer squares too; the result is multiplied by 2^-scaleFactor in single
   precision and rounded to the nearest integer (ties to even), saturated to int32. */
ORUCV_API OruStatus oruiRectStdDev_32f_C1R(const Oru32f* pSrc, int srcStep,
    const Oru64f* pSqr, int sqrStep, Oru32f* pDst, int dstStep, RoiSize roiSize, Rect rect);
ORUCV_API OruStatus oruiRectStdDev_32s32f_C1R(const Oru32s* pSrc, int srcStep,
    const Oru64f* pSqr, int sqrStep, Oru32f* pDst, int dstStep, RoiSize roiSize, Rect rect);
ORUCV_API OruStatus oruiRectStdDev_32s_C1RSfs(const Oru32s* pSrc, int srcStep,
    const Oru32s* pSqr, int sqrStep, Oru32s* pDst, int dstStep, RoiSize roiSize, Rect rect,
    int scaleFactor);
ORUCV_API OruStatus oruiTiltedRectStdDev_32f_C1R(const Oru32f* pSrc, int srcStep,
    const Oru64f* pSqr, int sqrStep, Oru32f* pDst, int dstStep, RoiSize roiSize, Rect rect);
ORUCV_API OruStatus oruiTiltedRectStdDev_32s32f_C1R(const Oru32s* pSrc, int srcStep,
    const Oru64f* pSqr, int sqrStep, Oru32f* pDst, int dstStep, RoiSize roiSize, Rect rect);
ORUCV_API OruStatus oruiTiltedRectStdDev_32s_C1RSfs(const Oru32s* pSrc, int srcStep,
    const Oru32s* pSqr, int sqrStep, Oru32s* pDst, int dstStep, RoiSize roiSize, Rect rect,
    int scaleFactor);

ORUCV_EXTERN_C_END

#endif
