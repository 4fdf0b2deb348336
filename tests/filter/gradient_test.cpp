// Sobel kernel taps and the colour-to-gray gradient against their per-pixel rules.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using namespace orutest;

namespace {

// ---- Sobel kernels ------------------------------------------------------------------

TEST(SobelKernel, KnownTaps) {
  // Each case gives kernel length n, derivative order d and sign with the taps both generators
  // must produce; the 7-tap row is the coefficient list of the expression in its comment.
  struct Case { int n, d, sign; std::vector<int> taps; };
  const Case cases[] = {
      {1, 0, 1, {1}},
      {3, 1, 1, {-1, 0, 1}},
      {3, 1, -1, {1, 0, -1}},
      {3, 0, 1, {1, 2, 1}},
      {3, 2, 1, {1, -2, 1}},
      {5, 2, 1, {1, 0, -2, 0, 1}},
      {5, 1, 1, {-1, -2, 0, 2, 1}},
      {5, 0, -1, {-1, -4, -6, -4, -1}},
      {7, 3, 1, {-1, 0, 3, 0, -3, 0, 1}},  // (z^2 - 1)^3
  };
  for (const auto& c : cases) {
    // Both buffers start at 99, so a tap the generator leaves unwritten fails the comparison
    // instead of passing as zero.
    std::vector<int16_t> i16(c.n, 99);
    std::vector<float> f32(c.n, 99.0f);
    ASSERT_EQ(oruiGenSobelKernel_16s(i16.data(), c.n, c.d, c.sign), 0);
    ASSERT_EQ(oruiGenSobelKernel_32f(f32.data(), c.n, c.d, c.sign), 0);
    for (int j = 0; j < c.n; ++j) {
      EXPECT_EQ(i16[j], c.taps[j]) << "n=" << c.n << " d=" << c.d << " tap " << j;
      // Exact float equality is sound here because every expected tap is a small integer that
      // float holds without rounding.
      EXPECT_EQ(f32[j], float(c.taps[j])) << "n=" << c.n << " d=" << c.d << " tap " << j;
    }
  }
  // Taps beyond 16 bits wrap in the 16s form: C(20, 10) = 184756 -> 184756 - 3 * 65536.
  std::vector<int16_t> big(21);
  std::vector<float> bigF(21);
  ASSERT_EQ(oruiGenSobelKernel_16s(big.data(), 21, 0, 1), 0);
  ASSERT_EQ(oruiGenSobelKernel_32f(bigF.data(), 21, 0, 1), 0);
  EXPECT_EQ(big[10], int16_t(184756 - 3 * 65536));
  // The float form keeps the centre tap exactly, since 184756 is below 2^24.
  EXPECT_EQ(bigF[10], 184756.0f);
}

TEST(SobelKernel, Checks) {
  // Each call here is expected to fail, so the contents of f are never read.
  float f[9];
  // n and d are invalid too, so the null-pointer status shows the pointer is checked before the
  // length and order.
  EXPECT_EQ(oruiGenSobelKernel_32f(nullptr, 2, -1, 1), oruStatusNullPointer);
  // Each pair breaks a rule on n or d: d equal to n, an even length, a zero or negative length, or
  // a negative order.
  for (auto [n, d] : {std::pair{3, 3}, {4, 1}, {0, 0}, {-1, -3}, {5, -1}, {2, 0}})
    EXPECT_EQ(oruiGenSobelKernel_32f(f, n, d, 1), oruStatusBadArgument) << n << " " << d;
  int16_t s[3] = {7, 7, 7};
  // A rejected 16s call must leave its output alone, which the unchanged s[0] confirms.
  EXPECT_EQ(oruiGenSobelKernel_16s(s, 3, 3, 1), oruStatusBadArgument);
  EXPECT_EQ(s[0], 7);
}

// ---- colour-to-gray gradient --------------------------------------------------------

template <class T>
T gradRef(T c0, T c1, T c2, int norm) {
  // The float rules fix their operation order (the L1 sum as (b + a) + c, L2 through two fused
  // multiply-adds scaled by 0.33333334f) because the sweep compares bit patterns, not values
  // within a tolerance.
  if constexpr (std::is_same_v<T, float>) {
    const float a = std::fabs(c0), b = std::fabs(c1), c = std::fabs(c2);
    if (norm == 0) return std::max({a, b, c});
    if (norm == 1) return (b + a) + c;
    return std::sqrt(std::fma(c2, c2, std::fma(c1, c1, c0 * c0)) * 0.33333334f);
  } else {
    // Widening to 64 bits keeps the sums and squares of 16-bit channels exact; three squares of
    // 65535 need more than 32 bits.
    const int64_t a = c0, b = c1, c = c2;
    if (norm == 0) return T(std::max({a, b, c}));
    if (norm == 1)
      return std::is_same_v<T, uint8_t> ? T(((a + b + c) * 1365 + 2048) >> 12) : T(((a + b + c) * 5461 + 8192) >> 14);
    // The root is rounded with nearbyint, then clamped so it cannot exceed the type's maximum
    // before the conversion.
    const float r = std::nearbyint(std::sqrt(float(a * a + b * b + c * c) * 0.33333334f));
    return T(std::min(r, float(std::numeric_limits<T>::max())));
  }
}

template <class T>
using GradFn = OruStatus (*)(const T*, int32_t, T*, int32_t, RoiSize, NormIndex);

template <class T>
void gradSweep(GradFn<T> fn, unsigned seed) {
  std::mt19937 rng(seed);
  for (int W = 1; W <= 70; ++W)
    for (int norm = 0; norm <= 2; ++norm) {
      // H runs through 1..4 as W and norm change, so small widths meet several heights.
      const int H = 1 + (W + norm) % 4;
      // The extra layout arguments are derived from W and scaled by sizeof(T), so they stay
      // whole-element counts and vary across the sweep.
      GuardedImage<T> src(W, H, 3, int(sizeof(T)) * (W % 3), int(sizeof(T)) * (W % 7));
      GuardedImage<T> dst(W, H, 1, int(sizeof(T)) * (W % 2), int(sizeof(T)) * (W % 5));
      fillRandom(src, rng);
      ASSERT_EQ(fn(src.data(), src.step(), dst.data(), dst.step(), src.roi(), norm), 0);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const T want = gradRef<T>(src.at(x, y, 0), src.at(x, y, 1), src.at(x, y, 2), norm);
          // memcmp compares the stored bit patterns, so a float result one ulp off, or a zero of
          // the other sign, fails.
          ASSERT_EQ(std::memcmp(&want, &dst.at(x, y), sizeof(T)), 0)
              << "W=" << W << " norm=" << norm << " at " << x << "," << y << ": want " << +want << " got "
              << +dst.at(x, y);
        }
      EXPECT_GUARDS(dst);
    }
}

TEST(GradientColorToGray, MatchesPerPixelRules) {
  // Each pixel type gets its own seed, so a failure reproduces on its own.
  gradSweep<uint8_t>(oruiGradientColorToGray_8u_C3C1R, 1);
  gradSweep<uint16_t>(oruiGradientColorToGray_16u_C3C1R, 2);
  gradSweep<float>(oruiGradientColorToGray_32f_C3C1R, 3);
}

template <class T>
std::vector<T> gradOf(GradFn<T> fn, T c0, T c1, T c2) {
  std::vector<T> out;
  const T px[3] = {c0, c1, c2};
  for (int norm = 0; norm <= 2; ++norm) {
    T d{};
    // One pixel with tight steps: 3 * sizeof(T) bytes of source and sizeof(T) of destination,
    // tried under all three norms.
    EXPECT_EQ(fn(px, 3 * sizeof(T), &d, sizeof(T), RoiSize{1, 1}, norm), 0);
    out.push_back(d);
  }
  return out;
}

TEST(GradientColorToGray, KnownPixels) {
  EXPECT_EQ(gradOf<uint8_t>(oruiGradientColorToGray_8u_C3C1R, 255, 255, 255), (std::vector<uint8_t>{255, 255, 255}));
  // For (3, 0, 0): max 3; mean (3 * 1365 + 2048) >> 12 = 1; root sqrt(9 * 0.33333334) is about
  // 1.73, rounded to 2.
  EXPECT_EQ(gradOf<uint8_t>(oruiGradientColorToGray_8u_C3C1R, 3, 0, 0), (std::vector<uint8_t>{3, 1, 2}));
  // For (-1, 2, -2): largest magnitude 2, magnitude sum 1 + 2 + 2 = 5, and the squares sum to 9.
  EXPECT_EQ(gradOf<float>(oruiGradientColorToGray_32f_C3C1R, -1, 2, -2),
            (std::vector<float>{2, 5, std::sqrt(9.0f * 0.33333334f)}));
  // 16u L2: sums of squares beyond 32 bits are formed exactly (26754^2 * 3 > 2^31).
  // The 16u L1 mean keeps its multiplier and shift, which fall short at the top (65531).
  EXPECT_EQ(gradOf<uint16_t>(oruiGradientColorToGray_16u_C3C1R, 65535, 65535, 65535),
            (std::vector<uint16_t>{65535, 65531, 65535}));
  // Equal channels give back the channel value under L2: the mean of the squares is 30000^2.
  EXPECT_EQ(gradOf<uint16_t>(oruiGradientColorToGray_16u_C3C1R, 30000, 30000, 30000)[2], 30000);
  EXPECT_EQ(gradOf<uint16_t>(oruiGradientColorToGray_16u_C3C1R, 40000, 0, 0)[2], 23094);  // sqrt(1.6e9 / 3)
  // L1 for (1, 1, 0) in 16u: (2 * 5461 + 8192) >> 14 = 19114 >> 14 = 1.
  EXPECT_EQ(gradOf<uint16_t>(oruiGradientColorToGray_16u_C3C1R, 1, 1, 0)[1], 1);
}

TEST(GradientColorToGray, CheckOrder) {
  GuardedImage<uint16_t> src(5, 2, 3), dst(5, 2);
  struct Args { const uint16_t* s; int32_t ss; uint16_t* d; int32_t ds; RoiSize r; NormIndex n; };
  // Most cases below break one rule and also a second one; the expected status is that of the rule
  // the case is named for, which shows that check runs first.
  const Args good{src.data(), src.step(), dst.data(), dst.step(), src.roi(), 2};
  auto call = [](const Args& a) { return oruiGradientColorToGray_16u_C3C1R(a.s, a.ss, a.d, a.ds, a.r, a.n); };
  // Worked steps for width 5: a 16u, 3-channel source row needs 30 bytes, so 29 is short, and a
  // destination row needs 10, so 9 is both short and odd yet reports the short-step status, while
  // 11 is long enough but odd.
  expectCheckOrder<Args>(good, call,
                         {
                             {"null src with zero width", [](Args& a) { a.s = nullptr; a.r.width = 0; }, -8},
                             {"null dst", [](Args& a) { a.d = nullptr; a.n = 7; }, -8},
                             {"zero height", [](Args& a) { a.r.height = 0; a.ss = 0; }, -6},
                             {"src step short", [](Args& a) { a.ss = 29; a.n = -1; }, -16},
                             {"dst step 2w-1", [](Args& a) { a.ds = 9; }, -16},
                             {"dst step 2w+1", [](Args& a) { a.ds = 11; a.n = 3; }, -108},
                             {"norm 3", [](Args& a) { a.n = 3; }, -5},
                             {"norm -1", [](Args& a) { a.n = -1; }, -5},
                         },
                         {watch(dst)});
  // 8u has no step-multiple check.
  GuardedImage<uint8_t> s8(4, 2, 3, 1), d8(4, 2, 1, 1);
  EXPECT_EQ(oruiGradientColorToGray_8u_C3C1R(s8.data(), s8.step(), d8.data(), d8.step(), s8.roi(), 0), 0);
  // The 32f call uses step 50, which holds 4 * 3 * 4 = 48 bytes but is not a multiple of 4, so
  // only the multiple rule fails.
  EXPECT_EQ(oruiGradientColorToGray_32f_C3C1R(reinterpret_cast<const float*>(s8.data()), 50, reinterpret_cast<float*>(d8.data()), 16,
                                              RoiSize{4, 1}, 0),
            oruStatusStepNotMultiple);
}

}  // namespace
