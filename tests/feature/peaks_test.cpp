// 3x3 peak picking: raster-order lists against a plain evaluation (ties, signs, both
// neighbourhoods, border widths, early stop), argument checks and the buffer size.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using namespace orutest;

namespace {

// Plain evaluation of the peak rule, in raster order. A pixel at least `border` away from every
// edge is a peak when it equals its neighbourhood maximum (if positive) or minimum (if zero or
// negative), and its magnitude is strictly above `thr`. So with thr -1 a zero pixel that no
// neighbour undercuts counts, while with thr 0 it never does.
template <class T>
std::vector<std::pair<int, int>> reference(const GuardedImage<T>& img, T thr, int selector, int border) {
  std::vector<std::pair<int, int>> out;
  // Since callers keep border at least 1, every neighbour read below stays inside the image.
  for (int y = border; y < img.height() - border; ++y)
    for (int x = border; x < img.width() - border; ++x) {
      const T p = img.at(x, y);
      T hi = p, lo = p;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Selector 1 skips the four diagonals, leaving the centre and its four edge neighbours;
          // selector 0 uses all nine pixels.
          if (selector == 1 && dx != 0 && dy != 0) continue;
          hi = std::max(hi, img.at(x + dx, y + dy));
          lo = std::min(lo, img.at(x + dx, y + dy));
        }
      // Taken in double so the magnitude of INT32_MIN, 2147483648, is representable and compares
      // above a threshold of INT32_MAX.
      const double ap = std::fabs(double(p));
      bool eq;
      // Floats tie with the extreme within the smallest normal float, so subnormal neighbours such
      // as 1e-39 and 5e-39 count as equal; integers must match exactly.
      if constexpr (std::is_floating_point_v<T>)
        eq = std::fabs(p - (p > 0 ? hi : lo)) <= 1.1754944e-38f;
      else
        eq = p == (p > 0 ? hi : lo);
      if (eq && ap > double(thr)) out.emplace_back(x, y);
    }
  return out;
}

// Calls the library with a buffer of exactly the queried size and a peak array one entry longer
// than maxCount, every entry preset to -7. count starts at -1, so only points the library reports
// are copied into `got`. The 32f size query also serves the 32s member.
template <class T>
OruStatus run(const GuardedImage<T>& img, T thr, int maxCount, int selector, int border,
              std::vector<std::pair<int, int>>& got) {
  int32_t size = 0;
  EXPECT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(img.width(), &size), 0);
  std::vector<uint8_t> buf(static_cast<size_t>(size));
  std::vector<Point> pts(size_t(maxCount) + 1, Point{-7, -7});
  int32_t count = -1;
  OruStatus st;
  if constexpr (std::is_same_v<T, float>)
    st = oruiFindPeaks3x3_32f_C1R(img.data(), img.step(), img.roi(), thr, pts.data(), maxCount, &count, selector,
                                  border, buf.data());
  else
    st = oruiFindPeaks3x3_32s_C1R(img.data(), img.step(), img.roi(), thr, pts.data(), maxCount, &count, selector,
                                  border, buf.data());
  got.clear();
  for (int i = 0; i < count; ++i) got.emplace_back(pts[i].x, pts[i].y);
  // The extra entry must keep its sentinel, so the library may write at most maxCount points.
  EXPECT_EQ(pts[size_t(maxCount)].x, -7) << "wrote past the peak array";
  return st;
}

template <class T>
void randomCase(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> v(-4, 4);  // few levels: many ties, signs both ways
  for (auto [w, h] : {std::pair{3, 3}, {8, 5}, {11, 7}, {19, 9}, {40, 12}}) {
    GuardedImage<T> img(w, h, 1, 8, 4);
    // Levels are multiples of 0.5 (float) or 1000 (int32). Thresholds 1.0 and 2000 are levels
    // themselves, so the strict comparison admits only 1.5 or 3000 and above, and -1 also admits
    // zero minima.
    img.fill([&] { return T(v(rng)) * T(std::is_floating_point_v<T> ? 0.5 : 1000); });
    // Border runs from 1 to half the shorter side: only 1 for 3x3, 1 to 6 for 40x12.
    for (int selector : {0, 1})
      for (int border = 1; border <= std::min(w, h) / 2; ++border)
        for (T thr : {T(0), T(std::is_floating_point_v<T> ? 1.0 : 2000), T(-1)}) {
          SCOPED_TRACE(::testing::Message() << w << "x" << h << " sel " << selector << " border " << border
                                            << " thr " << thr);
          const auto want = reference(img, thr, selector, border);
          std::vector<std::pair<int, int>> got;
          // 1000 exceeds the 480 pixels of the largest image, so this call never stops early.
          ASSERT_EQ(run(img, thr, 1000, selector, border, got), 0);
          EXPECT_EQ(got, want);
          if (want.size() > 2) {  // early stop keeps the first peaks in raster order
            ASSERT_EQ(run(img, thr, 2, selector, border, got), 0);
            EXPECT_EQ(got, (std::vector<std::pair<int, int>>(want.begin(), want.begin() + 2)));
          }
        }
  }
}

}  // namespace

TEST(FindPeaks, RandomImagesMatchDefinition) {
  randomCase<float>(1);
  randomCase<int32_t>(2);
}

TEST(FindPeaks, TiesSignsAndExtremes) {
  // Two equal maxima side by side are both peaks; a negative minimum is a peak; a tiny
  // difference below the float tie tolerance still counts as equal.
  GuardedImage<float> f(8, 4);
  f.at(1, 1) = 5, f.at(2, 1) = 5;
  f.at(4, 2) = -3;
  f.at(6, 1) = 1e-39f, f.at(7, 2) = 5e-39f;  // |p - max| <= FLT_MIN: counts as the maximum
  std::vector<std::pair<int, int>> got;
  ASSERT_EQ(run(f, 0.0f, 10, 0, 1, got), 0);
  // (6,1) ties with its diagonal neighbour 5e-39, which lies in the last column and is excluded by
  // border 1. Zero pixels fail thr 0.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {6, 1}, {4, 2}}));
  // maxCount 1 stops after the first peak in raster order.
  ASSERT_EQ(run(f, 0.0f, 1, 0, 1, got), 0);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1}}));
  // int32: |INT_MIN| exceeds every threshold and is its own minimum.
  GuardedImage<int32_t> s(3, 3);
  s.at(1, 1) = INT32_MIN;
  ASSERT_EQ(run(s, INT32_MAX, 5, 0, 1, got), 0);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1}}));
  // INT32_MAX is not strictly above a threshold of INT32_MAX, so nothing is reported.
  s.at(1, 1) = INT32_MAX;
  ASSERT_EQ(run(s, INT32_MAX, 5, 1, 1, got), 0);
  EXPECT_TRUE(got.empty());
}

TEST(FindPeaks, ChecksAndBufferSize) {
  GuardedImage<float> img(8, 6);
  std::vector<uint8_t> buf(1024);
  std::vector<Point> pts(4, Point{-7, -7});
  int32_t count = -3;
  struct A {
    bool nullBuf;
    RoiSize roi;
    int step, maxCount, selector, border;
  };
  // Step 32 is exactly 8 floats of 4 bytes, and maxCount 4 matches the size of pts.
  const A good{false, {8, 6}, 32, 4, 0, 1};
  auto call = [&](A& a) {
    return oruiFindPeaks3x3_32f_C1R(img.data(), a.step, a.roi, 0.5f, pts.data(), a.maxCount, &count, a.selector,
                                   a.border, a.nullBuf ? nullptr : buf.data());
  };
  // Each case also spoils an argument checked later, so its status shows which check runs first.
  // Null comes before sizes; size, maxCount and border limits before the step; a step below
  // width*4 (-16) and a step not a multiple of 4 (-108) before the selector, where 2 and -1 are
  // refused. Border 4 exceeds 6/2 = 3.
  expectCheckOrder<A>(good, call,
                      {{"null", [](A& a) { a.nullBuf = true, a.roi.width = 0; }, -8},
                       {"zero width", [](A& a) { a.roi.width = 0; }, -6},
                       {"zero max count", [](A& a) { a.maxCount = 0, a.step = 2; }, -6},
                       {"zero border", [](A& a) { a.border = 0; }, -6},
                       {"border above height/2", [](A& a) { a.border = 4; }, -6},
                       {"step/4 below width", [](A& a) { a.step = 31, a.selector = 2; }, -16},
                       {"step not a multiple", [](A& a) { a.step = 34, a.selector = 2; }, -108},
                       {"selector 2", [](A& a) { a.selector = 2; }, -5},
                       {"negative selector", [](A& a) { a.selector = -1; }, -5}},
                      {watchBytes(pts.data(), pts.size() * sizeof(Point)), watchBytes(&count, 4)});
  int32_t s = -1;
  // A null output is reported before a zero width.
  EXPECT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(1, nullptr), -8);
  EXPECT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(0, &s), -6);
  ASSERT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(1, &s), 0);
  // The size follows (32*width + 160) rounded down to a multiple of 128, plus 32: width 1 gives
  // 192 -> 128 + 32 = 160, and width 1920 gives 61600.
  EXPECT_EQ(s, 160);
  ASSERT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(1920, &s), 0);
  EXPECT_EQ(s, (32 * 1920 + 160) / 128 * 128 + 32);
  s = -1;
  // A width whose size does not fit int32 reports -232 and leaves the output untouched.
  EXPECT_EQ(oruiFindPeaks3x3GetBufferSize_32f_C1R(0x7fffffff, &s), -232);
  EXPECT_EQ(s, -1);
}
