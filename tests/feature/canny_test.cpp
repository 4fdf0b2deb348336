// Canny entries: exact agreement with the plain definition on random planes and hand-made
// tie cases, the border entry against the definition and OpenCV, argument checks, sizes.
#include <gtest/gtest.h>
#include <orucv.h>

#include <random>
#include <vector>

#include "feature/canny_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace orutest;

namespace {

// A work buffer with canaries behind it (a one-row guarded image).
std::vector<uint8_t> readDst(const GuardedImage<uint8_t>& d) {
  std::vector<uint8_t> v;
  for (int y = 0; y < d.height(); ++y) v.insert(v.end(), d.row(y), d.row(y) + d.width());
  return v;
}

template <class T>
std::vector<double> toDouble(const GuardedImage<T>& img) {
  std::vector<double> v;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) v.push_back(double(img.at(x, y)));
  return v;
}

// Runs one derivative entry; norm 0 selects the 32-bit (L1-only) form.
template <class T>
OruStatus runPlanes(const GuardedImage<T>& dx, const GuardedImage<T>& dy, GuardedImage<uint8_t>& dst, float low,
                    float high, int norm) {
  const int w = dx.width(), h = dx.height();
  int64_t size = 0;
  if (norm == 0) {
    int32_t s32 = 0;
    EXPECT_EQ(oruiCannyGetSize(RoiSize{w, h}, &s32), oruStatusOk);
    size = s32;
  } else {
    EXPECT_EQ(oruiCannyGetSize_L(RoiSizeL{w, h}, &size), oruStatusOk);
  }
  GuardedBuffer buf(size, 3);
  std::memset(buf.data(), 0x5c, size_t(size));  // stale contents must not matter
  OruStatus st;
  if constexpr (std::is_same_v<T, int16_t>) {
    st = norm == 0 ? oruiCanny_16s8u_C1R(dx.data(), dx.step(), dy.data(), dy.step(), dst.data(), dst.step(),
                                         RoiSize{w, h}, low, high, buf.data())
                   : oruiCanny_16s8u_C1R_L(dx.data(), dx.step(), dy.data(), dy.step(), dst.data(), dst.step(),
                                           RoiSizeL{w, h}, low, high, norm, buf.data());
  } else {
    st = norm == 0 ? oruiCanny_32f8u_C1R(dx.data(), dx.step(), dy.data(), dy.step(), dst.data(), dst.step(),
                                         RoiSize{w, h}, low, high, buf.data())
                   : oruiCanny_32f8u_C1R_L(dx.data(), dx.step(), dy.data(), dy.step(), dst.data(), dst.step(),
                                           RoiSizeL{w, h}, low, high, norm, buf.data());
  }
  EXPECT_GUARDS(buf.img);
  EXPECT_GUARDS(dst);
  return st;
}

template <class T>
std::vector<uint8_t> expected(const GuardedImage<T>& dx, const GuardedImage<T>& dy, float low, float high,
                              int norm) {
  return cannyref::detect(toDouble(dx), toDouble(dy), dx.width(), dx.height(), low, high, norm == 0 ? 2 : norm,
                          std::is_same_v<T, int16_t> ? cannyref::Kind::Int16 : cannyref::Kind::Float32);
}

struct Shape {
  int w, h, pad, misalign;
};
const Shape kShapes[] = {{1, 1, 0, 0}, {7, 3, 1, 1}, {8, 8, 0, 0}, {9, 17, 6, 2},
                         {31, 5, 0, 3}, {37, 23, 10, 1}, {70, 41, 2, 0}, {129, 9, 0, 1}};

// Smooth random planes with structure (blobs and ridges) so every rule gets exercised:
// values quantised to a few levels produce ties along rows, columns and diagonals.
template <class T>
void fillPlanes(GuardedImage<T>& dx, GuardedImage<T>& dy, std::mt19937& rng, int range, bool quantise) {
  std::uniform_int_distribution<int> d(-range, range);
  for (int y = 0; y < dx.height(); ++y)
    for (int x = 0; x < dx.width(); ++x) {
      int a = d(rng), b = d(rng);
      if (quantise) a = a / 40 * 40, b = b / 40 * 40;
      if constexpr (std::is_floating_point_v<T>) {
        dx.at(x, y) = T(a) + T(quantise ? 0 : 0.25f * (a % 3));
        dy.at(x, y) = T(b);
      } else {
        dx.at(x, y) = T(a);
        dy.at(x, y) = T(b);
      }
    }
}

template <class T>
void randomPlanesCase(int norm) {
  std::mt19937 rng(7 + norm);
  for (const Shape& s : kShapes)
    for (bool quantise : {false, true})
      for (auto th : {std::pair<float, float>{60.5f, 180.0f}, {0.0f, 100.0f}, {80.0f, 80.0f}, {30.0f, 1e9f}}) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " q" << quantise << " low " << th.first
                                          << " high " << th.second << " norm " << norm);
        GuardedImage<T> dx(s.w, s.h, 1, s.pad * int(sizeof(T)), s.misalign * int(sizeof(T)));
        GuardedImage<T> dy(s.w, s.h, 1, s.pad * int(sizeof(T)) + int(sizeof(T)), 0);
        GuardedImage<uint8_t> dst(s.w, s.h, 1, s.pad, s.misalign);
        fillPlanes(dx, dy, rng, 150, quantise);
        // L2 with 16s compares squares: thresholds in the same units as L1 stay meaningful.
        ASSERT_EQ(runPlanes(dx, dy, dst, th.first, th.second, norm), oruStatusOk);
        EXPECT_EQ(readDst(dst), expected(dx, dy, th.first, th.second, norm));
      }
}

}  // namespace

TEST(CannyPlanes, RandomPlanesMatchDefinition16s) {
  for (int norm : {0, 2, 4}) randomPlanesCase<int16_t>(norm);
}

TEST(CannyPlanes, RandomPlanesMatchDefinition32f) {
  for (int norm : {0, 2, 4}) randomPlanesCase<float>(norm);
}

// Hand-made planes for the tie rules; each row of the table is one small image given
// as strings of dx / dy values per pixel (a few symbols).
TEST(CannyPlanes, TieRulesAndThresholdEdges) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<int> dx, dy;
    float low, high;
    std::vector<uint8_t> want;
  };
  const int E = 255;
  const std::vector<Case> cases = {
      // Horizontal gradient, two equal magnitudes side by side: only the left one.
      {"horizontal ridge", 4, 1, {0, 100, 100, 0}, {0, 0, 0, 0}, 10, 50, {0, E, 0, 0}},
      // Vertical gradient, equal magnitudes one above the other: only the upper one.
      {"vertical ridge", 1, 4, {0, 0, 0, 0}, {0, 100, 100, 0}, 10, 50, {0, E, 0, 0}},
      // Diagonal plateau along the gradient: no candidates at all.
      {"diagonal plateau", 3, 3, {100, 0, 0, 0, 100, 0, 0, 0, 100}, {100, 0, 0, 0, 100, 0, 0, 0, 100}, 10, 50,
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"anti-diagonal plateau", 3, 3, {0, 0, -100, 0, -100, 0, -100, 0, 0}, {0, 0, 100, 0, 100, 0, 100, 0, 0}, 10, 50,
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Border pixels compare against 0 outside the ROI and can be edges.
      {"corners of the ROI", 2, 2, {90, 0, 0, 90}, {0, 0, 0, 0}, 10, 50, {E, 0, 0, E}},
      // m equal to an integer low threshold is not a candidate; low = high: strong only above.
      {"m equal to low", 3, 1, {0, 40, 0}, {0, 0, 0}, 40, 40, {0, 0, 0}},
      {"m just above low = high", 3, 1, {0, 41, 0}, {0, 0, 0}, 40, 40, {0, E, 0}},
      // Weak chain attached to a strong pixel grows; an isolated weak pixel stays 0.
      {"hysteresis", 7, 1, {0, 0, 0, 0, 0, 0, 0}, {60, 200, 60, 0, 0, 60, 0}, 50, 100, {E, E, E, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedImage<int16_t> dx(c.w, c.h), dy(c.w, c.h);
    GuardedImage<float> fx(c.w, c.h), fy(c.w, c.h);
    for (int i = 0; i < c.w * c.h; ++i) {
      dx.at(i % c.w, i / c.w) = int16_t(c.dx[i]);
      dy.at(i % c.w, i / c.w) = int16_t(c.dy[i]);
      fx.at(i % c.w, i / c.w) = float(c.dx[i]);
      fy.at(i % c.w, i / c.w) = float(c.dy[i]);
    }
    GuardedImage<uint8_t> d16(c.w, c.h), d32(c.w, c.h);
    ASSERT_EQ(runPlanes(dx, dy, d16, c.low, c.high, 0), oruStatusOk);
    EXPECT_EQ(readDst(d16), c.want);
    if (std::string(c.name) != "m equal to low") {  // 32f keeps m >= low
      ASSERT_EQ(runPlanes(fx, fy, d32, c.low, c.high, 0), oruStatusOk);
      EXPECT_EQ(readDst(d32), c.want);
    }
  }
  // low = 0: 16s takes every nonzero magnitude; 32f never takes a zero magnitude.
  GuardedImage<int16_t> dx(5, 1), dy(5, 1);
  GuardedImage<float> fx(5, 1), fy(5, 1);
  dx.at(1, 0) = 1, fx.at(1, 0) = 1;
  dx.at(3, 0) = 1, fx.at(3, 0) = 1;
  GuardedImage<uint8_t> d(5, 1);
  ASSERT_EQ(runPlanes(dx, dy, d, 0.0f, 0.0f, 0), oruStatusOk);
  EXPECT_EQ(readDst(d), (std::vector<uint8_t>{0, E, 0, E, 0}));
  ASSERT_EQ(runPlanes(fx, fy, d, 0.0f, 0.5f, 0), oruStatusOk);
  EXPECT_EQ(readDst(d), (std::vector<uint8_t>{0, E, 0, E, 0}));
}

// |dx| = |dy| = 32768 gives dx^2 + dy^2 = 2^31 with L2: the largest magnitude, not a
// negative one.
TEST(CannyPlanes, L2SquareOfExtremeDerivativesDoesNotWrap) {
  GuardedImage<int16_t> dx(3, 3), dy(3, 3);
  dx.at(1, 1) = -32768, dy.at(1, 1) = -32768;
  dx.at(0, 0) = 100;  // a weaker neighbour on the same diagonal
  dy.at(0, 0) = 100;
  GuardedImage<uint8_t> d(3, 3);
  ASSERT_EQ(runPlanes(dx, dy, d, 10.0f, 40000.0f, 4), oruStatusOk);
  EXPECT_EQ(readDst(d), (std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 0, 0, 0}));
  EXPECT_EQ(readDst(d), expected(dx, dy, 10.0f, 40000.0f, 4));
}

// Every other column strong at once: the stack's share of the buffer must hold half of
// all pixels (guards on the buffer catch an overflow).
TEST(CannyPlanes, ManyStrongPixels) {
  for (auto [w, h] : {std::pair{33, 17}, std::pair{1, 40}, std::pair{40, 1}}) {
    GuardedImage<int16_t> dx(w, h), dy(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dx.at(x, y) = int16_t(x % 2 ? 200 : 100);
    GuardedImage<uint8_t> d(w, h);
    ASSERT_EQ(runPlanes(dx, dy, d, 10.0f, 150.0f, 0), oruStatusOk);
    EXPECT_EQ(readDst(d), expected(dx, dy, 10.0f, 150.0f, 0));
  }
}

// ---- border entry ------------------------------------------------------------------------

namespace {

struct BorderCase {
  int w, h, kernel, mask;
  uint32_t border;
  int norm;
};

// Runs the border entry on the ROI of `big` that starts at (ox, oy) and compares with the
// definition, where pixels outside the ROI follow the border rule or, on flagged sides,
// come from `big`.
void checkBorderEntry(const GuardedImage<uint8_t>& big, int ox, int oy, const BorderCase& c, uint8_t value,
                      float low, float high) {
  SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " kernel " << c.kernel << " mask " << c.mask
                                    << " border " << c.border << " norm " << c.norm);
  const int s = c.mask == 55 ? 5 : 3;
  int32_t size = 0;
  ASSERT_EQ(oruiCannyBorderGetSize(RoiSize{c.w, c.h}, c.kernel, c.mask, oruType8u, &size), oruStatusOk);
  GuardedBuffer buf(size, 3);
  GuardedImage<uint8_t> dst(c.w, c.h, 1, 3, 1);
  const uint8_t* src = big.row(oy) + ox;
  ASSERT_EQ(oruiCannyBorder_8u_C1R(src, big.step(), dst.data(), dst.step(), RoiSize{c.w, c.h}, c.kernel, c.mask,
                                   c.border, value, low, high, c.norm, buf.data()),
            oruStatusOk);
  EXPECT_GUARDS(buf.img);
  EXPECT_GUARDS(dst);
  const uint32_t type = c.border & 15;
  const bool all = c.border == 240;
  const bool mt = all || (c.border & 16), mb = all || (c.border & 32), ml = all || (c.border & 64),
             mr = all || (c.border & 128);
  auto at = [&](int x, int y) -> int {
    if (y < 0 && !mt) {
      if (type == 6) return value;
      y = 0;
    }
    if (y >= c.h && !mb) {
      if (type == 6) return value;
      y = c.h - 1;
    }
    if (x < 0 && !ml) {
      if (type == 6) return value;
      x = 0;
    }
    if (x >= c.w && !mr) {
      if (type == 6) return value;
      x = c.w - 1;
    }
    (void)s;
    return big.at(ox + x, oy + y);
  };
  std::vector<double> dx, dy;
  cannyref::derivatives(at, c.w, c.h, c.kernel, s, dx, dy);
  EXPECT_EQ(readDst(dst), cannyref::detect(dx, dy, c.w, c.h, low, high, c.norm, cannyref::Kind::Border, c.h < 4));
}

void fillScene(GuardedImage<uint8_t>& img, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      int v = ((x / 7 + y / 5) % 3) * 70 + 30 + int(40 * std::sin(x * 0.3 + y * 0.2)) + noise(rng);
      const int cx = x % 90 - 20, cy = y - 12;  // a bright disc (repeated on wide images)
      if (cx * cx + cy * cy < 60) v = 240;
      img.at(x, y) = uint8_t(std::clamp(v, 0, 255));
    }
}

}  // namespace

TEST(CannyBorder, MatchesDefinition) {
  GuardedImage<uint8_t> big(90, 50, 1, 5, 1);
  fillScene(big, 3);
  const uint32_t borders[] = {1, 6, 1 | 16, 6 | 32 | 64, 1 | 128, 240, 241};
  const int shapes[][2] = {{1, 1}, {2, 3}, {5, 2}, {3, 7}, {16, 4}, {17, 9}, {41, 29}, {4, 33}};
  for (auto [kernel, mask] : {std::pair{2, 33}, std::pair{2, 55}, std::pair{5, 33}})
    for (uint32_t border : borders)
      for (auto sh : shapes)
        for (int norm : {2, 4}) {
          const BorderCase c{sh[0], sh[1], kernel, mask, border, norm};
          const float low = mask == 55 ? 300.0f : 60.0f, high = mask == 55 ? 900.0f : 160.0f;
          checkBorderEntry(big, 10, 8, c, 200, low, high);
        }
}

#ifdef ORUCV_HAVE_OPENCV
// OpenCV's detector uses the same Sobel derivatives with replicated borders, the same
// suppression rule and integer thresholds: with integer thresholds the results coincide
// except where its fixed-point direction test could round differently.
TEST(CannyBorder, AgreesWithOpenCV) {
  const int w = 320, h = 240;
  GuardedImage<uint8_t> img(w, h);
  fillScene(img, 11);
  cv::Mat src(h, w, CV_8UC1, img.data(), size_t(img.step()));
  for (int mask : {33, 55}) {
    for (int norm : {2, 4}) {
      const float low = mask == 55 ? 400 : 50, high = mask == 55 ? 1200 : 150;
      cv::Mat ref;
      cv::Canny(src, ref, low, high, mask == 55 ? 5 : 3, norm == 4);
      int32_t size = 0;
      ASSERT_EQ(oruiCannyBorderGetSize(RoiSize{w, h}, 2, mask, oruType8u, &size), oruStatusOk);
      std::vector<uint8_t> buf(static_cast<size_t>(size)), out(static_cast<size_t>(w) * h);
      ASSERT_EQ(oruiCannyBorder_8u_C1R(img.data(), img.step(), out.data(), w, RoiSize{w, h}, 2, mask, 1, 0, low,
                                       high, norm, buf.data()),
                oruStatusOk);
      int differ = 0, edges = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          differ += out[size_t(y) * w + x] != ref.at<uint8_t>(y, x);
          edges += ref.at<uint8_t>(y, x) != 0;
        }
      EXPECT_GT(edges, 500) << "the scene should have edges";
      // Identical on this scene; a few pixels of slack for the direction rounding.
      EXPECT_LE(differ, w * h / 1000) << "mask " << mask << " norm " << norm;
    }
  }
}
#endif

// ---- checks and sizes --------------------------------------------------------------------

TEST(CannyChecks, PlaneEntriesOrder) {
  GuardedImage<int16_t> dx(8, 4), dy(8, 4);
  GuardedImage<uint8_t> dst(8, 4);
  std::vector<uint8_t> buf(4096);
  struct A {
    const int16_t *dx, *dy;
    int dxs, dys;
    uint8_t* dst;
    int ds;
    RoiSize roi;
    float lo, hi;
    uint8_t* buf;
  };
  const A good{dx.data(), dy.data(), 16, 16, dst.data(), 8, {8, 4}, 1, 2, buf.data()};
  auto call = [](A& a) { return oruiCanny_16s8u_C1R(a.dx, a.dxs, a.dy, a.dys, a.dst, a.ds, a.roi, a.lo, a.hi, a.buf); };
  expectCheckOrder<A>(good, call,
                      {{"null dx with zero width", [](A& a) { a.dx = nullptr, a.roi.width = 0; }, -8},
                       {"null buffer", [](A& a) { a.buf = nullptr; }, -8},
                       {"zero height", [](A& a) { a.roi.height = 0; }, -6},
                       {"dx step short and odd", [](A& a) { a.dxs = 15; }, -16},
                       {"dst step short", [](A& a) { a.ds = 7; }, -16},
                       {"dy step odd", [](A& a) { a.dys = 17; }, -108},
                       {"odd step before bad threshold", [](A& a) { a.dys = 17, a.lo = -1; }, -108},
                       {"negative low", [](A& a) { a.lo = -1; }, -5},
                       {"high below low", [](A& a) { a.hi = 0.5f; }, -5},
                       {"NaN high", [](A& a) { a.hi = NAN; }, -5}},
                      {watch(dst)});
}

TEST(CannyChecks, LongEntriesOrder) {
  GuardedImage<float> dx(8, 4), dy(8, 4);
  GuardedImage<int16_t> sx(8, 4), sy(8, 4);
  GuardedImage<uint8_t> dst(8, 4);
  std::vector<uint8_t> buf(4096);
  struct A {
    int64_t dxs, dys, ds;
    RoiSizeL roi;
    float lo, hi;
    int norm;
    bool nullDst;
  };
  const A good{32, 32, 8, {8, 4}, 1, 2, 4, false};
  auto call32 = [&](A& a) {
    return oruiCanny_32f8u_C1R_L(dx.data(), a.dxs, dy.data(), a.dys, a.nullDst ? nullptr : dst.data(), a.ds, a.roi,
                                 a.lo, a.hi, a.norm, buf.data());
  };
  const std::vector<ArgCase<A>> cases = {
      {"null before overflow", [](A& a) { a.nullDst = true, a.roi.width = 0x80000000LL; }, -8},
      {"width 2^31", [](A& a) { a.roi.width = 0x80000000LL; }, -232},
      {"step 2^31 before zero height", [](A& a) { a.ds = 0x80000000LL, a.roi.height = 0; }, -232},
      {"zero height", [](A& a) { a.roi.height = 0; }, -6},
      {"short step", [](A& a) { a.dys = 31; }, -16},
      {"step not a multiple", [](A& a) { a.dys = 34; }, -108},
      {"negative low", [](A& a) { a.lo = -1; }, -5},
      {"norm inf", [](A& a) { a.norm = 1; }, -229},
      {"norm 3", [](A& a) { a.norm = 3; }, -229}};
  expectCheckOrder<A>(good, call32, cases, {watch(dst)});
  // 16s with L2: a negative low threshold is refused although its square is positive.
  auto call16 = [&](A& a) {
    return oruiCanny_16s8u_C1R_L(sx.data(), a.dxs / 2, sy.data(), a.dys / 2, dst.data(), a.ds, a.roi, a.lo, a.hi,
                                 a.norm, buf.data());
  };
  expectCheckOrder<A>(good, call16,
                      {{"negative low, L2", [](A& a) { a.lo = -1.5f, a.hi = 1; }, -5},
                       {"high below low, L2", [](A& a) { a.lo = 3, a.hi = 2; }, -5},
                       {"odd step", [](A& a) { a.dxs = 34; }, -108}},
                      {watch(dst)});
}

TEST(CannyChecks, BorderEntryOrder) {
  GuardedImage<uint8_t> src(8, 4), dst(8, 4);
  std::vector<uint8_t> buf(8192);
  struct A {
    bool nullSrc;
    int ss, ds;
    RoiSize roi;
    int kernel, mask;
    uint32_t border;
    float lo, hi;
    int norm;
    bool inner = false;  // ROI at (1, 1), so every side has a pixel in memory
  };
  const A good{false, 8, 8, {8, 4}, 2, 33, 1, 10, 20, 2};
  auto call = [&](A& a) {
    return oruiCannyBorder_8u_C1R(a.nullSrc ? nullptr : a.inner ? src.row(1) + 1 : src.data(), a.ss, dst.data(), a.ds, a.roi, a.kernel, a.mask,
                                  a.border, 0, a.lo, a.hi, a.norm, buf.data());
  };
  expectCheckOrder<A>(
      good, call,
      {{"Scharr 5x5 before null", [](A& a) { a.kernel = 5, a.mask = 55, a.nullSrc = true; }, -33},
       {"mask 44", [](A& a) { a.mask = 44; }, -33},
       {"null", [](A& a) { a.nullSrc = true, a.roi.width = 0; }, -8},
       {"zero width", [](A& a) { a.roi.width = 0, a.kernel = 3; }, -6},
       {"kernel 3", [](A& a) { a.kernel = 3, a.norm = 1; }, -5},
       {"norm 1", [](A& a) { a.norm = 1, a.border = 3; }, -5},
       {"low above high", [](A& a) { a.lo = 30, a.border = 3; }, -5},
       {"border 256", [](A& a) { a.border = 256, a.ss = 1; }, -225},
       {"mirror refused", [](A& a) { a.border = 3; }, -225},
       {"type 2 with all flags", [](A& a) { a.border = 242; }, -225},
       {"short source step", [](A& a) { a.ss = 7; }, -16},
       {"negative destination step", [](A& a) { a.ds = -8; }, -16},
       {"memory flags accepted", [](A& a) { a.border = 6 | 16, a.roi = {7, 3}, a.inner = true; }, 0},
       {"all in memory", [](A& a) { a.border = 240, a.roi = {6, 2}, a.inner = true; }, 0}},
      {watch(dst)});
}

TEST(CannyChecks, BufferSizes) {
  int32_t s = -1;
  int64_t sl = -1;
  EXPECT_EQ(oruiCannyGetSize(RoiSize{0, 0}, nullptr), -8);
  EXPECT_EQ(oruiCannyGetSize(RoiSize{0, 5}, &s), -6);
  ASSERT_EQ(oruiCannyGetSize(RoiSize{10, 7}, &s), 0);
  EXPECT_EQ(s, 16 * 16 + 5 * 12 * 9 + 64);
  ASSERT_EQ(oruiCannyGetSize(RoiSize{65533, 1}, &s), 0);
  EXPECT_EQ(s, (65533 + 6) * 16 + 9 * 65535 * 3 + 64);
  s = -1;
  EXPECT_EQ(oruiCannyGetSize(RoiSize{30000, 30000}, &s), -232);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(oruiCannyGetSize_L(RoiSizeL{1, 1}, nullptr), -8);
  EXPECT_EQ(oruiCannyGetSize_L(RoiSizeL{0x80000000LL, 0}, &sl), -232);
  EXPECT_EQ(oruiCannyGetSize_L(RoiSizeL{0, 1}, &sl), -6);
  ASSERT_EQ(oruiCannyGetSize_L(RoiSizeL{30000, 30000}, &sl), 0);
  EXPECT_EQ(sl, 30000LL * 16 + 5 * 30002LL * 30002 + 160);
  ASSERT_EQ(oruiCannyGetSize_L(RoiSizeL{10, 7}, &sl), 0);
  EXPECT_EQ(sl, 160 + 5 * 12 * 9 + 160);
  sl = -1;
  EXPECT_EQ(oruiCannyGetSize_L(RoiSizeL{0x7fffffff, 0x7fffffff}, &sl), -232);
  EXPECT_EQ(sl, -1);
  // Border query: kernel and data type are not examined; mask after the sizes.
  EXPECT_EQ(oruiCannyBorderGetSize(RoiSize{0, 0}, 99, 44, 0, nullptr), -8);
  EXPECT_EQ(oruiCannyBorderGetSize(RoiSize{0, 1}, 99, 44, 0, &s), -6);
  EXPECT_EQ(oruiCannyBorderGetSize(RoiSize{4, 4}, 99, 44, 0, &s), -33);
  auto a32 = [](int64_t n) { return (n + 31) / 32 * 32; };
  ASSERT_EQ(oruiCannyBorderGetSize(RoiSize{100, 50}, 99, 33, 0, &s), 0);
  EXPECT_EQ(s, a32(102 * 16) + a32(52 * 102) + a32(4 * 52 * 102) + 64);
  ASSERT_EQ(oruiCannyBorderGetSize(RoiSize{100, 4}, 2, 55, 1, &s), 0);  // height below 5
  EXPECT_EQ(s, a32(104 * 16) + 2 * a32(8 * 104) + a32(4 * 8 * 104) + 64);
  EXPECT_EQ(oruiCannyBorderGetSize(RoiSize{30000, 30000}, 2, 33, 1, &s), -232);
}

// Widths above 65532 switch the edge stack to 32-bit entries (derivative planes) or map
// offsets (border entry); a wide, short image exercises both without much memory.
TEST(CannyPlanes, WideImageUsesLargeStackEntries) {
  std::mt19937 rng(99);
  const int w = 65541, h = 3;
  GuardedImage<int16_t> dx(w, h), dy(w, h);
  fillPlanes(dx, dy, rng, 150, true);
  GuardedImage<uint8_t> dst(w, h);
  ASSERT_EQ(runPlanes(dx, dy, dst, 30.0f, 120.0f, 2), oruStatusOk);
  EXPECT_EQ(readDst(dst), expected(dx, dy, 30.0f, 120.0f, 2));
}

TEST(CannyBorder, WideImageUsesLargeStackEntries) {
  GuardedImage<uint8_t> img(65537, 5);
  fillScene(img, 21);
  checkBorderEntry(img, 0, 0, BorderCase{65537, 5, 2, 33, 1, 2}, 0, 60.0f, 160.0f);
}
