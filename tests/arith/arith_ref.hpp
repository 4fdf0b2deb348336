// Plain scalar evaluation of the arithmetic entries, written from their definitions and
// used to check the kernels bit for bit. Elements are read and written one at a time
// through byte addresses, top row first and left to right, so the reference also defines
// the result when images overlap. Also the random test data both are run on.
#pragma once

#include <orucv.h>

#include "support/guarded_image.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace arithref {

template <class T>
T ld(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void st(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
inline const uint8_t* at(const void* base, int step, int x, int y, int elemSize) {
  return static_cast<const uint8_t*>(base) + ptrdiff_t(y) * step + ptrdiff_t(x) * elemSize;
}
inline uint8_t* at(void* base, int step, int x, int y, int elemSize) {
  return static_cast<uint8_t*>(base) + ptrdiff_t(y) * step + ptrdiff_t(x) * elemSize;
}

// Same bits, or both NaN (which NaN an operation with two NaN operands returns is not
// part of any definition here).
inline bool sameFloat(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || ld<uint32_t>(&a) == ld<uint32_t>(&b);
}

// Random floats over many magnitudes with zeros of both signs, infinities, NaNs,
// subnormals and the largest finite value mixed in.
template <class Rng>
float randomFloat(Rng& rng) {
  static const float special[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-40f, -3e-39f, FLT_MAX, -FLT_MAX, 1.0f};
  if (rng() % 16 == 0) return special[rng() % (sizeof special / sizeof special[0])];
  const float u = float(int32_t(rng() % 2000001) - 1000000) / 1000000.0f;
  return std::ldexp(u, int(rng() % 41) - 10);
}

// An image of `elemSize`-byte elements (1: 8u, 2: 16u, 4: 32f) kept as bytes, `elems`
// elements per row, with random contents: integers over their whole range, floats from
// randomFloat.
template <class Rng>
orutest::GuardedImage<uint8_t> randomImage(int elemSize, int elems, int height, int pad, int misalign, Rng& rng) {
  orutest::GuardedImage<uint8_t> img(elems * elemSize, height, 1, pad, misalign);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < elems; ++x) {
      uint8_t* p = img.row(y) + x * elemSize;
      if (elemSize == 4) st<float>(p, randomFloat(rng));
      else for (int i = 0; i < elemSize; ++i) p[i] = uint8_t(rng());
    }
  return img;
}

// ---- absolute difference -------------------------------------------------------------

template <class T>
T absDiff(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    const float d = a - b;
    const uint32_t bits = ld<uint32_t>(&d) & 0x7fffffffu;
    return ld<float>(&bits);
  } else {
    return T(std::abs(int(a) - int(b)));
  }
}

// dst = |a - b| on width x channels elements per row.
template <class T>
void absDiffRef(const void* a, int aStep, const void* b, int bStep, void* d, int dStep, RoiSize roi,
                int channels) {
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width * channels; ++x) {
      const T va = ld<T>(at(a, aStep, x, y, sizeof(T)));
      const T vb = ld<T>(at(b, bStep, x, y, sizeof(T)));
      st<T>(at(d, dStep, x, y, sizeof(T)), absDiff(va, vb));
    }
}

// dst = |v - src|; integer constants are clamped to the element range first.
template <class T, class V>
void absDiffCRef(const void* s, int sStep, void* d, int dStep, RoiSize roi, V value) {
  T v;
  if constexpr (std::is_floating_point_v<T>) v = value;
  else v = T(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
  for (int y = 0; y < roi.height; ++y)
    for (int x = 0; x < roi.width; ++x)
      st<T>(at(d, dStep, x, y, sizeof(T)), absDiff(v, ld<T>(at(s, sStep, x, y, sizeof(T)))));
}

// ---- accumulators ----------------------------------------------------------------------

enum class Acc { Add, Square, Product, Weighted, Blend };

// The arguments of any accumulator entry; unused pointers are null. For Blend
// (oruiAddWeighted_32f_C1R) `acc` is the destination.
struct AccCall {
  const void* s1;
  int s1Step;
  const void* s2;
  int s2Step;
  const void* mask;
  int maskStep;
  void* acc;
  int accStep;
  RoiSize roi;
  float alpha;
};

// Source element as float: srcSize 1 is 8u, 2 is 16u, 4 is 32f.
inline float source(const uint8_t* p, int srcSize) {
  switch (srcSize) {
    case 1: return float(*p);
    case 2: return float(ld<uint16_t>(p));
    default: return ld<float>(p);
  }
}

inline float accElem(Acc op, bool masked, int srcSize, float a, float s1, float s2, bool on, float alpha) {
  switch (op) {
    case Acc::Add:
      return masked ? a + (on ? s1 : 0.0f) : a + s1;
    case Acc::Square:
      if (masked) return a + (on ? s1 * s1 : 0.0f);  // square rounded, then the sum rounded
      // An 8-bit square is exact, so the plain sum is the single rounding.
      return srcSize == 1 ? a + float(int(s1) * int(s1)) : std::fma(s1, s1, a);
    case Acc::Product:
      return masked ? a + (on ? s1 * s2 : 0.0f) : std::fma(s1, s2, a);
    case Acc::Weighted: {
      if (masked && !on) return a;
      const float d = s1 - a;
      return std::fma(alpha, d, a);
    }
    case Acc::Blend:
      return std::fma(alpha, s1 - s2, s2);
  }
  return 0.0f;
}

inline void accumulateRef(Acc op, bool masked, int srcSize, const AccCall& c) {
  const bool two = op == Acc::Product || op == Acc::Blend;
  for (int y = 0; y < c.roi.height; ++y)
    for (int x = 0; x < c.roi.width; ++x) {
      const float s1 = source(at(c.s1, c.s1Step, x, y, srcSize), srcSize);
      const float s2 = two ? source(at(c.s2, c.s2Step, x, y, srcSize), srcSize) : 0.0f;
      const bool on = masked && *at(c.mask, c.maskStep, x, y, 1) != 0;
      uint8_t* pa = at(c.acc, c.accStep, x, y, 4);
      const float a = op == Acc::Blend ? 0.0f : ld<float>(pa);
      st<float>(pa, accElem(op, masked, srcSize, a, s1, s2, on, c.alpha));
    }
}

}  // namespace arithref
