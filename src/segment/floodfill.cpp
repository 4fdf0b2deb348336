// Flood fill entries: checks, the choice of acceptance test and connectivity, the record.
#include <orucv/segment.h>

#include <cmath>
#include <limits>

#include "core/check.hpp"
#include "segment/scanfill.hpp"

namespace oru::seg {
namespace {

// Chooses the acceptance test. Plain matches the seed's value exactly. Range accepts a fixed
// window around the seed value. Grad builds a GradTest from the two deltas and runs it with
// GradFiller instead of LineFiller.
enum class Family { Plain, Range, Grad };

// Area and bounding box come from the fill statistics. Channels past C are zeroed, so a
// one-channel fill records (v, 0, 0). Width and height are inclusive spans: minX 3 and maxX 7 give
// width 5.
template <class T, int C>
void writeRecord(FloodFillComponent* rec, const FillStats& st, const T* nv) {
  rec->area = double(st.area);
  for (int c = 0; c < 3; ++c) rec->value[c] = c < C ? double(nv[c]) : 0.0;
  rec->rect = Rect{st.minX, st.minY, st.maxX - st.minX + 1, st.maxY - st.minY + 1};
}

// Builds a LineFiller on the caller's buffer, fills from the seed and returns the collected
// statistics. Marking of filled pixels is fixed per instantiation through kMark rather than tested
// per pixel.
template <class T, int C, bool kEight, bool kMark, class Test>
FillStats runLine(T* img, int32_t step, RoiSize roi, Point seed, const T* nv, uint8_t* buf, const Test& test) {
  FillStats st;
  LineFiller<T, C, Test, kEight, kMark> f(img, step, roi.width, roi.height, buf, test);
  f.fill(seed.x, seed.y, nv, st);
  return st;
}

// All checks run before any pixel is read. Validation rejects a seed on or past the ROI edge with
// an out-of-range status. The buffer size check uses the same layout function as the matching size
// query, so Grad fills check against the gradient buffer size.
template <class T, int C, Family F, bool kEight>
OruStatus floodFill(T* img, int32_t step, RoiSize roi, Point seed, const T* nv, const T* minD,
                    const T* maxD, FloodFillComponent* rec, uint8_t* buf) {
  ORU_CHECK(checkPointers(img, rec, buf, nv, minD, maxD));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK((checkStepFor<T, C>(roi.width, step)));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(step));
  if (seed.x < 0 || seed.x >= roi.width || seed.y < 0 || seed.y >= roi.height) return oruStatusOutOfRange;
  // No buffer can be sized for a ROI whose buffer size query overflows.
  ORU_CHECK(checkSizeResult(F == Family::Grad ? gradBufferBytes(roi.width, roi.height)
                                              : fillBufferBytes(roi.width, roi.height)));

  // The row is reached by byte step and the pixel by C elements. For example, seed (2, 1) with C 3
  // and step 100 lands on byte 100, then element 6.
  const T* s = reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(img) + ptrdiff_t(seed.y) * step) +
               ptrdiff_t(seed.x) * C;
  FillStats st;
  // Only the seed's channels are copied into the test, so the plain fill accepts pixels equal to
  // the seed value in every channel.
  if constexpr (F == Family::Plain) {
    PlainTest<T, C> test;
    for (int c = 0; c < C; ++c) test.s[c] = s[c];
    // Refilling the seed's own value would change nothing.
    if (test(nv)) return oruStatusOk;
    st = runLine<T, C, kEight, false>(img, step, roi, seed, nv, buf, test);
  } else if constexpr (F == Family::Range) {
    // Integer bounds are computed in int64 and clamped to the type's range, so they cannot wrap.
    // For 8u, seed 10 with minD 20 gives lo = max(-10, 0) = 0, and seed 250 with maxD 10 gives hi
    // = min(260, 255) = 255. Float bounds are not clamped.
    RangeTest<T, C> test;
    for (int c = 0; c < C; ++c) {
      if constexpr (std::is_floating_point_v<T>) {
        test.lo[c] = s[c] - minD[c];
        test.hi[c] = s[c] + maxD[c];
      } else {
        constexpr int64_t top = std::numeric_limits<T>::max();
        test.lo[c] = T(std::max<int64_t>(int64_t(s[c]) - int64_t(minD[c]), 0));
        test.hi[c] = T(std::min<int64_t>(int64_t(s[c]) + int64_t(maxD[c]), top));
      }
    }
    // A new value inside the range would pass the test again once written: then the
    // filled pixels are also marked in the buffer's map, so each is filled once.
    if (test(nv)) st = runLine<T, C, kEight, true>(img, step, roi, seed, nv, buf, test);
    else st = runLine<T, C, kEight, false>(img, step, roi, seed, nv, buf, test);
  } else {
    // The deltas are stored as given. How they are compared against neighbours is left to GradTest
    // and GradFiller.
    GradTest<T, C> test;
    for (int c = 0; c < C; ++c) test.minD[c] = minD[c], test.maxD[c] = maxD[c];
    GradFiller<T, C, kEight> f(img, step, roi.width, roi.height, buf, test);
    f.fill(seed.x, seed.y, nv, st);
  }
  // Written after every completed fill, whichever test was used.
  writeRecord<T, C>(rec, st, nv);
  return oruStatusOk;
}

// The byte-count function selects the layout, plain or gradient. A count that checkSizeResult
// refuses leaves *size untouched. Otherwise the count is narrowed to int32 only after that check.
OruStatus sizeQuery(RoiSize roi, int32_t* size, int64_t (*bytes)(int64_t, int64_t)) {
  ORU_CHECK(checkPointers(size));
  ORU_CHECK(checkRoi(roi));
  const int64_t n = bytes(roi.width, roi.height);
  ORU_CHECK(checkSizeResult(n));
  *size = int32_t(n);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::seg

using oru::seg::Family;
using oru::seg::floodFill;

// Callers must size the buffer with the query of the family they fill with, because floodFill
// checks the matching layout.
ORU_EXPORT OruStatus oruiFloodFillGetSize(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::sizeQuery(roiSize, pBufferSize, oru::seg::fillBufferBytes);
}
ORU_EXPORT OruStatus oruiFloodFillGetSize_Grad(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::sizeQuery(roiSize, pBufferSize, oru::seg::gradBufferBytes);
}

// Plain fills: C1 takes the value, C3 a pointer to three.
#define ORU_FF_PLAIN(con, eight, tag, T)                                                          \
  ORU_EXPORT OruStatus oruiFloodFill_##con##_##tag##_C1IR(T* pImage, int32_t imageStep, RoiSize roi, \
                                                          Point seed, T newValue,                  \
                                                          FloodFillComponent* pRegion, uint8_t* pBuffer) { \
    return floodFill<T, 1, Family::Plain, eight>(pImage, imageStep, roi, seed, &newValue, &newValue,   \
                                                 &newValue, pRegion, pBuffer);                     \
  }
// Plain fills never read minD or maxD. The new value pointer fills those slots so the shared
// floodFill signature gets pointers the caller already supplied.
#define ORU_FF_PLAIN3(con, eight, tag, T)                                                         \
  ORU_EXPORT OruStatus oruiFloodFill_##con##_##tag##_C3IR(T* pImage, int32_t imageStep, RoiSize roi, \
                                                          Point seed, const T* pNewValue,          \
                                                          FloodFillComponent* pRegion, uint8_t* pBuffer) { \
    return floodFill<T, 3, Family::Plain, eight>(pImage, imageStep, roi, seed, pNewValue, pNewValue,   \
                                                 pNewValue, pRegion, pBuffer);                     \
  }
// Range and gradient fills.
#define ORU_FF_DELTA(fam, con, eight, tag, T)                                                     \
  ORU_EXPORT OruStatus oruiFloodFill_##con##_##tag##_C1IR(T* pImage, int32_t imageStep, RoiSize roi, \
                                                          Point seed, T newValue, T minDelta,      \
                                                          T maxDelta, FloodFillComponent* pRegion, \
                                                          uint8_t* pBuffer) {                      \
    return floodFill<T, 1, Family::fam, eight>(pImage, imageStep, roi, seed, &newValue, &minDelta,     \
                                               &maxDelta, pRegion, pBuffer);                       \
  }
// Three-channel range and gradient fills pass the caller's three-element arrays straight through
// as nv, minD and maxD.
#define ORU_FF_DELTA3(fam, con, eight, tag, T)                                                    \
  ORU_EXPORT OruStatus oruiFloodFill_##con##_##tag##_C3IR(T* pImage, int32_t imageStep, RoiSize roi, \
                                                          Point seed, const T* pNewValue,          \
                                                          const T* pMinDelta, const T* pMaxDelta,  \
                                                          FloodFillComponent* pRegion,             \
                                                          uint8_t* pBuffer) {                      \
    return floodFill<T, 3, Family::fam, eight>(pImage, imageStep, roi, seed, pNewValue, pMinDelta,     \
                                               pMaxDelta, pRegion, pBuffer);                       \
  }

// Plain members cover 8u, 16u and 32f in one and three channels, and 32s in one channel only. The
// range and gradient members below have no 32s type.
ORU_FF_PLAIN(4Con, false, 8u, Oru8u)
ORU_FF_PLAIN(8Con, true, 8u, Oru8u)
ORU_FF_PLAIN3(4Con, false, 8u, Oru8u)
ORU_FF_PLAIN3(8Con, true, 8u, Oru8u)
ORU_FF_PLAIN(4Con, false, 16u, Oru16u)
ORU_FF_PLAIN(8Con, true, 16u, Oru16u)
ORU_FF_PLAIN3(4Con, false, 16u, Oru16u)
ORU_FF_PLAIN3(8Con, true, 16u, Oru16u)
ORU_FF_PLAIN(4Con, false, 32s, Oru32s)
ORU_FF_PLAIN(8Con, true, 32s, Oru32s)
ORU_FF_PLAIN(4Con, false, 32f, Oru32f)
ORU_FF_PLAIN(8Con, true, 32f, Oru32f)
ORU_FF_PLAIN3(4Con, false, 32f, Oru32f)
ORU_FF_PLAIN3(8Con, true, 32f, Oru32f)

#define ORU_FF_DELTA_TYPES(fam, con4, con8)       \
  ORU_FF_DELTA(fam, con4, false, 8u, Oru8u)       \
  ORU_FF_DELTA(fam, con8, true, 8u, Oru8u)        \
  ORU_FF_DELTA3(fam, con4, false, 8u, Oru8u)      \
  ORU_FF_DELTA3(fam, con8, true, 8u, Oru8u)       \
  ORU_FF_DELTA(fam, con4, false, 16u, Oru16u)     \
  ORU_FF_DELTA(fam, con8, true, 16u, Oru16u)      \
  ORU_FF_DELTA3(fam, con4, false, 16u, Oru16u)    \
  ORU_FF_DELTA3(fam, con8, true, 16u, Oru16u)     \
  ORU_FF_DELTA(fam, con4, false, 32f, Oru32f)     \
  ORU_FF_DELTA(fam, con8, true, 32f, Oru32f)      \
  ORU_FF_DELTA3(fam, con4, false, 32f, Oru32f)    \
  ORU_FF_DELTA3(fam, con8, true, 32f, Oru32f)

ORU_FF_DELTA_TYPES(Range, Range4Con, Range8Con)
ORU_FF_DELTA_TYPES(Grad, Grad4Con, Grad8Con)
