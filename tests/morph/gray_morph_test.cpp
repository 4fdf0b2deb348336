// Valued erosion and dilation (8u, 32f): results against the plain evaluation, the
// orientation and saturation rules, the state, and the argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "morph/gray_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using orutest::GuardedImage;

namespace {

// Each specialization maps a pixel type to its element type and its four entry points, so one test
// template covers both depths.
template <class T>
struct GrayApi;
template <>
struct GrayApi<Oru8u> {
  using E = Oru32s;
  static constexpr auto init = oruiMorphGrayInit_8u_C1R;
  static constexpr auto erode = oruiGrayErodeBorder_8u_C1R;
  static constexpr auto dilate = oruiGrayDilateBorder_8u_C1R;
  static constexpr auto getSize = oruiMorphGrayGetSize_8u_C1R;
};
template <>
struct GrayApi<Oru32f> {
  using E = Oru32f;
  static constexpr auto init = oruiMorphGrayInit_32f_C1R;
  static constexpr auto erode = oruiGrayErodeBorder_32f_C1R;
  static constexpr auto dilate = oruiGrayDilateBorder_32f_C1R;
  static constexpr auto getSize = oruiMorphGrayGetSize_32f_C1R;
};

// A state built in a buffer of exactly the queried size, at an odd address.
template <class T>
struct State {
  // One byte larger than the queried size, so the state can start at offset 1 and still fit
  // exactly.
  std::vector<uint8_t> bytes;
  // Points into bytes, so it is valid only while this State lives and bytes is not resized.
  MorphGrayState* ptr = nullptr;
  State(RoiSize roi, const std::vector<typename GrayApi<T>::E>& elem, RoiSize mask, Point anchor) {
    int32_t size = 0;
    EXPECT_EQ(GrayApi<T>::getSize(roi, elem.data(), mask, &size), oruStatusOk);
    bytes.assign(size_t(size) + 1, 0);
    // An odd address checks that Init and the operations need no alignment of the state.
    ptr = reinterpret_cast<MorphGrayState*>(bytes.data() + 1);
    EXPECT_EQ(GrayApi<T>::init(ptr, roi, elem.data(), mask, anchor), oruStatusOk);
  }
};

// For each mask shape and width, this draws a height, an anchor and an element. It runs erosion
// and dilation with one state and requires byte-for-byte equality with grayref::valued.
template <class T>
void compareWithReference(std::mt19937& rng) {
  using E = typename GrayApi<T>::E;
  struct Shape { int mw, mh; };
  // 13x6 and 70x1 hold more positions than the kernel broadcasts at once.
  const Shape shapes[] = {{1, 1}, {3, 3}, {5, 1}, {1, 4}, {4, 3}, {2, 2}, {7, 5}, {11, 2}, {13, 6}, {70, 1}};
  // Widths from 1 to 161, including values just below, at and above 32 and 64.
  const int widths[] = {1, 2, 3, 7, 31, 32, 33, 40, 64, 70, 135, 161};
  const int elemBytes = int(sizeof(T));
  for (const Shape s : shapes)
    for (int w : widths) {
      // Heights are 1..9, so single-row images occur.
      const int h = 1 + int(rng() % 9);
      // The anchor may be any mask position, corners included.
      std::uniform_int_distribution<int> ax(0, s.mw - 1), ay(0, s.mh - 1);
      const Point anchor{ax(rng), ay(rng)};
      std::vector<E> elem(size_t(s.mw) * s.mh);
      for (auto& e : elem) {
        if constexpr (std::is_integral_v<T>)
          e = rng() % 10 == 0 ? int(rng() % 1200) - 600 : int(rng() % 120) - 60;  // some beyond 8 bits
        else
          e = float(std::uniform_real_distribution<double>(-50, 50)(rng));
      }
      // An int32 limit at one position: it decides every pixel of one operation (all 255 or
      // all 0) and must never win the other one, as it would if its sum wrapped.
      if constexpr (std::is_integral_v<T>)
        if (rng() % 2) elem[rng() % elem.size()] = rng() % 2 ? INT32_MAX : INT32_MIN;
      // The state is sized for a larger ROI than the calls use.
      State<T> state(RoiSize{w + 3, h + 1}, elem, RoiSize{s.mw, s.mh}, anchor);
      // src and dst get different trailing arguments, so the two images have different steps.
      GuardedImage<T> src(w, h, 1, 3 * elemBytes, elemBytes), dst(w, h, 1, 5 * elemBytes, 2 * elemBytes);
      orutest::fillRandom(src, rng);
      // The input is captured before the calls, and each reference is computed from this copy.
      const auto in = grayref::read(src);
      // The same state serves both operations, so Init does not fix which one will run.
      for (bool erode : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "mask " << s.mw << "x" << s.mh << " anchor " << anchor.x << ","
                                          << anchor.y << " roi " << w << "x" << h << (erode ? " erode" : " dilate"));
        const auto fn = erode ? GrayApi<T>::erode : GrayApi<T>::dilate;
        ASSERT_EQ(fn(src.data(), src.step(), dst.data(), dst.step(), src.roi(), oruBorderReplicate, state.ptr),
                  oruStatusOk);
        const auto want = grayref::valued(in, w, h, elem, s.mw, s.mh, anchor.x, anchor.y, erode);
        const auto got = grayref::read(dst);
        // memcmp gives exact equality for 32f as well as 8u, with no tolerance.
        ASSERT_EQ(0, std::memcmp(got.data(), want.data(), want.size() * sizeof(T)));
        EXPECT_GUARDS(dst);
        EXPECT_GUARDS(src);
      }
    }
}

// Fixed seeds make every failure reproducible.
TEST(GrayMorph, MatchesReference8u) {
  std::mt19937 rng(11);
  compareWithReference<Oru8u>(rng);
}

TEST(GrayMorph, MatchesReference32f) {
  std::mt19937 rng(12);
  compareWithReference<Oru32f>(rng);
}

// Element column i pairs with source column x + i - anchorX (no reflection), and the
// sums are added for erosion as well as dilation.
TEST(GrayMorph, ElementOrientationAndSign) {
  GuardedImage<Oru8u> src(6, 1), dst(6, 1);
  const Oru8u in[6] = {10, 10, 10, 90, 10, 10};
  std::memcpy(src.row(0), in, 6);
  const std::vector<Oru32s> elem = {0, 5};  // anchor at column 0: e(0) on x, e(1) on x + 1
  // A 2x1 mask with the anchor at 0,0, so each output reads x and x + 1.
  State<Oru8u> state(RoiSize{6, 1}, elem, RoiSize{2, 1}, Point{0, 0});
  ASSERT_EQ(oruiGrayDilateBorder_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi(),
                                        oruBorderReplicate, state.ptr), oruStatusOk);
  // x = 2: max(10 + 0, 90 + 5) = 95. x = 3: max(90 + 0, 10 + 5) = 90.
  const Oru8u dilated[6] = {15, 15, 95, 90, 15, 15};  // x = 5 takes its replicated self + 5
  EXPECT_EQ(0, std::memcmp(dst.row(0), dilated, 6));
  ASSERT_EQ(oruiGrayErodeBorder_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi(),
                                       oruBorderReplicate, state.ptr), oruStatusOk);
  // x = 3: min(90 + 0, 10 + 5) = 15. Every other pixel reaches 10 through its own element value 0.
  const Oru8u eroded[6] = {10, 10, 10, 15, 10, 10};
  EXPECT_EQ(0, std::memcmp(dst.row(0), eroded, 6));
}

// 8u results saturate to 0..255 whatever the element values (no wrap, no overflow).
TEST(GrayMorph, EightBitResultsSaturate) {
  struct Case { Oru32s e; bool erode; Oru8u in, want; };
  // Example: erosion with e = 300 on 7 gives min of 307 everywhere, which clamps to 255. With
  // INT32_MAX on 255, the sum would wrap negative in int32, yet the result must still be 255.
  const Case cases[] = {
      {300, true, 7, 255},   {-300, false, 250, 0},   {INT32_MAX, true, 255, 255}, {INT32_MAX, false, 1, 255},
      {INT32_MIN, true, 255, 0}, {INT32_MIN, false, 200, 0}, {-20, true, 10, 0}, {20, false, 250, 255},
      {-20, false, 50, 30},
  };
  for (const Case c : cases) {
    SCOPED_TRACE(::testing::Message() << "e " << c.e << (c.erode ? " erode" : " dilate"));
    // Every pixel holds the same value and every element is e, so the whole output is in + e
    // clamped, border included.
    GuardedImage<Oru8u> src(40, 3), dst(40, 3);
    src.fill([&] { return c.in; });
    State<Oru8u> state(src.roi(), std::vector<Oru32s>(9, c.e), RoiSize{3, 3}, Point{1, 1});
    const auto fn = c.erode ? oruiGrayErodeBorder_8u_C1R : oruiGrayDilateBorder_8u_C1R;
    // 0 is oruStatusOk.
    ASSERT_EQ(fn(src.data(), src.step(), dst.data(), dst.step(), src.roi(), oruBorderReplicate, state.ptr), 0);
    for (Oru8u v : grayref::read(dst)) ASSERT_EQ(v, c.want);
  }
}

#ifdef ORUCV_HAVE_OPENCV
// A zero-valued element is the flat erosion/dilation of the full rectangle.
TEST(GrayMorph, ZeroElementMatchesOpenCvFlat) {
  std::mt19937 rng(5);
  GuardedImage<Oru8u> src(77, 23), dst(77, 23);
  orutest::fillRandom(src, rng);
  const std::vector<Oru32s> elem(5 * 3, 0);
  // Anchor 3,0 in a 5x3 mask, the same point OpenCV takes as cv::Point(3, 0).
  State<Oru8u> state(src.roi(), elem, RoiSize{5, 3}, Point{3, 0});
  // Wraps the guarded pixels in place with their own step, so OpenCV reads the same input.
  const cv::Mat s(23, 77, CV_8UC1, src.data(), size_t(src.step()));
  const cv::Mat kernel = cv::Mat::ones(3, 5, CV_8U);
  for (bool erode : {true, false}) {
    cv::Mat want;
    if (erode)
      cv::erode(s, want, kernel, cv::Point(3, 0), 1, cv::BORDER_REPLICATE);
    else
      cv::dilate(s, want, kernel, cv::Point(3, 0), 1, cv::BORDER_REPLICATE);
    const auto fn = erode ? oruiGrayErodeBorder_8u_C1R : oruiGrayDilateBorder_8u_C1R;
    ASSERT_EQ(fn(src.data(), src.step(), dst.data(), dst.step(), src.roi(), oruBorderReplicate, state.ptr), 0);
    // Rows are compared one by one because dst and want have different steps.
    for (int y = 0; y < 23; ++y) ASSERT_EQ(0, std::memcmp(dst.row(y), want.ptr(y), 77)) << "row " << y;
  }
}
#endif

TEST(GrayMorph, SizeAndInitChecks) {
  const std::vector<Oru32s> elem(9, 1);
  int32_t size = -1;
  EXPECT_EQ(oruiMorphGrayGetSize_8u_C1R(RoiSize{8, 8}, elem.data(), RoiSize{3, 3}, &size), oruStatusOk);
  // For a 3x3 mask the expected size is four bytes per mask position plus 32.
  EXPECT_EQ(size, 4 * 9 + 32);
  EXPECT_EQ(oruiMorphGrayGetSize_32f_C1R(RoiSize{8, 8}, elem.data(), RoiSize{5, 2}, &size), oruStatusOk);
  // 5x2 is 10 positions.
  EXPECT_EQ(size, 4 * 10 + 32);
  struct SizeCase { const void* mask; RoiSize roi, msk; bool out; OruStatus want; };
  // A null mask with a zero ROI fails with -8, so pointer checks come first. 0x8000 x 0x4000
  // positions at four bytes is 2^31, and the 32 bytes more do not fit int32. 0x7fff x 0x4000 still
  // fits.
  const SizeCase sizeCases[] = {
      {nullptr, {0, 8}, {3, 3}, true, -8},        {elem.data(), {0, 8}, {3, 3}, false, -8},
      {elem.data(), {8, 0}, {3, 3}, true, -6},    {elem.data(), {8, 8}, {3, -1}, true, -6},
      {elem.data(), {8, 8}, {0x8000, 0x4000}, true, -232},  // 2^31 + 32 bytes
      {elem.data(), {8, 8}, {0x7fff, 0x4000}, true, 0},
  };
  for (const auto& c : sizeCases) {
    int32_t out = 123;
    EXPECT_EQ(oruiMorphGrayGetSize_8u_C1R(c.roi, c.mask, c.msk, c.out ? &out : nullptr), c.want);
    // A rejected query leaves the output untouched.
    if (c.want < 0) { EXPECT_EQ(out, 123); }
  }

  // 0xEE marks every byte, so any write by a failing Init shows.
  std::vector<uint8_t> buf(4 * 9 + 32, 0xEE);
  auto* st = reinterpret_cast<MorphGrayState*>(buf.data());
  struct InitCase { const char* name; const Oru32s* mask; MorphGrayState* state; RoiSize roi, msk; Point a; OruStatus want; };
  // A null pointer wins over a bad ROI and a bad anchor. The anchor must lie in 0..width-1 and
  // 0..height-1 of the mask.
  const InitCase initCases[] = {
      {"null mask", nullptr, st, {0, 8}, {3, 3}, {9, 9}, -8},
      {"null state", elem.data(), nullptr, {8, 8}, {3, 3}, {1, 1}, -8},
      {"roi", elem.data(), st, {8, 0}, {3, 3}, {9, 9}, -6},
      {"mask", elem.data(), st, {8, 8}, {0, 3}, {9, 9}, -6},
      {"anchor x = width", elem.data(), st, {8, 8}, {3, 3}, {3, 0}, -34},
      {"anchor y < 0", elem.data(), st, {8, 8}, {3, 3}, {0, -1}, -34},
      {"anchor x < 0", elem.data(), st, {8, 8}, {3, 3}, {-1, 2}, -34},
      {"anchor y = height", elem.data(), st, {8, 8}, {3, 3}, {2, 3}, -34},
  };
  for (const auto& c : initCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(oruiMorphGrayInit_8u_C1R(c.state, c.roi, c.mask, c.msk, c.a), c.want);
    // Checked after each case: a rejected Init writes nothing to the state buffer.
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0xEE; }));
  }
  // The buffer is the exact queried size for 3x3, and a valid Init fits in it.
  EXPECT_EQ(oruiMorphGrayInit_8u_C1R(st, RoiSize{8, 8}, elem.data(), RoiSize{3, 3}, Point{2, 2}), oruStatusOk);
}

// Each case breaks one or two arguments of a valid call. Where two are broken, the expected status
// shows which check runs first. For example, a null src with a zero width must give -8, not -6.
template <class T>
void checkOperationOrder() {
  const std::vector<typename GrayApi<T>::E> elem(9, 0);
  // The state is built for 16x8, so a larger ROI in a call is rejected with -6.
  State<T> state(RoiSize{16, 8}, elem, RoiSize{3, 3}, Point{1, 1});
  GuardedImage<T> src(16, 8, 1, 64), dst(16, 8, 1, 64);
  struct Args {
    const T* src; int32_t srcStep; T* dst; int32_t dstStep; RoiSize roi; BorderType border; const MorphGrayState* st;
  };
  const Args good{src.data(), src.step(), dst.data(), dst.step(), RoiSize{16, 8}, oruBorderReplicate, state.ptr};
  std::vector<orutest::ArgCase<Args>> cases = {
      {"null src before roi", [](Args& a) { a.src = nullptr; a.roi.width = 0; }, -8},
      {"null dst", [](Args& a) { a.dst = nullptr; }, -8},
      {"null state", [](Args& a) { a.st = nullptr; }, -8},
      {"roi before step", [](Args& a) { a.roi.height = 0; a.srcStep = 0; }, -6},
      {"src step", [](Args& a) { a.srcStep = 16 * int(sizeof(T)) - 1; a.border = 6; }, -16},
      {"negative dst step", [](Args& a) { a.dstStep = -a.dstStep; }, -16},
      {"constant border", [](Args& a) { a.border = oruBorderConstant; a.roi.width = 17; }, -5},
      {"replicate with a memory flag", [](Args& a) { a.border = oruBorderReplicate | oruBorderMemTop; }, -5},
      {"border 240", [](Args& a) { a.border = oruBorderMemAll; }, -5},
      {"roi wider than at Init", [](Args& a) { a.roi.width = 17; }, -6},
      {"roi higher than at Init", [](Args& a) { a.roi.height = 9; }, -6},
  };
  // Only for 4-byte pixels can a step be a non-multiple of the element size. Here that check
  // (-108) precedes the border check.
  if constexpr (sizeof(T) == 4)
    cases.push_back({"step not a multiple before border", [](Args& a) { a.dstStep += 2; a.border = 6; }, -108});
  // Erosion and dilation must give the same status for every case, with dst passed to
  // orutest::watch.
  for (auto fn : {GrayApi<T>::erode, GrayApi<T>::dilate})
    orutest::expectCheckOrder(good, [&](const Args& a) {
      return fn(a.src, a.srcStep, a.dst, a.dstStep, a.roi, a.border, a.st);
    }, cases, {orutest::watch(dst)});
}

// Each depth runs its own check order.
TEST(GrayMorph, OperationChecks8u) { checkOperationOrder<Oru8u>(); }
TEST(GrayMorph, OperationChecks32f) { checkOperationOrder<Oru32f>(); }

}  // namespace
