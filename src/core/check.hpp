// Argument checks shared by every entry. Each check returns its own status; an entry
// is the ordered list of its checks (ORU_CHECK returns the first failure).
//
// All size and step arithmetic is done in 64 bits so that no product wraps.
#pragma once

#include <orucv/core.h>

#include <cstddef>
#include <cstdint>

#define ORU_CHECK(expr)                                  \
  do {                                                   \
    const OruStatus oru_check_status_ = (expr);          \
    if (oru_check_status_ != oruStatusOk) return oru_check_status_; \
  } while (0)

#define ORU_EXPORT extern "C" ORUCV_API

namespace oru {

constexpr int64_t kMax32 = 0x7fffffff;

// 1. Pointers: every required pointer is non-null.
template <class... P>
constexpr OruStatus checkPointers(const P*... ptrs) {
  return ((ptrs != nullptr) && ...) ? oruStatusOk : oruStatusNullPointer;
}

// 2. ROI width and height >= 1.
constexpr OruStatus checkRoi(int64_t width, int64_t height) {
  return (width >= 1 && height >= 1) ? oruStatusOk : oruStatusBadSize;
}
constexpr OruStatus checkRoi(RoiSize r) { return checkRoi(r.width, r.height); }
constexpr OruStatus checkRoi(RoiSizeL r) { return checkRoi(r.width, r.height); }

// 3. _L entries: width, height and every step fit in a signed 32-bit integer.
template <class... S>
constexpr OruStatus checkFits32(RoiSizeL r, S... steps) {
  const bool ok = r.width <= kMax32 && r.height <= kMax32 && ((int64_t(steps) <= kMax32) && ...);
  return ok ? oruStatusOk : oruStatusSizeOverflow;
}

// 4. Each step >= the ROI row in bytes (signed compare: a negative step fails).
template <class... S>
constexpr OruStatus checkStep(int64_t rowBytes, S... steps) {
  return ((int64_t(steps) >= rowBytes) && ...) ? oruStatusOk : oruStatusBadStep;
}
// Row bytes of `width` pixels of `channels` elements of `elemSize` bytes.
constexpr int64_t rowBytes(int64_t width, int64_t channels, int64_t elemSize) {
  return width * channels * elemSize;
}
template <class T, int C = 1, class... S>
constexpr OruStatus checkStepFor(int64_t width, S... steps) {
  return checkStep(rowBytes(width, C, int64_t(sizeof(T))), steps...);
}

// 5. Each step is a multiple of the element size.
template <class... S>
constexpr OruStatus checkStepMultiple(int64_t elemSize, S... steps) {
  return ((int64_t(steps) % elemSize == 0) && ...) ? oruStatusOk : oruStatusStepNotMultiple;
}
template <class T, class... S>
constexpr OruStatus checkStepMultipleFor(S... steps) {
  return checkStepMultiple(int64_t(sizeof(T)), steps...);
}

// 9. _L kernels with 32-bit indices: sizes and steps at most 0x7ffffffe.
constexpr OruStatus checkIndex32Size(RoiSizeL r) {
  return (r.width <= kMax32 - 1 && r.height <= kMax32 - 1) ? oruStatusOk : oruStatusBadSize;
}
template <class... S>
constexpr OruStatus checkIndex32Step(S... steps) {
  return ((int64_t(steps) <= kMax32 - 1) && ...) ? oruStatusOk : oruStatusBadStep;
}

// In-place refusal.
constexpr OruStatus checkNotInPlace(const void* src, const void* dst) {
  return src == dst ? oruStatusInPlaceNotSupported : oruStatusOk;
}

// A size query result that must fit a signed 32-bit integer.
constexpr OruStatus checkSizeResult(int64_t bytes) {
  return (bytes >= 0 && bytes <= kMax32) ? oruStatusOk : oruStatusSizeOverflow;
}

// DataType membership as a bit set over ror(value - 1, 1): 1 -> 0, 5 -> 2, 7 -> 3,
// 11 -> 5, 13 -> 6, 19 -> 9. Even values rotate to >= 2^31 and always fail.
constexpr uint32_t dataTypeBit(DataType t) {
  const uint32_t v = uint32_t(t) - 1u;
  const uint32_t r = (v >> 1) | (v << 31);
  return r < 32 ? (1u << r) : 0u;
}
template <DataType... Accepted>
constexpr OruStatus checkDataType(DataType t) {
  constexpr uint32_t set = (dataTypeBit(Accepted) | ...);
  return (dataTypeBit(t) & set) ? oruStatusOk : oruStatusBadDataType;
}
constexpr int64_t dataTypeSize(DataType t) {
  switch (t) {
    case oruType8u: return 1;
    case oruType16u:
    case oruType16s: return 2;
    case oruType32s:
    case oruType32f: return 4;
    case oruType64f: return 8;
    default: return 0;
  }
}

}  // namespace oru
