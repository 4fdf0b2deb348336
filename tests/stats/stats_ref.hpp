// Plain scalar evaluations of the statistics definitions, written for clarity; the
// kernels must match them bit for bit. Images are GuardedImage views of one channel
// (coi) of C interleaved channels; the mask may be null (unmasked).
#pragma once

#include <orucv.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "support/guarded_image.hpp"

namespace statref {

using orutest::GuardedImage;

template <class T>
constexpr bool kFloat = std::is_floating_point_v<T>;

struct View1 {
  const GuardedImage<Oru8u>* mask = nullptr;
  bool take(int x, int y) const { return !mask || mask->at(x, y) != 0; }
};

// Sum and sum of squares: integer sources exactly per row, float sources in 32 lanes per
// row (pixel x to lane x mod 32) added to the total in lane order.
template <class T>
struct Sums {
  double s1 = 0, s2 = 0;
  int64_t n = 0;
};
template <class T>
Sums<T> sums(const GuardedImage<T>& img, int coi, const GuardedImage<Oru8u>* mask) {
  Sums<T> r;
  View1 v{mask};
  for (int y = 0; y < img.height(); ++y) {
    if constexpr (kFloat<T>) {
      float l1[32] = {}, l2[32] = {};
      for (int x = 0; x < img.width(); ++x) {
        if (!v.take(x, y)) continue;
        const float a = img.at(x, y, coi - 1);
        l1[x % 32] += a;
        l2[x % 32] = std::fma(a, a, l2[x % 32]);
        ++r.n;
      }
      for (int k = 0; k < 32; ++k) r.s1 += double(l1[k]);
      for (int k = 0; k < 32; ++k) r.s2 += double(l2[k]);
    } else {
      uint64_t a1 = 0, a2 = 0;
      for (int x = 0; x < img.width(); ++x) {
        if (!v.take(x, y)) continue;
        const uint64_t a = img.at(x, y, coi - 1);
        a1 += a;
        a2 += a * a;
        ++r.n;
      }
      r.s1 += double(a1);
      r.s2 += double(a2);
    }
  }
  return r;
}

template <class T>
void meanStdDev(const GuardedImage<T>& img, int coi, const GuardedImage<Oru8u>* mask, double& mean,
                double& sd) {
  const Sums<T> s = sums(img, coi, mask);
  mean = sd = 0;
  if (s.n == 0) return;
  const double r = 1.0 / double(s.n);
  mean = r * s.s1;
  sd = std::sqrt(std::fabs(std::fma(-mean, mean, r * s.s2)));
  if (kFloat<T> && mean * mean * 0.05 > sd * sd) {
    // second pass: single-precision differences from the mean rounded to float, squares
    // fused into 32 lanes per row
    double total = 0;
    View1 v{mask};
    const float m32 = float(mean);
    for (int y = 0; y < img.height(); ++y) {
      float l[32] = {};
      for (int x = 0; x < img.width(); ++x)
        if (v.take(x, y)) {
          const float d = float(img.at(x, y, coi - 1)) - m32;
          l[x % 32] = std::fma(d, d, l[x % 32]);
        }
      for (float e : l) total += double(e);
    }
    sd = std::sqrt(total / double(s.n));
  }
}

// Extrema: first selected non-NaN pixel in row-major order that is strictly smaller
// (larger) than all before it.
template <class T>
struct Extrema {
  float minV = 0, maxV = 0;
  Point minP{0, 0}, maxP{0, 0};
  bool found = false;
};
template <class T>
Extrema<T> extrema(const GuardedImage<T>& img, int coi, const GuardedImage<Oru8u>* mask) {
  Extrema<T> e;
  View1 v{mask};
  T mn{}, mx{};
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const T a = img.at(x, y, coi - 1);
      if (!v.take(x, y) || a != a) continue;
      if (!e.found || a < mn) { mn = a; e.minP = {x, y}; }
      if (!e.found || a > mx) { mx = a; e.maxP = {x, y}; }
      e.found = true;
    }
  if (e.found) { e.minV = float(mn); e.maxV = float(mx); }
  return e;
}

enum class Kind { Inf, L1, L2 };

// Raw norm of d = a (b null) or a - b: Inf max |d|, L1 sum |d|, L2 sum d^2.
template <class T>
double rawNorm(Kind k, const GuardedImage<T>& a, const std::type_identity_t<GuardedImage<T>>* b, int coi,
               const GuardedImage<Oru8u>& mask) {
  double total = 0, mx = 0;
  float fmx = 0;
  for (int y = 0; y < a.height(); ++y) {
    float l[32] = {};
    uint64_t rs = 0;
    for (int x = 0; x < a.width(); ++x) {
      if (mask.at(x, y) == 0) continue;
      if constexpr (kFloat<T>) {
        const float d = b ? a.at(x, y, coi - 1) - b->at(x, y, coi - 1) : a.at(x, y, coi - 1);
        if (k == Kind::Inf) { if (std::fabs(d) > fmx) fmx = std::fabs(d); }
        else if (k == Kind::L1) l[x % 32] += std::fabs(d);
        else l[x % 32] = std::fma(d, d, l[x % 32]);
      } else {
        const int64_t d0 = b ? int64_t(a.at(x, y, coi - 1)) - int64_t(b->at(x, y, coi - 1))
                             : int64_t(a.at(x, y, coi - 1));
        const uint64_t d = uint64_t(d0 < 0 ? -d0 : d0);
        if (k == Kind::Inf) mx = std::max(mx, double(d));
        else if (k == Kind::L1) rs += d;
        else rs += d * d;
      }
    }
    if constexpr (kFloat<T>) for (float e : l) total += double(e);
    else total += double(rs);
  }
  if (k == Kind::Inf) return kFloat<T> ? double(fmx) : mx;
  return total;
}

}  // namespace statref
