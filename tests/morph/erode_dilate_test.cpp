// Erosion and dilation of the multi-bit types against the scalar reference, the
// element and border rules on small fixtures, and the argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <random>
#include <vector>

#include "check_order.hpp"
#include "guarded_image.hpp"
#include "morph_api.hpp"
#include "morph_ref.hpp"

using morphref::Mask;
using morphtest::Api;
using orutest::GuardedImage;

namespace {

// True when any of bits 4 to 11 of the border word is set. runCase then surrounds the ROI with a
// margin so that reads past the ROI edges stay inside the source allocation.
bool hasMemFlags(uint32_t border) { return (border & 0xFF0) != 0; }

// One erosion or dilation compared with the reference. Buffers have exactly the
// queried sizes; with memory flags the ROI sits inside a larger image.
template <class T, int C>
void runCase(std::mt19937& rng, const Mask& mask, int W, int H, uint32_t border, bool dilate, bool genL) {
  // Printed with every failure below so that a random case can be identified. The border word is
  // shown in hex because its flag bits are what separate one case from another.
  SCOPED_TRACE(testing::Message() << "W=" << W << " H=" << H << " mask " << mask.w << "x" << mask.h << " border=0x"
                                  << std::hex << border << std::dec << (dilate ? " dilate" : " erode")
                                  << (genL ? " _L" : ""));
  using A = Api<T, C>;
  // The margin is twice the larger mask side plus two. For a 9x3 mask that gives 20 pixels on
  // every side of the ROI, and without memory flags it is 0.
  const int margin = hasMemFlags(border) ? 2 * std::max(mask.w, mask.h) + 2 : 0;
  std::uniform_int_distribution<int> pad(0, 9), mis(0, 3);
  // Random pad and mis amounts of 0 to 9 and 0 to 3 elements, scaled to bytes by sizeof(T), vary
  // the steps and start offsets that the kernels see from case to case.
  GuardedImage<T> src(W + 2 * margin, H + 2 * margin, C, pad(rng) * int(sizeof(T)), mis(rng) * int(sizeof(T)));
  orutest::fillRandom(src, rng);
  GuardedImage<T> dst(W, H, C, pad(rng) * int(sizeof(T)), mis(rng) * int(sizeof(T)));
  // dst is filled with random data too, so any pixel the kernel leaves unwritten shows up as a
  // mismatch against the reference.
  orutest::fillRandom(dst, rng);
  // The ROI starts margin pixels in on both axes. With a margin of 0 it is the whole source image.
  const T* roi = &src.at(margin, margin);
  T value[4];
  // Four values cover the largest channel count, and resolve is told C so it only uses as many as
  // apply.
  for (auto& v : value) v = orutest::RandomValues<T>{rng}();

  std::vector<uint8_t> spec, buffer;
  OruStatus st;
  // The 32-bit path sizes and builds the spec through the per-type wrappers. The _L path uses the
  // generic queries, whose buffer query also takes the data type and channel count.
  if (!genL) {
    int32_t s = 0, b = 0;
    // ASSERT_EQ returns from runCase only, so a failure here ends this case and leaves the caller
    // to notice the fatal failure.
    ASSERT_EQ(A::getSize(RoiSize{W, H}, mask.size(), &s, &b), oruStatusOk);
    spec.resize(s);
    buffer.resize(b);
    ASSERT_EQ(A::init(RoiSize{W, H}, mask.bytes.data(), mask.size(), spec.data(), buffer.data()), oruStatusOk);
    st = A::run32(dilate, roi, src.step(), dst.data(), dst.step(), {W, H}, border, value, spec.data(),
                          buffer.data());
  } else {
    int64_t s = 0, b = 0;
    const RoiSizeL r{W, H}, m{mask.w, mask.h};
    // On this path one spec, sized and built by the erode queries, serves both operations. runL
    // receives dilate to pick the kernel.
    ASSERT_EQ(oruiErodeGetSpecSize_L(r, m, &s), oruStatusOk);
    ASSERT_EQ(oruiDilateGetBufferSize_L(r, m, A::kType, C, &b), oruStatusOk);
    spec.resize(size_t(s));
    buffer.resize(size_t(b));
    ASSERT_EQ(oruiErodeInit_L(r, mask.bytes.data(), m, reinterpret_cast<MorphSpecL*>(spec.data())), oruStatusOk);
    st = A::runL(dilate, roi, src.step(), dst.data(), dst.step(), r, border, value, spec.data(),
                         buffer.data());
  }
  // The status is checked before the comparison, so a rejected call reports its status rather than
  // a whole image of differences.
  ASSERT_EQ(st, oruStatusOk);
  // The reference reads only the low byte. For _L, bits 8 to 11 are moved down onto bits 4 to 7:
  // 0xF05 gives 0x05 | 0xF0 = 0xF5. The 32-bit path simply drops everything above bit 7, so 0x106
  // becomes 0x06.
  const uint32_t refBorder = genL ? ((border & 0xFF) | ((border >> 4) & 0xF0)) : (border & 0xFF);
  T vals[4];
  // resolve chooses the border rule that the reference applies and fills vals per channel. It is
  // given the type's neutral values for both operations.
  const auto rule = morphref::resolve<T>(refBorder, dilate, value, C, vals, morphref::neutral<T>(true),
                                         morphref::neutral<T>(false));
  // The reference reads through the same ROI pointer and source step as the kernel, so pixels in
  // the margin are visible to both alike.
  const auto want = morphref::morph(roi, src.step(), W, H, C, mask, rule, vals, dilate);
  morphtest::expectImageEquals(dst, want, W, H, C);
  EXPECT_GUARDS(dst);
  // The source guards are checked too, because the kernel must leave the source allocation
  // untouched.
  EXPECT_GUARDS(src);
}

// Border words for the random sweeps. The plain types and words using bits 4 to 7 mean the same on
// both paths, while 0x106, 0xF05 and 0x861 set bits 8 to 11, which only the _L path folds down.
const uint32_t kBorders[] = {1, 3, 5, 6, 240, 0x11, 0x23, 0xC6, 0x55, 0xF3, 0x31, 0x106, 0xF00 | 5, 0x861};

template <class T, int C>
void randomSweep(unsigned seed, int cases) {
  std::mt19937 rng(seed);
  // Widths of 1 to 70 and heights of 1 to 20 mix single-pixel images with rows many elements wide.
  std::uniform_int_distribution<int> width(1, 70), height(1, 20), pick(0, int(std::size(kBorders)) - 1), coin(0, 1);
  for (int i = 0; i < cases; ++i) {
    const Mask mask = morphref::randomMask(rng);
    uint32_t border = kBorders[pick(rng)];
    const bool genL = coin(rng);
    // This keeps the case meaningful on the 32-bit path by moving the same flags into bits 4 to 7.
    if (!genL && border == (0xF00 | 5)) border = 0xF5;  // stage-1 flags mean nothing there
    runCase<T, C>(rng, mask, width(rng), height(rng), border, coin(rng), genL);
    // The ASSERTs inside runCase leave only runCase, so the sweep checks for a fatal failure
    // itself and stops instead of piling further cases onto a broken state.
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace

// Each sweep seeds its own generator, so changing one sweep's case count does not alter the cases
// drawn by the others.
TEST(ErodeDilate, RandomAgainstReference8u) {
  randomSweep<Oru8u, 1>(1, 250);
  randomSweep<Oru8u, 3>(2, 120);
  randomSweep<Oru8u, 4>(3, 120);
}
TEST(ErodeDilate, RandomAgainstReference16) {
  randomSweep<Oru16u, 1>(4, 200);
  randomSweep<Oru16s, 1>(5, 200);
}
TEST(ErodeDilate, RandomAgainstReference32f) {
  randomSweep<Oru32f, 1>(6, 200);
  randomSweep<Oru32f, 3>(7, 100);
  randomSweep<Oru32f, 4>(8, 100);
}

// Rectangles and long runs: the separable, doubling and van Herk paths, including
// even sizes whose footprint is off-centre, on images wide enough for the vector bodies.
TEST(ErodeDilate, RectanglesAgainstReference) {
  // A fixed seed makes the random pixels and padding repeat on every run.
  std::mt19937 rng(11);
  const Mask masks[] = {Mask::full(3, 3),  Mask::full(9, 9),   Mask::full(15, 15), Mask::full(10, 12),
                        Mask::full(3, 17), Mask::full(17, 3),  Mask::full(1, 23),  Mask::full(8, 1),
                        Mask::full(21, 21), Mask::full(2, 2)};
  for (const Mask& m : masks)
    for (uint32_t border : {1u, 5u, 6u, 3u}) {
      // The dilate choice depends on the border differently for each type. Border 3 erodes the 8u
      // C1 case but dilates the 8u C3 case, so both operations meet every border.
      runCase<Oru8u, 1>(rng, m, 150, 40, border, border != 3, false);
      runCase<Oru8u, 3>(rng, m, 61, 31, border, border == 3, true);
      runCase<Oru16s, 1>(rng, m, 77, 29, border, border == 5, false);
      runCase<Oru32f, 1>(rng, m, 90, 27, border, border == 6, true);
    }
  // Rectangles off the anchor: the box lies wholly right of / below, or left of /
  // above it, so an edge column may be fed only by columns outside the band.
  auto block = [](int w, int h, int x0, int y0, int bw, int bh) {
    // Mask bytes are row-major with w entries per row, so entry (x, y) is at index y * w + x.
    Mask m(w, h, std::vector<uint8_t>(size_t(w) * h, 0));
    for (int y = y0; y < y0 + bh; ++y)
      for (int x = x0; x < x0 + bw; ++x) m.bytes[size_t(y) * w + x] = 1;
    return m;
  };
  // block(9,9,6,5,3,4) sets columns 6 to 8 and rows 5 to 8, block(11,13,0,0,4,11) sits in the
  // top-left corner, and block(7,3,6,0,1,3) is the last column alone.
  for (const Mask& m : {block(9, 9, 6, 5, 3, 4), block(11, 13, 0, 0, 4, 11), block(7, 3, 6, 0, 1, 3)})
    for (uint32_t border : {1u, 3u, 5u, 6u, 0x31u, 0xC6u}) {
      runCase<Oru8u, 1>(rng, m, 140, 21, border, border != 3, false);
      runCase<Oru32f, 3>(rng, m, 45, 17, border, border == 3, true);
      // A 4x6 ROI is narrower than each of these elements, so every output column is an edge
      // column.
      runCase<Oru8u, 1>(rng, m, 4, 6, border, true, false);
    }
  // Elements whose groups of equal rows all span two or more rows (rounded boxes, a
  // gapped block): their edge columns are completed in the work rows, as for rectangles.
  const Mask rounded[] = {Mask::parse(5, 5, "0111011111111111111101110"),
                          Mask::parse(7, 7,
                                      "0011100"
                                      "0111110"
                                      "1111111"
                                      "1111111"
                                      "1111111"
                                      "0111110"
                                      "0011100"),
                          Mask::parse(7, 4, "1011101101110110111011011101")};
  // Each shape is paired with plain borders and with 0x31 and 0xC6, which set bits 4 to 7 and so
  // get a margin in runCase.
  for (const Mask& m : rounded)
    for (uint32_t border : {1u, 3u, 5u, 6u, 0x31u, 0xC6u}) {
      runCase<Oru8u, 1>(rng, m, 150, 23, border, border != 3, false);
      runCase<Oru16u, 1>(rng, m, 41, 9, border, border == 3, true);
      // Across the six borders the 32f C3 case dilates only for border 5 and takes the _L path
      // only for 0x31, so both operations and both entry points are covered.
      runCase<Oru32f, 3>(rng, m, 37, 12, border, border == 5, border == 0x31u);
      // A 3x5 ROI is smaller than the 7x7 rounded box and narrower than the other two shapes.
      runCase<Oru8u, 1>(rng, m, 3, 5, border, true, false);
    }
  // Rows wider than one processing band (1024 pixels of 32f C4): band seams and both
  // edges, for rectangles, a cross, an octagon and a rounded box.
  for (const Mask& m : {Mask::full(9, 9), Mask::full(5, 3), morphref::cross3(), morphref::octagon7(), rounded[1]})
    for (uint32_t border : {3u, 6u, 0x31u}) runCase<Oru32f, 4>(rng, m, 1100, 5, border, border == 6, border == 0x31u);
  // A ROI smaller than the element in one or both directions.
  for (auto [w, h] : {std::pair{5, 40}, {40, 5}, {3, 3}, {1, 30}})
    for (uint32_t border : {1u, 3u, 6u, 0x31u}) {
      // The 9x11 and 15x9 elements exceed each of these ROIs in at least one direction. In a
      // 5-wide or 1-wide ROI, one output pixel reads past both side edges.
      runCase<Oru8u, 1>(rng, Mask::full(9, 11), w, h, border, false, false);
      runCase<Oru32f, 4>(rng, Mask::full(15, 9), w, h, border, true, true);
    }
  // Mirrors reaching past the far edge of a narrow ROI into the side declared in memory
  // (read there), and past it where nothing is in memory (reflected again).
  for (int w : {2, 4, 7})
    for (uint32_t border : {0x83u, 0x43u, 0x93u, 0x63u}) {
      // Every word here is odd, so border & 1 converts to true and this case always dilates. With
      // a 9x3 mask the margin is 2 * 9 + 2 = 20 pixels.
      runCase<Oru8u, 1>(rng, Mask::full(9, 3), w, 6, border, border & 1, true);
      runCase<Oru16s, 1>(rng, rounded[1], w, 9, border, true, true);
    }
}

// Long runs on images wide enough for the vector bodies: widths either side of a
// power of two (8/9 and 32/33 pixels, the doubling's steps) and a large square.
TEST(ErodeDilate, LongRunsAgainstReference) {
  // Fixed seed, separate from the rectangle test, so each test's cases stay stable on their own.
  std::mt19937 rng(15);
  // 8 and 9 and 32 and 33 straddle powers of two. 61x61 is taller than every ROI used here (24,
  // 13, 9 and 11 rows).
  const Mask masks[] = {Mask::full(8, 3), Mask::full(9, 1),   Mask::full(32, 4),
                        Mask::full(33, 2), Mask::full(47, 9), Mask::full(61, 61)};
  for (const Mask& m : masks)
    for (uint32_t border : {1u, 6u, 0x31u}) {
      runCase<Oru8u, 1>(rng, m, 160, 24, border, border != 6, false);
      runCase<Oru8u, 3>(rng, m, 97, 13, border, border == 6, true);
      // The 16u case dilates only for 0x31, and the 16s case only for border 1.
      runCase<Oru16u, 1>(rng, m, 120, 9, border, border == 0x31u, true);
      runCase<Oru16s, 1>(rng, m, 130, 11, border, border == 1, false);
    }
}

TEST(ErodeDilate, BuiltInShapesAgainstReference) {
  std::mt19937 rng(12);
  for (const Mask& m : {morphref::cross3(), morphref::diamond5(), morphref::octagon7()})
    for (uint32_t border : {1u, 3u, 5u, 6u, 240u}) {
      // Same image and element on both 8u paths, dilating on the 32-bit path and eroding on _L.
      runCase<Oru8u, 1>(rng, m, 133, 23, border, true, false);
      runCase<Oru8u, 1>(rng, m, 133, 23, border, false, true);
      runCase<Oru16u, 1>(rng, m, 47, 13, border, false, false);
      runCase<Oru32f, 3>(rng, m, 35, 12, border, true, false);
    }
}

// Fixture: one bright pixel dilated by a 4x4 rectangle lands at columns/rows x-2..x+1,
// i.e. the anchor is column 1, row 1 of the mask.
TEST(ErodeDilate, EvenMaskAnchor) {
  const int W = 10, H = 9;
  std::vector<Oru8u> src(W * H, 0), dst(W * H, 0);
  // A single bright pixel at (5, 5) on a zero background.
  src[5 * W + 5] = 200;
  int32_t s = 0, b = 0;
  const Mask m = Mask::full(4, 4);
  // 8u C1 with no padding, so both steps equal W bytes.
  ASSERT_EQ(oruiMorphologyBorderGetSize_8u_C1R({W, H}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  ASSERT_EQ(oruiMorphologyBorderInit_8u_C1R({W, H}, m.bytes.data(), m.size(), reinterpret_cast<MorphBorderSpec*>(spec.data()), buf.data()), oruStatusOk);
  ASSERT_EQ(oruiDilateBorder_8u_C1R(src.data(), W, dst.data(), W, {W, H}, oruBorderReplicate, 0,
                                    reinterpret_cast<MorphBorderSpec*>(spec.data()), buf.data()),
            oruStatusOk);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      EXPECT_EQ(dst[y * W + x], (x >= 3 && x <= 6 && y >= 3 && y <= 6) ? 200 : 0) << x << "," << y;
}

// A 1x1 element and an all-zero element copy the image; the neutral rule never wins,
// while a constant 0 pulls the eroded edge to 0.
TEST(ErodeDilate, CopyAndBorderValues) {
  std::mt19937 rng(13);
  const int W = 23, H = 7;
  GuardedImage<Oru16u> src(W, H, 1, 6);
  // Source values of 1000 to 1999 keep every pixel above the constant 0, so in the erosion below a
  // pixel reads 0 exactly when its window leaves the image.
  src.fill([&] { return Oru16u(1000 + rng() % 1000); });
  // The 1x1 element covers only the anchor and the 3x2 one has no set entries, so neither erosion
  // nor dilation can change a pixel, even with a constant-0 border.
  for (const Mask& m : {Mask::full(1, 1), Mask(3, 2, std::vector<uint8_t>(6, 0))})
    for (bool dilate : {false, true}) {
      int32_t s = 0, b = 0;
      ASSERT_EQ(oruiMorphologyBorderGetSize_16u_C1R({W, H}, m.size(), &s, &b), oruStatusOk);
      std::vector<uint8_t> spec(s), buf(b);
      auto* sp = reinterpret_cast<MorphBorderSpec*>(spec.data());
      ASSERT_EQ(oruiMorphologyBorderInit_16u_C1R({W, H}, m.bytes.data(), m.size(), sp, buf.data()), oruStatusOk);
      GuardedImage<Oru16u> dst(W, H, 1, 4);
      // Both functions share one signature, so a single pointer selects the operation.
      auto fn = dilate ? oruiDilateBorder_16u_C1R : oruiErodeBorder_16u_C1R;
      ASSERT_EQ(fn(src.data(), src.step(), dst.data(), dst.step(), src.roi(), oruBorderConstant, 0, sp, buf.data()), oruStatusOk);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) EXPECT_EQ(dst.at(x, y), src.at(x, y));
      EXPECT_GUARDS(dst);
    }
  const Mask m = Mask::full(3, 3);
  int32_t s = 0, b = 0;
  ASSERT_EQ(oruiMorphologyBorderGetSize_16u_C1R({W, H}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  auto* sp = reinterpret_cast<MorphBorderSpec*>(spec.data());
  ASSERT_EQ(oruiMorphologyBorderInit_16u_C1R({W, H}, m.bytes.data(), m.size(), sp, buf.data()), oruStatusOk);
  // One output for each border rule on the same 3x3 erosion.
  GuardedImage<Oru16u> neutral(W, H), zero(W, H);
  ASSERT_EQ(oruiErodeBorder_16u_C1R(src.data(), src.step(), neutral.data(), neutral.step(), src.roi(), oruBorderNeutral, 0, sp, buf.data()), oruStatusOk);
  ASSERT_EQ(oruiErodeBorder_16u_C1R(src.data(), src.step(), zero.data(), zero.step(), src.roi(), oruBorderConstant, 0, sp, buf.data()), oruStatusOk);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Edge pixels are those whose 3x3 window reaches outside the image.
      const bool edge = x == 0 || y == 0 || x == W - 1 || y == H - 1;
      // Starting from 65535, the 16u maximum, and skipping neighbours outside the image gives the
      // minimum over in-image pixels only, which is what a neutral border must produce.
      Oru16u lo = 65535;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          const int xx = x + i, yy = y + j;
          if (xx >= 0 && yy >= 0 && xx < W && yy < H) lo = std::min(lo, src.at(xx, yy));
        }
      EXPECT_EQ(neutral.at(x, y), lo);
      // For pixel (0, 3) the window includes column -1. The constant-0 result is therefore 0,
      // while the neutral result is the minimum of its six in-image neighbours.
      EXPECT_EQ(zero.at(x, y), edge ? 0 : lo);
    }
}

// Argument checks in order; failing calls write nothing.
TEST(ErodeDilate, CheckOrder32) {
  const int W = 12, H = 6;
  const Mask m = Mask::full(3, 3);
  int32_t s = 0, b = 0;
  ASSERT_EQ(oruiMorphologyBorderGetSize_16s_C1R({W, H}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  ASSERT_EQ(oruiMorphologyBorderInit_16s_C1R({W, H}, m.bytes.data(), m.size(), reinterpret_cast<MorphBorderSpec*>(spec.data()), buf.data()), oruStatusOk);
  GuardedImage<Oru16s> src(W, H, 1, 8), dst(W, H, 1, 8);
  // Each argument of the erode call that an entry can change. The border value passed is fixed at
  // 0.
  struct A {
    const Oru16s* src;
    int ss;
    Oru16s* dst;
    int ds;
    RoiSize roi;
    uint32_t border;
    const MorphBorderSpec* spec;
    Oru8u* buf;
  };
  const A good{src.data(), src.step(), dst.data(), dst.step(), {W, H}, oruBorderReplicate,
               reinterpret_cast<MorphBorderSpec*>(spec.data()), buf.data()};
  // The spec was built for a 12x6 ROI, so the minimum step is 12 pixels * 2 bytes = 24.
  auto call = [](A& a) { return oruiErodeBorder_16s_C1R(a.src, a.ss, a.dst, a.ds, a.roi, a.border, 0, a.spec, a.buf); };
  // Each entry applies one or two changes, so its status shows which check runs first. A null
  // source with zero width gives NullPointer, so pointers are checked before sizes. Steps 23 and
  // 25 give BadStep, so 23 < 24 is caught before 25 is found odd. The 240 entry shrinks the ROI by
  // 2 and moves src one row and one pixel in, since step / 2 converts bytes to 16s elements.
  orutest::expectCheckOrder<A>(
      good, call,
      {{"null src, zero width", [](A& a) { a.src = nullptr; a.roi.width = 0; }, oruStatusNullPointer},
       {"null buffer", [](A& a) { a.buf = nullptr; }, oruStatusNullPointer},
       {"zero height, odd step", [](A& a) { a.roi.height = 0; a.ss = 25; }, oruStatusBadSize},
       {"short step before odd", [](A& a) { a.ds = 23; a.ss = 25; }, oruStatusBadStep},
       {"odd step before border", [](A& a) { a.ss = 25; a.border = 7; }, oruStatusStepNotMultiple},
       {"border 4096", [](A& a) { a.border = 4096; }, oruStatusBadBorder},
       {"type 2 with all flags", [](A& a) { a.border = 0xF2; }, oruStatusBadBorder},
       {"stage-1 flag alone", [](A& a) { a.border = 0x100; }, oruStatusBadBorder},
       {"type 6 with a stage-1 flag", [](A& a) { a.border = 0x106; }, oruStatusOk},
       {"240", [&](A& a) { a.border = 240; a.roi = {W - 2, H - 2}; a.src += src.step() / 2 + 1; a.dst += 1; }, oruStatusOk},
       {"ROI wider than the spec's", [](A& a) { a.roi.width = W + 1; a.ss = a.ds = 2 * (W + 1); a.border = 0x47; }, oruStatusBadBorder},
       {"ROI wider than the spec's, before in-place", [](A& a) { a.roi.width = W + 1; a.ss = a.ds = 2 * (W + 1); a.dst = const_cast<Oru16s*>(a.src); }, oruStatusBadSize},
       {"in place", [](A& a) { a.dst = const_cast<Oru16s*>(a.src); a.ds = a.ss; }, oruStatusInPlaceNotSupported}},
      {orutest::watch(dst)});
}

TEST(ErodeDilate, InPlaceTableAndValuePointers) {
  const int W = 8, H = 4;
  const Mask m = Mask::full(3, 3);
  int32_t s = 0, b = 0;
  ASSERT_EQ(oruiMorphologyBorderGetSize_32f_C3R({W, H}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  auto* sp = reinterpret_cast<MorphBorderSpec*>(spec.data());
  ASSERT_EQ(oruiMorphologyBorderInit_8u_C1R({W, H}, m.bytes.data(), m.size(), sp, buf.data()), oruStatusOk);
  // W * H * 4 floats is 8 * 4 * 4 = 128, enough for the 32f C4 call. The smaller types reuse the
  // same storage.
  std::vector<Oru32f> img(W * H * 4, 1.0f);
  auto* p8 = reinterpret_cast<Oru8u*>(img.data());
  auto* p16u = reinterpret_cast<Oru16u*>(img.data());
  auto* p16s = reinterpret_cast<Oru16s*>(img.data());
  // The entries differ in whether dst equal to src is allowed: 8u erode and 16u dilate succeed,
  // while 16u erode and 16s dilate report InPlaceNotSupported.
  EXPECT_EQ(oruiErodeBorder_8u_C1R(p8, W, p8, W, {W, H}, 1, 0, sp, buf.data()), oruStatusOk);
  EXPECT_EQ(oruiDilateBorder_16u_C1R(p16u, 2 * W, p16u, 2 * W, {W, H}, 1, 0, sp, buf.data()), oruStatusOk);
  EXPECT_EQ(oruiErodeBorder_16u_C1R(p16u, 2 * W, p16u, 2 * W, {W, H}, 1, 0, sp, buf.data()), oruStatusInPlaceNotSupported);
  EXPECT_EQ(oruiDilateBorder_16s_C1R(p16s, 2 * W, p16s, 2 * W, {W, H}, 1, 0, sp, buf.data()), oruStatusInPlaceNotSupported);
  // dst starts one float after src, so the pointers differ. The step is 8 pixels * 3 channels * 4
  // bytes = 12 * W. With a null value pointer, border 6 reports NullPointer while border 5
  // succeeds.
  EXPECT_EQ(oruiErodeBorder_32f_C3R(img.data(), 12 * W, img.data() + 1, 12 * W, {W, H}, 6, nullptr, sp, buf.data()), oruStatusNullPointer);
  EXPECT_EQ(oruiErodeBorder_32f_C3R(img.data(), 12 * W, img.data() + 1, 12 * W, {W, H}, 5, nullptr, sp, buf.data()), oruStatusOk);
  // The _L C4 entry gives the same NullPointer for border 6 with a null value. Its step is 16 * W
  // = 128 bytes.
  EXPECT_EQ(oruiDilate_32f_C4R_L(img.data(), 16 * W, img.data() + 1, 16 * W, {W, H}, 6, nullptr, reinterpret_cast<MorphSpecL*>(sp), buf.data()), oruStatusNullPointer);
}

TEST(ErodeDilate, CheckOrderL) {
  const int W = 12, H = 6;
  const Mask m = Mask::full(3, 3);
  int64_t s = 0, b = 0;
  ASSERT_EQ(oruiDilateGetSpecSize_L({W, H}, {3, 3}, &s), oruStatusOk);
  ASSERT_EQ(oruiDilateGetBufferSize_L({W, H}, {3, 3}, oruType16u, 1, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  ASSERT_EQ(oruiDilateInit_L({W, H}, m.bytes.data(), {3, 3}, reinterpret_cast<MorphSpecL*>(spec.data())), oruStatusOk);
  GuardedImage<Oru16u> src(W, H, 1, 8), dst(W, H, 1, 8);
  const Oru16u value = 7;
  struct A {
    const Oru16u* src;
    int64_t ss;
    Oru16u* dst;
    int64_t ds;
    RoiSizeL roi;
    uint32_t border;
    const Oru16u* value;
  };
  // A constant border with a valid value pointer is the baseline, so the null-value entries can
  // show when the pointer is needed.
  const A good{src.data(), src.step(), dst.data(), dst.step(), {W, H}, oruBorderConstant, &value};
  auto* sp = reinterpret_cast<MorphSpecL*>(spec.data());
  auto call = [&](A& a) { return oruiErode_16u_C1R_L(a.src, a.ss, a.dst, a.ds, a.roi, a.border, a.value, sp, buf.data()); };
  // A null dst beats a 2^40 width, and zero width beats a 2^33 height, so pointers come before
  // sizes and zero sizes before overflow. A width of 2^31 overflows, and so does 2^31 - 1 with
  // 2^32-byte steps. Step 22 is short of 12 * 2 = 24. Border 0xF00 folds to 0xF0 = 240, which
  // needs the ROI shrunk by 2 and moved one row and one pixel in. A null value fails only under
  // the constant border.
  orutest::expectCheckOrder<A>(
      good, call,
      {{"null dst, huge width", [](A& a) { a.dst = nullptr; a.roi.width = int64_t(1) << 40; }, oruStatusNullPointer},
       {"zero width before overflow", [](A& a) { a.roi.width = 0; a.roi.height = int64_t(1) << 33; }, oruStatusBadSize},
       {"width 2^31", [](A& a) { a.roi.width = 0x80000000LL; }, oruStatusSizeOverflow},
       {"width 2^31 - 1, steps large", [](A& a) { a.roi.width = 0x7fffffffLL; a.ss = a.ds = 0x100000000LL; }, oruStatusSizeOverflow},
       {"short step", [](A& a) { a.ss = 22; }, oruStatusBadStep},
       {"odd step", [](A& a) { a.ds = 25; }, oruStatusStepNotMultiple},
       {"border 0x1000", [](A& a) { a.border = 0x1000; }, oruStatusBadBorder},
       {"stage-1 flags fold to 240", [&](A& a) { a.border = 0xF00; a.roi = {W - 2, H - 2}; a.src += src.step() / 2 + 1; }, oruStatusOk},
       {"null value with constant", [](A& a) { a.value = nullptr; }, oruStatusNullPointer},
       {"null value with replicate", [](A& a) { a.value = nullptr; a.border = 1; }, oruStatusOk},
       {"taller ROI than the spec's", [](A& a) { a.roi.height = H + 1; a.dst = const_cast<Oru16u*>(a.src); }, oruStatusBadSize},
       {"in place", [](A& a) { a.dst = const_cast<Oru16u*>(a.src); a.ds = a.ss; }, oruStatusInPlaceNotSupported}},
      {orutest::watch(dst)});
  // Kernels with 32-bit indices: -6 / -16 for the other types.
  GuardedImage<Oru8u> s8(W, H), d8(W, H);
  auto* sp8 = reinterpret_cast<MorphSpecL*>(spec.data());
  // On the 8u _L entry, a width of 2^31 - 1 reports BadSize. The same huge step on a 12x6 ROI
  // reports BadStep.
  EXPECT_EQ(oruiErode_8u_C1R_L(s8.data(), 0x7fffffffLL, d8.data(), 0x7fffffffLL, {0x7fffffffLL, 1}, 1, nullptr, sp8, buf.data()), oruStatusBadSize);
  EXPECT_EQ(oruiErode_8u_C1R_L(s8.data(), 0x7fffffffLL, d8.data(), 0x7fffffffLL, {W, H}, 1, nullptr, sp8, buf.data()), oruStatusBadStep);
}

TEST(ErodeDilate, SizeQueries) {
  int32_t s = -1, b = -1;
  EXPECT_EQ(oruiMorphologyBorderGetSize_8u_C1R({0, 5}, {3, 3}, nullptr, &b), oruStatusNullPointer);
  EXPECT_EQ(oruiMorphologyBorderGetSize_8u_C1R({5, 5}, {3, 0}, &s, &b), oruStatusBadSize);
  EXPECT_EQ(oruiMorphologyBorderGetSize_8u_C1R({5, 5}, {3, 3}, &s, &b), oruStatusOk);
  // For a 5x5 ROI and a 3x3 mask the expected spec size is (3 * 5 + 4) * 3 + 136 = 193 bytes.
  EXPECT_EQ(s, (3 * 5 + 4) * 3 + 136);
  EXPECT_EQ(oruiMorphologyBorderGetSize_1u_C1R({5, 5}, {3, 3}, &s, &b), oruStatusOk);
  // The 1u query on the same sizes gives 3 * 16 + 144 = 192 bytes.
  EXPECT_EQ(s, 3 * 16 + 144);
  // Both outputs are reset to -1 so the checks below can show that overflowing queries leave them
  // unchanged.
  s = b = -1;
  EXPECT_EQ(oruiMorphologyBorderGetSize_32f_C4R({100000, 100}, {3, 100000}, &s, &b), oruStatusSizeOverflow);
  // Even a 10x10 ROI overflows once the mask is 30000x30000.
  EXPECT_EQ(oruiMorphologyBorderGetSize_8u_C1R({10, 10}, {30000, 30000}, &s, &b), oruStatusSizeOverflow);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(b, -1);
  int64_t sl = -1;
  // A width of 2^31 reports SizeOverflow even with zero height, while width 1 with zero height
  // gives BadSize.
  EXPECT_EQ(oruiErodeGetSpecSize_L({0x80000000LL, 0}, {3, 3}, &sl), oruStatusSizeOverflow);
  EXPECT_EQ(oruiErodeGetSpecSize_L({1, 0}, {3, 3}, &sl), oruStatusBadSize);
  EXPECT_EQ(oruiErodeGetBufferSize_L({4, 4}, {3, 3}, oruType32s, 1, &sl), oruStatusBadDataType);
  // The call after this one shows type 0 is accepted with one channel, so here only the channel
  // count is at fault.
  EXPECT_EQ(oruiErodeGetBufferSize_L({4, 4}, {3, 3}, 0, 2, &sl), oruStatusBadChannelCount);
  EXPECT_EQ(oruiErodeGetBufferSize_L({4, 4}, {3, 3}, 0, 1, &sl), oruStatusOk);
  EXPECT_EQ(oruiErodeGetBufferSize_L({4, 4}, {int64_t(1) << 40, 1}, oruType8u, 1, &sl), oruStatusSizeOverflow);
  // 512 bytes of scratch stand in for a spec, since these inits fail before writing a full spec.
  std::vector<uint8_t> spec(512);
  const uint8_t one = 1;
  EXPECT_EQ(oruiErodeInit_L({4, 4}, nullptr, {1, 1}, reinterpret_cast<MorphSpecL*>(spec.data())), oruStatusNullPointer);
  EXPECT_EQ(oruiErodeInit_L({4, 0x80000000LL}, &one, {1, 1}, reinterpret_cast<MorphSpecL*>(spec.data())), oruStatusSizeOverflow);
  // The 32-bit init also requires the buffer pointer, which the _L init does not take.
  EXPECT_EQ(oruiMorphologyBorderInit_8u_C1R({4, 4}, &one, {1, 1}, reinterpret_cast<MorphBorderSpec*>(spec.data()), nullptr), oruStatusNullPointer);
}

// Elements larger than the image in one or both directions, any shape.
TEST(ErodeDilate, LargeElementsAgainstReference) {
  std::mt19937 rng(14);
  // ROI sides of 1 to 24 against masks from randomMask with 40 as its second argument, so the
  // element may exceed the ROI in either direction.
  std::uniform_int_distribution<int> side(1, 24), coin(0, 1), pick(0, int(std::size(kBorders)) - 1);
  // Like randomSweep, the loop stops as soon as a runCase has failed fatally.
  for (int i = 0; i < 30 && !HasFatalFailure(); ++i) {
    const Mask m = morphref::randomMask(rng, 40);
    uint32_t border = kBorders[pick(rng)];
    const bool genL = coin(rng);
    // Same substitution as in randomSweep, since the 32-bit path ignores bits 8 to 11.
    if (!genL && border == (0xF00 | 5)) border = 0xF5;
    // Odd iterations test 8u C1 and even ones 32f C3, with the size, operation and path drawn at
    // random.
    if (i % 2) runCase<Oru8u, 1>(rng, m, side(rng), side(rng), border, coin(rng), genL);
    else runCase<Oru32f, 3>(rng, m, side(rng), side(rng), border, coin(rng), genL);
  }
}
