// Extrema with positions: the first occurrence in row-major order, masked defaults and
// the masked entries' return values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
class MinMax : public ::testing::Test {};
using Types = ::testing::Types<Oru8u, Oru16u, Oru32f>;
TYPED_TEST_SUITE(MinMax, Types);

// Picks the C1 or C3 entry from the channel count, and the masked variant when m is given. coi
// reaches only the three-channel entries.
template <class T>
OruStatus callMinMax(const GuardedImage<T>& img, int coi, const GuardedImage<Oru8u>* m, float* mn, float* mx,
                     Point* pmn, Point* pmx) {
  using F = Fns<T>;
  if (img.channels() == 1)
    return m ? F::mmC1M(img.data(), img.step(), m->data(), m->step(), img.roi(), mn, mx, pmn, pmx)
             : F::mmC1(img.data(), img.step(), img.roi(), mn, mx, pmn, pmx);
  return m ? F::mmC3M(img.data(), img.step(), m->data(), m->step(), img.roi(), coi, mn, mx, pmn, pmx)
           : F::mmC3(img.data(), img.step(), img.roi(), coi, mn, mx, pmn, pmx);
}

// Few distinct values so that extrema repeat across and within rows; floats include
// -0 beside +0 and NaN pixels, which never count.
template <class T>
T fewValues(std::mt19937& rng) {
  // Draws one of seven values, so repeats are frequent and pixels often tie the current extremum.
  const int k = int(rng() % 7);
  if constexpr (std::is_floating_point_v<T>) {
    const float v[7] = {-3.5f, -0.0f, 0.0f, 2.25f, 1e30f, std::numeric_limits<float>::quiet_NaN(), 7.0f};
    return v[k];
  } else {
    // Includes T's maximum, so the largest representable value must be found as well.
    const T v[7] = {0, 1, 5, 9, std::numeric_limits<T>::max(), 3, 200};
    return v[k];
  }
}

TYPED_TEST(MinMax, MatchReferenceAtAllShapes) {
  using T = TypeParam;
  std::mt19937 rng(17);
  std::vector<std::pair<int, int>> shapes;
  // Heights cycle 2, 3, 4, 5, 1 across widths 1 to 70, plus one 300-wide case.
  for (int w = 1; w <= 70; ++w) shapes.push_back({w, 1 + w % 5});
  shapes.push_back({300, 4});
  for (auto [w, h] : shapes)
    for (int ch : {1, 3})
      for (bool masked : {false, true}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " C" << ch << (masked ? " masked" : ""));
        GuardedImage<T> img(w, h, ch, int(rng() % 5) * int(sizeof(T)), int(rng() % 3) * int(sizeof(T)));
        // Random images have unique-ish extrema; few-valued ones exercise the tie rule.
        if (rng() % 2) img.fill([&] { return fewValues<T>(rng); });
        else orutest::fillRandom(img, rng);
        GuardedImage<Oru8u> m(w, h, 1, 2);
        // About two thirds of mask bytes get a random byte, itself sometimes 0, and the rest get
        // 0.
        m.fill([&] { return Oru8u(rng() % 3 ? rng() % 256 : 0); });
        for (int coi = 1; coi <= ch; ++coi) {
          // Outputs start at -1 so that outputs left unwritten show up in the comparisons.
          float mn = -1, mx = -1;
          Point pmn{-1, -1}, pmx{-1, -1};
          const OruStatus st = callMinMax(img, coi, masked ? &m : nullptr, &mn, &mx, &pmn, &pmx);
          const auto r = statref::extrema(img, coi, masked ? &m : nullptr);
          // Nothing-done is expected only for a masked call whose reference found no pixel while
          // (0, 0) is unselected. A selected (0, 0) with nothing found, such as a NaN there, still
          // expects Ok.
          EXPECT_EQ(st, (masked && !r.found && m.at(0, 0) == 0) ? oruStatusNothingDone : oruStatusOk);
          // memcmp compares float bits, so a -0 extremum must not come back as +0.
          EXPECT_EQ(std::memcmp(&mn, &r.minV, 4), 0) << mn << " vs " << r.minV;
          EXPECT_EQ(std::memcmp(&mx, &r.maxV, 4), 0) << mx << " vs " << r.maxV;
          EXPECT_EQ(pmn.x, r.minP.x);
          EXPECT_EQ(pmn.y, r.minP.y);
          EXPECT_EQ(pmx.x, r.maxP.x);
          EXPECT_EQ(pmx.y, r.maxP.y);
        }
        EXPECT_GUARDS(img);
      }
}

TEST(MinMax, TieRuleFirstInRowMajorOrder) {
  GuardedImage<Oru8u> img(8, 5);
  img.fill([] { return Oru8u(100); });
  img.at(5, 2) = 3;
  img.at(1, 3) = 3;
  Point p;
  // Row 2 precedes row 3 in row-major order, so the 3 at (5, 2) beats the one at (1, 3). The value
  // and maximum outputs may be null.
  ASSERT_EQ(oruiMinMaxIndx_8u_C1R(img.data(), img.step(), img.roi(), nullptr, nullptr, &p, nullptr), 0);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 2);
  img.at(1, 3) = 100;
  // Both minima now lie in row 2, and the smaller column, 3, wins.
  img.at(3, 2) = 3;
  ASSERT_EQ(oruiMinMaxIndx_8u_C1R(img.data(), img.step(), img.roi(), nullptr, nullptr, &p, nullptr), 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 2);
}

// Return values of the masked entries for every combination of given outputs.
TEST(MinMax, MaskedStatusRules) {
  GuardedImage<Oru8u> img(6, 4), mask(6, 4);
  img.fill([] { return Oru8u(9); });
  float mn = -1, mx = -1;
  Point pmn{-1, -1}, pmx{-1, -1};
  // Runs the masked 8u entry on the fixed image and mask with any mix of null outputs.
  auto call = [&](float* a, float* b, Point* c, Point* d) {
    return oruiMinMaxIndx_8u_C1MR(img.data(), img.step(), mask.data(), mask.step(), img.roi(), a, b, c, d);
  };
  // All-zero mask: defaults and warning 1 whatever is asked.
  EXPECT_EQ(call(&mn, &mx, &pmn, &pmx), oruStatusNothingDone);
  // With nothing selected, the values and all four coordinates are set to 0.
  EXPECT_EQ(mn, 0.0f);
  EXPECT_EQ(mx, 0.0f);
  EXPECT_EQ(pmn.x | pmn.y | pmx.x | pmx.y, 0);
  EXPECT_EQ(call(&mn, nullptr, nullptr, nullptr), oruStatusNothingDone);
  EXPECT_EQ(call(nullptr, nullptr, nullptr, &pmx), oruStatusNothingDone);
  // No output at all.
  EXPECT_EQ(call(nullptr, nullptr, nullptr, nullptr), oruStatusNothingDone);
  // The 16u entry reads the 6-byte rows as 3 pixels each. With no output requested it also returns
  // nothing-done.
  EXPECT_EQ(oruiMinMaxIndx_16u_C1MR(reinterpret_cast<const Oru16u*>(img.data()), img.step(), mask.data(),
                                    mask.step(), {3, 4}, nullptr, nullptr, nullptr, nullptr),
            oruStatusNothingDone);
  // Only (0, 0) selected: found there, status 0.
  mask.at(0, 0) = 1;
  EXPECT_EQ(call(&mn, &mx, &pmn, &pmx), oruStatusOk);
  EXPECT_EQ(mn, 9.0f);
  EXPECT_EQ(pmn.x | pmn.y, 0);
  // Even with (0, 0) selected, a call that requests no output returns the warning.
  EXPECT_EQ(call(nullptr, nullptr, nullptr, nullptr), oruStatusNothingDone);
  // A genuine value 0 found away from (0, 0): values-only call returns 0 (the mask is not empty).
  mask.at(0, 0) = 0;
  mask.at(4, 3) = 1;
  img.at(4, 3) = 0;
  // Only (4, 3) is selected and holds 0, so the minimum is a real 0. The values-only call and the
  // position-only call both return Ok.
  EXPECT_EQ(call(&mn, &mx, nullptr, nullptr), oruStatusOk);
  EXPECT_EQ(mn, 0.0f);
  EXPECT_EQ(call(nullptr, nullptr, &pmn, nullptr), oruStatusOk);
  EXPECT_EQ(pmn.x, 4);
  EXPECT_EQ(pmn.y, 3);
  EXPECT_GUARDS(img);
}

TEST(MinMax, NaNPixelsAreIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GuardedImage<Oru32f> img(40, 3);
  img.fill([&] { return nan; });
  // Every pixel is NaN except (33, 1) and (7, 2), so the extrema must come from those two alone.
  img.at(33, 1) = -2.0f;
  img.at(7, 2) = 5.0f;
  float mn, mx;
  Point pmn, pmx;
  ASSERT_EQ(oruiMinMaxIndx_32f_C1R(img.data(), img.step(), img.roi(), &mn, &mx, &pmn, &pmx), 0);
  EXPECT_EQ(mn, -2.0f);
  EXPECT_EQ(mx, 5.0f);
  EXPECT_EQ(pmn.x, 33);
  EXPECT_EQ(pmx.y, 2);
  // Only NaN: as with nothing selected.
  img.fill([&] { return nan; });
  // With every pixel NaN the unmasked entry still returns 0 and writes 0 values, as for an empty
  // selection.
  ASSERT_EQ(oruiMinMaxIndx_32f_C1R(img.data(), img.step(), img.roi(), &mn, &mx, &pmn, &pmx), 0);
  EXPECT_EQ(mn, 0.0f);
  EXPECT_EQ(mx, 0.0f);
}

struct MmArgs {
  const Oru32f* src;
  int srcStep;
  const Oru8u* mask;
  int maskStep;
  RoiSize roi;
  int coi;
};

TEST(MinMax, CheckOrder) {
  // Three-channel float rows need 4 * 3 * 4 = 48 bytes, and mask rows need 4. 44 is short, and 49
  // is long enough but not a multiple of 4.
  GuardedImage<Oru32f> img(4, 3, 3);
  GuardedImage<Oru8u> m(4, 3);
  float mn = 1, mx = 1;
  Point p{1, 1}, q{1, 1};
  using C = orutest::ArgCase<MmArgs>;
  // m is never filled, so the good arguments select nothing and the good status is nothing-done.
  // Each output is watched byte by byte.
  orutest::expectCheckOrder(
      MmArgs{img.data(), img.step(), m.data(), m.step(), img.roi(), 3},
      [&](MmArgs& a) { return oruiMinMaxIndx_32f_C3CMR(a.src, a.srcStep, a.mask, a.maskStep, a.roi, a.coi, &mn, &mx, &p, &q); },
      {C{"null mask", [](MmArgs& a) { a.mask = nullptr; a.roi.height = -1; }, -8},
       C{"negative width", [](MmArgs& a) { a.roi.width = -1; }, -6},
       C{"short step", [](MmArgs& a) { a.srcStep = 44; }, -16},
       C{"step not a multiple of 4", [](MmArgs& a) { a.srcStep = 49; a.coi = 0; }, -108},
       C{"short mask step", [](MmArgs& a) { a.maskStep = 3; a.coi = 0; }, -16},
       C{"coi 0", [](MmArgs& a) { a.coi = 0; }, -52}},
      {orutest::watchBytes(&mn, 4), orutest::watchBytes(&mx, 4), orutest::watchBytes(&p, 8), orutest::watchBytes(&q, 8)},
      oruStatusNothingDone);  // the good arguments select nothing
}

#ifdef ORUCV_HAVE_OPENCV
TEST(MinMax, AgreesWithOpenCV) {
  std::mt19937 rng(23);
  GuardedImage<Oru8u> img(211, 37, 1, 3), m(211, 37, 1, 1);
  // Pixels lie in 10..209 and the mask holds 0 or 1, which minMaxLoc treats as unselected or
  // selected.
  img.fill([&] { return Oru8u(10 + rng() % 200); });
  m.fill([&] { return Oru8u(rng() % 2); });
  cv::Mat a(37, 211, CV_8U, img.data(), img.step()), mk(37, 211, CV_8U, m.data(), m.step());
  double cmn, cmx;
  cv::Point cpn, cpx;
  cv::minMaxLoc(a, &cmn, &cmx, &cpn, &cpx, mk);
  float mn, mx;
  Point pmn, pmx;
  ASSERT_EQ(oruiMinMaxIndx_8u_C1MR(img.data(), img.step(), m.data(), m.step(), img.roi(), &mn, &mx, &pmn, &pmx), 0);
  EXPECT_EQ(mn, float(cmn));
  EXPECT_EQ(mx, float(cmx));
  EXPECT_EQ(pmn.x, cpn.x);
  EXPECT_EQ(pmn.y, cpn.y);
  EXPECT_EQ(pmx.x, cpx.x);
  EXPECT_EQ(pmx.y, cpx.y);
}
#endif

}  // namespace
