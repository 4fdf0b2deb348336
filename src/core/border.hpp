// Border types: the two validators (filter family, morphology family) and the one
// rule that maps a coordinate outside the ROI to the pixel an operation reads.
#pragma once

#include <orucv/core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru {

constexpr uint32_t kBorderTypeMask = 0xF;
constexpr uint32_t kBorderMemFlags = 0xF0;
constexpr uint32_t kBorderStage1Flags = 0xF00;

// Filter family: value <= 255; accepted if 240, type 6, or type 1/3 (value & 13 == 1),
// with any combination of the memory flags.
constexpr OruStatus checkBorderFilter(uint32_t border) {
  if (border > 255) return oruStatusBadBorder;
  if (border == oruBorderMemAll) return oruStatusOk;
  if ((border & kBorderTypeMask) == oruBorderConstant) return oruStatusOk;
  if ((border & 13u) == 1u) return oruStatusOk;
  return oruStatusBadBorder;
}

constexpr bool isMorphBaseType(uint32_t type) {
  return type == oruBorderReplicate || type == oruBorderMirror || type == oruBorderNeutral ||
         type == oruBorderConstant;
}

// Single-stage morphology: fold each stage-1 flag into its memory flag first; types
// 1, 3, 5, 6 take any flags, any other type needs all four (folded) memory flags.
// On success *folded (if given) receives the border with stage-1 flags folded in.
constexpr OruStatus checkBorderMorph(uint32_t border, uint32_t* folded = nullptr) {
  if (border > 4095) return oruStatusBadBorder;
  const uint32_t type = border & kBorderTypeMask;
  const uint32_t mem = (border & kBorderMemFlags) | ((border & kBorderStage1Flags) >> 4);
  if (!isMorphBaseType(type) && mem != kBorderMemFlags) return oruStatusBadBorder;
  if (folded) *folded = type | mem;
  return oruStatusOk;
}

// Two-stage morphology objects: types 1, 3, 5, 6 take any flags; any other type needs
// the four memory flags and no stage-1 flag without its partner, and becomes type 5.
constexpr OruStatus checkBorderMorphTwoStage(uint32_t border, uint32_t* decoded = nullptr) {
  if (border > 4095) return oruStatusBadBorder;
  uint32_t type = border & kBorderTypeMask;
  const uint32_t mem = border & kBorderMemFlags;
  const uint32_t stage1 = border & kBorderStage1Flags;
  if (!isMorphBaseType(type)) {
    if (mem != kBorderMemFlags || ((stage1 >> 4) & ~mem) != 0) return oruStatusBadBorder;
    type = oruBorderNeutral;
  }
  if (decoded) *decoded = type | mem | stage1;
  return oruStatusOk;
}

// A decoded border: the rule and which sides exist in memory.
struct BorderRule {
  uint32_t type = oruBorderReplicate;
  bool memTop = false, memBottom = false, memLeft = false, memRight = false;

  static constexpr BorderRule decode(uint32_t border) {
    BorderRule r;
    r.type = border & kBorderTypeMask;
    r.memTop = border & oruBorderMemTop;
    r.memBottom = border & oruBorderMemBottom;
    r.memLeft = border & oruBorderMemLeft;
    r.memRight = border & oruBorderMemRight;
    return r;
  }
};

// Marks a coordinate whose pixel is the border value rather than a pixel in memory.
constexpr int64_t kBorderConstantIndex = INT64_MIN;

// Maps coordinate v on an axis of n pixels (0 <= v < n is inside) to the coordinate
// that is read, or kBorderConstantIndex. memLo/memHi: the side before 0 / after n-1
// exists in memory and is read as is. Mirror reflects repeatedly (period 2n - 2;
// n == 1 maps everything to 0); a first reflection that lands beyond the opposite
// edge is read there when that side is in memory.
constexpr int64_t mapBorderCoord(int64_t v, int64_t n, uint32_t type, bool memLo, bool memHi) {
  if (v >= 0 && v < n) return v;
  if ((v < 0 && memLo) || (v >= n && memHi)) return v;
  switch (type) {
    case oruBorderMirror: {
      if (n == 1) return 0;
      const int64_t r = v < 0 ? -v : 2 * (n - 1) - v;  // first reflection
      if (r >= 0 && r < n) return r;
      if ((r < 0 && memLo) || (r >= n && memHi)) return r;
      const int64_t period = 2 * n - 2;
      int64_t m = r % period;
      if (m < 0) m += period;
      return m < n ? m : period - m;
    }
    case oruBorderMirrorRepeat: {
      const int64_t r = v < 0 ? -v - 1 : 2 * n - 1 - v;
      if (r >= 0 && r < n) return r;
      if ((r < 0 && memLo) || (r >= n && memHi)) return r;
      return r < 0 ? 0 : n - 1;
    }
    case oruBorderConstant:
    case oruBorderNeutral:  // callers turn neutral into constant with the type's extreme
      return kBorderConstantIndex;
    default:  // replicate (other types are only valid with every side in memory)
      return v < 0 ? 0 : n - 1;
  }
}

constexpr int64_t mapBorderRow(int64_t y, int64_t height, const BorderRule& b) {
  return mapBorderCoord(y, height, b.type, b.memTop, b.memBottom);
}
constexpr int64_t mapBorderCol(int64_t x, int64_t width, const BorderRule& b) {
  return mapBorderCoord(x, width, b.type, b.memLeft, b.memRight);
}

// Pointer to the row read for row y of an image (roi = first ROI pixel), or nullptr
// when the row is the border value.
template <class T>
inline const T* borderRowPointer(const T* roi, ptrdiff_t step, int64_t y, int64_t height,
                                 const BorderRule& b) {
  const int64_t my = mapBorderRow(y, height, b);
  if (my == kBorderConstantIndex) return nullptr;
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(roi) + my * step);
}

// Builds one bordered row of (left + width + right) pixels of C channels into out:
// out[(i + left) * C + c] is the pixel at column i (-left <= i < width + right) of `row`
// (which points at column 0 of a row in memory, or is nullptr for a constant row).
// `value` gives the border value per channel.
template <class T>
inline void buildBorderedRow(const T* row, int64_t width, int channels, int64_t left, int64_t right,
                             const BorderRule& b, const T* value, T* out) {
  const int64_t total = left + width + right;
  if (!row) {
    for (int64_t i = 0; i < total; ++i)
      for (int c = 0; c < channels; ++c) out[i * channels + c] = value[c];
    return;
  }
  auto outside = [&](int64_t x, T* o) {
    const int64_t mx = mapBorderCol(x, width, b);
    if (mx == kBorderConstantIndex)
      for (int c = 0; c < channels; ++c) o[c] = value[c];
    else
      for (int c = 0; c < channels; ++c) o[c] = row[mx * channels + c];
  };
  for (int64_t x = -left; x < 0; ++x) outside(x, out + (x + left) * channels);
  std::memcpy(out + left * channels, row, size_t(width) * channels * sizeof(T));
  for (int64_t x = width; x < width + right; ++x) outside(x, out + (x + left) * channels);
}

}  // namespace oru
