// Accumulators: sum, sum of squares, sum of products and running average into a 32-bit
// float image, optionally under an 8-bit mask.
#include <orucv/arith.h>

#include "arith/accumulate_kernels.hpp"
#include "arith/rows.hpp"
#include "core/check.hpp"

namespace oru::arith {
namespace {

// Step checks in the accumulator tables' order. 16-bit sources finish their own size
// and multiple checks before the mask and the accumulator are looked at; 8-bit and float
// entries test every size first, then the multiples. maskStep is null when unmasked.
template <class TS>
OruStatus checkAccumulatorSteps(int64_t width, int s1Step, const int* s2Step, const int* maskStep, int accStep) {
  // The row size is formed in 64 bits, so a large width cannot wrap. Without a second source, s2
  // repeats s1Step, which only checks s1Step twice. Without a mask, ms is the width, so the mask
  // size check always passes.
  const int64_t srcRow = width * int64_t(sizeof(TS));
  const int s2 = s2Step ? *s2Step : s1Step;
  const int ms = maskStep ? *maskStep : int(width);
  // The 16-bit order is source size, source multiple, mask size, accumulator size, then
  // accumulator multiple. For example, width 100 with s1Step 201 passes the 200-byte size check
  // but fails the multiple check with oruStatusStepNotMultiple, even when accStep is also too
  // small.
  if constexpr (sizeof(TS) == 2) {
    ORU_CHECK(checkStep(srcRow, s1Step, s2));
    ORU_CHECK(checkStepMultipleFor<TS>(s1Step, s2));
    ORU_CHECK(checkStep(width, ms));
    ORU_CHECK(checkStepFor<float>(width, accStep));
    return checkStepMultipleFor<float>(accStep);
  } else {
    // The 8-bit and float order runs every size check before any multiple check. The 8-bit source
    // multiple is never tested, because any step is a multiple of 1.
    ORU_CHECK(checkStep(srcRow, s1Step, s2));
    ORU_CHECK(checkStep(width, ms));
    ORU_CHECK(checkStepFor<float>(width, accStep));
    if constexpr (sizeof(TS) == 4) ORU_CHECK(checkStepMultipleFor<TS>(s1Step, s2));
    return checkStepMultipleFor<float>(accStep);
  }
}

// Absent images are empty packed planes: they never block the one-row walk and never
// overlap anything.
constexpr Plane kNoPlane{nullptr, 0, 0};
// Stands in for the mask in the pointer check of unmasked entries.
constexpr Oru8u kAnyByte = 0;

// Checks the arguments, then describes each image as a Plane. It walks the ROI either as rows or
// as one collapsed row. Each row goes to the block kernel, or to the element-by-element kernel
// when an input overlaps the accumulator row.
template <AccOp kOp, bool kMasked, class TS>
OruStatus accumulate(const TS* src1, int src1Step, const TS* src2, const int* src2Step, const Oru8u* mask,
                     const int* maskStep, Oru32f* acc, int accStep, RoiSize roi, float alpha) {
  using Row = AccumRow<kOp, kMasked, TS>;
  constexpr bool kTwo = Row::kTwoSources;
  // One-source entries pass src1 twice and unmasked entries pass kAnyByte. This keeps the argument
  // list the same shape while requiring only the pointers that the operation actually uses.
  ORU_CHECK(checkPointers(src1, kTwo ? src2 : src1, kMasked ? mask : &kAnyByte, acc));
  ORU_CHECK(checkRoi(roi));
  // src2Step and maskStep may be null here, because the step check substitutes defaults for them.
  ORU_CHECK(checkAccumulatorSteps<TS>(roi.width, src1Step, src2Step, maskStep, accStep));

  const Plane p1 = plane(src1, src1Step, roi.width);
  // src2Step and maskStep are dereferenced only when the entry uses them, and the macros then pass
  // their addresses. kNoPlane has step equal to rowBytes, so it counts as packed and never stops
  // the collapse.
  const Plane p2 = kTwo ? plane(src2, *src2Step, roi.width) : kNoPlane;
  const Plane pm = kMasked ? plane(mask, *maskStep, roi.width) : kNoPlane;
  const Plane pa = plane(acc, accStep, roi.width);
  // For example, a packed 640x480 8u source and mask with an accumulator step of 2560 give one row
  // of length 307200. If any step is padded, the result is 480 rows of 640.
  const Walk w = walkOf(roi.width, roi.height, p1, p2, pm, pa);
  // The byte lengths used by the overlap test are derived from the walk length. Sources take
  // sizeof(TS) bytes per element and the accumulator takes 4.
  const ptrdiff_t srcBytes = w.length * ptrdiff_t(sizeof(TS)), accBytes = w.length * 4;
  // Only float sources share the accumulator's element size. An 8u or 16u source that starts
  // exactly at the accumulator therefore still counts as a conflict.
  constexpr bool kSameSize = sizeof(TS) == sizeof(float);
  const __m256 va = _mm256_set1_ps(alpha);
  for (ptrdiff_t y = 0; y < w.rows; ++y) {
    const uint8_t* out = pa.row(y);
    // The mask row is w.length bytes. It is tested with sameElementSize false, so a mask that
    // starts at the accumulator is always a conflict.
    const bool conflict = rowConflict(p1.row(y), srcBytes, kSameSize, out, accBytes) ||
                          (kTwo && rowConflict(p2.row(y), srcBytes, kSameSize, out, accBytes)) ||
                          (kMasked && rowConflict(pm.row(y), w.length, false, out, accBytes));
    // p2 and pm rows are computed from a null base when unused; the kernel's at<false> never
    // offsets or reads them.
    const auto* r1 = reinterpret_cast<const TS*>(p1.row(y));
    const auto* r2 = reinterpret_cast<const TS*>(p2.row(y));
    // Plane stores const bytes; the accumulator came in as a writable Oru32f pointer, so dropping
    // const here restores it.
    auto* ra = reinterpret_cast<float*>(const_cast<uint8_t*>(out));
    // A conflicting row calls part once per element, so each element is read before its own write
    // and earlier writes are seen by later reads.
    if (conflict) Row::runSequential(r1, r2, pm.row(y), ra, w.length, va);
    else Row::run(r1, r2, pm.row(y), ra, w.length, va);
  }
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::arith

using oru::arith::AccOp;
using oru::arith::accumulate;

// Entries are stamped out per operation and source type; `nm` is the name's type part.
#define ORU_ACC_1(name, op, TS, nm)                                                                         \
  ORU_EXPORT OruStatus name##_##nm##_C1IR(const TS* src, int srcStep, Oru32f* srcDst, int srcDstStep,      \
                                         RoiSize roiSize) {                                                 \
    return accumulate<op, false, TS>(src, srcStep, nullptr, nullptr, nullptr, nullptr, srcDst, srcDstStep, \
                                     roiSize, 0.0f);                                                        \
  }
// These are masked one-source entries (suffix C1IMR); &maskStep makes the mask step check and
// plane real. alpha is 0 because only the weighted and blend ops read it.
#define ORU_ACC_1M(name, op, TS, nm)                                                                         \
  ORU_EXPORT OruStatus name##_##nm##_C1IMR(const TS* src, int srcStep, const Oru8u* mask, int maskStep,     \
                                          Oru32f* srcDst, int srcDstStep, RoiSize roiSize) {                \
    return accumulate<op, true, TS>(src, srcStep, nullptr, nullptr, mask, &maskStep, srcDst, srcDstStep,    \
                                    roiSize, 0.0f);                                                          \
  }
// These are two-source entries (used with Product). &src2Step gives the second source its own step
// check and plane.
#define ORU_ACC_2(name, op, TS, nm)                                                                          \
  ORU_EXPORT OruStatus name##_##nm##_C1IR(const TS* src1, int src1Step, const TS* src2, int src2Step,       \
                                         Oru32f* srcDst, int srcDstStep, RoiSize roiSize) {                 \
    return accumulate<op, false, TS>(src1, src1Step, src2, &src2Step, nullptr, nullptr, srcDst, srcDstStep, \
                                     roiSize, 0.0f);                                                         \
  }
#define ORU_ACC_2M(name, op, TS, nm)                                                                          \
  ORU_EXPORT OruStatus name##_##nm##_C1IMR(const TS* src1, int src1Step, const TS* src2, int src2Step,       \
                                          const Oru8u* mask, int maskStep, Oru32f* srcDst, int srcDstStep,   \
                                          RoiSize roiSize) {                                                 \
    return accumulate<op, true, TS>(src1, src1Step, src2, &src2Step, mask, &maskStep, srcDst, srcDstStep,    \
                                    roiSize, 0.0f);                                                           \
  }
// This macro stamps out both the unmasked and the masked running-average entry for one source
// type, forwarding the caller's alpha.
#define ORU_ACC_W(TS, nm)                                                                                     \
  ORU_EXPORT OruStatus oruiAddWeighted_##nm##_C1IR(const TS* src, int srcStep, Oru32f* srcDst, int srcDstStep, \
                                                  RoiSize roiSize, Oru32f alpha) {                           \
    return accumulate<AccOp::Weighted, false, TS>(src, srcStep, nullptr, nullptr, nullptr, nullptr, srcDst,  \
                                                  srcDstStep, roiSize, alpha);                               \
  }                                                                                                           \
  ORU_EXPORT OruStatus oruiAddWeighted_##nm##_C1IMR(const TS* src, int srcStep, const Oru8u* mask,           \
                                                   int maskStep, Oru32f* srcDst, int srcDstStep,             \
                                                   RoiSize roiSize, Oru32f alpha) {                          \
    return accumulate<AccOp::Weighted, true, TS>(src, srcStep, nullptr, nullptr, mask, &maskStep, srcDst,    \
                                                 srcDstStep, roiSize, alpha);                                \
  }

// Each line exports one entry, for example oruiAdd_8u32f_C1IR. The name is assembled from the
// operation name, the type part and the macro's suffix.
ORU_ACC_1(oruiAdd, AccOp::Add, Oru8u, 8u32f)
ORU_ACC_1(oruiAdd, AccOp::Add, Oru16u, 16u32f)
ORU_ACC_1M(oruiAdd, AccOp::Add, Oru8u, 8u32f)
ORU_ACC_1M(oruiAdd, AccOp::Add, Oru16u, 16u32f)
ORU_ACC_1M(oruiAdd, AccOp::Add, Oru32f, 32f)

ORU_ACC_1(oruiAddSquare, AccOp::Square, Oru8u, 8u32f)
ORU_ACC_1(oruiAddSquare, AccOp::Square, Oru16u, 16u32f)
ORU_ACC_1(oruiAddSquare, AccOp::Square, Oru32f, 32f)
ORU_ACC_1M(oruiAddSquare, AccOp::Square, Oru8u, 8u32f)
ORU_ACC_1M(oruiAddSquare, AccOp::Square, Oru16u, 16u32f)
ORU_ACC_1M(oruiAddSquare, AccOp::Square, Oru32f, 32f)

ORU_ACC_2(oruiAddProduct, AccOp::Product, Oru8u, 8u32f)
ORU_ACC_2(oruiAddProduct, AccOp::Product, Oru16u, 16u32f)
ORU_ACC_2(oruiAddProduct, AccOp::Product, Oru32f, 32f)
ORU_ACC_2M(oruiAddProduct, AccOp::Product, Oru8u, 8u32f)
ORU_ACC_2M(oruiAddProduct, AccOp::Product, Oru16u, 16u32f)
ORU_ACC_2M(oruiAddProduct, AccOp::Product, Oru32f, 32f)

ORU_ACC_W(Oru8u, 8u32f)
ORU_ACC_W(Oru16u, 16u32f)
ORU_ACC_W(Oru32f, 32f)

// dst = fma(alpha, src1 - src2, src2): the accumulator kernel with the output not read.
ORU_EXPORT OruStatus oruiAddWeighted_32f_C1R(const Oru32f* src1, int src1Step, const Oru32f* src2, int src2Step,
                                             Oru32f* dst, int dstStep, RoiSize roiSize, Oru32f alpha) {
  // Blend never loads dst, and part fills its copy with zeros. A src1 or src2 that starts exactly
  // at dst passes the overlap test because the element sizes match, while partial overlap takes
  // the sequential path.
  return accumulate<AccOp::Blend, false, Oru32f>(src1, src1Step, src2, &src2Step, nullptr, nullptr, dst, dstStep,
                                                 roiSize, alpha);
}
