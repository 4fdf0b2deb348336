/* orucv: Segmentation: flood fill, marker labeling, speckle marking. Included by orucv.h. */
#ifndef ORUCV_SEGMENT_H
#define ORUCV_SEGMENT_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

/* The component written by a flood fill that changed the image: pixel count, the new
   value per channel (absent channels 0) and the bounding rectangle in ROI coordinates. */
typedef struct {
  double area;
  double value[3];
  Rect rect;
} FloodFillComponent;

/* ---- Flood fill ---------------------------------------------------------------------
   In-place seed fill of the pixels connected to `seed` (4Con: left, right, up, down;
   8Con: also diagonal) that pass the family's test, s being the seed value before the
   call and q a candidate (three-channel images: the test holds in every channel):
     plain  q == s (32f: neither q < s nor q > s);
     Range  s - minDelta <= q <= s + maxDelta (8u/16u bounds clamped to the type range,
            32f computed in float; a NaN candidate is rejected);
     Grad   p - minDelta <= q <= p + maxDelta with p the accepted neighbour through
            which q is reached.
   Every reached pixel gets the new value and *pRegion receives area, value and rect.
   A plain fill whose new value equals the seed value returns oruStatusOk at once and
   writes neither image nor *pRegion. A range fill whose new value passes its own test
   still fills each pixel once.
   pBuffer: oruiFloodFillGetSize bytes (plain, Range) or oruiFloodFillGetSize_Grad bytes
   (Grad) for the same ROI; any alignment.
   Statuses: -8 null pointer (image, pRegion, pBuffer, three-channel value pointers),
   -6 ROI < 1x1, -16 step < row bytes, -108 step not a multiple of the element size,
   -11 seed outside the ROI, -232 a ROI whose buffer size query would overflow. */

/* *pBufferSize = W*H*24/4 + 32 bytes. -8 null, -6 ROI < 1x1, -232 size above 0x7fffffff. */
ORUCV_API OruStatus oruiFloodFillGetSize(RoiSize roiSize, int32_t* pBufferSize);
/* *pBufferSize = W*H*48/3 + (W+2)*(H+2) + 64 bytes. -8, -6, -232 as above. */
ORUCV_API OruStatus oruiFloodFillGetSize_Grad(RoiSize roiSize, int32_t* pBufferSize);

/* Plain fills: pixels equal to the seed value. */
ORUCV_API OruStatus oruiFloodFill_4Con_8u_C1IR(Oru8u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru8u newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_8u_C1IR(Oru8u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru8u newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_8u_C3IR(Oru8u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru8u* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_8u_C3IR(Oru8u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru8u* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_16u_C1IR(Oru16u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru16u newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_16u_C1IR(Oru16u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru16u newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_16u_C3IR(Oru16u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru16u* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_16u_C3IR(Oru16u* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru16u* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_32s_C1IR(Oru32s* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru32s newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_32s_C1IR(Oru32s* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru32s newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_32f_C1IR(Oru32f* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru32f newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_32f_C1IR(Oru32f* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, Oru32f newValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_4Con_32f_C3IR(Oru32f* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru32f* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_8Con_32f_C3IR(Oru32f* pImage, int32_t imageStep, RoiSize roiSize,
    Point seed, const Oru32f* pNewValue, FloodFillComponent* pRegion, uint8_t* pBuffer);

/* Range fills: pixels within [s - minDelta, s + maxDelta]. */
ORUCV_API OruStatus oruiFloodFill_Range4Con_8u_C1IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru8u newValue, Oru8u minDelta, Oru8u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_8u_C1IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru8u newValue, Oru8u minDelta, Oru8u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range4Con_8u_C3IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru8u* pNewValue, const Oru8u* pMinDelta,
    const Oru8u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_8u_C3IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru8u* pNewValue, const Oru8u* pMinDelta,
    const Oru8u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range4Con_16u_C1IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru16u newValue, Oru16u minDelta, Oru16u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_16u_C1IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru16u newValue, Oru16u minDelta, Oru16u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range4Con_16u_C3IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru16u* pNewValue, const Oru16u* pMinDelta,
    const Oru16u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_16u_C3IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru16u* pNewValue, const Oru16u* pMinDelta,
    const Oru16u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range4Con_32f_C1IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru32f newValue, Oru32f minDelta, Oru32f maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_32f_C1IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru32f newValue, Oru32f minDelta, Oru32f maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range4Con_32f_C3IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru32f* pNewValue, const Oru32f* pMinDelta,
    const Oru32f* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Range8Con_32f_C3IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru32f* pNewValue, const Oru32f* pMinDelta,
    const Oru32f* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);

/* Gradient fills: pixels within [p - minDelta, p + maxDelta] of a filled neighbour p. */
ORUCV_API OruStatus oruiFloodFill_Grad4Con_8u_C1IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru8u newValue, Oru8u minDelta, Oru8u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_8u_C1IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru8u newValue, Oru8u minDelta, Oru8u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad4Con_8u_C3IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru8u* pNewValue, const Oru8u* pMinDelta,
    const Oru8u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_8u_C3IR(Oru8u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru8u* pNewValue, const Oru8u* pMinDelta,
    const Oru8u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad4Con_16u_C1IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru16u newValue, Oru16u minDelta, Oru16u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_16u_C1IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru16u newValue, Oru16u minDelta, Oru16u maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad4Con_16u_C3IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru16u* pNewValue, const Oru16u* pMinDelta,
    const Oru16u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_16u_C3IR(Oru16u* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru16u* pNewValue, const Oru16u* pMinDelta,
    const Oru16u* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad4Con_32f_C1IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru32f newValue, Oru32f minDelta, Oru32f maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_32f_C1IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, Oru32f newValue, Oru32f minDelta, Oru32f maxDelta,
    FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad4Con_32f_C3IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru32f* pNewValue, const Oru32f* pMinDelta,
    const Oru32f* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);
ORUCV_API OruStatus oruiFloodFill_Grad8Con_32f_C3IR(Oru32f* pImage, int32_t imageStep,
    RoiSize roiSize, Point seed, const Oru32f* pNewValue, const Oru32f* pMinDelta,
    const Oru32f* pMaxDelta, FloodFillComponent* pRegion, uint8_t* pBuffer);

/* ---- Marker labeling ----------------------------------------------------------------
   Every connected component of nonzero marker pixels (norm 0: 8-connectivity, norm 1:
   4-connectivity; all nonzero values alike) gets a label, assigned in raster order of
   the components' first pixels from minLabel upwards and wrapping from maxLabel back to
   minLabel. *pNumber = number of components (wrapped ones counted). Background stays 0.
   pBuffer: oruiLabelMarkersGetBufferSize_* bytes; any alignment.
   Statuses: -8 null pointer, -6 ROI < 1x1, -16 step < row bytes, -108 step not a
   multiple of the element size, -5 minLabel < 1, maxLabel above the limit (8u 254,
   16u 65534, 32s 2147483646), minLabel > maxLabel or norm not 0 or 1, -232 a ROI whose
   buffer size query would overflow. */

/* *pBufferSize = W*H*24/4 + 32 bytes (the three names are one query). -8 null, -6 ROI
   < 1x1, -232 size above 0x7fffffff. */
ORUCV_API OruStatus oruiLabelMarkersGetBufferSize_8u_C1R(RoiSize roiSize, int32_t* pBufferSize);
ORUCV_API OruStatus oruiLabelMarkersGetBufferSize_8u32s_C1R(RoiSize roiSize, int32_t* pBufferSize);
ORUCV_API OruStatus oruiLabelMarkersGetBufferSize_16u_C1R(RoiSize roiSize, int32_t* pBufferSize);

/* Labels of the 8-bit markers pSrcMarker written to the int32 image pDstLabel. */
ORUCV_API OruStatus oruiLabelMarkers_8u32s_C1R(const Oru8u* pSrcMarker, int32_t srcStep,
                                               Oru32s* pDstLabel, int32_t dstStep, RoiSize roiSize,
                                               int32_t minLabel, int32_t maxLabel, int32_t norm,
                                               int32_t* pNumber, uint8_t* pBuffer);
/* Labels written over the 8-bit markers (maxLabel <= 254). */
ORUCV_API OruStatus oruiLabelMarkers_8u_C1IR(Oru8u* pMarker, int32_t markerStep, RoiSize roiSize,
                                             int32_t minLabel, int32_t maxLabel, int32_t norm,
                                             int32_t* pNumber, uint8_t* pBuffer);
/* Labels written over the 16-bit markers (maxLabel <= 65534). */
ORUCV_API OruStatus oruiLabelMarkers_16u_C1IR(Oru16u* pMarker, int32_t markerStep, RoiSize roiSize,
                                              int32_t minLabel, int32_t maxLabel, int32_t norm,
                                              int32_t* pNumber, uint8_t* pBuffer);

/* ---- Speckle marking ----------------------------------------------------------------
   Regions of pixels joined through 4-neighbours whose values differ by at most maxDiff
   (|p - q|, without overflow) and that are not speckleValue; every region of at most
   maxSpeckleSize pixels is overwritten with speckleValue. norm must be oruNormInf.
   pBuffer: oruiMarkSpecklesGetBufferSize bytes; any alignment.
   Statuses: -8 null pointer, -6 ROI < 1x1, -16 step < row bytes, -108 step not a
   multiple of the element size, -229 norm not oruNormInf, -232 a ROI whose buffer size
   query would overflow. */

/* *pBufferSize = 13*W*H + 64 bytes. -8 null, -6 ROI < 1x1, -59 dataType not 8u, 16u,
   16s or 32f, -53 numChannels not 1, -232 size above 0x7fffffff. */
ORUCV_API OruStatus oruiMarkSpecklesGetBufferSize(RoiSize roiSize, DataType dataType,
                                                  int32_t numChannels, int32_t* pBufferSize);
ORUCV_API OruStatus oruiMarkSpeckles_8u_C1IR(Oru8u* pSrcDst, int32_t srcDstStep, RoiSize roiSize,
                                             Oru8u speckleValue, int32_t maxSpeckleSize,
                                             Oru8u maxDiff, NormType norm, uint8_t* pBuffer);
ORUCV_API OruStatus oruiMarkSpeckles_16u_C1IR(Oru16u* pSrcDst, int32_t srcDstStep, RoiSize roiSize,
                                              Oru16u speckleValue, int32_t maxSpeckleSize,
                                              Oru16u maxDiff, NormType norm, uint8_t* pBuffer);
ORUCV_API OruStatus oruiMarkSpeckles_16s_C1IR(Oru16s* pSrcDst, int32_t srcDstStep, RoiSize roiSize,
                                              Oru16s speckleValue, int32_t maxSpeckleSize,
                                              Oru16s maxDiff, NormType norm, uint8_t* pBuffer);
ORUCV_API OruStatus oruiMarkSpeckles_32f_C1IR(Oru32f* pSrcDst, int32_t srcDstStep, RoiSize roiSize,
                                              Oru32f speckleValue, int32_t maxSpeckleSize,
                                              Oru32f maxDiff, NormType norm, uint8_t* pBuffer);

ORUCV_EXTERN_C_END

#endif
