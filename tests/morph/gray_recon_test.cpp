// Morphological reconstruction (8u, 16u, 32f, 64f): results against iterate-until-stable,
// long winding propagation, markers beyond the mask, exact buffer size, argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "morph/gray_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using orutest::GuardedImage;

namespace {

template <class T>
struct ReconApi;
#define RECON_API(T, sfx, type)                                   \
  template <>                                                     \
  struct ReconApi<T> {                                            \
    static constexpr DataType kType = type;                       \
    static constexpr auto dilate = oruiMorphReconstructDilate_##sfx##_C1IR; \
    static constexpr auto erode = oruiMorphReconstructErode_##sfx##_C1IR;   \
  };
RECON_API(Oru8u, 8u, oruType8u)
RECON_API(Oru16u, 16u, oruType16u)
RECON_API(Oru32f, 32f, oruType32f)
RECON_API(Oru64f, 64f, oruType64f)
#undef RECON_API

// Runs one reconstruction with images whose rows are misaligned for T (odd padding and
// base offset) and a work buffer of exactly the queried size at an odd address; checks the
// result against the reference, the mask and the guards.
template <class T>
void expectReconstruction(const std::vector<T>& mask, const std::vector<T>& marker, int w, int h, bool eight,
                          bool dilate, int pad = 3, int misalign = 1) {
  SCOPED_TRACE(::testing::Message() << w << "x" << h << (eight ? " 8-conn" : " 4-conn")
                                    << (dilate ? " dilate" : " erode") << " elem " << sizeof(T));
  GuardedImage<T> m(w, h, 1, pad, misalign), j(w, h, 1, pad + 1, misalign + 1);
  grayref::write(m, mask);
  grayref::write(j, marker);
  int32_t size = 0;
  ASSERT_EQ(oruiMorphReconstructGetBufferSize(RoiSize{w, h}, ReconApi<T>::kType, 1, &size), oruStatusOk);
  std::vector<uint8_t> buffer(size_t(size) + 1);
  const auto fn = dilate ? ReconApi<T>::dilate : ReconApi<T>::erode;
  ASSERT_EQ(fn(m.data(), m.step(), j.data(), j.step(), RoiSize{w, h}, buffer.data() + 1, eight ? 0 : 1),
            oruStatusOk);
  const auto want = grayref::reconstruct(mask, marker, w, h, eight, dilate);
  const auto got = grayref::read(j);
  ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(T)));
  EXPECT_TRUE(grayref::read(m) == mask) << "mask changed";
  EXPECT_GUARDS(m);
  EXPECT_GUARDS(j);
}

template <class T>
T randomValue(std::mt19937& rng, int lo, int hi) {
  const int v = std::uniform_int_distribution<int>(lo, hi)(rng);
  if constexpr (std::is_floating_point_v<T>) return T(v) + T(0.25);
  else return T(v);
}

// Random masks with markers of three kinds: the mask lowered by a constant (regional
// maxima grow back), a few seeds on a flat background, and unrelated noise (partly beyond
// the mask, which is clipped first).
template <class T>
void randomCases(unsigned seed) {
  std::mt19937 rng(seed);
  const int hi = sizeof(T) == 1 ? 255 : 1000;
  const int sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {31, 4}, {33, 17}, {70, 12}, {40, 40}};
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1];
    const size_t n = size_t(w) * h;
    for (int kind = 0; kind < 3; ++kind)
      for (bool dilate : {true, false}) {
        std::vector<T> mask(n), marker(n);
        // Smooth-ish mask: a random walk along the raster, so plateaus and ridges occur.
        int v = hi / 2;
        for (auto& x : mask) {
          v = std::clamp(v + int(rng() % 61) - 30, 0, hi);
          x = T(v);
        }
        for (size_t i = 0; i < n; ++i) {
          if (kind == 0) {
            const int d = dilate ? -40 : 40;
            marker[i] = T(std::clamp(int(mask[i]) + d, 0, hi));
          } else if (kind == 1) {
            marker[i] = rng() % 23 == 0 ? mask[i] : T(dilate ? 0 : hi);
          } else {
            marker[i] = randomValue<T>(rng, 0, hi);
          }
        }
        for (bool eight : {true, false}) expectReconstruction(mask, marker, w, h, eight, dilate);
      }
  }
}

TEST(Reconstruct, RandomImages8u) { randomCases<Oru8u>(1); }
TEST(Reconstruct, RandomImages16u) { randomCases<Oru16u>(2); }
TEST(Reconstruct, RandomImages32f) { randomCases<Oru32f>(3); }
TEST(Reconstruct, RandomImages64f) { randomCases<Oru64f>(4); }

// A one-pixel corridor that winds through the image, turning at alternate ends, seeded
// at one end: the whole corridor must fill, and only it. Along columns every other
// stretch runs against the raster, so the backward passes change about as much as the
// forward ones (the passes then also run rows both ways); along rows each turn waits
// for the opposite pass.
template <class T>
void serpentine(bool dilate) {
  const T open = T(dilate ? 200 : 10), wall = T(dilate ? 3 : 250);
  for (bool alongColumns : {false, true}) {
    const int w = alongColumns ? 41 : 37, h = alongColumns ? 37 : 41;
    std::vector<T> mask(size_t(w) * h, wall), marker(size_t(w) * h, wall);
    auto at = [&](int along, int across) -> T& {
      return alongColumns ? mask[size_t(along) * w + across] : mask[size_t(across) * w + along];
    };
    const int len = alongColumns ? h : w, count = alongColumns ? w : h;
    for (int a = 0; a < count; a += 2)
      for (int i = 0; i < len; ++i) at(i, a) = open;
    for (int a = 1; a < count; a += 2) at((a / 2) % 2 == 0 ? len - 1 : 0, a) = open;
    marker[0] = open;
    for (bool eight : {true, false}) expectReconstruction(mask, marker, w, h, eight, dilate);
  }
}

TEST(Reconstruct, WindingCorridorFills) {
  serpentine<Oru8u>(true);
  serpentine<Oru8u>(false);
  serpentine<Oru16u>(true);
  serpentine<Oru32f>(true);
  serpentine<Oru64f>(false);
}

// Marker equal to the mask: unchanged. Marker beyond the mask: clipped first, so a high
// marker pixel does not lift its neighbours above what the clipped marker would.
TEST(Reconstruct, MarkerEqualToOrBeyondMask) {
  std::mt19937 rng(9);
  GuardedImage<Oru8u> m(50, 20), j(50, 20);
  orutest::fillRandom(m, rng);
  const auto mask = grayref::read(m);
  grayref::write(j, mask);
  std::vector<uint8_t> buffer(4 * 50 + 20 + 161);
  ASSERT_EQ(oruiMorphReconstructDilate_8u_C1IR(m.data(), m.step(), j.data(), j.step(), m.roi(), buffer.data(), 0), 0);
  EXPECT_TRUE(grayref::read(j) == mask);
  ASSERT_EQ(oruiMorphReconstructErode_8u_C1IR(m.data(), m.step(), j.data(), j.step(), m.roi(), buffer.data(), 1), 0);
  EXPECT_TRUE(grayref::read(j) == mask);

  struct Case { bool dilate; std::vector<Oru8u> mask, marker, want; };
  const Case cases[] = {
      {true, {10, 50, 10}, {100, 0, 0}, {10, 10, 10}},
      {false, {200, 150, 200}, {5, 255, 255}, {200, 200, 200}},
  };
  for (const auto& c : cases) {
    GuardedImage<Oru8u> cm(3, 1), cj(3, 1);
    grayref::write(cm, c.mask);
    grayref::write(cj, c.marker);
    const auto fn = c.dilate ? oruiMorphReconstructDilate_8u_C1IR : oruiMorphReconstructErode_8u_C1IR;
    ASSERT_EQ(fn(cm.data(), cm.step(), cj.data(), cj.step(), cm.roi(), buffer.data(), 0), 0);
    EXPECT_TRUE(grayref::read(cj) == c.want) << (c.dilate ? "dilate" : "erode");
  }
}

// NaN pixels never spread and a NaN marker pixel stays NaN; the call returns.
TEST(Reconstruct, NanValuesTerminate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int w = 20, h = 6;
  std::vector<float> mask(w * h, 100.f), marker(w * h, 0.f);
  mask[25] = nan;
  marker[3] = 50.f;
  marker[60] = nan;
  GuardedImage<float> m(w, h), j(w, h);
  grayref::write(m, mask);
  grayref::write(j, marker);
  std::vector<uint8_t> buffer(16 * w + h + 164);
  for (int norm : {0, 1}) {
    ASSERT_EQ(oruiMorphReconstructDilate_32f_C1IR(m.data(), m.step(), j.data(), j.step(), m.roi(), buffer.data(),
                                                  norm), 0);
    const auto got = grayref::read(j);
    EXPECT_TRUE(std::isnan(got[60]));
    for (int i = 0; i < w * h; ++i)
      if (i != 60) { EXPECT_EQ(got[i], 50.f) << i; }
  }
}

TEST(Reconstruct, BufferSizeQuery) {
  struct Case { RoiSize roi; DataType type; int32_t ch; bool out; OruStatus want; int32_t size; };
  const Case cases[] = {
      {{10, 7}, oruType8u, 1, true, 0, 4 * 10 + 7 + 161},
      {{10, 7}, oruType16u, 1, true, 0, 2 * (40 + 7) + 322},
      {{10, 7}, oruType32f, 1, true, 0, 160 + 7 + 164},
      {{10, 7}, oruType64f, 1, true, 0, 320 + 7 + 168},
      {{0, 7}, oruType8u, 1, false, -8, 0},
      {{0, 7}, 2, 3, true, -6, 0},
      {{10, -1}, oruType8u, 1, true, -6, 0},
      {{10, 7}, oruType16s, 3, true, -59, 0},
      {{10, 7}, oruType32s, 1, true, -59, 0},
      {{10, 7}, 0, 1, true, -59, 0},
      {{10, 7}, 3, 1, true, -59, 0},
      {{10, 7}, oruType8u, 3, true, -53, 0},
      {{10, 7}, oruType8u, 0, true, -53, 0},
      {{67108860, 1}, oruType64f, 1, true, -232, 0},  // 32 * W alone passes 2^31
      {{0x7fffffff, 0x7fffffff}, oruType8u, 1, true, -232, 0},
      {{536870000, 1}, oruType8u, 1, true, 0, 4 * 536870000 + 1 + 161},
  };
  for (const auto& c : cases) {
    int32_t size = -7;
    EXPECT_EQ(oruiMorphReconstructGetBufferSize(c.roi, c.type, c.ch, c.out ? &size : nullptr), c.want)
        << c.roi.width << " " << c.type;
    EXPECT_EQ(size, c.want == 0 ? c.size : -7);
  }
}

TEST(Reconstruct, OperationChecks) {
  GuardedImage<Oru16u> m(12, 5, 1, 8), j(12, 5, 1, 8);
  std::vector<uint8_t> buffer(2 * (48 + 5) + 322);
  struct Args { const Oru16u* src; int32_t srcStep; Oru16u* dst; int32_t dstStep; RoiSize roi; uint8_t* buf; int32_t norm; };
  const Args good{m.data(), m.step(), j.data(), j.step(), m.roi(), buffer.data(), 1};
  const std::vector<orutest::ArgCase<Args>> cases = {
      {"null mask before roi", [](Args& a) { a.src = nullptr; a.roi.width = 0; }, -8},
      {"null marker", [](Args& a) { a.dst = nullptr; }, -8},
      {"null buffer", [](Args& a) { a.buf = nullptr; a.norm = 5; }, -8},
      {"roi before step", [](Args& a) { a.roi.height = 0; a.dstStep = 1; }, -6},
      {"mask step before norm", [](Args& a) { a.srcStep = 23; a.norm = 2; }, -16},
      {"negative marker step", [](Args& a) { a.dstStep = -a.dstStep; }, -16},
      {"norm 2", [](Args& a) { a.norm = 2; }, -5},
      {"norm -1", [](Args& a) { a.norm = -1; }, -5},
      // Steps need not be multiples of the element size: rows may be misaligned.
      {"odd step accepted", [](Args& a) { a.srcStep = 25; }, 0},
  };
  for (auto fn : {oruiMorphReconstructDilate_16u_C1IR, oruiMorphReconstructErode_16u_C1IR})
    orutest::expectCheckOrder(good, [&](const Args& a) {
      return fn(a.src, a.srcStep, a.dst, a.dstStep, a.roi, a.buf, a.norm);
    }, cases, {orutest::watch(j), orutest::watch(m)});
}

}  // namespace
