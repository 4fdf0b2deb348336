// Plain evaluations of valued morphology and reconstruction, written for clarity, and
// helpers that move packed vectors in and out of guarded images of any alignment.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "support/guarded_image.hpp"

namespace grayref {

// Packed copy of an image's ROI (memcpy: rows may be misaligned for T).
template <class T>
std::vector<T> read(const orutest::GuardedImage<T>& img) {
  std::vector<T> v(size_t(img.width()) * img.height());
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(v.data() + size_t(y) * img.width(), img.row(y), size_t(img.width()) * sizeof(T));
  return v;
}
template <class T>
void write(orutest::GuardedImage<T>& img, const std::vector<T>& v) {
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(img.row(y), v.data() + size_t(y) * img.width(), size_t(img.width()) * sizeof(T));
}

// Valued erosion/dilation: min/max over element positions (i, j) of
// src(clamp(x + i - ax), clamp(y + j - ay)) + e(i, j); 8u sums exact, result saturated.
template <class T, class E>
std::vector<T> valued(const std::vector<T>& src, int w, int h, const std::vector<E>& elem, int mw, int mh, int ax,
                      int ay, bool erode) {
  std::vector<T> out(src.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      using Acc = std::conditional_t<std::is_integral_v<T>, int64_t, float>;
      Acc best = erode ? std::numeric_limits<Acc>::max() : std::numeric_limits<Acc>::lowest();
      for (int j = 0; j < mh; ++j)
        for (int i = 0; i < mw; ++i) {
          const int sx = std::clamp(x + i - ax, 0, w - 1), sy = std::clamp(y + j - ay, 0, h - 1);
          const Acc s = Acc(src[size_t(sy) * w + sx]) + Acc(elem[size_t(j) * mw + i]);
          best = erode ? std::min(best, s) : std::max(best, s);
        }
      if constexpr (std::is_integral_v<T>)
        out[size_t(y) * w + x] = T(std::clamp<int64_t>(best, 0, 255));
      else
        out[size_t(y) * w + x] = best;
    }
  return out;
}

// Reconstruction by iterating J = limit(grow(J over the neighbourhood), mask) over the
// whole image until stable, starting from the marker clipped to the mask.
template <class T>
std::vector<T> reconstruct(const std::vector<T>& mask, std::vector<T> j, int w, int h, bool eight, bool dilate) {
  auto grow = [dilate](T a, T b) { return dilate ? std::max(a, b) : std::min(a, b); };
  auto limit = [dilate](T a, T m) { return dilate ? std::min(a, m) : std::max(a, m); };
  for (size_t i = 0; i < j.size(); ++i) j[i] = limit(j[i], mask[i]);
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<T> next(j.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        T v = j[size_t(y) * w + x];
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (!eight && dx != 0 && dy != 0) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < w && ny >= 0 && ny < h) v = grow(v, j[size_t(ny) * w + nx]);
          }
        next[size_t(y) * w + x] = limit(v, mask[size_t(y) * w + x]);
        changed |= next[size_t(y) * w + x] != j[size_t(y) * w + x];
      }
    j.swap(next);
  }
  return j;
}

}  // namespace grayref
