// Plain scalar flat morphology: for every pixel and channel, the minimum (erosion) or
// maximum (dilation) over the set mask positions, each outside pixel fetched through
// the library's border rule. Slow and obvious; every kernel is compared with it.
#pragma once

#include <orucv/core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/border.hpp"

namespace morphref {

// A mask with its size.
struct Mask {
  int w = 1, h = 1;
  std::vector<uint8_t> bytes{1};
  Mask() = default;
  Mask(int w_, int h_, std::vector<uint8_t> b) : w(w_), h(h_), bytes(std::move(b)) {}
  static Mask full(int w, int h) { return Mask(w, h, std::vector<uint8_t>(size_t(w) * h, 1)); }
  static Mask parse(int w, int h, const char* rows) {
    Mask m(w, h, std::vector<uint8_t>(size_t(w) * h));
    for (int i = 0; i < w * h; ++i) m.bytes[i] = rows[i] == '1' ? 1 : 0;
    return m;
  }
  // Turned by 180 degrees: byte i moves to n - 1 - i.
  Mask rotated() const {
    Mask m = *this;
    std::reverse(m.bytes.begin(), m.bytes.end());
    return m;
  }
  RoiSize size() const { return RoiSize{w, h}; }
};

inline Mask cross3() { return Mask::parse(3, 3, "010111010"); }
inline Mask diamond5() { return Mask::parse(5, 5, "0010001110111110111000100"); }
inline Mask octagon7() {
  return Mask::parse(7, 7, "0001000011111001111101111111011111001111100001000");
}

// Random mask: sizes 1..maxSize, random bytes (any nonzero value counts), sometimes full,
// empty, a single position or a built-in shape.
inline Mask randomMask(std::mt19937& rng, int maxSize = 9) {
  std::uniform_int_distribution<int> size(1, maxSize), kind(0, 9), byte(0, 255);
  const int k = kind(rng);
  if (k == 0) return cross3();
  if (k == 1) return diamond5();
  if (k == 2) return octagon7();
  const int w = size(rng), h = size(rng);
  if (k == 3) return Mask::full(w, h);
  Mask m(w, h, std::vector<uint8_t>(size_t(w) * h, 0));
  if (k == 4) return m;  // empty
  if (k == 5) {
    m.bytes[std::uniform_int_distribution<int>(0, w * h - 1)(rng)] = uint8_t(1 + byte(rng) % 255);
    return m;
  }
  for (auto& b : m.bytes) b = (byte(rng) & 1) ? uint8_t(1 + byte(rng) % 255) : 0;
  return m;
}

// src points at the ROI origin of an image whose memory around the ROI is readable
// where rule says so. value: C border values for the constant rule (the caller turns
// the neutral rule into constant with the right extreme).
template <class T>
std::vector<T> morph(const T* src, ptrdiff_t step, int W, int H, int C, const Mask& mask, oru::BorderRule rule,
                     const T* value, bool dilate) {
  std::vector<T> out(size_t(W) * H * C);
  const int ax = (mask.w - 1) / 2, ay = (mask.h - 1) / 2;
  auto pixel = [&](int64_t x, int64_t y, int c) -> T {
    const int64_t my = oru::mapBorderRow(y, H, rule);
    const int64_t mx = oru::mapBorderCol(x, W, rule);
    if (my == oru::kBorderConstantIndex || mx == oru::kBorderConstantIndex) return value[c];
    const T* row = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + my * step);
    return row[mx * C + c];
  };
  const bool any = std::any_of(mask.bytes.begin(), mask.bytes.end(), [](uint8_t b) { return b != 0; });
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < C; ++c) {
        T r = pixel(x, y, c);
        if (any) {
          bool first = true;
          for (int j = 0; j < mask.h; ++j)
            for (int i = 0; i < mask.w; ++i) {
              if (!mask.bytes[size_t(j) * mask.w + i]) continue;
              const T v = pixel(x + i - ax, y + j - ay, c);
              r = first ? v : (dilate ? std::max(r, v) : std::min(r, v));
              first = false;
            }
        }
        out[(size_t(y) * W + x) * C + c] = r;
      }
  return out;
}

// The neutral border value of an operation on a type.
template <class T>
T neutral(bool dilate) {
  return dilate ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
}

// Stage rule: the neutral rule becomes constant with the extreme; else the given values.
template <class T>
oru::BorderRule resolve(uint32_t border, bool dilate, const T* given, int C, T* vals, T neutralMin, T neutralMax) {
  oru::BorderRule r = oru::BorderRule::decode(border & 0xFF);
  for (int c = 0; c < C; ++c) vals[c] = given ? given[c] : T(0);
  if (r.type == oruBorderNeutral) {
    r.type = oruBorderConstant;
    for (int c = 0; c < C; ++c) vals[c] = dilate ? neutralMin : neutralMax;
  }
  return r;
}

// Composite operations on packed reference images (step = W * C elements).
enum class Op { Open, Close, Tophat, Blackhat, Gradient };

template <class T>
T diff(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) return a - b;
  else return T(std::clamp<int64_t>(int64_t(a) - int64_t(b), 0, std::numeric_limits<T>::max()));
}

// border: the caller's value; value: C values for the constant rule; neutral extremes given.
template <class T>
std::vector<T> composite(Op op, const T* src, ptrdiff_t step, int W, int H, int C, const Mask& mask,
                         const Mask& second, uint32_t border, const T* value, T lo, T hi) {
  T v1[4], v2[4];
  const uint32_t type = border & 0xF;
  const bool base = type == 1 || type == 3 || type == 5 || type == 6;
  const uint32_t border2 = base ? type : uint32_t(oruBorderNeutral);
  const ptrdiff_t packed = ptrdiff_t(W) * C * sizeof(T);
  auto srcAt = [&](size_t i) {
    const size_t y = i / (size_t(W) * C), r = i % (size_t(W) * C);
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + y * step)[r];
  };
  std::vector<T> out;
  if (op == Op::Gradient) {
    auto d = morph(src, step, W, H, C, mask, resolve(border, true, value, C, v1, lo, hi), v1, true);
    auto e = morph(src, step, W, H, C, mask, resolve(border, false, value, C, v2, lo, hi), v2, false);
    out.resize(d.size());
    for (size_t i = 0; i < d.size(); ++i) out[i] = diff(d[i], e[i]);
    return out;
  }
  const bool dil1 = op == Op::Close || op == Op::Blackhat;
  auto I = morph(src, step, W, H, C, mask, resolve(border, dil1, value, C, v1, lo, hi), v1, dil1);
  out = morph(I.data(), packed, W, H, C, second, resolve(border2, !dil1, value, C, v2, lo, hi), v2, !dil1);
  if (op == Op::Tophat)
    for (size_t i = 0; i < out.size(); ++i) out[i] = diff(srcAt(i), out[i]);
  if (op == Op::Blackhat)
    for (size_t i = 0; i < out.size(); ++i) out[i] = diff(out[i], srcAt(i));
  return out;
}

}  // namespace morphref
