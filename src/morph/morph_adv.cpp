// Composite morphology entries: opening, closing, top-hat, black-hat and gradient of
// both generations, their spec and buffer queries, and the mode of the composite specs.
//
// The first stage writes an intermediate image I into the work buffer (after the
// stage workspace); the second stage reads I with the caller's rule stripped of its
// memory flags. Differences are formed row by row as the second stage finishes each
// row, so opening, closing, top-hat and black-hat also give the right result when
// source and destination are the same image.
#include <immintrin.h>
#include <orucv/morph.h>

#include <limits>

#include "core/check.hpp"
#include "morph/morph_entry.hpp"

namespace oru::morph {
namespace {

// Selects which pair of flat stages runComposite and runCompositeBits run, and whether the second
// stage's rows go straight to the destination or through a difference with another image.
enum class Op { Open, Close, Tophat, Blackhat, Gradient };

// out = max(a - b, 0) saturated to the type (integers), a - b (float).
template <class T>
void subSat(T* out, const T* a, const T* b, int64_t n) {
  int64_t i = 0;
  // Elements per 256-bit vector: 32 for 1-byte types, 16 for 2-byte, 8 for 4-byte; whatever n
  // leaves over goes to the scalar loop below.
  constexpr int N = 32 / int(sizeof(T));
  for (; i + N <= n; i += N) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    __m256i r;
    // Unsigned saturating subtraction already yields 0 whenever b > a, which is exactly max(a - b,
    // 0); the signed 16-bit branch saturates to the type's range first and then lifts negatives to
    // 0.
    if constexpr (std::is_same_v<T, uint8_t>) r = _mm256_subs_epu8(va, vb);
    else if constexpr (std::is_same_v<T, uint16_t>) r = _mm256_subs_epu16(va, vb);
    else if constexpr (std::is_same_v<T, int16_t>) r = _mm256_max_epi16(_mm256_subs_epi16(va, vb), _mm256_setzero_si256());
    else r = _mm256_castps_si256(_mm256_sub_ps(_mm256_castsi256_ps(va), _mm256_castsi256_ps(vb)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  // Tail for n not a multiple of N; for example 8-bit with n = 37 runs one 32-lane vector and then
  // 5 pixels here.
  for (; i < n; ++i) {
    if constexpr (std::is_floating_point_v<T>) {
      out[i] = a[i] - b[i];
    } else {
      // The difference is widened to int64_t so no 8- or 16-bit pair can wrap before the clamp; a
      // = 10, b = 200 gives -190, clamped to 0.
      const int64_t d = int64_t(a[i]) - int64_t(b[i]);
      out[i] = T(std::clamp<int64_t>(d, 0, std::numeric_limits<T>::max()));
    }
  }
}

// The second stage's result lands in a work row; finished rows become
// dst = result - other (resultFirst) or other - result.
template <class T>
struct DiffSink {
  // row() returns this same work row for every y, so done() for row y reads that row's result from
  // tmp, indexed by the same column as dst.
  T* tmp;
  T* dst;
  ptrdiff_t dstStep;
  // The image the result is set against: the source for top-hat and black-hat, the intermediate
  // image for gradient.
  const T* other;
  ptrdiff_t otherStep;
  // True gives dst = result - other, false gives dst = other - result, both through subSat's lower
  // bound of 0 for integers.
  bool resultFirst;
  // Channel count; done() scales column offsets and counts by it because channels are interleaved
  // within a row.
  int C;
  T* row(int64_t) { return tmp; }
  // c0 and n are in pixels; with C = 3, c0 = 10 and n = 4 the elements 30 to 41 of row y are
  // written, dst and other rows being found by their byte steps.
  void done(int64_t y, int64_t c0, int64_t n) {
    T* d = reinterpret_cast<T*>(reinterpret_cast<char*>(dst) + y * dstStep) + c0 * C;
    const T* o = reinterpret_cast<const T*>(reinterpret_cast<const char*>(other) + y * otherStep) + c0 * C;
    const T* r = tmp + c0 * C;
    if (resultFirst) subSat(d, r, o, n * C);
    else subSat(d, o, r, n * C);
  }
};

// The second stage's rule: the first stage's type without memory flags; an in-memory
// rule without a type of its own becomes the neutral one.
uint32_t secondStageRule(uint32_t rule1) {
  const uint32_t type = rule1 & kBorderTypeMask;
  // Only the type bits are kept, so the second stage, which reads the intermediate image in the
  // work buffer rather than caller memory, never gets the caller's memory flags.
  return isMorphBaseType(type) ? type : uint32_t(oruBorderNeutral);
}

template <class T>
void runComposite(Op op, const T* src, ptrdiff_t sstep, T* dst, ptrdiff_t dstep, int64_t W, int64_t H, int C,
                  uint32_t rule1, const T* value, const AdvSpec& s, uint8_t* buffer) {
  const Element& a = *s.first;
  const Element& b = *s.second;
  const Layout l{int64_t(sizeof(T)), C};
  const int64_t stageBytes = int64_t(borderBufferSize(W, H, a.maskW, a.maskH, l));
  T* I = reinterpret_cast<T*>(alignUp(buffer + stageBytes, 32));
  const ptrdiff_t R = ptrdiff_t(advRowBytes(W, a.maskW, l));
  const uint32_t rule2 = secondStageRule(rule1);
  DstSink<T> toI{I, R};
  DstSink<T> toDst{dst, dstep};
  // Defaults suit top-hat: source minus result with resultFirst false; black-hat and gradient
  // change fields before their second stage runs.
  DiffSink<T> diff{flatSinkRow<T>(buffer), dst, dstep, src, sstep, false, C};
  switch (op) {
    case Op::Open:
      runFlat<T, false>(src, sstep, toI, W, H, C, rule1, value, a, buffer);
      runFlat<T, true>(I, R, toDst, W, H, C, rule2, value, b, buffer);
      break;
    case Op::Close:
      runFlat<T, true>(src, sstep, toI, W, H, C, rule1, value, a, buffer);
      runFlat<T, false>(I, R, toDst, W, H, C, rule2, value, b, buffer);
      break;
    // Same stages as Open, but the final rows become source - result through the DiffSink.
    case Op::Tophat:
      runFlat<T, false>(src, sstep, toI, W, H, C, rule1, value, a, buffer);
      runFlat<T, true>(I, R, diff, W, H, C, rule2, value, b, buffer);
      break;
    case Op::Blackhat:
      // Set before either stage runs so every finished row already gives result - source, the
      // reverse of top-hat.
      diff.resultFirst = true;
      runFlat<T, true>(src, sstep, toI, W, H, C, rule1, value, a, buffer);
      runFlat<T, false>(I, R, diff, W, H, C, rule2, value, b, buffer);
      break;
    case Op::Gradient:
      diff.resultFirst = true;
      diff.other = I;
      diff.otherStep = R;
      runFlat<T, false>(src, sstep, toI, W, H, C, rule1, value, a, buffer);
      runFlat<T, true>(src, sstep, diff, W, H, C, rule1, value, a, buffer);
      break;
  }
}

void runCompositeBits(Op op, const BitImage& src, const BitImageOut& dst, int64_t W, int64_t H, uint32_t rule1,
                      int value, const AdvSpec& s, uint8_t* buffer) {
  const Element& a = *s.first;
  const Element& b = *s.second;
  const Layout l{0, 1};
  const int64_t stageBytes = int64_t(borderBufferSize(W, H, a.maskW, a.maskH, l));
  uint8_t* I = alignUp(buffer + stageBytes, 32);
  const ptrdiff_t R = ptrdiff_t(advRowBytes(W, a.maskW, l));
  const BitImage inI{I, R, 0};
  BitSink toI{BitImageOut{I, R, 0}};
  BitSink out{dst};
  const uint32_t rule2 = secondStageRule(rule1);
  switch (op) {
    case Op::Open:
    case Op::Tophat:
      // Only other is set for top-hat; black-hat and gradient also set resultFirst on the same
      // sink.
      if (op == Op::Tophat) out.other = &src;
      runBits<false>(src, toI, W, H, rule1, value, a, buffer);
      runBits<true>(inI, out, W, H, rule2, value, b, buffer);
      break;
    case Op::Close:
    case Op::Blackhat:
      if (op == Op::Blackhat) {
        out.other = &src;
        out.resultFirst = true;
      }
      runBits<true>(src, toI, W, H, rule1, value, a, buffer);
      runBits<false>(inI, out, W, H, rule2, value, b, buffer);
      break;
    case Op::Gradient:
      // inI is a local that outlives the runBits call holding its address, so the pointer stays
      // valid for the whole second stage.
      out.other = &inI;
      out.resultFirst = true;
      runBits<false>(src, toI, W, H, rule1, value, a, buffer);
      runBits<true>(src, out, W, H, rule1, value, a, buffer);
      break;
  }
}

// 32-bit entry for byte-addressed images; the order of checks decides which status a call with
// several bad arguments gets.
template <class T, int C>
OruStatus adv32(Op op, const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep, RoiSize roi, BorderType border,
                const T* value, bool valueByPointer, const void* pSpec, Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  // Single-channel entries pass the address of their by-value border value, so valueByPointer is
  // false and this null test applies only to multi-channel entries, and only with a constant
  // border.
  if (valueByPointer && (border & kBorderTypeMask) == oruBorderConstant && !value) return oruStatusNullPointer;
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK((checkStepFor<T, C>(roi.width, srcStep, dstStep)));
  ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  uint32_t rule1 = 0;
  // Validates the border and yields rule1; the gradient flag and the bit-image flag (false here)
  // are passed so the check can depend on them.
  ORU_CHECK(checkBorderTwoStage(border, op == Op::Gradient, false, &rule1));
  const AdvSpec& s = *advSpec(pSpec);
  // Only the first element is checked against the ROI.
  ORU_CHECK(checkSpecRoi(*s.first, roi.width, roi.height));
  runComposite<T>(op, pSrc, srcStep, pDst, dstStep, roi.width, roi.height, C, rule1, value, s, pBuffer);
  return oruStatusOk;
}

// 64-bit entry: the ROI must still fit 32 bits and pass checkIndexL for its steps; a null border
// value is tested after the step and border checks, later than in adv32.
template <class T, int C>
OruStatus advL(Op op, const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep, RoiSizeL roi, BorderType border,
               const T* pValue, const void* pSpec, Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK((checkStepFor<T, C>(roi.width, srcStep, dstStep)));
  ORU_CHECK(checkStepMultipleFor<T>(srcStep, dstStep));
  uint32_t rule1 = 0;
  ORU_CHECK(checkBorderTwoStage(border, op == Op::Gradient, false, &rule1));
  ORU_CHECK(checkIndexL<T>(roi, srcStep, dstStep));
  // Rejected only for a constant border; other border types never read pValue here.
  if ((border & kBorderTypeMask) == oruBorderConstant && !pValue) return oruStatusNullPointer;
  const AdvSpec& s = *advSpec(pSpec);
  ORU_CHECK(checkSpecRoi(*s.first, roi.width, roi.height));
  runComposite<T>(op, pSrc, srcStep, pDst, dstStep, roi.width, roi.height, C, rule1, pValue, s, pBuffer);
  return oruStatusOk;
}

// A nonzero border value counts as 1.
OruStatus advBits32(Op op, const Oru8u* pSrc, int32_t srcStep, int32_t srcOff, Oru8u* pDst, int32_t dstStep,
                    int32_t dstOff, RoiSize roi, BorderType border, Oru8u value, const void* pSpec, Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkBitRoi(roi.width, roi.height, srcOff, dstOff));
  ORU_CHECK(checkBitSteps(roi.width, srcOff, srcStep, dstOff, dstStep));
  uint32_t rule1 = 0;
  ORU_CHECK(checkBorderTwoStage(border, op == Op::Gradient, true, &rule1));
  const AdvSpec& s = *advSpec(pSpec);
  ORU_CHECK(checkSpecRoi(*s.first, roi.width, roi.height));
  runCompositeBits(op, BitImage{pSrc + (srcOff >> 3), srcStep, srcOff & 7},
                   BitImageOut{pDst + (dstOff >> 3), dstStep, dstOff & 7}, roi.width, roi.height, rule1, value != 0, s,
                   pBuffer);
  return oruStatusOk;
}

OruStatus advBitsL(Op op, const Oru8u* pSrc, int64_t srcStep, int32_t srcOff, Oru8u* pDst, int64_t dstStep,
                   int32_t dstOff, RoiSizeL roi, BorderType border, const Oru8u* pValue, const void* pSpec,
                   Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pSpec, pBuffer));
  ORU_CHECK(checkBitRoi(roi.width, roi.height, srcOff, dstOff));
  ORU_CHECK(checkFits32(roi));
  ORU_CHECK(checkBitSteps(roi.width, srcOff, srcStep, dstOff, dstStep));
  uint32_t rule1 = 0;
  ORU_CHECK(checkBorderTwoStage(border, op == Op::Gradient, true, &rule1));
  ORU_CHECK(checkIndex32Size(roi));
  ORU_CHECK(checkIndex32Step(srcStep, dstStep));
  if ((border & kBorderTypeMask) == oruBorderConstant && !pValue) return oruStatusNullPointer;
  const AdvSpec& s = *advSpec(pSpec);
  ORU_CHECK(checkSpecRoi(*s.first, roi.width, roi.height));
  // A null pValue can reach this point only with a non-constant border, and then counts as 0.
  runCompositeBits(op, BitImage{pSrc + (srcOff >> 3), ptrdiff_t(srcStep), srcOff & 7},
                   BitImageOut{pDst + (dstOff >> 3), ptrdiff_t(dstStep), dstOff & 7}, roi.width, roi.height, rule1,
                   pValue && *pValue != 0, s, pBuffer);
  return oruStatusOk;
}

// Both sizes are computed into locals first, so neither output is written unless both succeed;
// spec size depends on the mask and on whether the layout is bits (element size 0), buffer size on
// ROI, mask and layout.
OruStatus advGetSize(RoiSize roi, RoiSize mask, int32_t* pSpecSize, int32_t* pBufferSize, Layout l) {
  ORU_CHECK(checkPointers(pSpecSize, pBufferSize));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  int32_t s = 0, b = 0;
  ORU_CHECK(putSize(advSpecSize(mask.width, mask.height, l.elem == 0), &s));
  ORU_CHECK(putSize(advBufferSize(roi.width, roi.height, mask.width, mask.height, l), &b));
  *pSpecSize = s;
  *pBufferSize = b;
  return oruStatusOk;
}

// Builds the spec from the mask and both sizes after the pointer and size checks.
OruStatus advInit(RoiSize roi, const Oru8u* pMask, RoiSize mask, void* pSpec, const Oru8u* pBuffer) {
  ORU_CHECK(checkPointers(pMask, pSpec, pBuffer));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  buildAdvSpec(pSpec, pMask, mask.width, mask.height, roi.width, roi.height);
  return oruStatusOk;
}

// Checks of the _L set-up entries; mask sizes above 2^31 - 1 count as overflow too.
OruStatus checkSetupL(RoiSizeL roi, RoiSizeL mask, DataType dataType, int32_t numChannels) {
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkRoi(mask));
  ORU_CHECK(checkFits32(roi));
  if (dataType != 0) ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>(dataType)));
  if (numChannels != 1 && numChannels != 3 && numChannels != 4) return oruStatusBadChannelCount;
  // Each mask side is tested on its own against kMax32.
  return (mask.width <= kMax32 && mask.height <= kMax32) ? oruStatusOk : oruStatusSizeOverflow;
}

OruStatus checkMode(int32_t mode) {
  // Only modes 0, 1, 4 and 5 reach setAdvMode.
  return (mode == 0 || mode == 1 || mode == 4 || mode == 5) ? oruStatusOk : oruStatusBadMode;
}

}  // namespace
}  // namespace oru::morph

using namespace oru;
using namespace oru::morph;

// Each op gets a 32-bit Border entry and a 64-bit _L entry; VALPTR turns the border value into a
// pointer and BYPTR tells adv32 whether that pointer came from the caller.
#define ORU_MORPH_ADV_OP(OP, NAME, SUF, T, C, VALT, VALPTR, BYPTR)                                                 \
  ORU_EXPORT OruStatus oruiMorph##NAME##Border_##SUF(const T* pSrc, int32_t srcStep, T* pDst, int32_t dstStep,     \
                                                     RoiSize roiSize, BorderType borderType, VALT borderValue,     \
                                                     const MorphAdvSpec* pSpec, Oru8u* pBuffer) {                  \
    return adv32<T, C>(Op::OP, pSrc, srcStep, pDst, dstStep, roiSize, borderType, VALPTR, BYPTR, pSpec, pBuffer);  \
  }                                                                                                                \
  ORU_EXPORT OruStatus oruiMorph##NAME##_##SUF##_L(const T* pSrc, int64_t srcStep, T* pDst, int64_t dstStep,       \
                                                   RoiSizeL roiSize, BorderType borderType, const T* pBorderValue, \
                                                   const MorphAdvSpecL* pSpec, Oru8u* pBuffer) {                   \
    return advL<T, C>(Op::OP, pSrc, srcStep, pDst, dstStep, roiSize, borderType, pBorderValue, pSpec, pBuffer);    \
  }

// ELEM is the element size in bytes put into Layout for the GetSize entry; each format gets
// GetSize, Init and the five op entries.
#define ORU_MORPH_ADV(SUF, T, C, ELEM, VALT, VALPTR, BYPTR)                                                       \
  ORU_EXPORT OruStatus oruiMorphAdvGetSize_##SUF(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,           \
                                                 int32_t* pBufferSize) {                                          \
    return advGetSize(roiSize, maskSize, pSpecSize, pBufferSize, Layout{ELEM, C});                               \
  }                                                                                                               \
  ORU_EXPORT OruStatus oruiMorphAdvInit_##SUF(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,              \
                                              MorphAdvSpec* pSpec, Oru8u* pBuffer) {                              \
    return advInit(roiSize, pMask, maskSize, pSpec, pBuffer);                                                     \
  }                                                                                                               \
  ORU_MORPH_ADV_OP(Open, Open, SUF, T, C, VALT, VALPTR, BYPTR)                                                    \
  ORU_MORPH_ADV_OP(Close, Close, SUF, T, C, VALT, VALPTR, BYPTR)                                                  \
  ORU_MORPH_ADV_OP(Tophat, Tophat, SUF, T, C, VALT, VALPTR, BYPTR)                                                \
  ORU_MORPH_ADV_OP(Blackhat, Blackhat, SUF, T, C, VALT, VALPTR, BYPTR)                                            \
  ORU_MORPH_ADV_OP(Gradient, Gradient, SUF, T, C, VALT, VALPTR, BYPTR)

// Single-channel formats take the border value by value and pass its address; the C3 and C4
// formats take a pointer, one value per channel.
ORU_MORPH_ADV(8u_C1R, Oru8u, 1, 1, Oru8u, &borderValue, false)
ORU_MORPH_ADV(8u_C3R, Oru8u, 3, 1, const Oru8u*, borderValue, true)
ORU_MORPH_ADV(8u_C4R, Oru8u, 4, 1, const Oru8u*, borderValue, true)
ORU_MORPH_ADV(16u_C1R, Oru16u, 1, 2, Oru16u, &borderValue, false)
ORU_MORPH_ADV(16s_C1R, Oru16s, 1, 2, Oru16s, &borderValue, false)
ORU_MORPH_ADV(32f_C1R, Oru32f, 1, 4, Oru32f, &borderValue, false)
ORU_MORPH_ADV(32f_C3R, Oru32f, 3, 4, const Oru32f*, borderValue, true)
ORU_MORPH_ADV(32f_C4R, Oru32f, 4, 4, const Oru32f*, borderValue, true)

#define ORU_MORPH_ADV_1U(OP, NAME)                                                                                  \
  ORU_EXPORT OruStatus oruiMorph##NAME##Border_1u_C1R(                                                              \
      const Oru8u* pSrc, int32_t srcStep, int32_t srcBitOffset, Oru8u* pDst, int32_t dstStep, int32_t dstBitOffset, \
      RoiSize roiSize, BorderType borderType, Oru8u borderValue, const MorphAdvSpec* pSpec, Oru8u* pBuffer) {       \
    return advBits32(Op::OP, pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType,         \
                     borderValue, pSpec, pBuffer);                                                                  \
  }                                                                                                                 \
  ORU_EXPORT OruStatus oruiMorph##NAME##_1u_C1R_L(const Oru8u* pSrc, int64_t srcStep, int32_t srcBitOffset,         \
                                                  Oru8u* pDst, int64_t dstStep, int32_t dstBitOffset,               \
                                                  RoiSizeL roiSize, BorderType borderType,                          \
                                                  const Oru8u* pBorderValue, const MorphAdvSpecL* pSpec,            \
                                                  Oru8u* pBuffer) {                                                 \
    return advBitsL(Op::OP, pSrc, srcStep, srcBitOffset, pDst, dstStep, dstBitOffset, roiSize, borderType,          \
                    pBorderValue, pSpec, pBuffer);                                                                  \
  }

ORU_MORPH_ADV_1U(Open, Open)
ORU_MORPH_ADV_1U(Close, Close)
ORU_MORPH_ADV_1U(Tophat, Tophat)
ORU_MORPH_ADV_1U(Blackhat, Blackhat)
ORU_MORPH_ADV_1U(Gradient, Gradient)

ORU_EXPORT OruStatus oruiMorphAdvGetSize_1u_C1R(RoiSize roiSize, RoiSize maskSize, int32_t* pSpecSize,
                                                int32_t* pBufferSize) {
  // Element size 0 selects the bit layout, so advSpecSize gets true and the buffer is sized for
  // bits.
  return advGetSize(roiSize, maskSize, pSpecSize, pBufferSize, Layout{0, 1});
}
ORU_EXPORT OruStatus oruiMorphAdvInit_1u_C1R(RoiSize roiSize, const Oru8u* pMask, RoiSize maskSize,
                                             MorphAdvSpec* pSpec, Oru8u* pBuffer) {
  return advInit(roiSize, pMask, maskSize, pSpec, pBuffer);
}

ORU_EXPORT OruStatus oruiMorphGetSpecSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                            int32_t numChannels, int64_t* pSpecSize) {
  ORU_CHECK(checkPointers(pSpecSize));
  ORU_CHECK(checkSetupL(roiSize, maskSize, dataType, numChannels));
  // The _L spec size is the mask's spec size plus 16 bytes.
  return putSize(advSpecSize(maskSize.width, maskSize.height, false) + 16, pSpecSize);
}
ORU_EXPORT OruStatus oruiMorphGetBufferSize_L(RoiSizeL roiSize, RoiSizeL maskSize, DataType dataType,
                                              int32_t numChannels, int64_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkSetupL(roiSize, maskSize, dataType, numChannels));
  // A data type of 0 gives element size 0, the bit layout, matching the skipped type check in
  // checkSetupL.
  const Layout l{dataType == 0 ? 0 : oru::dataTypeSize(dataType), numChannels};
  return putSize(advBufferSize(roiSize.width, roiSize.height, maskSize.width, maskSize.height, l), pBufferSize);
}
ORU_EXPORT OruStatus oruiMorphInit_L(RoiSizeL roiSize, const Oru8u* pMask, RoiSizeL maskSize, DataType dataType,
                                     int32_t numChannels, MorphAdvSpecL* pSpec) {
  ORU_CHECK(checkPointers(pMask, pSpec));
  ORU_CHECK(checkSetupL(roiSize, maskSize, dataType, numChannels));
  buildAdvSpec(pSpec, pMask, maskSize.width, maskSize.height, roiSize.width, roiSize.height);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiMorphSetMode(int32_t mode, MorphAdvSpec* pSpec) {
  ORU_CHECK(checkPointers(pSpec));
  ORU_CHECK(checkMode(mode));
  // Both setters reach the spec through advSpec on an untyped pointer, so the 32-bit and _L specs
  // share one mode setter.
  setAdvMode(advSpec(static_cast<void*>(pSpec)), mode);
  return oruStatusOk;
}
ORU_EXPORT OruStatus oruiMorphSetMode_L(int32_t mode, MorphAdvSpecL* pSpec) {
  ORU_CHECK(checkPointers(pSpec));
  ORU_CHECK(checkMode(mode));
  // Same checks and setter as oruiMorphSetMode, for the _L spec type.
  setAdvMode(advSpec(static_cast<void*>(pSpec)), mode);
  return oruStatusOk;
}
