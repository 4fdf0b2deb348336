/* orucv: Pixel arithmetic: absolute differences and accumulators. Included by orucv.h.

   All images of a call share roiSize; steps are in bytes. Every entry returns
   oruStatusOk (0) or the status of its first failing check, in this order:
   oruStatusNullPointer (-8) for any null image or mask, oruStatusBadSize (-6) for a
   width or height < 1, then the step checks listed with the entry: oruStatusBadStep
   (-16) for a step smaller than the ROI row in bytes (negative steps included) and
   oruStatusStepNotMultiple (-108) for a step that is not a multiple of its element
   size. Mask steps are never tested for a multiple.

   Accumulators (srcDst) are 32-bit float and updated in place. A mask pixel selects its
   position when it is nonzero. Rows run top to bottom, elements left to right; when a
   source or mask overlaps the written image, elements are handled one at a time in that
   order, so each element is read before it is written. */
#ifndef ORUCV_ARITH_H
#define ORUCV_ARITH_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* ---- Absolute difference ---------------------------------------------------------- */

/* dst = |src1 - src2| per byte. Steps: width > src1Step, src2Step or dstStep -> -16. */
ORUCV_API OruStatus oruiAbsDiff_8u_C1R(const Oru8u* src1, int src1Step, const Oru8u* src2, int src2Step,
                                       Oru8u* dst, int dstStep, RoiSize roiSize);
/* dst = |src1 - src2| on 3 x width interleaved bytes per row. Steps as the C1 entry with
   3 x width. */
ORUCV_API OruStatus oruiAbsDiff_8u_C3R(const Oru8u* src1, int src1Step, const Oru8u* src2, int src2Step,
                                       Oru8u* dst, int dstStep, RoiSize roiSize);
/* dst = |src1 - src2|. Steps: 2 x width > any step -> -16; any step odd -> -108. */
ORUCV_API OruStatus oruiAbsDiff_16u_C1R(const Oru16u* src1, int src1Step, const Oru16u* src2, int src2Step,
                                        Oru16u* dst, int dstStep, RoiSize roiSize);
/* dst = (src1 - src2) with its sign bit cleared (a NaN stays a NaN, sign cleared).
   Steps: 4 x width > any step -> -16; any step not a multiple of 4 -> -108. */
ORUCV_API OruStatus oruiAbsDiff_32f_C1R(const Oru32f* src1, int src1Step, const Oru32f* src2, int src2Step,
                                        Oru32f* dst, int dstStep, RoiSize roiSize);

/* dst = |src - v| with v = value clamped to 0..255. Steps: width > either step -> -16. */
ORUCV_API OruStatus oruiAbsDiffC_8u_C1R(const Oru8u* src, int srcStep, Oru8u* dst, int dstStep,
                                        RoiSize roiSize, int value);
/* dst = |src - v| with v = value clamped to 0..65535. Steps: 2 x width > either step -> -16;
   either step odd -> -108. */
ORUCV_API OruStatus oruiAbsDiffC_16u_C1R(const Oru16u* src, int srcStep, Oru16u* dst, int dstStep,
                                         RoiSize roiSize, int value);
/* dst = (value - src) with its sign bit cleared. Steps: 4 x width > either step -> -16;
   either step not a multiple of 4 -> -108. */
ORUCV_API OruStatus oruiAbsDiffC_32f_C1R(const Oru32f* src, int srcStep, Oru32f* dst, int dstStep,
                                         RoiSize roiSize, Oru32f value);

/* ---- Accumulators -------------------------------------------------------------------
   Step checks by source type (src steps, then mask step, then srcDstStep):
   8u:  any step smaller than its row (width for src and mask, 4 x width for srcDst) -> -16;
        srcDstStep not a multiple of 4 -> -108.
   16u: 2 x width > a source step -> -16; a source step odd -> -108; width > maskStep -> -16;
        4 x width > srcDstStep -> -16; srcDstStep not a multiple of 4 -> -108.
   32f: any step smaller than its row -> -16; a source or srcDst step not a multiple
        of 4 -> -108. */

/* srcDst = srcDst + src. */
ORUCV_API OruStatus oruiAdd_8u32f_C1IR(const Oru8u* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                       RoiSize roiSize);
ORUCV_API OruStatus oruiAdd_16u32f_C1IR(const Oru16u* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                        RoiSize roiSize);
/* srcDst = srcDst + (mask ? src : 0). */
ORUCV_API OruStatus oruiAdd_8u32f_C1IMR(const Oru8u* src, int srcStep, const Oru8u* mask, int maskStep,
                                        Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAdd_16u32f_C1IMR(const Oru16u* src, int srcStep, const Oru8u* mask, int maskStep,
                                         Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAdd_32f_C1IMR(const Oru32f* src, int srcStep, const Oru8u* mask, int maskStep,
                                      Oru32f* srcDst, int srcDstStep, RoiSize roiSize);

/* srcDst = fma(src, src, srcDst): the square added with a single rounding. */
ORUCV_API OruStatus oruiAddSquare_8u32f_C1IR(const Oru8u* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                             RoiSize roiSize);
ORUCV_API OruStatus oruiAddSquare_16u32f_C1IR(const Oru16u* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                              RoiSize roiSize);
ORUCV_API OruStatus oruiAddSquare_32f_C1IR(const Oru32f* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                           RoiSize roiSize);
/* srcDst = srcDst + (mask ? round(src * src) : 0): the square is rounded to single
   precision before the addition. */
ORUCV_API OruStatus oruiAddSquare_8u32f_C1IMR(const Oru8u* src, int srcStep, const Oru8u* mask, int maskStep,
                                              Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAddSquare_16u32f_C1IMR(const Oru16u* src, int srcStep, const Oru8u* mask, int maskStep,
                                               Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAddSquare_32f_C1IMR(const Oru32f* src, int srcStep, const Oru8u* mask, int maskStep,
                                            Oru32f* srcDst, int srcDstStep, RoiSize roiSize);

/* srcDst = fma(src1, src2, srcDst). */
ORUCV_API OruStatus oruiAddProduct_8u32f_C1IR(const Oru8u* src1, int src1Step, const Oru8u* src2, int src2Step,
                                              Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAddProduct_16u32f_C1IR(const Oru16u* src1, int src1Step, const Oru16u* src2,
                                               int src2Step, Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAddProduct_32f_C1IR(const Oru32f* src1, int src1Step, const Oru32f* src2, int src2Step,
                                            Oru32f* srcDst, int srcDstStep, RoiSize roiSize);
/* srcDst = srcDst + (mask ? round(src1 * src2) : 0). */
ORUCV_API OruStatus oruiAddProduct_8u32f_C1IMR(const Oru8u* src1, int src1Step, const Oru8u* src2, int src2Step,
                                               const Oru8u* mask, int maskStep, Oru32f* srcDst, int srcDstStep,
                                               RoiSize roiSize);
ORUCV_API OruStatus oruiAddProduct_16u32f_C1IMR(const Oru16u* src1, int src1Step, const Oru16u* src2,
                                                int src2Step, const Oru8u* mask, int maskStep, Oru32f* srcDst,
                                                int srcDstStep, RoiSize roiSize);
ORUCV_API OruStatus oruiAddProduct_32f_C1IMR(const Oru32f* src1, int src1Step, const Oru32f* src2, int src2Step,
                                             const Oru8u* mask, int maskStep, Oru32f* srcDst, int srcDstStep,
                                             RoiSize roiSize);

/* Running average: d = src - srcDst (rounded), srcDst = fma(alpha, d, srcDst). alpha is
   not range-checked. The masked forms update only where mask is nonzero. */
ORUCV_API OruStatus oruiAddWeighted_8u32f_C1IR(const Oru8u* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                               RoiSize roiSize, Oru32f alpha);
ORUCV_API OruStatus oruiAddWeighted_16u32f_C1IR(const Oru16u* src, int srcStep, Oru32f* srcDst,
                                                int srcDstStep, RoiSize roiSize, Oru32f alpha);
ORUCV_API OruStatus oruiAddWeighted_32f_C1IR(const Oru32f* src, int srcStep, Oru32f* srcDst, int srcDstStep,
                                             RoiSize roiSize, Oru32f alpha);
ORUCV_API OruStatus oruiAddWeighted_8u32f_C1IMR(const Oru8u* src, int srcStep, const Oru8u* mask, int maskStep,
                                                Oru32f* srcDst, int srcDstStep, RoiSize roiSize, Oru32f alpha);
ORUCV_API OruStatus oruiAddWeighted_16u32f_C1IMR(const Oru16u* src, int srcStep, const Oru8u* mask,
                                                 int maskStep, Oru32f* srcDst, int srcDstStep, RoiSize roiSize,
                                                 Oru32f alpha);
ORUCV_API OruStatus oruiAddWeighted_32f_C1IMR(const Oru32f* src, int srcStep, const Oru8u* mask, int maskStep,
                                              Oru32f* srcDst, int srcDstStep, RoiSize roiSize, Oru32f alpha);
/* dst = fma(alpha, src1 - src2, src2), the difference rounded first. Steps: 4 x width >
   any step -> -16; any step not a multiple of 4 -> -108. */
ORUCV_API OruStatus oruiAddWeighted_32f_C1R(const Oru32f* src1, int src1Step, const Oru32f* src2, int src2Step,
                                            Oru32f* dst, int dstStep, RoiSize roiSize, Oru32f alpha);

ORUCV_EXTERN_C_END

#endif
