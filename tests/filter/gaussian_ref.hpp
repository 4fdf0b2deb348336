// Plain scalar evaluation of the Gaussian filter, written from the definition for
// clarity, to compare the library with bit for bit.
#pragma once

#include <orucv/core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace orutest::gaussref {

// Half kernel w_r, ..., w_1, w_0 for an odd kernel size and sigma > 0.
inline std::vector<float> halfKernel(int kernelSize, float sigma) {
  const int r = kernelSize / 2;
  std::vector<float> h(size_t(r) + 1);
  const float q = 1.0f / (sigma * sigma);
  float sum = 0.0f;
  for (int i = r; i >= 1; --i) {
    h[size_t(r - i)] = std::exp(q * float(-i) * (0.5f * float(i)));
    sum = std::fma(2.0f, h[size_t(r - i)], sum);
  }
  h[size_t(r)] = 1.0f;
  sum = sum + 1.0f;
  const float inv = 1.0f / sum;
  for (float& w : h) w = w * inv;
  return h;
}

// Coordinate read for v on an axis of n pixels; `constant` set when the border value
// is used instead. Mirror reflects until inside, except that a reflection landing on
// a side that exists in memory is read there.
inline int64_t mapCoord(int64_t v, int64_t n, unsigned type, bool memLo, bool memHi, bool& constant) {
  constant = false;
  auto inMemory = [&](int64_t u) { return (u >= 0 && u < n) || (u < 0 && memLo) || (u >= n && memHi); };
  if (inMemory(v)) return v;
  if (type == oruBorderConstant) {
    constant = true;
    return 0;
  }
  if (type == oruBorderMirror) {
    if (n == 1) return 0;
    int64_t u = v < 0 ? -v : 2 * (n - 1) - v;
    if (inMemory(u)) return u;
    while (u < 0 || u >= n) u = u < 0 ? -u : 2 * (n - 1) - u;
    return u;
  }
  return v < 0 ? 0 : n - 1;  // replicate
}

template <class T>
T roundSaturate(float v) {
  if constexpr (std::is_floating_point_v<T>) {
    return v;
  } else {
    constexpr float lo = float(std::numeric_limits<T>::min()), hi = float(std::numeric_limits<T>::max());
    if (v >= hi) return std::numeric_limits<T>::max();
    if (v <= lo) return std::numeric_limits<T>::min();
    return T(std::nearbyint(v));
  }
}

// Filters the ROI at `roi` (step in bytes, pixels around it readable where the border
// flags say so) and returns the packed result (width * ch per row). A border with all
// four memory flags reads everything from memory.
template <class T>
std::vector<T> filter(const T* roi, int64_t step, int width, int height, int ch, unsigned border, const T* value,
                      const std::vector<float>& half) {
  const int r = int(half.size()) - 1;
  const bool all = (border & 0xF0u) == 0xF0u;
  const unsigned type = all ? 0u : (border & 0xFu);
  const bool top = border & 0x10, bottom = border & 0x20, left = border & 0x40, right = border & 0x80;
  auto w = [&](int i) { return half[size_t(r - i)]; };
  auto pixel = [&](int64_t row, int64_t x, int c) {
    const T* p = reinterpret_cast<const T*>(reinterpret_cast<const char*>(roi) + row * step);
    return float(p[x * ch + c]);
  };
  // Horizontally filtered rows -r .. height - 1 + r.
  std::vector<std::vector<float>> rows;
  for (int64_t j = -r; j < height + r; ++j) {
    std::vector<float> out(size_t(width) * ch);
    bool constRow = false;
    const int64_t mj = mapCoord(j, height, type, top, bottom, constRow);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < ch; ++c) {
        if (constRow) {
          out[size_t(x) * ch + c] = float(value[c]);
          continue;
        }
        auto at = [&](int64_t xx) {
          bool constCol = false;
          const int64_t mx = mapCoord(xx, width, type, left, right, constCol);
          return constCol ? float(value[c]) : pixel(mj, mx, c);
        };
        float acc = w(0) * at(x);
        for (int i = 1; i <= r; ++i) acc = std::fma(w(i), at(x - i) + at(x + i), acc);
        out[size_t(x) * ch + c] = acc;
      }
    rows.push_back(std::move(out));
  }
  std::vector<T> dst(size_t(width) * height * ch);
  for (int y = 0; y < height; ++y)
    for (size_t e = 0; e < size_t(width) * ch; ++e) {
      auto row = [&](int dy) { return rows[size_t(y + r + dy)][e]; };
      float acc = w(0) * row(0);
      for (int i = 1; i <= r; ++i) acc = std::fma(w(i), row(-i) + row(i), acc);
      dst[size_t(y) * width * ch + e] = roundSaturate<T>(acc);
    }
  return dst;
}

}  // namespace orutest::gaussref
