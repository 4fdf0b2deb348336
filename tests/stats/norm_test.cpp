// Norms, difference norms and relative norms against the scalar reference, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "stats/stats_fns.hpp"
#include "stats/stats_ref.hpp"
#include "support/check_order.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

using orutest::GuardedImage;
using statfns::Fns;
using statref::Kind;

namespace {

template <class T>
class Norms : public ::testing::Test {};
using Types = ::testing::Types<Oru8u, Oru16u, Oru32f>;
TYPED_TEST_SUITE(Norms, Types);

// Raw bit pattern of a double, so NaNs, infinities and the last bits compare exactly.
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

TYPED_TEST(Norms, MatchReferenceAtAllShapes) {
  using T = TypeParam;
  using F = Fns<T>;
  std::mt19937 rng(29);
  std::vector<std::pair<int, int>> shapes;
  // Heights cycle 2, 3, 1 across widths 1 to 70.
  for (int w = 1; w <= 70; ++w) shapes.push_back({w, 1 + w % 3});
  shapes.push_back({300, 3});
  for (auto [w, h] : shapes)
    for (int ch : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << w << "x" << h << " C" << ch);
      GuardedImage<T> a(w, h, ch, int(rng() % 5) * int(sizeof(T)), int(rng() % 3) * int(sizeof(T)));
      GuardedImage<T> b(w, h, ch, int(sizeof(T)), 0);
      orutest::fillRandom(a, rng);
      orutest::fillRandom(b, rng);
      GuardedImage<Oru8u> m(w, h, 1, 1, 2);
      // About a quarter of mask bytes are forced to 0, and the rest are random bytes.
      m.fill([&] { return Oru8u(rng() % 4 ? rng() % 256 : 0); });
      for (int coi = 1; coi <= ch; ++coi)
        for (int k = 0; k < 3; ++k) {
          SCOPED_TRACE(::testing::Message() << "coi " << coi << " norm " << k);
          const Kind kind = Kind(k);
          // Reference norms are raw, so L2 is a sum of squares and fin takes its root, while Inf
          // and L1 pass through unchanged.
          auto fin = [&](double v) { return kind == Kind::L2 ? std::sqrt(v) : v; };
          double v = -1, d = -1, r = -1;
          if (ch == 1) {
            ASSERT_EQ(F::normC1[k](a.data(), a.step(), m.data(), m.step(), a.roi(), &v), 0);
            ASSERT_EQ(F::diffC1[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &d), 0);
            // The relative call's status is not checked, and its value is compared only when the
            // denominator is nonzero.
            F::relC1[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &r);
          } else {
            ASSERT_EQ(F::normC3[k](a.data(), a.step(), m.data(), m.step(), a.roi(), coi, &v), 0);
            ASSERT_EQ(F::diffC3[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), coi, &d), 0);
            F::relC3[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), coi, &r);
          }
          // num is the raw difference norm of a and b, and den the raw norm of b alone, both over
          // the masked channel coi.
          const double num = statref::rawNorm(kind, a, &b, coi, m), den = statref::rawNorm(kind, b, nullptr, coi, m);
          EXPECT_EQ(bits(v), bits(fin(statref::rawNorm(kind, a, nullptr, coi, m))));
          EXPECT_EQ(bits(d), bits(fin(num)));
          if (den != 0) {
            // For L2 the ratio of raw sums is rooted once, sqrt(num / den), and the result must
            // match that bitwise.
            EXPECT_EQ(bits(r), bits(kind == Kind::L2 ? std::sqrt(num / den) : num / den));
          }
        }
      EXPECT_GUARDS(a);
    }
}

// Zero denominators: +infinity over a positive numerator, the negative quiet NaN over 0,
// both with warning 2; an empty mask gives 0 norms.
TYPED_TEST(Norms, ZeroDenominatorAndEmptyMask) {
  using T = TypeParam;
  using F = Fns<T>;
  // b is left as constructed and a differs from it only at (4, 1). With every pixel selected, the
  // denominator (the norm of b) is 0 while the numerator is positive.
  GuardedImage<T> a(9, 3), b(9, 3);
  GuardedImage<Oru8u> m(9, 3);
  m.fill([] { return Oru8u(1); });
  a.at(4, 1) = T(3);
  for (int k = 0; k < 3; ++k) {
    double r = 0;
    EXPECT_EQ(F::relC1[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &r),
              oruStatusZeroDenominator);
    EXPECT_EQ(r, HUGE_VAL);
    // b over itself is 0 / 0.
    EXPECT_EQ(F::relC1[k](b.data(), b.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &r),
              oruStatusZeroDenominator);
    EXPECT_EQ(bits(r), 0xFFF8000000000000ull);
  }
  // none is never filled, so nothing is selected. Norms and difference norms of 7s and 2s must
  // then be 0 with status 0.
  GuardedImage<Oru8u> none(9, 3);
  a.fill([] { return T(7); });
  b.fill([] { return T(2); });
  for (int k = 0; k < 3; ++k) {
    double v = -1, d = -1;
    EXPECT_EQ(F::normC1[k](a.data(), a.step(), none.data(), none.step(), a.roi(), &v), 0);
    EXPECT_EQ(F::diffC1[k](a.data(), a.step(), b.data(), b.step(), none.data(), none.step(), a.roi(), &d), 0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(d, 0.0);
  }
}

// Integer sums are exact far beyond 2^32 (16-bit L2 over full-scale differences).
TEST(Norms, IntegerSumsAreExact) {
  // 30000 pixels selected with b as constructed. L2 sums 30000 * 65535^2 ≈ 1.29e14, far past 2^32,
  // and L1 gives 1,966,050,000, past 2^31.
  GuardedImage<Oru16u> a(1500, 20), b(1500, 20);
  GuardedImage<Oru8u> m(1500, 20);
  a.fill([] { return Oru16u(65535); });
  m.fill([] { return Oru8u(255); });
  double v;
  ASSERT_EQ(oruiNormDiff_L2_16u_C1MR(a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &v), 0);
  EXPECT_EQ(v, std::sqrt(65535.0 * 65535.0 * 30000.0));
  ASSERT_EQ(oruiNormDiff_L1_16u_C1MR(b.data(), b.step(), a.data(), a.step(), m.data(), m.step(), a.roi(), &v), 0);
  EXPECT_EQ(v, 65535.0 * 30000.0);
  ASSERT_EQ(oruiNormDiff_Inf_16u_C1MR(b.data(), b.step(), a.data(), a.step(), m.data(), m.step(), a.roi(), &v), 0);
  EXPECT_EQ(v, 65535.0);
}

struct NArgs {
  const Oru8u* a;
  int aStep;
  const Oru8u* b;
  int bStep;
  const Oru8u* m;
  int mStep;
  RoiSize roi;
  int coi;
  double* out;
};

TEST(Norms, CheckOrder) {
  // a and b are as constructed, so the good relative call has a zero denominator and its expected
  // status is the zero-denominator warning. Rows need 4 * 3 = 12 bytes and mask rows 4, so bStep
  // 11 and mStep 3 are short, and both beat coi 5.
  GuardedImage<Oru8u> a(4, 2, 3), b(4, 2, 3), m(4, 2);
  double out = 5;
  using C = orutest::ArgCase<NArgs>;
  orutest::expectCheckOrder(
      NArgs{a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), 1, &out},
      [](NArgs& x) { return oruiNormRel_L2_8u_C3CMR(x.a, x.aStep, x.b, x.bStep, x.m, x.mStep, x.roi, x.coi, x.out); },
      {C{"null second source", [](NArgs& x) { x.b = nullptr; x.roi.width = 0; }, -8},
       C{"null output", [](NArgs& x) { x.out = nullptr; }, -8},
       C{"zero width", [](NArgs& x) { x.roi.width = 0; x.aStep = 0; }, -6},
       C{"short second step", [](NArgs& x) { x.bStep = 11; x.coi = 5; }, -16},
       C{"short mask step", [](NArgs& x) { x.mStep = 3; x.coi = 5; }, -16},
       C{"coi 4", [](NArgs& x) { x.coi = 4; }, -52}},
      {orutest::watchBytes(&out, 8)}, oruStatusZeroDenominator);
  // Float steps: both lengths before either multiple.
  out = 5;
  GuardedImage<Oru32f> f(4, 2);
  // Float rows need 16 bytes. With 17 and 15, the second source's short length wins over the
  // first's misalignment. With 16 and 17, only the alignment error remains, and out keeps 5
  // throughout.
  EXPECT_EQ(oruiNormDiff_L1_32f_C1MR(f.data(), 17, f.data(), 15, m.data(), m.step(), f.roi(), &out), -16);
  EXPECT_EQ(oruiNormDiff_L1_32f_C1MR(f.data(), 16, f.data(), 17, m.data(), m.step(), f.roi(), &out), -108);
  EXPECT_EQ(out, 5.0);
}

#ifdef ORUCV_HAVE_OPENCV
TEST(Norms, AgreesWithOpenCV) {
  std::mt19937 rng(31);
  GuardedImage<Oru8u> a(157, 41, 1, 3), b(157, 41), m(157, 41);
  orutest::fillRandom(a, rng);
  orutest::fillRandom(b, rng);
  m.fill([&] { return Oru8u(rng() % 2); });
  cv::Mat ca(41, 157, CV_8U, a.data(), a.step()), cb(41, 157, CV_8U, b.data(), b.step()),
      cm(41, 157, CV_8U, m.data(), m.step());
  // k indexes Inf, L1 and L2 in the same order as the kernel tables.
  const int types[3] = {cv::NORM_INF, cv::NORM_L1, cv::NORM_L2};
  for (int k = 0; k < 3; ++k) {
    double v, d;
    Fns<Oru8u>::normC1[k](a.data(), a.step(), m.data(), m.step(), a.roi(), &v);
    Fns<Oru8u>::diffC1[k](a.data(), a.step(), b.data(), b.step(), m.data(), m.step(), a.roi(), &d);
    EXPECT_EQ(v, cv::norm(ca, types[k], cm)) << k;
    EXPECT_EQ(d, cv::norm(ca, cb, types[k], cm)) << k;
  }
}
#endif

}  // namespace
