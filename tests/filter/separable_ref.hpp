// Plain scalar evaluation of the separable filter's definition, pixel by pixel:
//   D(x, y) = Σ_j c_j · R(x, y + j - ay),   R(x, y') = Σ_i r_i · S(x + i - ax, y')
// with the stated float arithmetic, written for clarity and independent of the kernels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace orutest::sepref {

struct Kernels {
  bool integer = true;
  std::vector<int16_t> rowI, colI;
  std::vector<float> rowF, colF;
  int divisor = 1;
  int kw() const { return integer ? int(rowI.size()) : int(rowF.size()); }
  int kh() const { return integer ? int(colI.size()) : int(colF.size()); }
};

// Coordinate read for v on an axis of n pixels, or -1 << 62 for the border value.
constexpr int64_t kConst = int64_t(-1) << 62;
inline int64_t mapCoord(int64_t v, int64_t n, unsigned type, bool memLo, bool memHi) {
  auto inMemory = [&](int64_t c) { return (c >= 0 && c < n) || (c < 0 && memLo) || (c >= n && memHi); };
  if (inMemory(v)) return v;
  if (type == 6) return kConst;
  if (type == 1) return v < 0 ? 0 : n - 1;
  // mirror: reflect about the edge pixels until inside; the first reflection may land
  // on the far side in memory and is read there.
  if (n == 1) return 0;
  int64_t r = v < 0 ? -v : 2 * (n - 1) - v;
  if (inMemory(r)) return r;
  while (r < 0 || r >= n) r = r < 0 ? -r : 2 * (n - 1) - r;
  return r;
}

// src points at ROI pixel (0, 0); rows and columns outside are read there when the
// border says they are in memory.
template <class TS, class TD>
std::vector<TD> filter(const TS* src, int64_t srcStep, int W, int H, int C, unsigned border, const TS* bval,
                       const Kernels& k) {
  const unsigned type = border & 15;
  const bool memT = border & 0x10, memB = border & 0x20, memL = border & 0x40, memR = border & 0x80;
  const int kw = k.kw(), kh = k.kh(), ax = (kw - 1) / 2, ay = (kh - 1) / 2;
  const float rd = k.integer ? 1.0f / float(k.divisor) : 1.0f;
  auto pixel = [&](int64_t x, int64_t y, int c) -> TS {
    return reinterpret_cast<const TS*>(reinterpret_cast<const char*>(src) + y * srcStep)[x * C + c];
  };
  auto rowTap = [&](int i) { return k.integer ? float(k.rowI[i]) : k.rowF[i]; };
  // Horizontal pass of one row y' (already mapped), channel c, output column x.
  auto R = [&](int64_t x, int64_t yp, int c) -> float {
    const int64_t my = mapCoord(yp, H, type, memT, memB);
    if (my == kConst) {  // a constant row, taken directly
      float sum = 0.0f;
      for (int i = 0; i < kw; ++i) sum += rowTap(i);
      float v = sum * float(bval[c]);
      return k.integer ? v * rd : v;
    }
    float acc = 0.0f;
    for (int i = 0; i < kw; ++i) {
      const int64_t mx = mapCoord(x + i - ax, W, type, memL, memR);
      const TS s = mx == kConst ? bval[c] : pixel(mx, my, c);
      if (k.integer) {
        if constexpr (std::is_same_v<TS, uint8_t>)
          acc = acc + float(int32_t(k.rowI[i]) * int32_t(s));  // exact 32-bit product
        else
          acc = acc + float(k.rowI[i]) * float(s);  // product rounded to float
      } else {
        acc = std::fma(k.rowF[i], float(s), acc);
      }
    }
    return k.integer ? acc * rd : acc;
  };
  std::vector<TD> out(size_t(W) * H * C);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < C; ++c) {
        float acc = 0.0f;
        for (int j = 0; j < kh; ++j) {
          const float cj = k.integer ? float(k.colI[j]) * rd : k.colF[j];
          acc = std::fma(cj, R(x, y + j - ay, c), acc);
        }
        TD d;
        if constexpr (std::is_same_v<TD, float>) {
          d = acc;
        } else {
          const float lo = std::is_same_v<TD, uint16_t> ? 0.0f : -32768.0f;
          const float hi = std::is_same_v<TD, uint16_t> ? 65535.0f : 32767.0f;
          const float v = std::nearbyint(std::min(std::max(acc, lo), hi));  // ties to even
          const float tmin = float(std::numeric_limits<TD>::min()), tmax = float(std::numeric_limits<TD>::max());
          d = TD(std::min(std::max(v, tmin), tmax));
        }
        out[(size_t(y) * W + x) * C + c] = d;
      }
  return out;
}

}  // namespace orutest::sepref
