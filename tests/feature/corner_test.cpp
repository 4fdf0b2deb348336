// Corner measures: bit-exact agreement with the plain tensor evaluation across kernels,
// windows, borders and shapes; the documented edge cases; OpenCV as a second opinion;
// argument checks and buffer sizes.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cstring>
#include <random>
#include <vector>

#include "feature/corner_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace orutest;

namespace {

// First differing element (bitwise, so -0 and NaN count) or -1.
int64_t firstDiff(const std::vector<float>& got, const std::vector<float>& want) {
  // A length mismatch is reported as a difference at index 0, so a wrongly sized output fails
  // instead of being compared over the shorter length.
  if (got.size() != want.size()) return 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::memcmp(&got[i], &want[i], 4) != 0) return int64_t(i);
  // -1 means every element matched bit for bit, which is what the callers expect.
  return -1;
}

// Flattens the image row by row, dropping any step padding, into width * channels values per row,
// the same y-then-x order in which the reference pushes its results.
template <class T>
std::vector<float> readRows(const GuardedImage<T>& img) {
  std::vector<float> v;
  for (int y = 0; y < img.height(); ++y)
    v.insert(v.end(), img.row(y), img.row(y) + size_t(img.width()) * img.channels());
  return v;
}

// Builds a scene with both flat areas and edges so that every derivative and window path sees
// nonzero and degenerate tensors; the seed makes each run repeatable.
template <class T>
void fillScene(GuardedImage<T>& img, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-20, 20);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      // Checkerboard of 4x3 cells alternating around 40 and 160 plus noise in [-20, 20]; e.g. x=5,
      // y=1 gives (1+0)%2=1, so 160 plus noise.
      int v = ((x / 4 + y / 3) % 2) * 120 + 40 + noise(rng);
      // Adds a diagonal step above the line x = 2y, so x=5, y=1 gains another 60 and is near 220
      // before clamping.
      if (x > 2 * y) v += 60;
      v = std::clamp(v, 0, 255);
      // Float images are scaled by 0.37 and draw a second noise value, so their pixels are not
      // whole numbers.
      if constexpr (std::is_floating_point_v<T>)
        img.at(x, y) = T(v) * 0.37f + T(noise(rng)) * 0.01f;
      else
        img.at(x, y) = T(v);
    }
}

// Source accessor for the reference: the ROI at (ox, oy) of `big` under `rule`.
template <class T>
auto sourceOf(const GuardedImage<T>& big, int ox, int oy, int w, int h, oru::BorderRule rule, float value) {
  // Captures `big` by reference, so the accessor must not outlive the image. The row is mapped
  // first; a constant-row hit returns `value` without mapping the column. Mapped indices are added
  // to the ROI origin, so rules that read from memory reach pixels of `big` around the ROI.
  return [&big, ox, oy, w, h, rule, value](int x, int y) -> float {
    const int64_t my = oru::mapBorderRow(y, h, rule);
    if (my == oru::kBorderConstantIndex) return value;
    const int64_t mx = oru::mapBorderCol(x, w, rule);
    if (mx == oru::kBorderConstantIndex) return value;
    return float(big.at(ox + int(mx), oy + int(my)));
  };
}

// Runs MinEigenVal and EigenValsVecs on the same ROI with one shared work buffer, checks that
// nothing was written outside any buffer, then compares both outputs bitwise with the reference
// tensor.
template <class T>
void checkEigen(const GuardedImage<T>& big, int ox, int oy, int w, int h, uint32_t kern, int ap, int win,
                uint32_t border, T value) {
  SCOPED_TRACE(::testing::Message() << w << "x" << h << " kern " << kern << " ap " << ap << " win " << win
                                    << " border " << border);
  int32_t size = 0;
  if constexpr (std::is_same_v<T, uint8_t>)
    ASSERT_EQ(oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize{w, h}, ap, win, &size), 0);
  else
    ASSERT_EQ(oruiMinEigenValGetBufferSize_32f_C1R(RoiSize{w, h}, ap, win, &size), 0);
  GuardedBuffer buf(size, 5);
  // The eigen output has six floats per pixel: two eigenvalues, then two vectors of two
  // components.
  GuardedImage<float> mins(w, h, 1, 4, 4), vecs(w, h, 6, 8, 0);
  // The source pointer sits at the ROI origin inside `big` and keeps `big`'s step, so pixels
  // around the ROI are real memory.
  const T* src = big.row(oy) + ox;
  OruStatus s1, s2;
  if constexpr (std::is_same_v<T, uint8_t>) {
    s1 = oruiMinEigenValBorder_8u32f_C1R(src, big.step(), mins.data(), mins.step(), RoiSize{w, h}, kern, ap, win,
                                         border, value, buf.data());
    s2 = oruiEigenValsVecsBorder_8u32f_C1R(src, big.step(), vecs.data(), vecs.step(), RoiSize{w, h}, kern, ap, win,
                                           border, value, buf.data());
  } else {
    s1 = oruiMinEigenValBorder_32f_C1R(src, big.step(), mins.data(), mins.step(), RoiSize{w, h}, kern, ap, win,
                                       border, value, buf.data());
    s2 = oruiEigenValsVecsBorder_32f_C1R(src, big.step(), vecs.data(), vecs.step(), RoiSize{w, h}, kern, ap, win,
                                         border, value, buf.data());
  }
  ASSERT_EQ(s1, 0);
  ASSERT_EQ(s2, 0);
  EXPECT_GUARDS(buf.img);
  EXPECT_GUARDS(mins);
  EXPECT_GUARDS(vecs);

  // The border code is one word: a type in the low bits plus per-side flags saying whether that
  // side is read from memory.
  const oru::BorderRule rule = oru::BorderRule::decode(border);
  // The window is square and centred, so the same radius serves all four sides.
  const int r = win / 2;
  // Kernel type 1 is Scharr (always 3 taps here); other types use Sobel of the aperture size with
  // dx taken left minus right.
  const cornerref::Taps taps = kern == 1 ? cornerref::scharr() : cornerref::sobel(ap, true);
  // Products are computed from bordered source pixels up to the radius only on sides flagged as
  // memory; past that the product planes themselves go through the border rule, with `value` for
  // constant borders.
  const auto t = cornerref::tensor(sourceOf(big, ox, oy, w, h, rule, float(value)), w, h, taps, r, r, r, r,
                                   rule.memTop ? r : 0, rule.memBottom ? r : 0, rule.memLeft ? r : 0,
                                   rule.memRight ? r : 0, rule, float(value));
  // Output scale: ap 3 gives 1/4080, ap 5 gives 1/65280, and Scharr multiplies that by 0.6125,
  // e.g. 0.6125/4080 for kernel 1.
  float s = 1.0f / (ap == 3 ? 4080.0f : 65280.0f);
  if (kern == 1) s *= 0.6125f;
  std::vector<float> wantMin, wantVecs;
  for (size_t i = 0; i < t.a.size(); ++i) {
    // Passing half the scale makes minEigen return the smaller eigenvalue times s.
    wantMin.push_back(cornerref::minEigen(t.a[i], t.b[i], t.c[i], 0.5f * s));
    float o[6];
    // eigenVecs scales the sums by s itself; the off-diagonal sign is flipped for the Sobel
    // kernels only.
    cornerref::eigenVecs(t.a[i], t.b[i], t.c[i], s, kern != 1, o);
    wantVecs.insert(wantVecs.end(), o, o + 6);
  }
  const auto gotMin = readRows(mins), gotVecs = readRows(vecs);
  const int64_t d1 = firstDiff(gotMin, wantMin), d2 = firstDiff(gotVecs, wantVecs);
  // A -1 index is clamped to 0 so the message never indexes with it.
  EXPECT_EQ(d1, -1) << "min eigenvalue at " << d1 << ": " << gotMin[d1 < 0 ? 0 : d1] << " vs "
                    << wantMin[d1 < 0 ? 0 : d1];
  EXPECT_EQ(d2, -1) << "eigen output at " << d2 << ": " << gotVecs[d2 < 0 ? 0 : d2] << " vs "
                    << wantVecs[d2 < 0 ? 0 : d2];
}

// Shapes include 1x1 and ones thinner than a window, so many pixels depend on the border path.
const int kShapes[][2] = {{1, 1}, {2, 7}, {9, 3}, {16, 5}, {23, 11}, {41, 6}};
// Plain border types plus types combined with side flags; 240 is 0xF0, all four flag bits with
// type 0, and 0xF2 is type 2 with all flags.
const uint32_t kEigenBorders[] = {1, 3, 5, 6, 1 | 0x10 | 0x40, 3 | 0x20 | 0x80, 6 | 0x10 | 0x20, 240, 0xF2};

}  // namespace

// The 41x6 widest/tallest shapes at offset (5,4) still leave at least two pixels of `big` on every
// side, enough for a 5x5 window read from memory.
TEST(EigenMeasures, MatchDefinition8u) {
  GuardedImage<uint8_t> big(60, 24, 1, 3, 1);
  fillScene(big, 1);
  for (auto [kern, ap] : {std::pair<uint32_t, int>{0, 3}, {0, 5}, {1, 3}, {2, 3}})
    for (int win : {3, 5})
      for (uint32_t border : kEigenBorders)
        for (auto sh : kShapes) checkEigen<uint8_t>(big, 5, 4, sh[0], sh[1], kern, ap, win, border, 77);
}

// Float inputs also cover kernel type 2 with a 5-tap aperture.
TEST(EigenMeasures, MatchDefinition32f) {
  GuardedImage<float> big(60, 24, 1, 8, 4);
  fillScene(big, 2);
  for (auto [kern, ap] : {std::pair<uint32_t, int>{0, 3}, {2, 5}, {1, 3}})
    for (int win : {3, 5})
      for (uint32_t border : kEigenBorders)
        for (auto sh : kShapes) checkEigen<float>(big, 5, 4, sh[0], sh[1], kern, ap, win, border, 12.5f);
}

// On a flat image every derivative is zero, so the eigen routine takes its degenerate branch and
// writes all-zero outputs.
TEST(EigenMeasures, FlatImageAndVerticalEdge) {
  const int w = 12, h = 6;
  GuardedImage<uint8_t> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = 90;
  int32_t size = 0;
  ASSERT_EQ(oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize{w, h}, 3, 3, &size), 0);
  // The buffer is exactly the queried size, with no slack.
  std::vector<uint8_t> buf(size_t(size) + 0);
  GuardedImage<float> mins(w, h), vecs(w, h, 6);
  ASSERT_EQ(oruiMinEigenVal_8u32f_C1R(img.data(), img.step(), mins.data(), mins.step(), RoiSize{w, h}, 0, 3, 3,
                                      buf.data()),
            0);
  ASSERT_EQ(oruiEigenValsVecs_8u32f_C1R(img.data(), img.step(), vecs.data(), vecs.step(), RoiSize{w, h}, 0, 3, 3,
                                        buf.data()),
            0);
  for (float v : readRows(mins)) EXPECT_EQ(v, 0.0f);
  for (float v : readRows(vecs)) {  // six zeros, positive zeros
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    EXPECT_EQ(bits, 0u);
  }
  // A vertical step plus one brighter row: at the step on that row dx*dy sums to exactly
  // 0 over the window (dy is +240 above and -240 below) while both eigenvalues stay well
  // apart from 0, so the vectors are the axes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.at(x, y) = uint8_t((x < 6 ? 20 : 150) + (y == 3 ? 60 : 0));
  ASSERT_EQ(oruiEigenValsVecs_8u32f_C1R(img.data(), img.step(), vecs.data(), vecs.step(), RoiSize{w, h}, 0, 3, 3,
                                        buf.data()),
            0);
  // Row 3, pixel 6: the first column right of the step, six floats per pixel.
  const float* p = vecs.row(3) + 6 * 6;
  // A positive first eigenvalue shows the pixel was not treated as degenerate, so the next checks
  // exercise the branch where the cross term is below threshold and the vectors are (0,1) and
  // (1,0).
  ASSERT_GT(p[0], 0.0f);
  EXPECT_EQ(p[2], 0.0f);
  EXPECT_EQ(p[3], 1.0f);
  EXPECT_EQ(p[4], 1.0f);
  EXPECT_EQ(p[5], 0.0f);
}

// ---- Harris ----------------------------------------------------------------------------

namespace {

// Same scheme as the eigen check for Harris: query the buffer, run once, check guards, compare
// bitwise with the reference formula.
template <class T>
void checkHarris(const GuardedImage<T>& big, int ox, int oy, int w, int h, int filter, int mask, int m,
                 uint32_t border, T value) {
  SCOPED_TRACE(::testing::Message() << w << "x" << h << " filter " << filter << " mask " << mask << " m " << m
                                    << " border " << border);
  int32_t size = 0;
  // The buffer size depends on mask, window, data type and channel count, so it is queried per
  // case.
  ASSERT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{w, h}, mask, uint32_t(m),
                                          std::is_same_v<T, uint8_t> ? oruType8u : oruType32f, 1, &size),
            0);
  GuardedBuffer buf(size, 5);
  GuardedImage<float> dst(w, h, 1, 4, 4);
  const T* src = big.row(oy) + ox;
  const float k = 0.04f, scale = std::is_same_v<T, uint8_t> ? 1e-8f : 1e-3f;
  OruStatus st;
  if constexpr (std::is_same_v<T, uint8_t>)
    st = oruiHarrisCorner_8u32f_C1R(src, big.step(), dst.data(), dst.step(), RoiSize{w, h}, filter, mask, uint32_t(m),
                                    k, scale, border, value, buf.data());
  else
    st = oruiHarrisCorner_32f_C1R(src, big.step(), dst.data(), dst.step(), RoiSize{w, h}, filter, mask, uint32_t(m),
                                  k, scale, border, value, buf.data());
  ASSERT_EQ(st, 0);
  EXPECT_GUARDS(buf.img);
  EXPECT_GUARDS(dst);
  const oru::BorderRule rule = oru::BorderRule::decode(border);
  // Filter 5 is Scharr, 8 the central difference, anything else Sobel with dx right minus left, 5
  // taps only for mask 55.
  const cornerref::Taps taps = filter == 5   ? cornerref::scharr()
                               : filter == 8 ? cornerref::central()
                                             : cornerref::sobel(mask == 55 ? 5 : 3, false);
  // Even windows reach one row further up and left: m=2 gives before 1, after 0; m=3 gives 1 and
  // 1; m=5 gives 2 and 2.
  const int before = m / 2, after = m - 1 - m / 2;
  // Products extend exactly as far as the window reaches, so every product is computed from
  // bordered source pixels and the product rule passed here is never consulted.
  const auto t = cornerref::tensor(sourceOf(big, ox, oy, w, h, rule, float(value)), w, h, taps, before, after, before,
                                   after, before, after, before, after, oru::BorderRule::decode(240), 0.0f);
  std::vector<float> want;
  // The reference divides sums by m*m when m > 1 and multiplies by scale * m^4; for m=3, sums/9
  // and scale*81.
  for (size_t i = 0; i < t.a.size(); ++i) want.push_back(cornerref::harris(t.a[i], t.b[i], t.c[i], m, k, scale));
  const auto got = readRows(dst);
  const int64_t d = firstDiff(got, want);
  EXPECT_EQ(d, -1) << "at " << d << ": " << got[d < 0 ? 0 : d] << " vs " << want[d < 0 ? 0 : d];
}

}  // namespace

// Windows 1, 2, 3 and 5 cover odd and even sizes; the float path skips m=2.
TEST(Harris, MatchesDefinition) {
  GuardedImage<uint8_t> big8(60, 30, 1, 3, 1);
  GuardedImage<float> big32(60, 30, 1, 8, 4);
  fillScene(big8, 3);
  fillScene(big32, 4);
  // Plain types and types with side flags; 0x30 and 0xC0 each set two of the four flag bits.
  const uint32_t borders[] = {1, 3, 6, 240, 1 | 0x30, 3 | 0xC0};
  for (auto [filter, mask] : {std::pair{2, 33}, {2, 55}, {5, 33}, {8, 33}})
    for (int m : {1, 2, 3, 5})
      for (uint32_t border : borders)
        for (auto sh : kShapes) {
          checkHarris<uint8_t>(big8, 7, 7, sh[0], sh[1], filter, mask, m, border, 200);
          if (m != 2) checkHarris<float>(big32, 7, 7, sh[0], sh[1], filter, mask, m, border, -3.5f);
        }
  // A tall window (more rows than the short-window path handles) on a small ROI.
  checkHarris<uint8_t>(big8, 7, 7, 13, 9, 2, 33, 11, 1, 0);
  // Same tall window on floats with the central-difference filter and border type 6.
  checkHarris<float>(big32, 7, 7, 13, 9, 8, 33, 11, 6, 1.0f);
}

#ifdef ORUCV_HAVE_OPENCV
// OpenCV scales derivatives by 1/(2^(ksize-1) * block * 255) and sums products over the
// block; converting both results to raw window sums makes them comparable within float
// rounding of the different operation orders.
TEST(CornerMeasures, AgreeWithOpenCV) {
  const int w = 97, h = 61;
  GuardedImage<uint8_t> img(w, h);
  fillScene(img, 9);
  // The matrix wraps the test image's memory and step without copying, so both libraries read the
  // same pixels.
  cv::Mat src(h, w, CV_8UC1, img.data(), size_t(img.step()));
  int32_t size = 0;
  ASSERT_EQ(oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize{w, h}, 3, 3, &size), 0);
  std::vector<uint8_t> buf(static_cast<size_t>(size));
  std::vector<float> mins(size_t(w) * h), vecs(size_t(w) * h * 6), resp(size_t(w) * h);
  // Destination steps are packed: 4 bytes per float, and 24 bytes per pixel for six floats.
  ASSERT_EQ(oruiMinEigenVal_8u32f_C1R(img.data(), img.step(), mins.data(), w * 4, RoiSize{w, h}, 0, 3, 3, buf.data()), 0);
  ASSERT_EQ(oruiEigenValsVecs_8u32f_C1R(img.data(), img.step(), vecs.data(), w * 24, RoiSize{w, h}, 0, 3, 3,
                                        buf.data()),
            0);
  cv::Mat cvMin, cvVecs, cvHarris;
  cv::cornerMinEigenVal(src, cvMin, 3, 3, cv::BORDER_REPLICATE);
  cv::cornerEigenValsAndVecs(src, cvVecs, 3, 3, cv::BORDER_REPLICATE);
  // OpenCV's derivative scale for ksize 3 and block 3 is 1/3060 and ours is 1/4080; products carry
  // OpenCV's scale squared but ours once, hence the two conversions to raw sums.
  const double ocvScale = 1.0 / (4.0 * 3 * 255), ours = 1.0 / 4080;
  const double toRawOcv = 1.0 / (ocvScale * ocvScale), toRawOurs = 1.0 / ours;
  double maxRaw = 0;
  for (float v : mins) maxRaw = std::max(maxRaw, double(v) * toRawOurs);
  // Requires real corners in the scene so the 1e-4 * maxRaw tolerance is not met trivially.
  ASSERT_GT(maxRaw, 1e5);
  int vecChecked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      EXPECT_NEAR(mins[i] * toRawOurs, cvMin.at<float>(y, x) * toRawOcv, 1e-4 * maxRaw) << x << "," << y;
      const float* o = &vecs[i * 6];
      const cv::Vec6f c = cvVecs.at<cv::Vec6f>(y, x);
      // Pixels our rule zeroed have no comparable OpenCV output.
      if (o[0] == 0 && o[1] == 0) continue;  // degenerate by our rule
      EXPECT_NEAR(o[0] * toRawOurs, c[0] * toRawOcv, 1e-4 * maxRaw);
      EXPECT_NEAR(o[1] * toRawOurs, c[1] * toRawOcv, 1e-4 * maxRaw);
      // Vectors are compared only when eigenvalues differ by more than 5% of the larger and the
      // axis shortcut was not taken; the absolute dot product ignores sign.
      if (o[0] - o[1] > 0.05f * o[0] && !(o[2] == 0 && o[3] == 1)) {  // well separated: vectors agree up to sign
        EXPECT_NEAR(std::fabs(o[2] * c[2] + o[3] * c[3]), 1.0, 1e-3) << x << "," << y;
        ++vecChecked;
      }
    }
  // At least 100 compared vectors keep the check from passing vacuously.
  EXPECT_GT(vecChecked, 100);
  // Harris: ours takes window means times scale * m^4 = the response of raw sums * scale.
  ASSERT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{w, h}, 33, 3, oruType8u, 1, &size), 0);
  buf.resize(size_t(size));
  // Determinant and squared trace are quartic in the derivatives, so scale = ocvScale^4 turns our
  // raw-sum response into OpenCV's.
  const double s4 = ocvScale * ocvScale * ocvScale * ocvScale;
  ASSERT_EQ(oruiHarrisCorner_8u32f_C1R(img.data(), img.step(), resp.data(), w * 4, RoiSize{w, h}, 2, 33, 3, 0.04f,
                                       float(s4), 1, 0, buf.data()),
            0);
  cv::cornerHarris(src, cvHarris, 3, 3, 0.04, cv::BORDER_REPLICATE);
  // From two pixels in, the 3x3 window and 3-tap derivative read only image pixels, so border
  // handling cannot differ there.
  double maxR = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) maxR = std::max(maxR, std::fabs(double(cvHarris.at<float>(y, x))));
  // OpenCV applies the border rule to the product planes, this library computes the
  // products around the ROI from bordered source pixels: the two agree away from the edge.
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x)
      EXPECT_NEAR(resp[size_t(y) * w + x], cvHarris.at<float>(y, x), 1e-4 * maxR) << x << "," << y;
}
#endif

// ---- checks and sizes --------------------------------------------------------------------

TEST(CornerChecks, EigenOrder) {
  // The ROI lies inside a larger image so that borders read from memory stay inside it.
  GuardedImage<float> big(20, 12), dst(8, 4, 6);
  // ROI at (4,4) of a 20x12 float image; the good case uses an 80-byte source step, 20 floats.
  const float* roi = big.row(4) + 4;
  std::vector<uint8_t> buf(1 << 16);
  struct A {
    bool nullDst;
    RoiSize roi;
    int ss, ds;
    uint32_t kern;
    int ap, win;
    uint32_t border;
  };
  // Destination step 8 * 24 is eight pixels of six floats.
  const A good{false, {8, 4}, 80, 8 * 24, 0, 3, 3, 1};
  auto call = [&](A& a) {
    return oruiEigenValsVecsBorder_32f_C1R(roi, a.ss, a.nullDst ? nullptr : dst.data(), a.ds, a.roi, a.kern,
                                           a.ap, a.win, a.border, 0.0f, buf.data());
  };
  // Each case changes the named argument and often one checked later, so the expected status shows
  // which check runs first: null, size, steps, step multiple, kernel/aperture/window, then border.
  expectCheckOrder<A>(good, call,
                      {{"null", [](A& a) { a.nullDst = true, a.roi.width = 0; }, -8},
                       {"zero width", [](A& a) { a.roi.width = 0, a.ss = 1; }, -6},
                       {"source step", [](A& a) { a.ss = 31, a.ds = 2; }, -16},
                       {"destination step below 24 * width", [](A& a) { a.ds = 8 * 24 - 4; }, -16},
                       {"destination step not a multiple", [](A& a) { a.ds = 8 * 24 + 2, a.kern = 3; }, -108},
                       {"kernel type 3", [](A& a) { a.kern = 3, a.ap = 4; }, -5},
                       {"Scharr aperture 5", [](A& a) { a.kern = 1, a.ap = 5; }, -5},
                       {"aperture 4", [](A& a) { a.ap = 4; }, -5},
                       {"window 4", [](A& a) { a.win = 4, a.border = 5000; }, -5},
                       {"border 4096", [](A& a) { a.border = 4096; }, -225},
                       {"type 2 without all flags", [](A& a) { a.border = 2 | 0x70; }, -225},
                       {"mirror-repeat refused", [](A& a) { a.border = 4; }, -225},
                       {"type 2 with all flags", [](A& a) { a.border = 0xF2; }, 0},
                       {"neutral", [](A& a) { a.border = 5; }, 0},
                       {"source step unaligned is fine", [](A& a) { a.ss = 82; }, 0}},
                      {watch(dst)});
  // MinEigenVal needs only 4 * width in the destination step.
  GuardedImage<uint8_t> s8(8, 4);
  GuardedImage<float> m(8, 4);
  // Steps of exactly one row, 8 bytes in and 8 * 4 bytes out, are accepted; one byte or one float
  // less gives -16.
  EXPECT_EQ(oruiMinEigenVal_8u32f_C1R(s8.data(), 8, m.data(), 32, RoiSize{8, 4}, 0, 3, 3, buf.data()), 0);
  EXPECT_EQ(oruiMinEigenVal_8u32f_C1R(s8.data(), 7, m.data(), 32, RoiSize{8, 4}, 0, 3, 3, buf.data()), -16);
  EXPECT_EQ(oruiMinEigenVal_8u32f_C1R(s8.data(), 8, m.data(), 28, RoiSize{8, 4}, 0, 3, 3, buf.data()), -16);
}

// Same order check for Harris; a 20-byte source step is one row of the 20-pixel image.
TEST(CornerChecks, HarrisOrder) {
  GuardedImage<uint8_t> big(20, 12);
  const uint8_t* roi = big.row(4) + 4;
  GuardedImage<float> dst(8, 4);
  std::vector<uint8_t> buf(1 << 16);
  struct A {
    bool nullSrc;
    RoiSize roi;
    int ss, ds, filter, mask;
    uint32_t win, border;
  };
  const A good{false, {8, 4}, 20, 32, 2, 33, 3, 1};
  auto call = [&](A& a) {
    return oruiHarrisCorner_8u32f_C1R(a.nullSrc ? nullptr : roi, a.ss, dst.data(), a.ds, a.roi, a.filter,
                                      a.mask, a.win, 0.04f, 1.0f, a.border, 0, buf.data());
  };
  // Here filter is checked before mask, mask before border, border before window, window before
  // steps, and buffer sizing last; unlike the eigen routines, Harris accepts 240 but refuses type
  // 5 and 0xF2.
  expectCheckOrder<A>(
      good, call,
      {{"null", [](A& a) { a.nullSrc = true, a.roi.height = 0; }, -8},
       {"zero height", [](A& a) { a.roi.height = 0, a.ds = 2; }, -6},
       {"destination step not a multiple", [](A& a) { a.ds = 34, a.filter = 3; }, -108},
       {"filter type 3", [](A& a) { a.filter = 3, a.mask = 44; }, -230},
       {"mask 44", [](A& a) { a.mask = 44, a.border = 256; }, -33},
       {"Scharr 5x5", [](A& a) { a.filter = 5, a.mask = 55; }, -33},
       {"central 5x5", [](A& a) { a.filter = 8, a.mask = 55; }, -33},
       {"border 256", [](A& a) { a.border = 256, a.win = 0; }, -225},
       {"border type 5", [](A& a) { a.border = 5; }, -225},
       {"window 0", [](A& a) { a.win = 0, a.ss = -8; }, -5},
       {"negative source step", [](A& a) { a.ss = -8; }, -16},
       {"source step shorter than a row", [](A& a) { a.ss = 7; }, -16},
       {"destination step shorter than a row", [](A& a) { a.ds = 28; }, -16},
       {"window whose buffer cannot be sized", [](A& a) { a.win = 0x80000000u; }, -232},
       {"all in memory", [](A& a) { a.border = 240; }, 0},
       {"type 2 with all flags", [](A& a) { a.border = 242; }, -225}},
      {watch(dst)});
}

// Arguments are (roi, mask, window, type, channels, out); each failure leaves `s` at -1, so failed
// queries do not write the size.
TEST(CornerChecks, BufferQueries) {
  int32_t s = -1;
  // A null output pointer gives -8 before any other argument is looked at.
  EXPECT_EQ(oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize{0, 0}, 0, 0, nullptr), -8);
  EXPECT_EQ(oruiMinEigenValGetBufferSize_8u32f_C1R(RoiSize{0, 1}, 3, 3, &s), -6);
  EXPECT_EQ(oruiMinEigenValGetBufferSize_32f_C1R(RoiSize{4, 4}, 4, 3, &s), -5);
  EXPECT_EQ(oruiMinEigenValGetBufferSize_32f_C1R(RoiSize{4, 4}, 3, 7, &s), -5);
  // A width near INT32_MAX makes the size unrepresentable, reported as -232.
  EXPECT_EQ(oruiMinEigenValGetBufferSize_32f_C1R(RoiSize{0x7fffffff, 1}, 5, 5, &s), -232);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{0, 0}, 0, 0, 0, 0, nullptr), -8);
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 0}, 0, 0, 0, 0, &s), -6);
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 44, 0, 0, 0, &s), -33);
  // An unknown type gives -59 before channels or window are checked.
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 55, 0, 7, 0, &s), -59);
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 55, 0, 13, 3, &s), -53);
  // With type and channels valid, window 0 is refused with -5.
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 55, 0, 13, 1, &s), -5);
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 55, 100000, 13, 1, &s), -232);
  EXPECT_EQ(s, -1);
  // Mask 55, window 3, type 1, one channel: the query succeeds and reports a positive size.
  EXPECT_EQ(oruiHarrisCornerGetBufferSize(RoiSize{4, 4}, 55, 3, 1, 1, &s), 0);
  EXPECT_GT(s, 0);
}
