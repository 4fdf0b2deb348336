// Speckle marking: results against a breadth-first region reference for every type,
// regions of exactly maxSpeckleSize, speckleValue pixels as separators, the step checks
// that keep the walk inside the image, and the buffer query.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"
#include "support/region_ref.hpp"

#include "segment/opencv_speckles.hpp"

using orutest::GuardedImage;

namespace {

// Checks the four in-place speckle-marking entries. checkSpeckles builds reference regions with
// labelRaster, using 4-connectivity, excluding pixels equal to speckleValue, and joining
// neighbours within maxDiff. It counts each region and predicts that every pixel of a region of at
// most maxSize pixels becomes speckleValue. It then runs the entry with a buffer from
// oruiMarkSpecklesGetBufferSize and compares the result row by row. speckleEntry and dataTypeOf
// map the element type to its entry and type code, and close is the neighbour test. Fixed cases
// cover size limits, separators, extreme values, argument check order and the buffer query, with
// an optional comparison against OpenCV's filterSpeckles.
template <class T>
using SpeckleFn = OruStatus (*)(T*, int32_t, RoiSize, T, int32_t, T, NormType, uint8_t*);

template <class T>
SpeckleFn<T> speckleEntry() {
  if constexpr (std::is_same_v<T, Oru8u>) return oruiMarkSpeckles_8u_C1IR;
  else if constexpr (std::is_same_v<T, Oru16u>) return oruiMarkSpeckles_16u_C1IR;
  else if constexpr (std::is_same_v<T, Oru16s>) return oruiMarkSpeckles_16s_C1IR;
  else return oruiMarkSpeckles_32f_C1IR;
}
template <class T>
DataType dataTypeOf() {
  if constexpr (std::is_same_v<T, Oru8u>) return oruType8u;
  else if constexpr (std::is_same_v<T, Oru16u>) return oruType16u;
  else if constexpr (std::is_same_v<T, Oru16s>) return oruType16s;
  else return oruType32f;
}

// The difference is taken in double or int64, so 32767 - (-32768) = 65535 cannot wrap; with a NaN
// the comparison is false, so a NaN pixel never joins a neighbour.
template <class T>
bool close(T p, T q, T maxDiff) {
  if constexpr (std::is_floating_point_v<T>) return std::fabs(double(p) - double(q)) <= double(maxDiff);
  else return std::abs(int64_t(p) - int64_t(q)) <= int64_t(maxDiff);
}

// Marks speckles in img and compares with the reference regions.
template <class T>
void checkSpeckles(GuardedImage<T>& img, T speckleValue, int32_t maxSize, T maxDiff) {
  const int w = img.width(), h = img.height();
  int32_t n = 0;
  // Written as !(==) so that NaN, which equals nothing, counts as a region pixel rather than a
  // separator; the false argument asks for 4-connected regions.
  const auto region = orutest::labelRaster(
      w, h, false, [&](int x, int y) { return !(img.at(x, y) == speckleValue); },
      [&](int px, int py, int qx, int qy) { return close(img.at(px, py), img.at(qx, qy), maxDiff); }, &n);
  // Indexed by region label; slot 0 collects the speckleValue pixels, which are never marked by
  // size.
  std::vector<int64_t> count(size_t(n) + 1, 0);
  for (int32_t r : region) ++count[size_t(r)];
  int32_t size = 0;
  ASSERT_EQ(oruiMarkSpecklesGetBufferSize(img.roi(), dataTypeOf<T>(), 1, &size), oruStatusOk);
  // Five spare bytes let the entry receive buf.data() + 5, a buffer that does not start at the
  // vector's first byte.
  std::vector<uint8_t> buf(size_t(size) + 5);
  std::vector<T> want(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int32_t r = region[size_t(y) * w + x];
      // Pixels outside any region, and pixels of regions larger than maxSize, keep their value.
      want[size_t(y) * w + x] = (r && count[size_t(r)] <= maxSize) ? speckleValue : img.at(x, y);
    }
  ASSERT_EQ(speckleEntry<T>()(img.data(), img.step(), img.roi(), speckleValue, maxSize, maxDiff, oruNormInf,
                              buf.data() + 5),
            oruStatusOk);
  EXPECT_GUARDS(img);
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(std::memcmp(img.row(y), &want[size_t(y) * w], sizeof(T) * w), 0) << "row " << y;
}

template <class T>
void randomSpeckles() {
  std::mt19937 rng(100 + sizeof(T));
  const RoiSize sizes[] = {{1, 1}, {1, 11}, {23, 1}, {31, 19}, {64, 33}, {97, 50}};
  for (const RoiSize roi : sizes)
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(testing::Message() << roi.width << "x" << roi.height << " trial " << trial);
      GuardedImage<T> img(roi.width, roi.height, 1, 2 * int(sizeof(T)), int(sizeof(T)));
      // A disparity-like image: patches around a few levels, noise, some invalid pixels.
      img.fill([&] {
        // Levels k*10 + 0..2: values within one level differ by at most 2, and different levels
        // differ by at least 8, so with maxDiff 0..2 regions stay within a level.
        const int level = int(rng() % 4) * 10 + int(rng() % 3);
        // Zero is the speckleValue used below, so these pixels act as separators.
        if (rng() % 9 == 0) return T(0);
        if constexpr (std::is_floating_point_v<T>) {
          if (rng() % 80 == 0) return std::numeric_limits<T>::quiet_NaN();
          // After scaling by 0.25, levels are 2.5 apart and values within a level at most 0.5
          // apart, so for floats any maxDiff from 1 to 2 joins a whole level.
          return T(level) * T(0.25);
        } else if constexpr (std::is_signed_v<T>) {
          return T(level - 15);
        } else {
          return T(level);
        }
      });
      // maxDiff cycles 0,1,2 while maxSize grows 1,4,7,10,13,16.
      const T maxDiff = T(trial % 3);
      checkSpeckles<T>(img, T(0), 1 + trial * 3, maxDiff);
    }
}

}  // namespace

TEST(MarkSpeckles, MatchesReference8u) { randomSpeckles<Oru8u>(); }
TEST(MarkSpeckles, MatchesReference16u) { randomSpeckles<Oru16u>(); }
TEST(MarkSpeckles, MatchesReference16s) { randomSpeckles<Oru16s>(); }
TEST(MarkSpeckles, MatchesReference32f) { randomSpeckles<Oru32f>(); }

// A region of exactly maxSpeckleSize pixels is marked, one more is not, size 0 marks
// nothing; speckleValue pixels split regions and are never counted; extreme values do
// not overflow the difference.
TEST(MarkSpeckles, SizesSeparatorsAndExtremes) {
  // The query formula is 13 bytes per pixel plus 64, so this covers every image of up to 64 pixels
  // in this test.
  std::vector<uint8_t> buf(13 * 64 + 64);
  // Row: [5 5 5] 9 [5 5 5 5] with 9 the speckle value: two regions of 3 and 4 pixels.
  for (int maxSize : {0, 3, 4}) {
    GuardedImage<Oru16s> img(8, 1);
    const Oru16s v[8] = {5, 5, 5, 9, 5, 5, 5, 5};
    std::memcpy(img.data(), v, sizeof v);
    ASSERT_EQ(oruiMarkSpeckles_16s_C1IR(img.data(), img.step(), img.roi(), 9, maxSize, 0, oruNormInf, buf.data()),
              oruStatusOk);
    for (int x = 0; x < 8; ++x) {
      // x = 3 holds the speckle value itself; the left region of 3 is marked once maxSize reaches
      // 3, and the right region of 4 once it reaches 4, so maxSize 0 marks neither.
      const bool marked = x == 3 || (x < 3 ? maxSize >= 3 : maxSize >= 4);
      EXPECT_EQ(img.at(x, 0), marked ? 9 : 5) << "maxSize " << maxSize << " x " << x;
    }
  }
  // -32768 and 32767 differ by 65535: within maxDiff 32767 of neither; each a region of 1.
  GuardedImage<Oru16s> ext(2, 1);
  ext.at(0, 0) = -32768, ext.at(1, 0) = 32767;
  ASSERT_EQ(oruiMarkSpeckles_16s_C1IR(ext.data(), ext.step(), ext.roi(), 0, 1, 32767, oruNormInf, buf.data()),
            oruStatusOk);
  // Both pixels are single-pixel regions under maxSize 1, so both become 0.
  EXPECT_EQ(ext.at(0, 0), 0);
  EXPECT_EQ(ext.at(1, 0), 0);
  // The values are restored so the reference check sees the same layout.
  ext.at(0, 0) = -32768, ext.at(1, 0) = 32767;
  checkSpeckles<Oru16s>(ext, 0, 1, 32767);
}

TEST(MarkSpeckles, ArgumentChecks) {
  struct Args {
    Oru16u* img;
    int32_t step;
    RoiSize roi;
    int32_t norm;
    uint8_t* buf;
  };
  GuardedImage<Oru16u> img(6, 4, 1, 4);
  // Values 0,1,2 repeat, giving small regions under maxDiff 1 as well as 0 separators.
  img.fill([n = 0]() mutable { return Oru16u(n++ % 3); });
  std::vector<uint8_t> buf(13 * 24 + 64);
  const Args good{img.data(), img.step(), img.roi(), oruNormInf, buf.data()};
  using C = orutest::ArgCase<Args>;
  // A 6-wide 16u row is 12 bytes, so steps 10 and 11 are short and 13 is odd. Paired faults fix
  // the order: null before zero size, zero size before norm, odd step before norm. 12860*12846*13
  // + 64 exceeds int32, while the 12845x12845 query in BufferSize still fits.
  orutest::expectCheckOrder(
      good,
      [](Args& a) { return oruiMarkSpeckles_16u_C1IR(a.img, a.step, a.roi, 0, 5, 1, a.norm, a.buf); },
      {C{"null image, zero width", [](Args& a) { a.img = nullptr, a.roi.width = 0; }, oruStatusNullPointer},
       C{"null buffer", [](Args& a) { a.buf = nullptr; }, oruStatusNullPointer},
       C{"zero height, bad norm", [](Args& a) { a.roi.height = 0, a.norm = 2; }, oruStatusBadSize},
       C{"step one element short", [](Args& a) { a.step = 10; }, oruStatusBadStep},
       C{"step one byte short", [](Args& a) { a.step = 11; }, oruStatusBadStep},
       C{"negative step", [](Args& a) { a.step = -16; }, oruStatusBadStep},
       C{"odd step, bad norm", [](Args& a) { a.step = 13, a.norm = 4; }, oruStatusStepNotMultiple},
       C{"norm L1", [](Args& a) { a.norm = oruNormL1; }, oruStatusBadNorm},
       C{"norm L2", [](Args& a) { a.norm = oruNormL2; }, oruStatusBadNorm},
       C{"norm 0", [](Args& a) { a.norm = 0; }, oruStatusBadNorm},
       C{"ROI without a sizable buffer", [](Args& a) { a.roi = {12860, 12846}, a.step = 25720; }, oruStatusSizeOverflow}},
      {orutest::watch(img)});
  GuardedImage<Oru8u> b(6, 2);
  EXPECT_EQ(oruiMarkSpeckles_8u_C1IR(b.data(), 5, b.roi(), 0, 1, 0, oruNormInf, buf.data()), oruStatusBadStep);
  // A single row accepts step 7, which is not shorter than the 6-byte row.
  EXPECT_EQ(oruiMarkSpeckles_8u_C1IR(b.data(), 7, RoiSize{6, 1}, 0, 1, 0, oruNormInf, buf.data()), oruStatusOk);
  EXPECT_EQ(oruiMarkSpeckles_8u_C1IR(b.data(), 6, b.roi(), 0, 1, 0, oruNormL2, buf.data()), oruStatusBadNorm);
  GuardedImage<Oru32f> f(3, 2);
  // 14 is at least the 12-byte row but not a multiple of 4.
  EXPECT_EQ(oruiMarkSpeckles_32f_C1IR(f.data(), 14, f.roi(), 0, 1, 0, oruNormInf, buf.data()),
            oruStatusStepNotMultiple);
}

TEST(MarkSpeckles, BufferSize) {
  int32_t size = -1;
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{10, 3}, oruType16s, 1, &size), oruStatusOk);
  // 13 bytes per pixel plus 64: 13*30+64 = 454.
  EXPECT_EQ(size, 13 * 30 + 64);
  for (DataType t : {oruType8u, oruType16u, oruType32f})
    EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{1, 1}, t, 1, &size), oruStatusOk);
  size = -1;
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{0, 3}, 2, 3, nullptr), oruStatusNullPointer);
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{0, 3}, 2, 3, &size), oruStatusBadSize);
  for (DataType t : std::vector<DataType>{0, 2, 3, oruType32s, oruType64f})
    EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{4, 3}, t, 3, &size), oruStatusBadDataType) << t;
  // Only one channel is accepted; 3 and 0 both fail.
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{4, 3}, oruType8u, 3, &size), oruStatusBadNumChannels);
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{4, 3}, oruType8u, 0, &size), oruStatusBadNumChannels);
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{12860, 12846}, oruType8u, 1, &size), oruStatusSizeOverflow);
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{0x7fffffff, 0x7fffffff}, oruType8u, 1, &size), oruStatusSizeOverflow);
  // No failing call since the reset to -1 has written size.
  EXPECT_EQ(size, -1);
  EXPECT_EQ(oruiMarkSpecklesGetBufferSize(RoiSize{12845, 12845}, oruType8u, 1, &size), oruStatusOk);
  // 12845 is the largest square side whose 13*n*n+64 still fits in int32.
  EXPECT_EQ(size, 13 * 12845 * 12845 + 64);
}

#ifdef ORUCV_HAVE_OPENCV
TEST(MarkSpeckles, AgreesWithOpenCV) {
  const auto filterSpeckles = orutest::openCvFilterSpeckles();
  if (!filterSpeckles) GTEST_SKIP() << "OpenCV calib3d not installed";
  std::mt19937 rng(3);
  for (int trial = 0; trial < 6; ++trial) {
    const int w = 120 + trial * 13, h = 60 + trial * 7;
    GuardedImage<Oru16s> img(w, h);
    // -16 marks invalid pixels; the other values are k*16 + 0..4, so levels are at least 12 apart
    // and maxDiff 1..3 only joins values within a level.
    img.fill([&] { return Oru16s(rng() % 9 == 0 ? -16 : int(rng() % 4) * 16 + int(rng() % 5)); });
    cv::Mat m(h, w, CV_16SC1);
    for (int y = 0; y < h; ++y) std::memcpy(m.ptr(y), img.row(y), sizeof(Oru16s) * w);
    const int maxSize = 2 + trial * 4, maxDiff = 1 + trial % 3;
    cv::Mat cvBuf;
    filterSpeckles(m, -16, maxSize, maxDiff, cvBuf);
    std::vector<uint8_t> buf(size_t(13 * w * h + 64));
    ASSERT_EQ(oruiMarkSpeckles_16s_C1IR(img.data(), img.step(), img.roi(), -16, maxSize, Oru16s(maxDiff), oruNormInf,
                                        buf.data()),
              oruStatusOk);
    // Both results must match exactly, byte for byte, including the -16 written into speckles.
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(std::memcmp(m.ptr(y), img.row(y), sizeof(Oru16s) * w), 0) << "trial " << trial << " row " << y;
  }
}
#endif
