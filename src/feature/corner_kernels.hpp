// Structure-tensor pipeline shared by the eigenvalue measures and the Harris response:
// bordered source rows -> derivatives dx, dy -> products dx*dx, dx*dy, dy*dy -> window
// sums (column sums top to bottom, then left to right) -> a per-pixel final step.
//
// The pipeline streams rows: it keeps a ring of source rows (one per derivative tap row)
// and a ring of product rows (one per window row plus one), so memory grows with the
// width only. Every stage works on whole 8-float vectors inside the work buffer (its rows
// are padded); only the destination store is masked at the end of a row.
//
// Float order of operations (fixed, so results are reproducible to the bit):
//  - derivative: per tap row, sum over the nonzero column taps left to right, then the
//    sum over the nonzero row taps top to bottom (8-bit sources give exact integers);
//  - window sums: rows top to bottom, then the column sums left to right.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/border.hpp"

namespace oru::corner {

// ---- derivative kernels: dx = sum_i vx[i] * sum_j hx[j] * src(i, j), dy likewise ----

struct SobelNeg3 {  // x-derivative left minus right (eigen kernel types 0 and 2)
  static constexpr int size = 3;
  static constexpr float hx[3] = {1, 0, -1}, vx[3] = {1, 2, 1}, hy[3] = {1, 2, 1}, vy[3] = {-1, 0, 1};
};
struct SobelNeg5 {
  static constexpr int size = 5;
  static constexpr float hx[5] = {1, 2, 0, -2, -1}, vx[5] = {1, 4, 6, 4, 1}, hy[5] = {1, 4, 6, 4, 1},
                         vy[5] = {-1, -2, 0, 2, 1};
};
struct Sobel3 {
  static constexpr int size = 3;
  static constexpr float hx[3] = {-1, 0, 1}, vx[3] = {1, 2, 1}, hy[3] = {1, 2, 1}, vy[3] = {-1, 0, 1};
};
struct Sobel5 {
  static constexpr int size = 5;
  static constexpr float hx[5] = {-1, -2, 0, 2, 1}, vx[5] = {1, 4, 6, 4, 1}, hy[5] = {1, 4, 6, 4, 1},
                         vy[5] = {-1, -2, 0, 2, 1};
};
struct Scharr3 {  // x-derivative right minus left
  static constexpr int size = 3;
  static constexpr float hx[3] = {-1, 0, 1}, vx[3] = {3, 10, 3}, hy[3] = {3, 10, 3}, vy[3] = {-1, 0, 1};
};
struct Central3 {  // dx = I(x+1) - I(x-1), dy = I(y-1) - I(y+1)
  static constexpr int size = 3;
  static constexpr float hx[3] = {-1, 0, 1}, vx[3] = {0, 1, 0}, hy[3] = {0, 1, 0}, vy[3] = {1, 0, -1};
};

// sum over nonzero taps w[i] * v(i), in increasing i; the first nonzero term starts it.
template <const float* W, int N, int I = 0, class V, class Load, class Mul, class Add>
inline V tapSum(Load load, Mul mul, Add add, V acc, bool started) {
  if constexpr (I == N) {
    return acc;
  } else {
    if constexpr (W[I] != 0.0f) {
      V term;
      if constexpr (W[I] == 1.0f) term = load(I);
      else term = mul(load(I), W[I]);
      acc = started ? add(acc, term) : term;
      started = true;
    }
    return tapSum<W, N, I + 1>(load, mul, add, acc, started);
  }
}

template <class K>
struct Deriv8 {
  // dx, dy of 8 pixels; rows[i] + x is column x of tap row i (its leftmost tap).
  static inline void run(const float* const* rows, int64_t x, __m256& dx, __m256& dy) {
    constexpr int S = K::size;
    auto mul = [](__m256 v, float w) { return _mm256_mul_ps(v, _mm256_set1_ps(w)); };
    auto add = [](__m256 a, __m256 b) { return _mm256_add_ps(a, b); };
    __m256 hxs[S], hys[S];
    for (int i = 0; i < S; ++i) {
      const float* r = rows[i] + x;
      auto load = [r](int j) { return _mm256_loadu_ps(r + j); };
      hxs[i] = tapSum<K::hx, S>(load, mul, add, _mm256_setzero_ps(), false);
      hys[i] = tapSum<K::hy, S>(load, mul, add, _mm256_setzero_ps(), false);
    }
    dx = tapSum<K::vx, S>([&](int i) { return hxs[i]; }, mul, add, _mm256_setzero_ps(), false);
    dy = tapSum<K::vy, S>([&](int i) { return hys[i]; }, mul, add, _mm256_setzero_ps(), false);
  }
};

// ---- geometry of one call ----------------------------------------------------------

// Window offsets around a pixel (above, below, left, right) and how far the product
// planes are computed outside the ROI on each side. Where ext < r the product plane's
// missing pixels come from `productRule` applied to the product plane itself.
struct Geometry {
  int64_t width, height;
  int rd;                  // derivative radius (kernel size / 2)
  int rT, rB, rL, rR;      // window offsets
  int eT, eB, eL, eR;      // product extension (0 or the matching window offset)
};

constexpr int64_t round8(int64_t n) { return (n + 7) & ~int64_t(7); }

struct Layout {
  int64_t srcStride, srcRows, prodStride, prodRows, floats;
};

// Floats of scratch for a geometry (rows padded for whole-vector work).
constexpr Layout layoutFor(int64_t width, int rd, int rT, int rB, int rL, int rR) {
  Layout l{};
  l.srcStride = round8(width + rL + rR + 2 * rd) + 8;
  l.srcRows = 2 * rd + 1;
  l.prodStride = round8(width + rL + rR) + 16;
  l.prodRows = rT + rB + 2;
  l.floats = l.srcStride * l.srcRows + l.prodStride * (3 * l.prodRows + 4);  // + column sums, constant row
  return l;
}
// Bytes of work buffer: the scratch plus slack for aligning the caller's pointer.
constexpr int64_t bufferBytes(const Layout& l) { return l.floats * 4 + 64; }

inline float* alignFloats(uint8_t* p) {
  return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// One source row of columns [-left, width + right) as floats: pixels inside the ROI and on
// memory sides are read, others follow the border rule (constant: `value`).
template <class T>
inline void buildSourceRow(const T* row, int64_t width, int64_t left, int64_t right, const BorderRule& b, float value,
                           float* out) {
  const int64_t total = left + width + right;
  if (!row) {
    std::fill(out, out + total, value);
    return;
  }
  // Float rows may start at any byte (source steps need not be multiples of 4).
  auto px = [&](int64_t x) {
    const int64_t mx = mapBorderCol(x, width, b);
    if (mx == kBorderConstantIndex) return value;
    T v;
    std::memcpy(&v, reinterpret_cast<const char*>(row) + mx * int64_t(sizeof(T)), sizeof(T));
    return float(v);
  };
  for (int64_t x = -left; x < 0; ++x) out[x + left] = px(x);
  float* o = out + left;
  int64_t x = 0;
  if constexpr (std::is_same_v<T, uint8_t>) {
    for (; x + 8 <= width; x += 8)
      _mm256_storeu_ps(o + x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x)))));
    for (; x < width; ++x) o[x] = float(row[x]);
  } else {
    std::memcpy(o, row, size_t(width) * sizeof(float));
  }
  for (x = width; x < width + right; ++x) out[x + left] = px(x);
}

// ---- the pipeline -------------------------------------------------------------------

template <class K, class T>
class Pipeline {
 public:
  Pipeline(const T* src, ptrdiff_t srcStep, const Geometry& g, const BorderRule& srcRule, float srcValue,
           const BorderRule& prodRule, float prodValue, uint8_t* buffer)
      : src_(src), srcStep_(srcStep), g_(g), srcRule_(srcRule), prodRule_(prodRule), srcValue_(srcValue),
        prodValue_(prodValue) {
    l_ = layoutFor(g.width, g.rd, g.rT, g.rB, g.rL, g.rR);
    float* p = alignFloats(buffer);
    std::memset(p, 0, size_t(l_.floats) * 4);  // padding lanes stay finite
    srcRing_ = p;
    prodRing_ = p + l_.srcStride * l_.srcRows;
    colSum_ = prodRing_ + l_.prodStride * 3 * l_.prodRows;
    srcBuilt_ = -g.eT - g.rd - 1;
    prodBuilt_ = -g.eT - 1;
  }

  // Window sums of row y: fin(x, lanes, sxx, sxy, syy) for x = 0, 8, 16, ... < width,
  // `lanes` of the 8 being pixels of the row.
  template <class Final>
  void row(int64_t y, Final&& fin) {
    const int m = g_.rT + g_.rB + 1;
    const int64_t W = l_.prodStride;
    const int64_t vecEnd = round8(g_.width) + g_.rL + g_.rR;
    auto rowOf = [&](int64_t p, int c) -> const float* {
      const int64_t q = mapBorderRow(p, g_.height, prodRule_);
      if (q == kBorderConstantIndex) return constantRow();
      ensureProduct(q);
      return productRow(q, c);
    };
    if (m <= 8) {
      const float* rp[3][8];
      for (int k = 0; k < m; ++k)
        for (int c = 0; c < 3; ++c) rp[c][k] = rowOf(y - g_.rT + k, c);
      for (int c = 0; c < 3; ++c) {
        float* cs = colSum_ + c * W;
        for (int64_t i = 0; i < vecEnd; i += 8) {
          __m256 acc = _mm256_loadu_ps(rp[c][0] + i);
          for (int k = 1; k < m; ++k) acc = _mm256_add_ps(acc, _mm256_loadu_ps(rp[c][k] + i));
          _mm256_storeu_ps(cs + i, acc);
        }
      }
    } else {
      // Tall windows accumulate row by row in the column sums (same order of additions).
      for (int k = 0; k < m; ++k)
        for (int c = 0; c < 3; ++c) {
          const float* r = rowOf(y - g_.rT + k, c);
          float* cs = colSum_ + c * W;
          for (int64_t i = 0; i < vecEnd; i += 8)
            _mm256_storeu_ps(cs + i, k == 0 ? _mm256_loadu_ps(r + i)
                                            : _mm256_add_ps(_mm256_loadu_ps(cs + i), _mm256_loadu_ps(r + i)));
        }
    }
    const int mw = g_.rL + g_.rR + 1;
    for (int64_t x = 0; x < g_.width; x += 8) {
      __m256 s[3];
      for (int c = 0; c < 3; ++c) {
        const float* cs = colSum_ + c * W + x;
        __m256 acc = _mm256_loadu_ps(cs);
        for (int j = 1; j < mw; ++j) acc = _mm256_add_ps(acc, _mm256_loadu_ps(cs + j));
        s[c] = acc;
      }
      fin(x, int(std::min<int64_t>(8, g_.width - x)), s[0], s[1], s[2]);
    }
  }

 private:
  float* srcSlot(int64_t v) {
    const int64_t n = l_.srcRows;
    return srcRing_ + ((v % n + n) % n) * l_.srcStride;
  }
  float* productRow(int64_t q, int c) {
    const int64_t n = l_.prodRows;
    return prodRing_ + (((q % n + n) % n) * 3 + c) * l_.prodStride;
  }
  // A product row of constant value (the border value of the product planes); kept in the
  // column-sum area's last row, which the window sums never use.
  const float* constantRow() {
    float* r = colSum_ + 3 * l_.prodStride;
    if (!constFilled_) {
      std::fill(r, r + l_.prodStride, prodValue_);
      constFilled_ = true;
    }
    return r;
  }

  void buildSource(int64_t v) {
    const T* row = borderRowPointer(src_, srcStep_, v, g_.height, srcRule_);
    buildSourceRow(row, g_.width, g_.eL + g_.rd, g_.eR + g_.rd, srcRule_, srcValue_, srcSlot(v));
  }

  void ensureProduct(int64_t q) {
    while (prodBuilt_ < q) computeProduct(++prodBuilt_);
  }

  void computeProduct(int64_t q) {
    const int rd = g_.rd;
    while (srcBuilt_ < q + rd) buildSource(++srcBuilt_);
    const float* rows[K::size];
    for (int i = 0; i < K::size; ++i) rows[i] = srcSlot(q + i - rd);
    float* xx = productRow(q, 0);
    float* xy = productRow(q, 1);
    float* yy = productRow(q, 2);
    // Computed columns -eL .. width+eR-1 land at product index (x + rL).
    const int64_t wExt = g_.width + g_.eL + g_.eR;
    const int64_t off = g_.rL - g_.eL;
    for (int64_t i = 0; i < wExt; i += 8) {
      __m256 dx, dy;
      Deriv8<K>::run(rows, i, dx, dy);
      _mm256_storeu_ps(xx + off + i, _mm256_mul_ps(dx, dx));
      _mm256_storeu_ps(xy + off + i, _mm256_mul_ps(dx, dy));
      _mm256_storeu_ps(yy + off + i, _mm256_mul_ps(dy, dy));
    }
    // Columns the window needs beyond the computed ones: border rule on the product row.
    for (int c = 0; c < 3; ++c) {
      float* r = productRow(q, c) + g_.rL;
      for (int64_t x = -g_.rL; x < -g_.eL; ++x) r[x] = productColumn(r, x);
      for (int64_t x = g_.width + g_.eR; x < g_.width + g_.rR; ++x) r[x] = productColumn(r, x);
      // The padding after the window's last column stays finite and unused.
      std::fill(r + g_.width + g_.rR, r + g_.width + g_.rR + 8, 0.0f);
    }
  }

  float productColumn(const float* r, int64_t x) const {
    const int64_t mx = mapBorderCol(x, g_.width, prodRule_);
    return mx == kBorderConstantIndex ? prodValue_ : r[mx];
  }

  const T* src_;
  ptrdiff_t srcStep_;
  Geometry g_;
  BorderRule srcRule_, prodRule_;
  float srcValue_, prodValue_;
  Layout l_{};
  float *srcRing_ = nullptr, *prodRing_ = nullptr, *colSum_ = nullptr;
  int64_t srcBuilt_ = 0, prodBuilt_ = 0;
  bool constFilled_ = false;
};

}  // namespace oru::corner
