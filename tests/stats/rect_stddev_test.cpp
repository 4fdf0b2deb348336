// Rectangle standard deviation, upright and tilted, against brute-force window sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using orutest::GuardedImage;

namespace {

// Exact window sums from the source: the value an integral pair must reproduce.
struct Window {
  int64_t s = 0, q = 0, n = 0;
  void add(int v) { s += v; q += int64_t(v) * v; }
};

// Upright window of rect at output (x, y): pixels x + rect.x .. + width - 1, rows likewise.
Window upright(const GuardedImage<Oru8u>& src, Rect k, int x, int y) {
  Window w;
  for (int j = y + k.y; j < y + k.y + k.height; ++j)
    for (int i = x + k.x; i < x + k.x + k.width; ++i) w.add(src.at(i, j));
  w.n = int64_t(k.width) * k.height;
  return w;
}
// Tilted window: top row r = y + rect.y at columns c - 1 and c (c = x + rect.x), going
// rect.width steps down-right and rect.height steps down-left; in diagonal coordinates
// u = i - j in [c - r + 1 - 2h, c - r] and v = i + j in [c + r - 1, c + r - 2 + 2w].
// Positions outside the image count as 0.
Window tilted(const GuardedImage<Oru8u>& src, Rect k, int x, int y) {
  Window win;
  const int r = y + k.y, c = x + k.x;
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) {
      const int u = i - j, v = i + j;
      if (u >= c - r + 1 - 2 * k.height && u <= c - r && v >= c + r - 1 && v <= c + r - 2 + 2 * k.width)
        win.add(src.at(i, j));
    }
  win.n = 2 * int64_t(k.width) * k.height;
  return win;
}

// The definition: m = a*s, v = fma(-m, m, a*q) rounded to float and clamped at 0.
float stdDev(const Window& w) {
  const double a = 1.0 / double(w.n);
  const double m = a * double(w.s);
  float v = float(std::fma(-m, m, a * double(w.q)));
  return std::sqrt(v < 0 ? 0.0f : v);
}

struct Case {
  bool tilted;
  int w, h;      // source size
  Rect rect;
  RoiSize out;   // output size
};

TEST(RectStdDev, MatchesBruteForceWindows) {
  std::mt19937 rng(53);
  const Case cases[] = {
      {false, 9, 7, {0, 0, 3, 2}, {7, 6}},  {false, 40, 12, {2, 1, 5, 4}, {33, 7}},
      {false, 70, 5, {0, 0, 1, 1}, {70, 5}}, {false, 17, 17, {3, 2, 1, 9}, {13, 6}},
      {true, 12, 12, {2, 0, 3, 2}, {7, 7}},  {true, 30, 20, {4, 3, 5, 4}, {22, 10}},
      {true, 9, 9, {1, 0, 1, 1}, {8, 8}},    {true, 25, 14, {6, 1, 2, 6}, {18, 6}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(::testing::Message() << (cs.tilted ? "tilted " : "upright ") << cs.rect.x << "," << cs.rect.y << " "
                                      << cs.rect.width << "x" << cs.rect.height);
    GuardedImage<Oru8u> src(cs.w, cs.h, 1, 3);
    orutest::fillRandom(src, rng);
    const int iw = cs.w + (cs.tilted ? 2 : 1), ih = cs.h + (cs.tilted ? 2 : 1);
    GuardedImage<Oru32s> sum(iw, ih, 1, 4), sq32(iw, ih);
    GuardedImage<Oru32f> fsum(iw, ih);
    GuardedImage<Oru64f> sq(iw, ih, 1, 8);
    if (cs.tilted) {
      ASSERT_EQ(oruiTiltedSqrIntegral_8u32s64f_C1R(src.data(), src.step(), sum.data(), sum.step(), sq.data(), sq.step(), src.roi(), 11, 0.0), 0);
      ASSERT_EQ(oruiTiltedSqrIntegral_8u32s_C1R(src.data(), src.step(), sum.data(), sum.step(), sq32.data(), sq32.step(), src.roi(), 11, -5), 0);
      ASSERT_EQ(oruiTiltedIntegral_8u32f_C1R(src.data(), src.step(), fsum.data(), fsum.step(), src.roi(), 0.0f), 0);
    } else {
      ASSERT_EQ(oruiSqrIntegral_8u32s64f_C1R(src.data(), src.step(), sum.data(), sum.step(), sq.data(), sq.step(), src.roi(), 11, 0.0), 0);
      ASSERT_EQ(oruiSqrIntegral_8u32s_C1R(src.data(), src.step(), sum.data(), sum.step(), sq32.data(), sq32.step(), src.roi(), 11, -5), 0);
      ASSERT_EQ(oruiIntegral_8u32f_C1R(src.data(), src.step(), fsum.data(), fsum.step(), src.roi(), 0.0f), 0);
    }
    GuardedImage<Oru32f> d(cs.out.width, cs.out.height, 1, 4), df(cs.out.width, cs.out.height);
    GuardedImage<Oru32s> di(cs.out.width, cs.out.height, 1, 8), dh(cs.out.width, cs.out.height);
    auto f32s32f = cs.tilted ? oruiTiltedRectStdDev_32s32f_C1R : oruiRectStdDev_32s32f_C1R;
    auto f32f = cs.tilted ? oruiTiltedRectStdDev_32f_C1R : oruiRectStdDev_32f_C1R;
    auto fSfs = cs.tilted ? oruiTiltedRectStdDev_32s_C1RSfs : oruiRectStdDev_32s_C1RSfs;
    ASSERT_EQ(f32s32f(sum.data(), sum.step(), sq.data(), sq.step(), d.data(), d.step(), cs.out, cs.rect), 0);
    ASSERT_EQ(f32f(fsum.data(), fsum.step(), sq.data(), sq.step(), df.data(), df.step(), cs.out, cs.rect), 0);
    ASSERT_EQ(fSfs(sum.data(), sum.step(), sq32.data(), sq32.step(), di.data(), di.step(), cs.out, cs.rect, -3), 0);
    ASSERT_EQ(fSfs(sum.data(), sum.step(), sq32.data(), sq32.step(), dh.data(), dh.step(), cs.out, cs.rect, 1), 0);
    for (int y = 0; y < cs.out.height; ++y)
      for (int x = 0; x < cs.out.width; ++x) {
        const Window w = cs.tilted ? tilted(src, cs.rect, x, y) : upright(src, cs.rect, x, y);
        const float e = stdDev(w);
        ASSERT_EQ(d.at(x, y), e) << x << "," << y;
        // Float integrals of 8-bit sums are exact here, so the same value results.
        ASSERT_EQ(df.at(x, y), e) << x << "," << y;
        // Scaled integer forms: round to nearest, ties to even.
        ASSERT_EQ(di.at(x, y), int32_t(std::nearbyint(e * 8.0f))) << x << "," << y;
        ASSERT_EQ(dh.at(x, y), int32_t(std::nearbyint(e * 0.5f))) << x << "," << y;
      }
    EXPECT_GUARDS(d);
    EXPECT_GUARDS(di);
  }
}

TEST(RectStdDev, ConstantImageGivesZero) {
  GuardedImage<Oru8u> src(31, 9);
  src.fill([] { return Oru8u(201); });
  GuardedImage<Oru32f> sum(32, 10);
  GuardedImage<Oru64f> sq(32, 10);
  ASSERT_EQ(oruiSqrIntegral_8u32f64f_C1R(src.data(), src.step(), sum.data(), sum.step(), sq.data(), sq.step(), src.roi(), 0.0f, 0.0), 0);
  GuardedImage<Oru32f> d(26, 5);
  ASSERT_EQ(oruiRectStdDev_32f_C1R(sum.data(), sum.step(), sq.data(), sq.step(), d.data(), d.step(), d.roi(), {1, 2, 5, 3}), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 26; ++x) EXPECT_EQ(d.at(x, y), 0.0f);
}

// Windows whose 32-bit squared integral wraps still give exact results (the window sum of
// squares is read modulo 2^32 as unsigned).
TEST(RectStdDev, WrappedSquaredIntegral) {
  GuardedImage<Oru8u> src(200, 200);
  std::mt19937 rng(59);
  orutest::fillRandom(src, rng);
  GuardedImage<Oru32s> sum(201, 201), sq(201, 201);
  ASSERT_EQ(oruiSqrIntegral_8u32s_C1R(src.data(), src.step(), sum.data(), sum.step(), sq.data(), sq.step(), src.roi(), 0, INT32_MAX), 0);
  const Rect k{0, 0, 150, 150};  // sum of squares near 1.5e9 on top of INT32_MAX: wraps
  GuardedImage<Oru32s> d(50, 50);
  ASSERT_EQ(oruiRectStdDev_32s_C1RSfs(sum.data(), sum.step(), sq.data(), sq.step(), d.data(), d.step(), d.roi(), k, -4), 0);
  for (int y = 0; y < 50; y += 7)
    for (int x = 0; x < 50; x += 7)
      EXPECT_EQ(d.at(x, y), int32_t(std::nearbyint(stdDev(upright(src, k, x, y)) * 16.0f)));
}

struct RArgs {
  const Oru32s* src;
  int srcStep;
  const Oru64f* sqr;
  int sqrStep;
  Oru32f* dst;
  int dstStep;
  RoiSize roi;
  Rect rect;
};

TEST(RectStdDev, CheckOrder) {
  GuardedImage<Oru32s> sum(10, 10);
  GuardedImage<Oru64f> sq(10, 10);
  GuardedImage<Oru32f> dst(4, 4);
  // rect.x + width + rect.width = 2 + 4 + 3 = 9 integral columns are read.
  const RArgs good{sum.data(), 36, sq.data(), 72, dst.data(), dst.step(), {4, 4}, {2, 2, 3, 3}};
  using C = orutest::ArgCase<RArgs>;
  const std::vector<orutest::Watch> w{orutest::watch(dst)};
  auto upright = [](RArgs& a) { return oruiRectStdDev_32s32f_C1R(a.src, a.srcStep, a.sqr, a.sqrStep, a.dst, a.dstStep, a.roi, a.rect); };
  orutest::expectCheckOrder(
      good, upright,
      {C{"null dst", [](RArgs& a) { a.dst = nullptr; a.roi.width = 0; }, -8},
       C{"zero width", [](RArgs& a) { a.roi.width = 0; a.rect.width = 0; }, -6},
       C{"src too short", [](RArgs& a) { a.srcStep = 32; }, -16},
       C{"steps before rect.x", [](RArgs& a) { a.rect.x = -1; a.srcStep = 20; }, -16},
       C{"sqr too short", [](RArgs& a) { a.sqrStep = 64; }, -16},
       C{"dst too short", [](RArgs& a) { a.dstStep = 12; a.sqrStep = 76; }, -16},
       C{"sqr not multiple of 8", [](RArgs& a) { a.sqrStep = 76; a.rect.width = 0; }, -108},
       C{"src not multiple of 4", [](RArgs& a) { a.srcStep = 37; a.rect.width = 0; }, -108},
       C{"rect width 0", [](RArgs& a) { a.rect.width = 0; }, -6},
       C{"rect height 0", [](RArgs& a) { a.rect.height = 0; }, -6},
       C{"rect x -1", [](RArgs& a) { a.rect.x = -1; }, -6},
       C{"rect y -1", [](RArgs& a) { a.rect.y = -1; }, -6}},
      w);
  // The tilted window's left corner must lie inside the integral: rect.x >= rect.height.
  auto tiltedCall = [](RArgs& a) { return oruiTiltedRectStdDev_32s32f_C1R(a.src, a.srcStep, a.sqr, a.sqrStep, a.dst, a.dstStep, a.roi, a.rect); };
  RArgs goodTilted = good;
  goodTilted.rect = {3, 2, 2, 3};
  orutest::expectCheckOrder(goodTilted, tiltedCall,
                            {C{"left corner outside", [](RArgs& a) { a.rect.x = 2; }, -6},
                             C{"steps first", [](RArgs& a) { a.rect.x = 2; a.sqrStep = 56; }, -16}},
                            w);
  // The Sfs form checks its 32-bit squares as 4-byte elements.
  GuardedImage<Oru32s> sq32(10, 10), di(4, 4);
  EXPECT_EQ(oruiRectStdDev_32s_C1RSfs(sum.data(), 36, sq32.data(), 36, di.data(), di.step(), {4, 4}, {2, 2, 3, 3}, 0), 0);
  EXPECT_EQ(oruiRectStdDev_32s_C1RSfs(sum.data(), 36, sq32.data(), 35, di.data(), di.step(), {4, 4}, {2, 2, 3, 3}, 0), -16);
  EXPECT_EQ(oruiRectStdDev_32s_C1RSfs(sum.data(), 36, sq32.data(), 38, di.data(), di.step(), {4, 4}, {2, 2, 3, 3}, 0), -108);
}

}  // namespace
