// Absolute difference of two images, or of an image and a constant.
#include <orucv/arith.h>

#include <algorithm>
#include <limits>

#include "arith/absdiff_kernels.hpp"
#include "arith/rows.hpp"
#include "core/check.hpp"

namespace oru::arith {
namespace {

// The constant form ignores a: b is the source and c carries the constant broadcast to every lane.
template <class T, bool kConst>
void walkAbsDiff(Plane a, Plane b, Plane d, int64_t height, __m256i c) {
  using Row = AbsDiffRow<T, kConst>;
  // In the constant form a is left out of the walk, since its rows are never read and it is the
  // same plane as b.
  const Walk w = kConst ? walkOf(b.rowBytes, height, b, d) : walkOf(b.rowBytes, height, a, b, d);
  for (ptrdiff_t y = 0; y < w.rows; ++y) {
    const uint8_t* ra = kConst ? nullptr : a.row(y);
    const uint8_t* rb = b.row(y);
    uint8_t* rd = const_cast<uint8_t*>(d.row(y));
    // When the destination row overlaps either source row (as in an in-place call), the row goes
    // to Row::runSequential instead of Row::run.
    const bool conflict = (!kConst && rowConflict(ra, w.length, true, rd, w.length)) ||
                          rowConflict(rb, w.length, true, rd, w.length);
    if (conflict) Row::runSequential(ra, rb, rd, w.length, c);
    else Row::run(ra, rb, rd, w.length, c);
  }
}

// dst = |src1 - src2| (float: src1 - src2 with the sign cleared) on C channels.
template <class T, int C>
OruStatus absDiff(const T* src1, int src1Step, const T* src2, int src2Step, T* dst, int dstStep, RoiSize roi) {
  ORU_CHECK(checkPointers(src1, src2, dst));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK((checkStepFor<T, C>(roi.width, src1Step, src2Step, dstStep)));
  ORU_CHECK(checkStepMultipleFor<T>(src1Step, src2Step, dstStep));
  // Passing C makes each row span all interleaved channels. The constant vector is zero here,
  // because only the constant form fills it.
  walkAbsDiff<T, false>(plane(src1, src1Step, roi.width, C), plane(src2, src2Step, roi.width, C),
                        plane(dst, dstStep, roi.width, C), roi.height, _mm256_setzero_si256());
  return oruStatusOk;
}

// dst = |v - src| (float: v - src with the sign cleared).
template <class T>
OruStatus absDiffC(const T* src, int srcStep, T* dst, int dstStep, RoiSize roi, T v) {
  ORU_CHECK(checkPointers(src, dst));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, srcStep, dstStep));
  ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  __m256i c;
  // Broadcast by element size. For 16u, v = 300 gives sixteen lanes of 300. A float keeps its bit
  // pattern in the integer vector.
  if constexpr (sizeof(T) == 1) c = _mm256_set1_epi8(char(v));
  else if constexpr (sizeof(T) == 2) c = _mm256_set1_epi16(short(v));
  else c = _mm256_castps_si256(_mm256_set1_ps(v));
  // The source plane is passed as both a and b because a is unused in the constant form.
  const Plane s = plane(src, srcStep, roi.width);
  walkAbsDiff<T, true>(s, s, plane(dst, dstStep, roi.width), roi.height, c);
  return oruStatusOk;
}

// Integer constants are clamped to the element range first.
template <class T>
T clampConst(int value) {
  // Clamping in 64 bits maps -5 to 0, and 70000 to 65535 for 16u, so the cast to T cannot wrap.
  return T(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}

}  // namespace
}  // namespace oru::arith

using oru::arith::absDiff;
using oru::arith::absDiffC;
using oru::arith::clampConst;

// Each expansion exports one multi-channel entry that forwards its arguments unchanged to absDiff.
#define ORU_ABSDIFF(T, tn, C)                                                                                \
  ORU_EXPORT OruStatus oruiAbsDiff_##tn##_C##C##R(const T* src1, int src1Step, const T* src2, int src2Step, \
                                                  T* dst, int dstStep, RoiSize roiSize) {                  \
    return absDiff<T, C>(src1, src1Step, src2, src2Step, dst, dstStep, roiSize);                            \
  }
// Only these four type and channel forms are exported.
ORU_ABSDIFF(Oru8u, 8u, 1)
ORU_ABSDIFF(Oru8u, 8u, 3)
ORU_ABSDIFF(Oru16u, 16u, 1)
ORU_ABSDIFF(Oru32f, 32f, 1)

ORU_EXPORT OruStatus oruiAbsDiffC_8u_C1R(const Oru8u* src, int srcStep, Oru8u* dst, int dstStep, RoiSize roiSize,
                                         int value) {
  // The int constant is clamped to 0..255 before the broadcast.
  return absDiffC<Oru8u>(src, srcStep, dst, dstStep, roiSize, clampConst<Oru8u>(value));
}
ORU_EXPORT OruStatus oruiAbsDiffC_16u_C1R(const Oru16u* src, int srcStep, Oru16u* dst, int dstStep,
                                          RoiSize roiSize, int value) {
  return absDiffC<Oru16u>(src, srcStep, dst, dstStep, roiSize, clampConst<Oru16u>(value));
}
ORU_EXPORT OruStatus oruiAbsDiffC_32f_C1R(const Oru32f* src, int srcStep, Oru32f* dst, int dstStep,
                                          RoiSize roiSize, Oru32f value) {
  // The float constant needs no clamping and is passed unchanged.
  return absDiffC<Oru32f>(src, srcStep, dst, dstStep, roiSize, value);
}
