// Pieces shared by the erosion/dilation and composite entries: size formulas, the
// family's border and 1-bit step checks, and the runners that turn a validated call
// into kernel work.
#pragma once

#include <orucv/core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/border.hpp"
#include "core/check.hpp"
#include "morph/morph_bits.hpp"
#include "morph/morph_element.hpp"
#include "morph/morph_flat.hpp"

namespace oru::morph {

// Size arithmetic is done in 128 bits so that no mask or ROI size can wrap it.
using i128 = __int128;

constexpr i128 roundUp32(i128 v) { return (v + 31) / 32 * 32; }

// Element type code of the size formulas: bytes per element, 0 for packed bits.
struct Layout {
  i128 elem;  // 0 = 1-bit
  i128 channels;
};

// Spec bytes of erosion/dilation (32-bit generation).
constexpr i128 borderSpecSize(i128 mw, i128 mh, bool bits) {
  if (bits) return 3 * ((mw * mh + 15) / 16 * 16) + 144;
  return ((mw | 1) * 5 + 4) * (mh | 1) + 136;
}

// Work-buffer bytes of erosion/dilation: the bordered-copy area and the row workspace.
constexpr i128 borderBufferSize(i128 W, i128 H, i128 mw, i128 mh, Layout l) {
  const i128 pw = mw | 1, ph = mh | 1, rx = mw >> 1, ry = mh >> 1;
  if (l.elem == 0) {
    const i128 planes = 2 * mh * (((W + mw) * 4 + 15) / 16 * 16) + 16;
    return std::max(planes, bitWorkBytes<i128>(W, pw, ph));
  }
  i128 area;
  if (pw >= W || ph >= H) {
    area = (W + 2 * rx) * (H + 2 * ry);
  } else {
    area = 0;
    if (rx > 0) area = std::max(area, 3 * rx * (H + 2 * ry));
    if (ry > 0) area = std::max(area, 3 * ry * (W + 2 * rx));
  }
  return roundUp32(area * l.elem * l.channels) + 64 + flatWorkBytes<i128>(W, H, pw, ph, l.elem, l.channels);
}

// Composite spec and buffer bytes: two element analyses, then the intermediate image
// (row size rounded to 32 bytes) after one stage's buffer.
constexpr i128 advSpecSize(i128 mw, i128 mh, bool bits) {
  return (mw | 1) * (mh | 1) + 2 * borderSpecSize(mw, mh, bits) + 64;
}
constexpr i128 advRowBytes(i128 W, i128 mw, Layout l) {
  return roundUp32((l.elem == 0 ? 1 : l.elem) * l.channels * (W + (mw & ~i128(1))));
}
constexpr i128 advBufferSize(i128 W, i128 H, i128 mw, i128 mh, Layout l) {
  return (H + (mh & ~i128(1))) * advRowBytes(W, mw, l) + 2 * borderBufferSize(W, H, mw, mh, l);
}

// Writes a size query's result if it fits its output type.
template <class Out>
inline OruStatus putSize(i128 v, Out* out) {
  constexpr i128 limit = sizeof(Out) == 4 ? i128(kMax32) : i128(INT64_MAX);
  if (v < 0 || v > limit) return oruStatusSizeOverflow;
  *out = Out(v);
  return oruStatusOk;
}

// Border of the single-stage 32-bit entries: exactly 240, or a rule 1, 3, 5, 6 with any
// memory flags (stage-1 bits are not read). 1-bit images have no mirror rule.
inline OruStatus checkBorderSingle(uint32_t border, bool bits) {
  if (border > 4095) return oruStatusBadBorder;
  const uint32_t type = border & kBorderTypeMask;
  if (border != oruBorderMemAll && !isMorphBaseType(type)) return oruStatusBadBorder;
  if (bits && type == oruBorderMirror) return oruStatusBadBorder;
  return oruStatusOk;
}

// The _L entries fold the stage-1 flags onto the memory flags first.
inline uint32_t foldStage1(uint32_t border) { return (border & 0xFFu) | ((border >> 4) & kBorderMemFlags); }
inline OruStatus checkBorderSingleL(uint32_t border, bool bits) {
  if (border > 4095) return oruStatusBadBorder;
  return checkBorderSingle(foldStage1(border), bits);
}

// Two-stage entries: the decoder of the composite specs; the gradient accepts only
// 240 or rules 1, 3, 6 below 256. On success *rule1 is the first stage's rule.
inline OruStatus checkBorderTwoStage(uint32_t border, bool gradient, bool bits, uint32_t* rule1) {
  if (gradient) {
    const uint32_t type = border & kBorderTypeMask;
    const bool ok = border == oruBorderMemAll ||
                    (border < 256 && (type == oruBorderReplicate || type == oruBorderMirror || type == oruBorderConstant));
    if (!ok) return oruStatusBadBorder;
    if (bits && type == oruBorderMirror) return oruStatusBadBorder;
    *rule1 = border & 0xFFu;
    return oruStatusOk;
  }
  uint32_t decoded = 0;
  ORU_CHECK(checkBorderMorphTwoStage(border, &decoded));
  if (bits && (decoded & kBorderTypeMask) == oruBorderMirror) return oruStatusBadBorder;
  *rule1 = decoded & 0xFFu;
  return oruStatusOk;
}

// 1-bit images: offsets >= 0, and each step covers the bytes a row spans from its
// starting bit.
inline OruStatus checkBitRoi(int64_t w, int64_t h, int64_t srcOff, int64_t dstOff) {
  ORU_CHECK(checkRoi(w, h));
  return (srcOff >= 0 && dstOff >= 0) ? oruStatusOk : oruStatusBadSize;
}
inline OruStatus checkBitSteps(int64_t w, int64_t srcOff, int64_t srcStep, int64_t dstOff, int64_t dstStep) {
  const bool ok = srcStep >= ((srcOff & 7) + w + 7) / 8 && dstStep >= ((dstOff & 7) + w + 7) / 8;
  return ok ? oruStatusOk : oruStatusBadStep;
}

// _L members: sizes and steps for 32-bit kernel indices (-6 / -16; the 16-bit members
// report them as overflow).
template <class T>
inline OruStatus checkIndexL(RoiSizeL roi, int64_t srcStep, int64_t dstStep) {
  if constexpr (sizeof(T) == 2) {
    const bool ok = roi.width <= kMax32 - 1 && roi.height <= kMax32 - 1 && srcStep <= kMax32 - 1 && dstStep <= kMax32 - 1;
    return ok ? oruStatusOk : oruStatusSizeOverflow;
  } else {
    ORU_CHECK(checkIndex32Size(roi));
    return checkIndex32Step(srcStep, dstStep);
  }
}

// The call's ROI must not exceed the one the spec (and so its buffer) was sized for.
inline OruStatus checkSpecRoi(const Element& e, int64_t w, int64_t h) {
  return (w <= e.roiW && h <= e.roiH) ? oruStatusOk : oruStatusBadSize;
}

// A stage's rule from a border value (type and memory flags): neutral becomes the
// constant rule with the operation's extreme.
template <class T, bool Max>
inline BorderRule stageRule(uint32_t border, const T* value, int C, T* vals) {
  BorderRule rule = BorderRule::decode(border);
  if (rule.type == oruBorderNeutral) {
    rule.type = oruBorderConstant;
    for (int c = 0; c < C; ++c) vals[c] = Ext<T, Max>::neutral();
  } else if (rule.type == oruBorderConstant) {
    for (int c = 0; c < C; ++c) vals[c] = value[c];
  }
  return rule;
}

template <class T, bool Max, class Sink>
inline void runFlat(const T* src, ptrdiff_t sstep, Sink& sink, int64_t W, int64_t H, int C, uint32_t border,
                    const T* value, const Element& e, uint8_t* buffer) {
  T vals[4] = {};
  const BorderRule rule = stageRule<T, Max>(border, value, C, vals);
  Flat<T, Max>::apply(src, sstep, sink, W, H, C, rule, vals, e, buffer);
}

template <bool Max>
inline void runBits(const BitImage& src, BitSink& sink, int64_t W, int64_t H, uint32_t border, int value,
                    const Element& e, uint8_t* buffer) {
  BorderRule rule = BorderRule::decode(border);
  if (rule.type == oruBorderNeutral) {
    rule.type = oruBorderConstant;
    value = Max ? 0 : 1;
  }
  Bits<Max>::apply(src, sink, W, H, rule, value, e, buffer);
}

}  // namespace oru::morph
