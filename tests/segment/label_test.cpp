// Marker labeling: labels against a breadth-first labeling in raster order of first
// pixels (all three entries, both connectivities, label wrap), the edge cases of the
// definition and the argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cstring>
#include <random>
#include <vector>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"
#include "support/region_ref.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using orutest::GuardedBuffer;
using orutest::GuardedImage;

namespace {

// Checks the three marker-labeling entries, with Out choosing which one label() calls: label()
// copies an 8-bit marker image into that entry's own guarded image, calls it with a buffer sized
// by the size query, and gathers the labels into one packed int32 vector. expectReference compares
// that vector and the count with orutest::labelRaster, a raster-order labeling of the nonzero
// pixels, folding reference label k into minLabel + (k-1) mod range. DefinitionCases pins
// hand-worked layouts. ArgumentChecks runs one bad argument set at a time, then the in-place
// limits and the size queries. An optional test compares the partition with OpenCV's
// connectedComponents.
enum class Out { To32s, In8u, In16u };

// One query serves all three entries, since ArgumentChecks shows the three queries give the same
// size; a failing query records a nonfatal failure and the call still returns whatever size holds.
int32_t bufferSize(RoiSize roi) {
  int32_t size = 0;
  EXPECT_EQ(oruiLabelMarkersGetBufferSize_8u_C1R(roi, &size), oruStatusOk);
  return size;
}

// Labels `markers` with one entry; returns the labels and sets *count.
std::vector<int32_t> label(Out out, const GuardedImage<Oru8u>& markers, int32_t minLabel, int32_t maxLabel,
                           int32_t norm, int32_t* count) {
  const int w = markers.width(), h = markers.height();
  GuardedBuffer buf(bufferSize(markers.roi()));
  std::vector<int32_t> result(size_t(w) * h);
  *count = -1;
  if (out == Out::To32s) {
    // The 8u32s entry is the only one that writes to a separate image, so markers can be
    // snapshotted before the call and checked afterwards for being untouched.
    GuardedImage<Oru32s> dst(w, h, 1, 8, 4);
    const auto src = markers.snapshot();
    EXPECT_EQ(oruiLabelMarkers_8u32s_C1R(markers.data(), markers.step(), dst.data(), dst.step(), markers.roi(),
                                         minLabel, maxLabel, norm, count, buf.data()),
              oruStatusOk);
    EXPECT_TRUE(markers.unchangedSince(src));
    EXPECT_GUARDS(dst);
    // Copied row by row because dst rows lie step bytes apart while result packs exactly w values
    // per row.
    for (int y = 0; y < h; ++y) std::memcpy(&result[size_t(y) * w], dst.row(y), sizeof(int32_t) * w);
  } else if (out == Out::In8u) {
    // The in-place entries label a copy, so the same markers image can be passed again;
    // MatchesReference labels each image twice.
    GuardedImage<Oru8u> img(w, h, 1, 5, 1);
    for (int y = 0; y < h; ++y) std::memcpy(img.row(y), markers.row(y), size_t(w));
    EXPECT_EQ(oruiLabelMarkers_8u_C1IR(img.data(), img.step(), img.roi(), minLabel, maxLabel, norm, count, buf.data()),
              oruStatusOk);
    EXPECT_GUARDS(img);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) result[size_t(y) * w + x] = img.at(x, y);
  } else {
    GuardedImage<Oru16u> img(w, h, 1, 6, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.at(x, y) = Oru16u(markers.at(x, y) * 257);
    EXPECT_EQ(oruiLabelMarkers_16u_C1IR(img.data(), img.step(), img.roi(), minLabel, maxLabel, norm, count, buf.data()),
              oruStatusOk);
    EXPECT_GUARDS(img);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) result[size_t(y) * w + x] = img.at(x, y);
  }
  return result;
}

// The reference joins any two adjacent nonzero pixels, because its pair predicate always returns
// true, so marker values never split a component; norm 0 selects the 8-connected reference, as the
// diagonal case in DefinitionCases confirms.
void expectReference(Out out, const GuardedImage<Oru8u>& markers, int32_t minLabel, int32_t maxLabel, int32_t norm) {
  int32_t refCount = 0, count = 0;
  const auto ref = orutest::labelRaster(
      markers.width(), markers.height(), norm == 0, [&](int x, int y) { return markers.at(x, y) != 0; },
      [](int, int, int, int) { return true; }, &refCount);
  const auto got = label(out, markers, minLabel, maxLabel, norm, &count);
  EXPECT_EQ(count, refCount);
  // Worked wrap for minLabel 3 and maxLabel 7: range is 5, so reference labels 1..7 become
  // 3,4,5,6,7,3,4; the count still equals the number of components, not the number of distinct
  // labels.
  const int64_t range = int64_t(maxLabel) - minLabel + 1;
  for (size_t i = 0; i < ref.size(); ++i) {
    const int32_t want = ref[i] ? int32_t(minLabel + (ref[i] - 1) % range) : 0;
    // ASSERT stops at the first wrong pixel, and the flat index is split back into x,y for the
    // message.
    ASSERT_EQ(got[i], want) << "pixel " << i % markers.width() << "," << i / markers.width();
  }
}

}  // namespace

TEST(LabelMarkers, MatchesReference) {
  std::mt19937 rng(42);
  // Thin and small ROIs leave no room for run labels in the buffer: both int32 paths run.
  const RoiSize sizes[] = {{1, 1}, {1, 13}, {19, 1}, {3, 7}, {37, 29}, {70, 17}, {130, 41}};
  for (const Out out : {Out::To32s, Out::In8u, Out::In16u})
    for (const RoiSize roi : sizes)
      for (int norm = 0; norm < 2; ++norm)
        for (int density : {30, 55, 80}) {
          SCOPED_TRACE(testing::Message() << "out " << int(out) << " " << roi.width << "x" << roi.height << " norm "
                                          << norm << " density " << density);
          GuardedImage<Oru8u> m(roi.width, roi.height);
          // About density percent of the pixels get a value in 1..255, so touching markers with
          // different values are common; those pixels take a second rng() call.
          m.fill([&] { return Oru8u(int(rng() % 100) < density ? 1 + rng() % 255 : 0); });
          // Wide ranges and ranges that wrap many times.
          const int32_t maxLabel = out == Out::In8u ? 254 : out == Out::In16u ? 65534 : 2147483646;
          expectReference(out, m, 1, maxLabel, norm);
          // A range of five labels wraps as soon as an image has more than five components, so the
          // modulo path in expectReference runs.
          expectReference(out, m, 3, 7, norm);
        }
}

TEST(LabelMarkers, DefinitionCases) {
  int32_t n = 0;
  // Touching markers with different values form one component.
  GuardedImage<Oru8u> pair(4, 1);
  // Values 3 and 200 are adjacent, so both take minLabel 5.
  pair.at(1, 0) = 3, pair.at(2, 0) = 200;
  auto l = label(Out::In8u, pair, 5, 9, 1, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(l, (std::vector<int32_t>{0, 5, 5, 0}));
  // A diagonal pair: one label with norm 0, two with norm 1.
  GuardedImage<Oru8u> diag(2, 2);
  diag.at(0, 0) = 1, diag.at(1, 1) = 1;
  l = label(Out::To32s, diag, 1, 100, 0, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(l, (std::vector<int32_t>{1, 0, 0, 1}));
  l = label(Out::To32s, diag, 1, 100, 1, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(l, (std::vector<int32_t>{1, 0, 0, 2}));
  // Five components with labels 1..2: 1, 2, 1, 2, 1 and a count of five.
  GuardedImage<Oru8u> five(9, 1);
  // Isolated pixels at x = 0, 2, 4, 6, 8 with only labels 1..2 available: the labels cycle, but
  // the count reports all five components.
  for (int x = 0; x < 9; x += 2) five.at(x, 0) = 1;
  l = label(Out::In16u, five, 1, 2, 1, &n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(l, (std::vector<int32_t>{1, 0, 2, 0, 1, 0, 2, 0, 1}));
  // A component whose first pixel comes late in raster order but that reaches back up.
  GuardedImage<Oru8u> u(5, 3);
  for (int x : {0, 3}) u.at(x, 0) = 1;
  u.at(3, 1) = u.at(1, 2) = u.at(2, 2) = u.at(3, 2) = 1;
  // (1,1) has no labeled 4-neighbour above it or to its left when row 1 is reached, yet it must
  // get 11, the label of the component's first raster pixel (3,0), not a new label.
  u.at(1, 1) = 1;
  l = label(Out::In8u, u, 10, 20, 1, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(l, (std::vector<int32_t>{10, 0, 0, 11, 0, 0, 11, 0, 11, 0, 0, 11, 11, 11, 0}));
}

TEST(LabelMarkers, ArgumentChecks) {
  struct Args {
    const Oru8u* src;
    int32_t srcStep;
    Oru32s* dst;
    int32_t dstStep;
    RoiSize roi;
    int32_t minLabel, maxLabel, norm;
    int32_t* number;
    uint8_t* buf;
  };
  GuardedImage<Oru8u> src(7, 4);
  GuardedImage<Oru32s> dst(7, 4);
  // Sized to match the query for 7x4: 6 bytes per pixel plus 32, which is 200.
  std::vector<uint8_t> buf(6 * 28 + 32);
  // A value that none of the failing cases should overwrite; it is watched along with src and dst.
  int32_t number = 123;
  const Args good{src.data(), src.step(), dst.data(), dst.step(), src.roi(), 1, 2147483646, 0, &number, buf.data()};
  using C = orutest::ArgCase<Args>;
  // Some cases break two arguments at once, and the expected status fixes which check wins: null
  // pointers before a zero size, a zero size before the step, step-not-multiple before norm. Steps
  // 6 and 27 are one short of 7 and 28 bytes, 30 is not a multiple of 4, and 40000x40000 at 6
  // bytes per pixel exceeds int32.
  orutest::expectCheckOrder(
      good,
      [](Args& a) {
        return oruiLabelMarkers_8u32s_C1R(a.src, a.srcStep, a.dst, a.dstStep, a.roi, a.minLabel, a.maxLabel, a.norm,
                                          a.number, a.buf);
      },
      {C{"null source, zero width", [](Args& a) { a.src = nullptr, a.roi.width = 0; }, oruStatusNullPointer},
       C{"null labels", [](Args& a) { a.dst = nullptr; }, oruStatusNullPointer},
       C{"null buffer", [](Args& a) { a.buf = nullptr; }, oruStatusNullPointer},
       C{"null count", [](Args& a) { a.number = nullptr; }, oruStatusNullPointer},
       C{"zero height, bad step", [](Args& a) { a.roi.height = 0, a.srcStep = 0; }, oruStatusBadSize},
       C{"source step short", [](Args& a) { a.srcStep = 6; }, oruStatusBadStep},
       C{"label step one short", [](Args& a) { a.dstStep = 27; }, oruStatusBadStep},
       C{"label step not multiple", [](Args& a) { a.dstStep = 30, a.norm = 3; }, oruStatusStepNotMultiple},
       C{"minLabel 0", [](Args& a) { a.minLabel = 0; }, oruStatusBadArgument},
       C{"maxLabel at the reserved value", [](Args& a) { a.maxLabel = 2147483647; }, oruStatusBadArgument},
       C{"minLabel above maxLabel", [](Args& a) { a.minLabel = 5, a.maxLabel = 4; }, oruStatusBadArgument},
       C{"norm 2", [](Args& a) { a.norm = 2; }, oruStatusBadArgument},
       C{"norm -1", [](Args& a) { a.norm = -1; }, oruStatusBadArgument},
       C{"ROI without a sizable buffer", [](Args& a) { a.roi = {40000, 40000}, a.srcStep = 40000, a.dstStep = 160000; },
         oruStatusSizeOverflow}},
      {orutest::watch(src), orutest::watch(dst), orutest::watchBytes(&number, sizeof number)});

  // In-place limits: 254 for 8u, 65534 for 16u; 16u steps must be even.
  GuardedImage<Oru8u> m8(5, 3);
  // 255 is one past the 8u limit of 254.
  EXPECT_EQ(oruiLabelMarkers_8u_C1IR(m8.data(), m8.step(), m8.roi(), 1, 255, 0, &number, buf.data()),
            oruStatusBadArgument);
  EXPECT_EQ(oruiLabelMarkers_8u_C1IR(m8.data(), m8.step(), m8.roi(), 1, 254, 0, &number, buf.data()), oruStatusOk);
  // A step of 4 is shorter than the 5-byte row.
  EXPECT_EQ(oruiLabelMarkers_8u_C1IR(m8.data(), 4, m8.roi(), 1, 254, 0, &number, buf.data()), oruStatusBadStep);
  GuardedImage<Oru16u> m16(5, 3, 1, 2);
  EXPECT_EQ(oruiLabelMarkers_16u_C1IR(m16.data(), m16.step(), m16.roi(), 1, 65535, 1, &number, buf.data()),
            oruStatusBadArgument);
  EXPECT_EQ(oruiLabelMarkers_16u_C1IR(m16.data(), 11, m16.roi(), 1, 65534, 1, &number, buf.data()),
            oruStatusStepNotMultiple);
  // 9 is odd, like 11, but it is also shorter than 10 bytes, and the short-step error takes
  // precedence over step-not-multiple.
  EXPECT_EQ(oruiLabelMarkers_16u_C1IR(m16.data(), 9, m16.roi(), 1, 65534, 1, &number, buf.data()), oruStatusBadStep);
  EXPECT_EQ(oruiLabelMarkers_16u_C1IR(m16.data(), m16.step(), m16.roi(), 1, 65534, 1, &number, buf.data()),
            oruStatusOk);

  // The three size queries are one operation.
  for (auto query : {oruiLabelMarkersGetBufferSize_8u_C1R, oruiLabelMarkersGetBufferSize_8u32s_C1R,
                     oruiLabelMarkersGetBufferSize_16u_C1R}) {
    int32_t size = -1;
    EXPECT_EQ(query(RoiSize{9, 4}, &size), oruStatusOk);
    // 6 bytes per pixel plus 32: 9*4*6+32 = 248.
    EXPECT_EQ(size, 9 * 4 * 6 + 32);
    // The null output is reported before the zero height.
    EXPECT_EQ(query(RoiSize{9, 0}, nullptr), oruStatusNullPointer);
    EXPECT_EQ(query(RoiSize{9, 0}, &size), oruStatusBadSize);
    // 40000*40000*6 does not fit in int32.
    EXPECT_EQ(query(RoiSize{40000, 40000}, &size), oruStatusSizeOverflow);
    EXPECT_EQ(query(RoiSize{0x7fffffff, 0x7fffffff}, &size), oruStatusSizeOverflow);
    // The failing queries left size at the 248 from the successful call.
    EXPECT_EQ(size, 9 * 4 * 6 + 32);
  }
}

#ifdef ORUCV_HAVE_OPENCV
// The same partition as OpenCV's labeling (its numbering may differ).
TEST(LabelMarkers, SamePartitionAsOpenCV) {
  std::mt19937 rng(9);
  for (int norm = 0; norm < 2; ++norm) {
    const int w = 211, h = 97;
    GuardedImage<Oru8u> m(w, h);
    // Pixels are 0 or 1, so the images contain many small components of both connectivities.
    m.fill([&] { return Oru8u(rng() % 2); });
    cv::Mat cvm(h, w, CV_8UC1), cvl;
    for (int y = 0; y < h; ++y) std::memcpy(cvm.ptr(y), m.row(y), size_t(w));
    // norm 0 pairs with 8-connectivity and norm 1 with 4; n counts OpenCV's background label 0,
    // hence n-1 below.
    const int n = cv::connectedComponents(cvm, cvl, norm == 0 ? 8 : 4, CV_32S);
    int32_t count = 0;
    const auto got = label(Out::To32s, m, 1, 2147483646, norm, &count);
    EXPECT_EQ(count, n - 1);
    std::vector<int32_t> map(size_t(n), -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int c = cvl.at<int32_t>(y, x);
        const int32_t o = got[size_t(y) * w + x];
        // Each OpenCV label is tied to the first entry label seen at its pixels, so background 0
        // maps to 0, and any later pixel of that component with a different label fails.
        if (map[c] < 0) map[c] = o;
        ASSERT_EQ(map[c], o) << x << "," << y;
      }
  }
}
#endif
