// Plain evaluation of the Canny definition: whole magnitude plane, per-pixel direction,
// suppression with the tie rules, and hysteresis as 8-connected growth from strong pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cannyref {

// Chooses the low-threshold rule: Int16 compares an integer magnitude with the truncated
// threshold, Float32 keeps m >= low and Border keeps m > low.
enum class Kind { Int16, Float32, Border };

// dx, dy given as doubles holding the plane values (int16 or float).
// norm: 2 = L1, 4 = L2. Returns width*height bytes.
inline std::vector<uint8_t> detect(const std::vector<double>& dx, const std::vector<double>& dy, int w, int h,
                                   float low, float high, int norm, Kind kind, bool atan2Sectors = false) {
  const size_t n = size_t(w) * h;
  std::vector<double> mag(n, 0.0);  // int magnitudes are exact in double
  std::vector<int> dir(n, 0);
  for (size_t i = 0; i < n; ++i) {
    double m = 0;
    bool keep = false;
    if (kind == Kind::Int16) {
      const int64_t ix = int64_t(dx[i]), iy = int64_t(dy[i]);
      // L2 on integer planes keeps the squared magnitude and compares it with trunc(low * low):
      // low 60.5 gives 3660.25, so m2 must exceed 3660.
      if (norm == 4) {
        const int64_t m2 = ix * ix + iy * iy;
        keep = double(m2) > std::trunc(double(low * low));
        m = double(m2);
      } else {
        const int64_t m1 = std::llabs(ix) + std::llabs(iy);
        keep = double(m1) > std::trunc(double(low));
        m = double(m1);
      }
    } else {
      const float fx = float(dx[i]), fy = float(dy[i]);
      const float fm = norm == 4 ? std::sqrt(fx * fx + fy * fy) : std::fabs(fx) + std::fabs(fy);
      keep = kind == Kind::Border ? fm > low : fm >= low;
      m = fm;
    }
    // A magnitude failing the low test is stored as 0, so it is neither a candidate nor a rival in
    // the neighbour comparisons.
    mag[i] = keep ? m : 0.0;
    const float ax = std::fabs(float(dx[i])), ay = std::fabs(float(dy[i]));
    const bool opposite = std::signbit(float(dx[i])) != std::signbit(float(dy[i]));
    if (atan2Sectors) {
      const float pi = 3.14159265358979f;
      float a = std::atan2(float(dy[i]), float(dx[i]));
      // Folding the angle into [0, pi) puts opposite gradients in the same sector; pi/8 steps
      // bound the four sectors.
      if (a < 0) a += pi;
      dir[i] = (a < pi / 8 || a > 7 * pi / 8) ? 0 : a <= 3 * pi / 8 ? 2 : a < 5 * pi / 8 ? 1 : 3;
    } else if (ax * 2.4142137f < ay) {
      dir[i] = 1;  // vertical
    } else if (ax * 0.41421357f > ay) {
      dir[i] = 0;  // horizontal
    } else {
      dir[i] = opposite ? 3 : 2;  // 2: up-left/down-right, 3: up-right/down-left
    }
  }
  // Neighbours outside the ROI read as 0, so pixels on the ROI edge can still pass suppression.
  auto M = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0 : mag[size_t(y) * w + x]; };
  // Int16 L2 magnitudes are squares, so high is squared to match.
  const double highCmp = (kind == Kind::Int16 && norm == 4) ? double(high * high) : double(high);
  std::vector<uint8_t> cand(n, 0), out(n, 0);
  std::vector<int> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double m = M(x, y);
      if (!(m > 0)) continue;
      bool pass;
      switch (dir[size_t(y) * w + x]) {
        // The horizontal and vertical tests are strict toward the left or upper neighbour, so of
        // two equal magnitudes the left or upper one survives; the diagonal tests are strict on
        // both sides, so a diagonal plateau gives no candidate.
        case 0: pass = m > M(x - 1, y) && m >= M(x + 1, y); break;
        case 1: pass = m > M(x, y - 1) && m >= M(x, y + 1); break;
        case 2: pass = m > M(x - 1, y - 1) && m > M(x + 1, y + 1); break;
        default: pass = m > M(x + 1, y - 1) && m > M(x - 1, y + 1); break;
      }
      if (!pass) continue;
      cand[size_t(y) * w + x] = 1;
      // The magnitude is rounded to float before it is compared with high.
      if (double(float(m)) > highCmp) {
        out[size_t(y) * w + x] = 255;
        stack.push_back(y * w + x);
      }
    }
  // Each candidate reached from an edge pixel through 8-connectivity becomes 255 and is pushed;
  // marking before pushing puts each pixel on the stack at most once.
  while (!stack.empty()) {
    const int p = stack.back();
    stack.pop_back();
    const int x = p % w, y = p / w;
    for (int dy2 = -1; dy2 <= 1; ++dy2)
      for (int dx2 = -1; dx2 <= 1; ++dx2) {
        const int xx = x + dx2, yy = y + dy2;
        if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
        const size_t q = size_t(yy) * w + xx;
        if (cand[q] && !out[q]) {
          out[q] = 255;
          stack.push_back(int(q));
        }
      }
  }
  return out;
}

// Derivatives of an 8-bit image for the border entry: kernel 2 Sobel 3/5, 5 Scharr 3.
// at(x, y) returns the source pixel for any coordinate (the caller applies the border).
template <class At>
inline void derivatives(At at, int w, int h, int kernel, int s, std::vector<double>& dx, std::vector<double>& dy) {
  static const int sm3[3] = {1, 2, 1}, de3[3] = {-1, 0, 1}, sm5[5] = {1, 4, 6, 4, 1}, de5[5] = {-1, -2, 0, 2, 1},
                   sc3[3] = {3, 10, 3};
  // sm smooths across the derivative direction and de differences along it; s 5 picks the 5-tap
  // Sobel pair, and kernel 5 with s 3 picks the 3-10-3 Scharr smoothing.
  const int* sm = s == 5 ? sm5 : kernel == 5 ? sc3 : sm3;
  const int* de = s == 5 ? de5 : de3;
  dx.assign(size_t(w) * h, 0);
  dy.assign(size_t(w) * h, 0);
  const int r = s / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int gx = 0, gy = 0;
      for (int i = 0; i < s; ++i)
        for (int j = 0; j < s; ++j) {
          const int v = at(x + j - r, y + i - r);
          // gx smooths down the rows and differences across the columns, and gy does the reverse;
          // with 3x3 Sobel, a column of 0 left of two columns of 100 gives gx = (1 + 2 + 1) * 100
          // = 400 and gy = 0.
          gx += sm[i] * de[j] * v;
          gy += de[i] * sm[j] * v;
        }
      dx[size_t(y) * w + x] = gx;
      dy[size_t(y) * w + x] = gy;
    }
}

}  // namespace cannyref
