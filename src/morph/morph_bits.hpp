// Flat erosion (AND) and dilation (OR) of packed 1-bit images, 64 pixels per word.
//
// Each source row the element touches is unpacked once into an aligned bit row that
// already holds its left and right border bits (a ring keeps the rows the element
// spans); the element's row groups are then combined word-wise and each run is an
// AND/OR of shifted copies (by doubling for long runs), as in the multi-bit kernels.
// Only the bytes holding ROI bits are read or written; destination bits outside the
// ROI keep their values.
#pragma once

#include <orucv/core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/border.hpp"
#include "morph/morph_element.hpp"

namespace oru::morph {

// Words of one bit row covering W pixels plus the element's footprint, with zeroed
// padding so shifted reads stay inside the array.
template <class I = int64_t>
constexpr I bitRowWords(I width, I padW) {
  return (width + padW + 62) / 64 + (padW + 63) / 64 + 2;
}
template <class I = int64_t>
constexpr I bitWorkBytes(I width, I padW, I padH) {
  return planBytes<I>(padW, padH) + (padH + 6) * bitRowWords<I>(width, padW) * 8 + 128;
}

// Bits [s, s + 64) of a bit array.
inline uint64_t bitsAt(const uint64_t* a, int64_t s) {
  const int64_t q = s >> 6;
  const int r = int(s & 63);
  return r ? (a[q] >> r) | (a[q + 1] << (64 - r)) : a[q];
}

inline int bitOf(const uint8_t* base, int64_t bit) { return (base[bit >> 3] >> (bit & 7)) & 1; }

// out bit i = bit (q0 + i) of base, for i < n; only bytes [bLo, bHi] are read, the
// others count as zero (q0 and bLo may be negative when memory before base is readable).
inline void extractBits(const uint8_t* base, int64_t q0, int64_t n, uint64_t* out, int64_t bLo, int64_t bHi) {
  const int64_t words = (n + 63) / 64;
  for (int64_t k = 0; k < words; ++k) {
    const int64_t s = q0 + 64 * k;
    const int64_t sb = s >> 3;
    const int sh = int(s - sb * 8);
    uint64_t lo = 0, hi = 0;
    if (sb >= bLo && sb + 8 <= bHi) {
      std::memcpy(&lo, base + sb, 8);
      hi = base[sb + 8];
    } else {
      for (int j = 0; j < 8; ++j)
        if (sb + j >= bLo && sb + j <= bHi) lo |= uint64_t(base[sb + j]) << (8 * j);
      if (sb + 8 >= bLo && sb + 8 <= bHi) hi = base[sb + 8];
    }
    out[k] = sh ? (lo >> sh) | (hi << (64 - sh)) : lo;
  }
  if (n & 63) out[words - 1] &= (uint64_t(1) << (n & 63)) - 1;
}
inline void extractBits(const uint8_t* base, int64_t q0, int64_t n, uint64_t* out) {
  extractBits(base, q0, n, out, q0 >> 3, (q0 + n - 1) >> 3);
}

// Writes bits [0, W) of `bits` to a destination row at bit offset dOff (0..7); the
// other bits of the first and last byte are kept. `tmp` holds (dOff + W + 63) / 64 words.
inline void writeBits(const uint64_t* bits, int64_t W, int dOff, uint8_t* dst, uint64_t* tmp) {
  const int64_t nb = (dOff + W + 7) / 8;
  const int64_t nwd = (nb + 7) / 8;
  for (int64_t m = 0; m < nwd; ++m) {
    uint64_t v = bits[m] << dOff;
    if (dOff && m > 0) v |= bits[m - 1] >> (64 - dOff);
    tmp[m] = v;
  }
  const uint8_t* tb = reinterpret_cast<const uint8_t*>(tmp);
  const int endBits = int((dOff + W) - 8 * (nb - 1));  // 1..8 ROI bits in the last byte
  const uint8_t lastMask = uint8_t((1u << endBits) - 1u);
  const uint8_t firstMask = uint8_t(0xFFu << dOff);
  if (nb == 1) {
    const uint8_t m = firstMask & lastMask;
    dst[0] = uint8_t((dst[0] & ~m) | (tb[0] & m));
    return;
  }
  dst[0] = uint8_t((dst[0] & ~firstMask) | (tb[0] & firstMask));
  if (nb > 2) std::memcpy(dst + 1, tb + 1, size_t(nb - 2));
  dst[nb - 1] = uint8_t((dst[nb - 1] & ~lastMask) | (tb[nb - 1] & lastMask));
}

// A 1-bit image: byte pointer of row 0 with the bit offset reduced to 0..7.
struct BitImage {
  const uint8_t* data;
  ptrdiff_t step;
  int off;
  const uint8_t* row(int64_t y) const { return data + y * step; }
};
struct BitImageOut {
  uint8_t* data;
  ptrdiff_t step;
  int off;
  uint8_t* row(int64_t y) const { return data + y * step; }
};

// Receives finished rows: plain store, or a difference with another 1-bit image.
struct BitSink {
  BitImageOut dst;
  const BitImage* other = nullptr;  // when set: dst = other & ~result, or result & ~other
  bool resultFirst = false;
  uint64_t* otherBits = nullptr;  // workspace for the other image's row
  void emit(int64_t y, uint64_t* bits, int64_t W, uint64_t* tmp) {
    if (other) {
      const int64_t words = (W + 63) / 64;
      extractBits(other->row(y), other->off, W, otherBits);
      for (int64_t i = 0; i < words; ++i)
        bits[i] = resultFirst ? bits[i] & ~otherBits[i] : otherBits[i] & ~bits[i];
    }
    writeBits(bits, W, dst.off, dst.row(y), tmp);
  }
};

template <bool Max>
struct Bits {
  static uint64_t op(uint64_t a, uint64_t b) { return Max ? (a | b) : (a & b); }

  // Bit row of source row r: bit i is pixel (x0 + i), border bits included.
  static void buildRow(uint64_t* out, int64_t nbits, const BitImage& src, int64_t W, int64_t H, const BorderRule& rule,
                       int value, int64_t x0, int64_t r) {
    const int64_t valid = (nbits + 63) / 64;
    const int64_t my = mapBorderRow(r, H, rule);
    if (my == kBorderConstantIndex) {
      for (int64_t i = 0; i < valid; ++i) out[i] = value ? ~uint64_t(0) : 0;
      return;
    }
    const uint8_t* base = src.row(my);
    const int64_t xa = rule.memLeft ? x0 : std::max<int64_t>(x0, 0);
    const int64_t xb = rule.memRight ? x0 + nbits : std::min<int64_t>(x0 + nbits, W);
    // Bits of pixels [xa, xb) come from memory; the bytes around them are not read
    // and the border bits are set below.
    for (int64_t i = 0; i < valid; ++i) out[i] = 0;
    if (xb > xa) extractBits(base, src.off + x0, nbits, out, (src.off + xa) >> 3, (src.off + xb - 1) >> 3);
    auto setBit = [&](int64_t i, int b) {
      if (b) out[i >> 6] |= uint64_t(1) << (i & 63);
      else out[i >> 6] &= ~(uint64_t(1) << (i & 63));
    };
    auto outside = [&](int64_t x) {
      const int64_t mx = mapBorderCol(x, W, rule);
      return mx == kBorderConstantIndex ? value : bitOf(base, src.off + mx);
    };
    for (int64_t x = x0; x < xa; ++x) setBit(x - x0, outside(x));
    for (int64_t x = std::max(xb, x0); x < x0 + nbits; ++x) setBit(x - x0, outside(x));
  }

  // The whole call. value: the border value (0/1) after the neutral rewrite.
  static void apply(const BitImage& src, BitSink& sink, int64_t W, int64_t H, const BorderRule& rule, int value,
                    const Element& e, uint8_t* buffer) {
    const int64_t pw = e.padW, ph = e.padH;
    const int64_t nw = bitRowWords(W, pw);
    uint8_t* ws = alignUp(buffer, 64);
    Plan plan = buildPlan(e, ws);
    ws += roundUp8(planBytes(pw, ph));
    uint64_t* words = reinterpret_cast<uint64_t*>(ws);
    std::memset(words, 0, size_t((ph + 6) * nw * 8));
    uint64_t* ring = words;
    uint64_t* V = ring + ph * nw;
    uint64_t* T = V + nw;
    uint64_t* acc = T + nw;
    uint64_t* tmp = acc + nw;
    uint64_t* other = tmp + nw;
    sink.otherBits = other;

    if (e.isCopy()) {
      for (int64_t y = 0; y < H; ++y) {
        extractBits(src.row(y), src.off, W, acc);
        sink.emit(y, acc, W, tmp);
      }
      return;
    }
    const int64_t x0 = e.minX, nbits = W + e.maxX - e.minX;
    const int64_t eh = e.maxY - e.minY + 1;
    const int64_t valid = (nbits + 63) / 64, outWords = (W + 63) / 64;
    auto slot = [&](int64_t r) { return ring + ((r - e.minY) % eh) * nw; };
    for (int64_t r = e.minY; r < e.maxY; ++r) buildRow(slot(r), nbits, src, W, H, rule, value, x0, r);
    for (int64_t y = 0; y < H; ++y) {
      buildRow(slot(y + e.maxY), nbits, src, W, H, rule, value, x0, y + e.maxY);
      bool first = true;
      for (int64_t g = 0; g < plan.groups; ++g) {
        const Group& G = plan.group[g];
        const int64_t k = G.rowEnd - G.rowBegin;
        const uint64_t* v = slot(y + plan.rows[G.rowBegin]);
        if (k > 1) {
          for (int64_t i = 0; i < valid; ++i) V[i] = v[i];
          for (int64_t j = 1; j < k; ++j) {
            const uint64_t* u = slot(y + plan.rows[G.rowBegin + j]);
            for (int64_t i = 0; i < valid; ++i) V[i] = op(V[i], u[i]);
          }
          v = V;
        }
        for (int64_t rr = G.runBegin; rr < G.runEnd; ++rr) {
          const int64_t s = plan.runs[rr].a - x0, len = plan.runs[rr].len;
          const uint64_t* src2 = v;
          int64_t k2 = 1;
          if (len > 4) {
            while (k2 * 2 <= len) k2 *= 2;
            const uint64_t* from = v;
            for (int64_t w = 1; w * 2 <= k2; w *= 2) {
              for (int64_t i = 0; i < valid; ++i) T[i] = op(from[i], bitsAt(from, 64 * i + w));
              from = T;
            }
            src2 = T;
          }
          for (int64_t i = 0; i < outWords; ++i) {
            uint64_t rbits;
            if (len > 4) {
              rbits = op(bitsAt(src2, s + 64 * i), bitsAt(src2, s + 64 * i + len - k2));
            } else {
              rbits = bitsAt(src2, s + 64 * i);
              for (int64_t d = 1; d < len; ++d) rbits = op(rbits, bitsAt(src2, s + 64 * i + d));
            }
            acc[i] = first ? rbits : op(acc[i], rbits);
          }
          first = false;
        }
      }
      sink.emit(y, acc, W, tmp);
    }
  }

  static int64_t roundUp8(int64_t v) { return (v + 7) / 8 * 8; }
};

}  // namespace oru::morph
