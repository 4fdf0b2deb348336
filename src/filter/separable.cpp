// Separable filter: size queries, the two spec constructors and the filter entries.
#include <orucv/filter.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/border.hpp"
#include "core/check.hpp"
#include "core/fpguard.hpp"
#include "filter/separable_kernels.hpp"

namespace oru::sep {

// The spec body in caller memory. It starts at the first 8-byte boundary of the block
// (the size query's 127 spare bytes cover that and the fields); the kernel copies
// follow the fields: row kernel, then column kernel.
struct SpecBody {
  int32_t kind;  // kKindInteger or kKindFloat
  int32_t kW;
  int32_t kH;
  int32_t divisor;
  int32_t fifth;
  int16_t* rowI;
  float* rowF;
  int16_t* colI;
  float* colF;
  int32_t channels;
};
static_assert(sizeof(SpecBody) == 64);
constexpr int32_t kKindInteger = 0;
constexpr int32_t kKindFloat = 1;

inline SpecBody* specBody(const SeparableFilterSpec* spec) {
  const uintptr_t p = (reinterpret_cast<uintptr_t>(spec) + 7) & ~uintptr_t(7);
  return reinterpret_cast<SpecBody*>(p);
}
inline uint8_t* alignUp(uint8_t* p, uintptr_t a) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

constexpr OruStatus checkChannels(int32_t ch) {
  return (ch == 1 || ch == 3 || ch == 4) ? oruStatusOk : oruStatusBadChannelCount;
}
constexpr auto checkKernelType = checkDataType<oruType16s, oruType32f>;

OruStatus specSize(RoiSize k, DataType kernelType, int32_t ch, int64_t* size) {
  ORU_CHECK(checkKernelType(kernelType));
  ORU_CHECK(checkChannels(ch));
  *size = (int64_t(k.width) + k.height) * (kernelType == oruType16s ? 2 : 4) + 127;
  return oruStatusOk;
}

// 256 kW + 8 kH + 4 ch (kW e + (W + kW - 1) kH), in 128 bits so that no input wraps.
OruStatus bufferSize(int64_t roiW, RoiSize k, DataType dataType, DataType kernelType, int32_t ch,
                     __int128* size) {
  ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>(dataType)));
  ORU_CHECK(checkKernelType(kernelType));
  ORU_CHECK(checkChannels(ch));
  const __int128 e = kernelType == oruType16s ? 2 : 4;
  const __int128 kw = k.width, kh = k.height;
  *size = 256 * kw + 8 * kh + 4 * __int128(ch) * (kw * e + (__int128(roiW) + kw - 1) * kh);
  return oruStatusOk;
}

template <class K>
void fillSpec(SeparableFilterSpec* pSpec, const K* row, const K* col, RoiSize k, int32_t kind, int32_t divisor,
              int32_t fifth, int32_t ch) {
  SpecBody* s = specBody(pSpec);
  K* copy = reinterpret_cast<K*>(s + 1);
  std::memcpy(copy, row, size_t(k.width) * sizeof(K));
  std::memcpy(copy + k.width, col, size_t(k.height) * sizeof(K));
  *s = SpecBody{kind, k.width, k.height, divisor, fifth, nullptr, nullptr, nullptr, nullptr, ch};
  if constexpr (std::is_same_v<K, int16_t>) {
    s->rowI = copy;
    s->colI = copy + k.width;
  } else {
    s->rowF = copy;
    s->colF = copy + k.width;
  }
}

OruStatus init16s(const int16_t* row, const int16_t* col, RoiSize k, int32_t divisor, int32_t fifth, DataType dt,
                  int32_t ch, SeparableFilterSpec* pSpec) {
  ORU_CHECK(checkPointers(row, pSpec, col));
  ORU_CHECK(checkRoi(k.width, 1));
  ORU_CHECK(checkRoi(1, k.height));
  ORU_CHECK((checkDataType<oruType8u, oruType16s>(dt)));
  ORU_CHECK(checkChannels(ch));
  if (divisor == 0) return oruStatusZeroDivisor;
  fillSpec(pSpec, row, col, k, kKindInteger, divisor, fifth, ch);
  return oruStatusOk;
}

OruStatus init32f(const float* row, const float* col, RoiSize k, DataType dt, int32_t ch,
                  SeparableFilterSpec* pSpec) {
  ORU_CHECK(checkPointers(row, pSpec, col));
  ORU_CHECK(checkRoi(k.width, 1));
  ORU_CHECK(checkRoi(1, k.height));
  ORU_CHECK((checkDataType<oruType8u, oruType16u, oruType32f>(dt)));
  ORU_CHECK(checkChannels(ch));
  fillSpec(pSpec, row, col, k, kKindFloat, 1, 0, ch);
  return oruStatusOk;
}

// Which kernels a pixel type can use. 8u sources take either kind (a float spec for 8u
// data is what oruiFilterSeparableInit_32f builds on purpose; it is filtered with the
// float kernels). 16s takes only integer kernels and 16u/32f only float kernels: no
// Init builds the other pairing, and those filters would find null kernel pointers.
template <class TS>
constexpr bool kindUsable(int32_t kind) {
  if constexpr (std::is_same_v<TS, uint8_t>) return kind == kKindInteger || kind == kKindFloat;
  else if constexpr (std::is_same_v<TS, int16_t>) return kind == kKindInteger;
  else return kind == kKindFloat;
}

// Masks the denormal-operand exception and runs the call in the default arithmetic
// (round to nearest, no flush-to-zero), whatever the caller's settings; the guard
// restores the caller's control and status words on return.
struct FilterFpMode {
  FpControlGuard guard;
  FilterFpMode() {
    guard.maskDenormalOperand();
    _mm_setcsr(_mm_getcsr() & ~(FpControlGuard::kRoundMask | 0x8040u));
  }
};

template <class TS, class TD, int C, HMode M>
void run(const TS* src, ptrdiff_t srcStep, TD* dst, ptrdiff_t dstStep, int64_t W, int64_t H, const BorderRule& rule,
         const TS* bval, const SpecBody& spec, uint8_t* buffer) {
  const int kw = spec.kW, kh = spec.kH;
  const int64_t ax = (kw - 1) / 2, ay = (kh - 1) / 2;
  const float rd = M == HMode::Fma ? 1.0f : 1.0f / float(spec.divisor);
  const __m256 scale = _mm256_set1_ps(rd);

  // Buffer: broadcast row taps, column taps, two edge rows of 2 kw - 1 pixels (float
  // sources), then the ring of kh rows of (W + kw - 1) * C floats (the bordered source
  // row, filtered in place). All within the size the buffer query gives.
  uint8_t* base = alignUp(buffer, 64);
  auto* rc = reinterpret_cast<__m256*>(base);
  float* cf = reinterpret_cast<float*>(base + 32 * int64_t(kw));
  float* edge = cf + kh;
  const int64_t edgeCells = (2 * int64_t(kw) - 1) * C;
  float* ring = reinterpret_cast<float*>(alignUp(reinterpret_cast<uint8_t*>(edge + 2 * edgeCells), 32));

  float sumR = 0.0f;  // Σ r_i in single precision, for constant rows
  for (int i = 0; i < kw; ++i) {
    const float r = M == HMode::Fma ? spec.rowF[i] : float(spec.rowI[i]);
    rc[i] = _mm256_set1_ps(r);
    sumR += r;
  }
  for (int j = 0; j < kh; ++j) cf[j] = M == HMode::Fma ? spec.colF[j] : float(spec.colI[j]) * rd;

  // A ring row for a row outside the ROI under the constant rule is the horizontal
  // pass of a constant row, taken directly: (Σ r_i) · v (· 1/d).
  float constCell[C] = {};
  float valueCell[C] = {};
  if (rule.type == oruBorderConstant)
    for (int c = 0; c < C; ++c) {
      valueCell[c] = float(bval[c]);
      constCell[c] = sumR * valueCell[c];
      if constexpr (M != HMode::Fma) constCell[c] = constCell[c] * rd;
    }

  // Cells of columns [x0, x1) of the bordered row, written from out[0]. Columns outside
  // the ROI follow the same rule as rows: on a ROI narrower than the kernel's reach the
  // mirror keeps reflecting (period 2W - 2), as it does vertically.
  auto borderCells = [&](const TS* srow, float* out, int64_t x0, int64_t x1) {
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t mx = mapBorderCol(x, W, rule);
      float* o = out + (x - x0) * C;
      if (mx == kBorderConstantIndex)
        for (int c = 0; c < C; ++c) o[c] = valueCell[c];
      else
        for (int c = 0; c < C; ++c) o[c] = float(srow[mx * C + c]);
    }
  };

  const int64_t right = kw - 1 - ax;  // reach to the right
  float* edgeL = edge;
  float* edgeR = edge + edgeCells;

  // One vertical strip: output columns [x0, x0 + ws). Every strip walks all rows with its
  // own ring of (ws + kw - 1) * C floats per row.
  auto strip = [&](int64_t x0, int64_t ws) {
    const int64_t stride = (ws + kw - 1) * C;
    const int64_t n = ws * C;
    int64_t lastMapped = kBorderConstantIndex, lastSlot = -1;

    // Outputs [a, b) (b - a <= kw) through a small bordered row in `scratch`.
    auto viaScratch = [&](const TS* srow, float* out, float* scratch, int64_t a, int64_t b) {
      if (a >= b) return;
      borderCells(srow, scratch, a - ax, b + right);
      hPass<M, C>(scratch, scratch, (b - a) * C, rc, kw, scale);
      std::memcpy(out + (a - x0) * C, scratch, size_t((b - a) * C) * sizeof(float));
    };

    auto fillSlot = [&](int64_t slot, int64_t yp) {
      float* out = ring + slot * stride;
      const int64_t my = mapBorderRow(yp, H, rule);
      if (my == kBorderConstantIndex) {
        for (int64_t k = 0; k < n; k += C)
          for (int c = 0; c < C; ++c) out[k + c] = constCell[c];
        lastMapped = kBorderConstantIndex;
        return;
      }
      if (my == lastMapped) {  // a repeated border row: filtered once, copied
        if (slot != lastSlot) std::memcpy(out, ring + lastSlot * stride, size_t(n) * sizeof(float));
        lastSlot = slot;
        return;
      }
      const TS* srow = reinterpret_cast<const TS*>(reinterpret_cast<const char*>(src) + my * srcStep);
      if (std::is_same_v<TS, float> && W >= kw) {
        // Float rows need no conversion: outputs whose taps all lie inside the ROI are
        // filtered straight from the source, the few others through bordered rows.
        const int64_t xa = std::max<int64_t>(x0, ax);
        const int64_t xb = std::max(xa, std::min(x0 + ws, W - right));
        hPass<M, C>(reinterpret_cast<const float*>(srow) + (xa - ax) * C, out + (xa - x0) * C, (xb - xa) * C, rc,
                    kw, scale);
        viaScratch(srow, out, edgeL, x0, xa);
        viaScratch(srow, out, edgeR, xb, x0 + ws);
      } else {
        // The bordered row of columns [lo, hi), converted to float, filtered in place.
        const int64_t lo = x0 - ax, hi = x0 + ws + right;
        const int64_t inLo = std::max<int64_t>(lo, 0), inHi = std::min(hi, W);
        borderCells(srow, out, lo, inLo);
        convertRow(srow + inLo * C, out + (inLo - lo) * C, (inHi - inLo) * C);
        borderCells(srow, out + (inHi - lo) * C, inHi, hi);
        hPass<M, C>(out, out, n, rc, kw, scale);
      }
      lastMapped = my;
      lastSlot = slot;
    };

    // Row y' (from -ay) lives in slot (y' + ay) mod kh; output row y reads slots y mod kh
    // onwards, the oldest row first (it multiplies c_0).
    for (int64_t s = 0; s + 1 < kh; ++s) fillSlot(s, s - ay);
    int64_t newest = kh - 1, oldest = 0;
    for (int64_t y = 0; y < H; ++y) {
      fillSlot(newest, y + kh - 1 - ay);
      const RingWindow w{ring + oldest * stride, ring, stride, int(kh - oldest)};
      vPass(w, cf, kh, reinterpret_cast<TD*>(reinterpret_cast<char*>(dst) + y * dstStep) + x0 * C, n);
      if (++newest == kh) newest = 0;
      if (++oldest == kh) oldest = 0;
    }
  };

  // Strips as wide as keep the ring within about 40 KB, so the vertical pass reads it
  // from the first-level cache; at least 64 pixels, a multiple of 32 pixels. Float
  // images are bound by memory traffic rather than by the ring and run in one strip,
  // which reads and writes whole rows.
  const int64_t fit = (40 * 1024 / 4) / (int64_t(kh) * C) - (kw - 1);
  const int64_t ws = std::is_same_v<TS, float> ? W : std::max<int64_t>(64, fit / 32 * 32);
  for (int64_t x0 = 0; x0 < W; x0 += ws) strip(x0, std::min(ws, W - x0));
}

template <class TS, class TD, int C, class StepT, class RoiT>
OruStatus filter(const TS* pSrc, StepT srcStep, TD* pDst, StepT dstStep, RoiT roi, BorderType border,
                 const TS* bval, const SeparableFilterSpec* pSpec, uint8_t* pBuffer) {
  ORU_CHECK(checkPointers(pSrc, pDst, pBuffer, pSpec));
  ORU_CHECK(checkRoi(roi));
  if constexpr (C > 1) ORU_CHECK(checkPointers(bval));
  if constexpr (std::is_same_v<RoiT, RoiSizeL>) ORU_CHECK(checkFits32(roi, srcStep, dstStep));
  ORU_CHECK((checkStepFor<TS, C>(roi.width, srcStep)));
  ORU_CHECK((checkStepFor<TD, C>(roi.width, dstStep)));
  if constexpr (sizeof(TS) > 1) ORU_CHECK(checkStepMultipleFor<TS>(srcStep));
  if constexpr (sizeof(TD) > 1) ORU_CHECK(checkStepMultipleFor<TD>(dstStep));
  ORU_CHECK(checkBorderFilter(border));
  const SpecBody& spec = *specBody(pSpec);
  if (!kindUsable<TS>(spec.kind)) return oruStatusBadDataType;

  FilterFpMode fp;
  const BorderRule rule = BorderRule::decode(border);
  if (spec.kind == kKindFloat)
    run<TS, TD, C, HMode::Fma>(pSrc, srcStep, pDst, dstStep, roi.width, roi.height, rule, bval, spec, pBuffer);
  else if constexpr (std::is_same_v<TS, uint8_t>)
    run<TS, TD, C, HMode::FmaScaled>(pSrc, srcStep, pDst, dstStep, roi.width, roi.height, rule, bval, spec, pBuffer);
  else if constexpr (std::is_same_v<TS, int16_t>) {
    // With every |r_i| <= 512 each 16s product is at most 2^24 and exact in float, so
    // the fused form gives the bits of "round the product, then add".
    bool exactProducts = true;
    for (int i = 0; i < spec.kW; ++i) exactProducts = exactProducts && std::abs(int32_t(spec.rowI[i])) <= 512;
    if (exactProducts)
      run<TS, TD, C, HMode::FmaScaled>(pSrc, srcStep, pDst, dstStep, roi.width, roi.height, rule, bval, spec, pBuffer);
    else
      run<TS, TD, C, HMode::MulAddScaled>(pSrc, srcStep, pDst, dstStep, roi.width, roi.height, rule, bval, spec,
                                          pBuffer);
  }
  return oruStatusOk;
}

}  // namespace oru::sep

using namespace oru;
using namespace oru::sep;

ORU_EXPORT OruStatus oruiFilterSeparableGetSpecSize(RoiSize kernelSize, DataType kernelType, int32_t numChannels,
                                                   int32_t* pSpecSize) {
  ORU_CHECK(checkPointers(pSpecSize));
  ORU_CHECK(checkRoi(kernelSize));
  int64_t size = 0;
  ORU_CHECK(specSize(kernelSize, kernelType, numChannels, &size));
  ORU_CHECK(checkSizeResult(size));
  *pSpecSize = int32_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiFilterSeparableGetSpecSize_L(RoiSize kernelSize, DataType kernelType, int32_t numChannels,
                                                     int32_t* pSpecSize) {
  ORU_CHECK(checkRoi(kernelSize));
  ORU_CHECK(checkPointers(pSpecSize));
  int64_t size = 0;
  ORU_CHECK(specSize(kernelSize, kernelType, numChannels, &size));
  ORU_CHECK(checkSizeResult(size));
  *pSpecSize = int32_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiFilterSeparableGetBufferSize(RoiSize roiSize, RoiSize kernelSize, DataType dataType,
                                                     DataType kernelType, int32_t numChannels, int32_t* pBufferSize) {
  ORU_CHECK(checkPointers(pBufferSize));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkRoi(kernelSize));
  __int128 size = 0;
  ORU_CHECK(bufferSize(roiSize.width, kernelSize, dataType, kernelType, numChannels, &size));
  // A size above 0x7fffffff is reported, not wrapped to its low 32 bits.
  if (size > kMax32) return oruStatusSizeOverflow;
  *pBufferSize = int32_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiFilterSeparableGetBufferSize_L(RoiSizeL roiSize, RoiSize kernelSize, DataType dataType,
                                                       DataType kernelType, int32_t numChannels,
                                                       int64_t* pBufferSize) {
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkRoi(kernelSize));
  ORU_CHECK(checkPointers(pBufferSize));
  __int128 size = 0;
  ORU_CHECK(bufferSize(roiSize.width, kernelSize, dataType, kernelType, numChannels, &size));
  if (size > INT64_MAX) return oruStatusSizeOverflow;
  *pBufferSize = int64_t(size);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiFilterSeparableInit_16s(const Oru16s* pRowKernel, const Oru16s* pColumnKernel,
                                                RoiSize kernelSize, int32_t divisor, int32_t fifthArgument,
                                                DataType dataType, int32_t numChannels, SeparableFilterSpec* pSpec) {
  return init16s(pRowKernel, pColumnKernel, kernelSize, divisor, fifthArgument, dataType, numChannels, pSpec);
}
ORU_EXPORT OruStatus oruiFilterSeparableInit_16s_L(const Oru16s* pRowKernel, const Oru16s* pColumnKernel,
                                                  RoiSize kernelSize, int32_t divisor, int32_t fifthArgument,
                                                  DataType dataType, int32_t numChannels, SeparableFilterSpec* pSpec) {
  return init16s(pRowKernel, pColumnKernel, kernelSize, divisor, fifthArgument, dataType, numChannels, pSpec);
}
ORU_EXPORT OruStatus oruiFilterSeparableInit_32f(const Oru32f* pRowKernel, const Oru32f* pColumnKernel,
                                                RoiSize kernelSize, DataType dataType, int32_t numChannels,
                                                SeparableFilterSpec* pSpec) {
  return init32f(pRowKernel, pColumnKernel, kernelSize, dataType, numChannels, pSpec);
}
ORU_EXPORT OruStatus oruiFilterSeparableInit_32f_L(const Oru32f* pRowKernel, const Oru32f* pColumnKernel,
                                                  RoiSize kernelSize, DataType dataType, int32_t numChannels,
                                                  SeparableFilterSpec* pSpec) {
  return init32f(pRowKernel, pColumnKernel, kernelSize, dataType, numChannels, pSpec);
}

template <class T>
const T* borderValues(const T& value) { return &value; }
template <class T>
const T* borderValues(const T* values) { return values; }

// The 30 filter members: C1 takes the border value by value, C3/C4 by pointer.
#define ORU_SEPARABLE_MEMBER(suffix, TS, TD, C)                                                                  \
  ORU_EXPORT OruStatus oruiFilterSeparable_##suffix(const TS* pSrc, int32_t srcStep, TD* pDst, int32_t dstStep,  \
                                                    RoiSize roiSize, BorderType borderType,                     \
                                                    std::conditional_t<C == 1, TS, const TS*> borderValue,     \
                                                    const SeparableFilterSpec* pSpec, Oru8u* pBuffer) {        \
    return filter<TS, TD, C>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, borderValues(borderValue), pSpec, pBuffer);         \
  }                                                                                                             \
  ORU_EXPORT OruStatus oruiFilterSeparable_##suffix##_L(const TS* pSrc, int64_t srcStep, TD* pDst,              \
                                                        int64_t dstStep, RoiSizeL roiSize, BorderType borderType, \
                                                        std::conditional_t<C == 1, TS, const TS*> borderValue, \
                                                        const SeparableFilterSpec* pSpec, Oru8u* pBuffer) {    \
    return filter<TS, TD, C>(pSrc, srcStep, pDst, dstStep, roiSize, borderType, borderValues(borderValue), pSpec, pBuffer);         \
  }

#define ORU_SEPARABLE_LAYOUTS(t, TS, TD)      \
  ORU_SEPARABLE_MEMBER(t##_C1R, TS, TD, 1) \
  ORU_SEPARABLE_MEMBER(t##_C3R, TS, TD, 3) \
  ORU_SEPARABLE_MEMBER(t##_C4R, TS, TD, 4)

ORU_SEPARABLE_LAYOUTS(8u, Oru8u, Oru8u)
ORU_SEPARABLE_LAYOUTS(8u16s, Oru8u, Oru16s)
ORU_SEPARABLE_LAYOUTS(16s, Oru16s, Oru16s)
ORU_SEPARABLE_LAYOUTS(16u, Oru16u, Oru16u)
ORU_SEPARABLE_LAYOUTS(32f, Oru32f, Oru32f)
