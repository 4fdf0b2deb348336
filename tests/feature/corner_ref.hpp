// Plain evaluation of the corner measures: derivatives per pixel, products, window sums
// (rows top to bottom, then columns left to right, the order the library fixes), and the
// per-pixel formulas. Pixels outside the ROI go through the shared border mapping.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/border.hpp"

namespace cornerref {

struct Taps {
  int size;
  float hx[5], vx[5], hy[5], vy[5];
};
// Eigen kernel types 0/2 take dx left minus right; Harris and Scharr right minus left.
inline Taps sobel(int n, bool negX) {
  Taps t{};
  t.size = n;
  const float s3[3] = {1, 2, 1}, d3[3] = {-1, 0, 1}, s5[5] = {1, 4, 6, 4, 1}, d5[5] = {-1, -2, 0, 2, 1};
  for (int i = 0; i < n; ++i) {
    const float s = n == 3 ? s3[i] : s5[i], d = n == 3 ? d3[i] : d5[i];
    t.hx[i] = negX ? -d : d, t.vx[i] = s, t.hy[i] = s, t.vy[i] = d;
  }
  return t;
}
inline Taps scharr() {
  return Taps{3, {-1, 0, 1}, {3, 10, 3}, {3, 10, 3}, {-1, 0, 1}};
}
inline Taps central() { return Taps{3, {-1, 0, 1}, {0, 1, 0}, {0, 1, 0}, {1, 0, -1}}; }

// Sum over nonzero taps in order, the first nonzero term starting the sum.
template <class F>
float tapSum(const float* w, int n, F term) {
  float acc = 0;
  bool started = false;
  for (int i = 0; i < n; ++i) {
    if (w[i] == 0) continue;
    const float t = w[i] == 1 ? term(i) : term(i) * w[i];
    acc = started ? acc + t : t;
    started = true;
  }
  return acc;
}

// Window sums of the three product planes at every ROI pixel.
struct Tensor {
  std::vector<float> a, b, c;
};

// src(x, y): source pixel read through the source border rule for any coordinate.
// ext*: how far products are computed outside the ROI; beyond that `prodRule` maps them.
template <class Src>
Tensor tensor(Src src, int w, int h, const Taps& k, int rT, int rB, int rL, int rR, int eT, int eB, int eL, int eR,
              const oru::BorderRule& prodRule, float prodValue) {
  const int r = k.size / 2;
  auto deriv = [&](int x, int y, float& dx, float& dy) {
    dx = tapSum(k.vx, k.size, [&](int i) { return tapSum(k.hx, k.size, [&](int j) { return src(x + j - r, y + i - r); }); });
    dy = tapSum(k.vy, k.size, [&](int i) { return tapSum(k.hy, k.size, [&](int j) { return src(x + j - r, y + i - r); }); });
  };
  auto prod = [&](int c, int x, int y) -> float {
    if (!(y >= -eT && y < h + eB)) {
      const int64_t my = oru::mapBorderRow(y, h, prodRule);
      if (my == oru::kBorderConstantIndex) return prodValue;
      y = int(my);
    }
    if (!(x >= -eL && x < w + eR)) {
      const int64_t mx = oru::mapBorderCol(x, w, prodRule);
      if (mx == oru::kBorderConstantIndex) return prodValue;
      x = int(mx);
    }
    float dx, dy;
    deriv(x, y, dx, dy);
    return c == 0 ? dx * dx : c == 1 ? dx * dy : dy * dy;
  };
  Tensor t;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s[3];
      for (int c = 0; c < 3; ++c) {
        float acc = 0;
        for (int j = 0; j < rL + rR + 1; ++j) {
          float col = 0;
          for (int i = 0; i < rT + rB + 1; ++i) {
            const float v = prod(c, x - rL + j, y - rT + i);
            col = i == 0 ? v : col + v;
          }
          acc = j == 0 ? col : acc + col;
        }
        s[c] = acc;
      }
      t.a.push_back(s[0]), t.b.push_back(s[1]), t.c.push_back(s[2]);
    }
  return t;
}

inline float minEigen(float a, float b, float c, float halfScale) {
  const float t = a - c;
  return ((a + c) - std::sqrt(t * t + (b * b) * 4.0f)) * halfScale;
}

inline void eigenVecs(float a, float b, float c, float s, bool negate, float* out) {
  a *= s, b *= s, c *= s;
  const float t = a - c;
  const float d = std::sqrt(t * t + (b * b) * 4.0f);
  const float l1 = ((a + c) + d) * 0.5f, l2 = ((a + c) - d) * 0.5f;
  const float mx = a > c ? a : c, mn = a < c ? a : c;
  const float thr = 0.001f * mx;
  if (mn < thr || (a * c - b * b) < thr || mx == 0) {
    std::fill(out, out + 6, 0.0f);
    return;
  }
  out[0] = l1, out[1] = l2;
  if (std::fabs(b) < thr) {
    out[2] = 0, out[3] = 1, out[4] = 1, out[5] = 0;
    return;
  }
  const float sb = negate ? -b : b;
  for (int i = 0; i < 2; ++i) {
    const float u = (i == 0 ? l1 : l2) - a;
    const float n = std::max(std::sqrt(sb * sb + u * u), 1.1920929e-7f);
    out[2 + 2 * i] = sb / n;
    out[3 + 2 * i] = u / n;
  }
}

inline float harris(float a, float b, float c, int m, float k, float scale) {
  if (m > 1) {
    const float inv = 1.0f / float(int64_t(m) * m);
    a *= inv, b *= inv, c *= inv;
  }
  const float det = std::fma(a, c, -(b * b));
  const float t = a + c;
  const float sp = float(double(scale) * m * m * m * m);
  return (det - k * (t * t)) * sp;
}

}  // namespace cornerref
