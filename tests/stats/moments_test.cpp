// Mean and mean/standard deviation against the scalar reference, bit for bit.
#include <gtest/gtest.h>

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

namespace {

template <class T>
class Moments : public ::testing::Test {};
using Types = ::testing::Types<Oru8u, Oru16u, Oru32f>;
TYPED_TEST_SUITE(Moments, Types);

// A mask with roughly half the pixels selected, by varied nonzero values.
GuardedImage<Oru8u> randomMask(int w, int h, std::mt19937& rng, int pad = 3) {
  // Half the bytes are 0 and half hold a value from 1 to 255, so selection must not depend on the
  // mask byte being exactly 1.
  GuardedImage<Oru8u> m(w, h, 1, pad, 1);
  m.fill([&] { return Oru8u(rng() % 2 ? 1 + rng() % 255 : 0); });
  return m;
}

// Calls the entry for the image's layout (channels 1 or 3), masked when mask is given.
template <class T>
OruStatus callMeanStdDev(const GuardedImage<T>& img, int coi, const GuardedImage<Oru8u>* m, double* mean,
                         double* sd) {
  using F = Fns<T>;
  // Picks the C1 or C3 entry from the channel count, and the masked form when m is given. coi
  // reaches only three-channel entries.
  if (img.channels() == 1)
    return m ? F::sdC1M(img.data(), img.step(), m->data(), m->step(), img.roi(), mean, sd)
             : F::sdC1(img.data(), img.step(), img.roi(), mean, sd);
  return m ? F::sdC3M(img.data(), img.step(), m->data(), m->step(), img.roi(), coi, mean, sd)
           : F::sdC3(img.data(), img.step(), img.roi(), coi, mean, sd);
}

TYPED_TEST(Moments, MatchReferenceAtAllShapes) {
  using T = TypeParam;
  std::mt19937 rng(7);
  std::vector<std::pair<int, int>> shapes;
  // Heights cycle 2, 3, 4, 1 across widths 1 to 70.
  for (int w = 1; w <= 70; ++w) shapes.push_back({w, 1 + w % 4});
  shapes.push_back({300, 5});  // several chunks of one channel of three
  for (auto [w, h] : shapes)
    for (int ch : {1, 3})
      for (bool masked : {false, true}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " C" << ch << (masked ? " masked" : ""));
        GuardedImage<T> img(w, h, ch, int(rng() % 9) * int(sizeof(T)), int(rng() % 4) * int(sizeof(T)));
        orutest::fillRandom(img, rng);
        GuardedImage<Oru8u> m = randomMask(w, h, rng);
        for (int coi = 1; coi <= ch; ++coi) {
          double mean = -1, sd = -1, rm, rsd;
          ASSERT_EQ(callMeanStdDev(img, coi, masked ? &m : nullptr, &mean, &sd), oruStatusOk);
          // The reference fills rm and rsd, and the kernel results must equal them exactly, not
          // just within rounding.
          statref::meanStdDev(img, coi, masked ? &m : nullptr, rm, rsd);
          EXPECT_EQ(mean, rm);
          EXPECT_EQ(sd, rsd);
          if (masked) {
            double mOnly = -1;
            // s.n counts the selected pixels and s.s1 is their sum. The mean-only entry must
            // return exactly s1 / n, or 0 when nothing is selected.
            const auto s = statref::sums(img, coi, &m);
            ASSERT_EQ(ch == 1 ? Fns<T>::meanC1M(img.data(), img.step(), m.data(), m.step(), img.roi(), &mOnly)
                              : Fns<T>::meanC3M(img.data(), img.step(), m.data(), m.step(), img.roi(), coi,
                                                &mOnly),
                      oruStatusOk);
            EXPECT_EQ(mOnly, s.n ? s.s1 / double(s.n) : 0.0);
          }
        }
        EXPECT_GUARDS(img);
      }
}

TYPED_TEST(Moments, EmptyMaskAndOptionalOutputs) {
  using T = TypeParam;
  std::mt19937 rng(3);
  GuardedImage<T> img(13, 4);
  orutest::fillRandom(img, rng);
  GuardedImage<Oru8u> zero(13, 4);
  double mean = -1, sd = -1;
  // The zero mask selects nothing. Unlike the min/max entries, the status stays Ok, and mean and
  // deviation come out 0.
  EXPECT_EQ(Fns<T>::meanC1M(img.data(), img.step(), zero.data(), zero.step(), img.roi(), &mean), oruStatusOk);
  EXPECT_EQ(mean, 0.0);
  mean = -1;
  EXPECT_EQ(Fns<T>::sdC1M(img.data(), img.step(), zero.data(), zero.step(), img.roi(), &mean, &sd), oruStatusOk);
  EXPECT_EQ(mean, 0.0);
  EXPECT_EQ(sd, 0.0);
  // Either output may be omitted; the other is unchanged by the omission.
  double full, fullSd, only = -1;
  ASSERT_EQ(Fns<T>::sdC1(img.data(), img.step(), img.roi(), &full, &fullSd), oruStatusOk);
  // Omitting one output must leave the other's value unchanged, and omitting both still succeeds.
  EXPECT_EQ(Fns<T>::sdC1(img.data(), img.step(), img.roi(), &only, nullptr), oruStatusOk);
  EXPECT_EQ(only, full);
  EXPECT_EQ(Fns<T>::sdC1(img.data(), img.step(), img.roi(), nullptr, &only), oruStatusOk);
  EXPECT_EQ(only, fullSd);
  EXPECT_EQ(Fns<T>::sdC1(img.data(), img.step(), img.roi(), nullptr, nullptr), oruStatusOk);
}

// Rows longer than the span the kernels keep in 32-bit partial sums (131072 bytes,
// 65536 words) must flush them exactly.
TYPED_TEST(Moments, LongRows) {
  using T = TypeParam;
  std::mt19937 rng(67);
  // 140001 pixels exceed 131072 bytes for 8u and 65536 words for 16u, so every type crosses the
  // flush point in each row.
  GuardedImage<T> img(140001, 2, 1, 0, int(sizeof(T)));
  orutest::fillRandom(img, rng);
  GuardedImage<Oru8u> m = randomMask(140001, 2, rng);
  for (bool masked : {false, true}) {
    double mean, sd, rm, rsd;
    ASSERT_EQ(callMeanStdDev(img, 1, masked ? &m : nullptr, &mean, &sd), oruStatusOk);
    statref::meanStdDev(img, 1, masked ? &m : nullptr, rm, rsd);
    EXPECT_EQ(mean, rm);
    EXPECT_EQ(sd, rsd);
  }
  for (int k = 0; k < 3; ++k) {
    double v;
    // The second source is the same image shifted one element, with the ROI narrowed to 140000, so
    // each difference is between horizontal neighbours. k = 0, 1, 2 selects Inf, L1 and L2, as the
    // reference below shows.
    ASSERT_EQ(Fns<T>::diffC1[k](img.data(), img.step(), img.data() + 1, img.step(), m.data(), m.step(), {140000, 2}, &v), 0);
    double ref = 0;
    if (k == 0) {
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 140000; ++x)
          if (m.at(x, y)) ref = std::max(ref, double(std::fabs(img.at(x, y) - img.at(x + 1, y))));
    }
    // Differences are summed in uint64. A 16u square is at most 65535^2 = 4,294,836,225, and
    // 280000 of them stay below 2^53, so double(t) is exact.
    if constexpr (!std::is_floating_point_v<T>) {
      // Integer norms are exact: compare with a 64-bit sum.
      uint64_t t = 0;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 140000; ++x)
          if (m.at(x, y)) {
            const int64_t d = int64_t(img.at(x, y)) - int64_t(img.at(x + 1, y));
            t += k == 1 ? uint64_t(d < 0 ? -d : d) : uint64_t(d * d);
          }
      if (k == 1) ref = double(t);
      if (k == 2) ref = std::sqrt(double(t));
      EXPECT_EQ(v, ref) << k;
    } else if (k == 0) {
      EXPECT_EQ(v, ref);
    }
  }
}

// Sums of 16-bit squares near 2^53 stay exact: a full-scale image has deviation 0.
TEST(Moments16u, FullScaleIsExact) {
  GuardedImage<Oru16u> img(1000, 40);
  // 40000 pixels of 65535 give a sum of 2,621,400,000 and a sum of squares of 171,793,449,000,000.
  // Both are exact in double, so the mean is exactly 65535 and the variance cancels to exactly 0.
  img.fill([] { return Oru16u(65535); });
  double mean, sd;
  ASSERT_EQ(oruiMean_StdDev_16u_C1R(img.data(), img.step(), img.roi(), &mean, &sd), oruStatusOk);
  EXPECT_EQ(mean, 65535.0);
  EXPECT_EQ(sd, 0.0);
}

// A small spread around a large mean takes the second pass; the one-pass formula alone
// would be far off. A constant image gives exactly 0.
TEST(Moments32f, SmallSpreadTakesSecondPass) {
  std::mt19937 rng(5);
  GuardedImage<Oru32f> img(97, 31);
  // Noise uniform on ±0.01 has variance 0.02^2 / 12 ≈ 3.3e-5, more than ten orders below the mean
  // square of about 1e6. That gap is what cancels badly in a one-pass formula.
  std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
  img.fill([&] { return 1000.0f + noise(rng); });
  double mean, sd;
  ASSERT_EQ(oruiMean_StdDev_32f_C1R(img.data(), img.step(), img.roi(), &mean, &sd), oruStatusOk);
  // Reference mean and deviation are computed in two passes in long double.
  long double m = 0, v = 0;
  const long double n = 97.0L * 31;
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 97; ++x) m += img.at(x, y);
  m /= n;
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 97; ++x) v += (img.at(x, y) - m) * (img.at(x, y) - m);
  const double exact = double(std::sqrt(v / n));
  // The deviation tolerance is relative to the exact value, about 5.8e-3.
  EXPECT_NEAR(sd, exact, 1e-5 * exact);
  EXPECT_NEAR(mean, double(m), 1e-5);  // single-precision lanes

  img.fill([] { return 1000.0f; });
  ASSERT_EQ(oruiMean_StdDev_32f_C1R(img.data(), img.step(), img.roi(), &mean, &sd), oruStatusOk);
  EXPECT_DOUBLE_EQ(mean, 1000.0);
  // A constant image must give exactly 0 deviation, with no rounding residue.
  EXPECT_EQ(sd, 0.0);
}

struct MomentArgs {
  const Oru16u* src;
  int srcStep;
  const Oru8u* mask;
  int maskStep;
  RoiSize roi;
  int coi;
  double* mean;
  double* sd;
};

TEST(Moments, CheckOrder) {
  // Three-channel 16u rows need 5 * 3 * 2 = 30 bytes, and mask rows need 5. 29 is short, 31 is
  // long enough but odd, and -32 is negative.
  GuardedImage<Oru16u> img(5, 3, 3, 2);
  GuardedImage<Oru8u> m(5, 3);
  double mean = 7, sd = 7;
  const MomentArgs good{img.data(), img.step(), m.data(), m.step(), img.roi(), 2, &mean, &sd};
  using C = orutest::ArgCase<MomentArgs>;
  auto call = [](MomentArgs& a) {
    return oruiMean_StdDev_16u_C3CMR(a.src, a.srcStep, a.mask, a.maskStep, a.roi, a.coi, a.mean, a.sd);
  };
  // The cases fix the order: null pointers, then ROI size, then source step length and alignment,
  // then mask step, then coi. For example, 31 with coi 9 still gives -108, and a short mask step
  // with coi 0 gives -16.
  orutest::expectCheckOrder(good, call,
                            {C{"null src beats zero width", [](MomentArgs& a) { a.src = nullptr; a.roi.width = 0; }, -8},
                             C{"null mask", [](MomentArgs& a) { a.mask = nullptr; }, -8},
                             C{"zero height", [](MomentArgs& a) { a.roi.height = 0; a.coi = 0; }, -6},
                             C{"short step", [](MomentArgs& a) { a.srcStep = 29; a.maskStep = 1; }, -16},
                             C{"odd step", [](MomentArgs& a) { a.srcStep = 31; a.maskStep = 1; a.coi = 9; }, -108},
                             C{"short mask step", [](MomentArgs& a) { a.maskStep = 4; a.coi = 0; }, -16},
                             C{"coi 0", [](MomentArgs& a) { a.coi = 0; }, -52},
                             C{"coi 4", [](MomentArgs& a) { a.coi = 4; }, -52},
                             C{"negative step", [](MomentArgs& a) { a.srcStep = -32; }, -16}},
                            {orutest::watch(img), orutest::watchBytes(&mean, 8), orutest::watchBytes(&sd, 8)});
  // Mean's output is required.
  EXPECT_EQ(oruiMean_8u_C1MR(m.data(), m.step(), m.data(), m.step(), m.roi(), nullptr), oruStatusNullPointer);
}

#ifdef ORUCV_HAVE_OPENCV
// Integer sums are exact on both sides; the two formulas may differ in the last bits.
TEST(Moments, AgreesWithOpenCV) {
  std::mt19937 rng(11);
  GuardedImage<Oru8u> img(203, 57, 1, 5);
  orutest::fillRandom(img, rng);
  GuardedImage<Oru8u> m = randomMask(203, 57, rng, 0);
  cv::Mat a(57, 203, CV_8U, img.data(), img.step()), mk(57, 203, CV_8U, m.data(), m.step());
  cv::Scalar cm, cs;
  // OpenCV uses its own formula, so only tight relative tolerances are required.
  cv::meanStdDev(a, cm, cs, mk);
  double mean, sd;
  ASSERT_EQ(oruiMean_StdDev_8u_C1MR(img.data(), img.step(), m.data(), m.step(), img.roi(), &mean, &sd), 0);
  EXPECT_NEAR(mean, cm[0], 1e-12 * cm[0]);
  EXPECT_NEAR(sd, cs[0], 1e-9 * cs[0]);
}
#endif

}  // namespace
