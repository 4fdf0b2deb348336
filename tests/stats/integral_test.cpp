// Upright, squared and tilted integrals: integer forms against brute-force window sums,
// float forms against the stated recurrences evaluated literally.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using orutest::GuardedImage;

namespace {

// Brute-force sums over the source, in 64 bits.
struct Brute {
  // Source being summed. The struct reads it only through at(i, j), where i is the column and j is
  // the row.
  const GuardedImage<Oru8u>& s;
  // Returns the pixel widened to 64 bits, squared when sq is set. A 255 pixel gives 65025, so no
  // sum in this struct can overflow.
  int64_t px(int i, int j, bool sq) const {
    const int64_t v = s.at(i, j);
    return sq ? v * v : v;
  }
  // Sums the y rows and x columns above and left of output cell (x, y), so row 0 and column 0 hold
  // only the seed. For example, upright(2, 3) adds the 6 pixels with i < 3 and j < 2.
  int64_t upright(int y, int x, bool sq) const {
    int64_t t = 0;
    for (int j = 0; j < y; ++j)
      for (int i = 0; i < x; ++i) t += px(i, j, sq);
    return t;
  }
  // Pixels with i - j >= x - r + 1 and i + j <= x + r - 2.
  int64_t tilted(int r, int x, bool sq) const {
    // For output rows 0 and 1 the two conditions cannot both hold: subtracting them needs 2j <= r
    // - 3 < 0. At r = 2 only j = 0 with i = x - 1 or x qualifies, a two-pixel apex, and each later
    // row widens the triangle by one pixel on each side.
    int64_t t = 0;
    for (int j = 0; j < s.height(); ++j)
      for (int i = 0; i < s.width(); ++i)
        if (i - j >= x - r + 1 && i + j <= x + r - 2) t += px(i, j, sq);
    return t;
  }
};

// Keeps the low 32 bits of v and reads them as a signed value, the modular result the integer
// outputs are held to. For example, INT32_MAX + 1550 becomes INT32_MIN + 1549.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

template <class T>
bool sameBits(T a, T b) {
  // Compares object representations rather than values, so float results must match the
  // reference's rounding exactly, and -0 and +0 count as different.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Literal float recurrences of the definitions.
template <class Out>
std::vector<std::vector<Out>> uprightRef(const GuardedImage<Oru8u>& s, Out val, bool sq) {
  const int w = s.width(), h = s.height();
  // Row 0 and column 0 keep the seed val. Every other cell is the cell above plus the row's
  // running sum, both accumulated in Out, so a bitwise match needs the same order of float
  // additions.
  std::vector<std::vector<Out>> I(h + 1, std::vector<Out>(w + 1, val));
  for (int y = 0; y < h; ++y) {
    Out run = 0;
    for (int x = 0; x < w; ++x) {
      // Squares are formed in int, at most 65025, before conversion to Out.
      run += Out(sq ? int(s.at(x, y)) * s.at(x, y) : s.at(x, y));
      I[y + 1][x + 1] = I[y][x + 1] + run;
    }
  }
  return I;
}
template <class Out>
std::vector<std::vector<Out>> tiltedRef(const GuardedImage<Oru8u>& s, Out val, bool sq) {
  const int w = s.width(), h = s.height();
  // The output is (h + 2) x (w + 2). Rows 0 and 1 are never written and keep val, and source row y
  // fills output row r = y + 2.
  std::vector<std::vector<Out>> T(h + 2, std::vector<Out>(w + 2, val));
  auto p = [&](int x, int y) { return double(sq ? int(s.at(x, y)) * s.at(x, y) : s.at(x, y)); };
  for (int y = 0; y < h; ++y) {
    const int r = y + 2;
    // Left edge: there is no cell at x - 1, so only the upper-right neighbour and the single pixel
    // p(0, y) are added.
    T[r][0] = Out(double(T[r - 1][1]) + p(0, y));
    // Interior cells add the two upper diagonal neighbours and subtract their overlap two rows up,
    // then add the source pixels at columns x - 1 and x. All of this is evaluated in double in
    // this fixed grouping before rounding to Out.
    for (int x = 1; x < w; ++x)
      T[r][x] = Out(((double(T[r - 1][x - 1]) - double(T[r - 2][x])) + double(T[r - 1][x + 1])) +
                    (p(x - 1, y) + p(x, y)));
    // Column w has only one source pixel at its apex, p(w - 1, y).
    T[r][w] = Out(((double(T[r - 1][w - 1]) - double(T[r - 2][w])) + double(T[r - 1][w + 1])) + p(w - 1, y));
    // The last column copies the cell diagonally up-left and gains no new pixel.
    T[r][w + 1] = T[r - 1][w];
  }
  return T;
}

// Every form at widths 1..70 (a few heights), output images padded and guarded.
TEST(Integral, AllFormsAtAllShapes) {
  std::mt19937 rng(41);
  for (int w = 1; w <= 70; ++w) {
    // Heights cycle 2, 3, 4, 1 as w rises, so each width from 1 to 70 meets a small height.
    const int h = 1 + w % 4;
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    GuardedImage<Oru8u> src(w, h, 1, int(rng() % 5), int(rng() % 3));
    orutest::fillRandom(src, rng);
    Brute b{src};
    // Seeds are full-range random int32, so integer outputs can wrap, and the expected side goes
    // through wrap().
    const int32_t val = int32_t(rng()), valSqr = int32_t(rng());
    // Float seeds are multiples of 0.1 below 10 and of 0.3 below 30.
    const float fval = 0.1f * float(rng() % 100);
    const double dvalSqr = 0.3 * double(rng() % 100);

    // Upright outputs are one pixel wider and taller than the source.
    GuardedImage<Oru32s> i32(w + 1, h + 1, 1, 12), q32(w + 1, h + 1, 1, 4, 4);
    GuardedImage<Oru64f> q64(w + 1, h + 1, 1, 8);
    GuardedImage<Oru32f> f32(w + 1, h + 1, 1, 4);
    ASSERT_EQ(oruiSqrIntegral_8u32s_C1R(src.data(), src.step(), i32.data(), i32.step(), q32.data(), q32.step(),
                                        src.roi(), val, valSqr), 0);
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) {
        // Each integer cell must equal the seed plus the 64-bit brute-force window sum, reduced
        // modulo 2^32.
        ASSERT_EQ(i32.at(x, y), wrap(val + b.upright(y, x, false))) << x << "," << y;
        ASSERT_EQ(q32.at(x, y), wrap(valSqr + b.upright(y, x, true))) << x << "," << y;
      }
    // The float form takes a float seed for plain sums and a double seed for squares. Its outputs
    // are checked against the literal recurrences, not the brute sums.
    ASSERT_EQ(oruiSqrIntegral_8u32f64f_C1R(src.data(), src.step(), f32.data(), f32.step(), q64.data(), q64.step(),
                                           src.roi(), fval, dvalSqr), 0);
    const auto fr = uprightRef<float>(src, fval, false);
    const auto dr = uprightRef<double>(src, dvalSqr, true);
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) {
        ASSERT_TRUE(sameBits(f32.at(x, y), fr[y][x])) << x << "," << y;
        ASSERT_TRUE(sameBits(q64.at(x, y), dr[y][x])) << x << "," << y;
      }
    // The single forms write what the combined ones do.
    GuardedImage<Oru32s> i32b(w + 1, h + 1);
    GuardedImage<Oru32f> f32b(w + 1, h + 1);
    GuardedImage<Oru64f> q64b(w + 1, h + 1);
    // i32b is written first by the plain call and then by the 32s64f squared call, so the
    // comparison checks the squared form's plain output. q64b must equal the 32f64f form's squares
    // bit for bit.
    ASSERT_EQ(oruiIntegral_8u32s_C1R(src.data(), src.step(), i32b.data(), i32b.step(), src.roi(), val), 0);
    ASSERT_EQ(oruiIntegral_8u32f_C1R(src.data(), src.step(), f32b.data(), f32b.step(), src.roi(), fval), 0);
    ASSERT_EQ(oruiSqrIntegral_8u32s64f_C1R(src.data(), src.step(), i32b.data(), i32b.step(), q64b.data(),
                                           q64b.step(), src.roi(), val, dvalSqr), 0);
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) {
        ASSERT_EQ(i32b.at(x, y), i32.at(x, y));
        ASSERT_TRUE(sameBits(f32b.at(x, y), f32.at(x, y)));
        ASSERT_TRUE(sameBits(q64b.at(x, y), q64.at(x, y)));
      }

    // Tilted forms.
    GuardedImage<Oru32s> t32(w + 2, h + 2, 1, 8), tq32(w + 2, h + 2, 1, 0, 4);
    GuardedImage<Oru64f> tq64(w + 2, h + 2, 1, 16);
    GuardedImage<Oru32f> tf32(w + 2, h + 2, 1, 4);
    // Tilted outputs are (w + 2) x (h + 2). Every cell is checked against the brute triangle sum,
    // including the two seed-only top rows.
    ASSERT_EQ(oruiTiltedSqrIntegral_8u32s_C1R(src.data(), src.step(), t32.data(), t32.step(), tq32.data(),
                                              tq32.step(), src.roi(), val, valSqr), 0);
    for (int r = 0; r < h + 2; ++r)
      for (int x = 0; x < w + 2; ++x) {
        ASSERT_EQ(t32.at(x, r), wrap(val + b.tilted(r, x, false))) << x << "," << r;
        ASSERT_EQ(tq32.at(x, r), wrap(valSqr + b.tilted(r, x, true))) << x << "," << r;
      }
    ASSERT_EQ(oruiTiltedSqrIntegral_8u32f64f_C1R(src.data(), src.step(), tf32.data(), tf32.step(), tq64.data(),
                                                 tq64.step(), src.roi(), fval, dvalSqr), 0);
    // The tilted float outputs must follow the double-evaluated recurrence of tiltedRef exactly.
    const auto tfr = tiltedRef<float>(src, fval, false);
    const auto tdr = tiltedRef<double>(src, dvalSqr, true);
    for (int r = 0; r < h + 2; ++r)
      for (int x = 0; x < w + 2; ++x) {
        ASSERT_TRUE(sameBits(tf32.at(x, r), tfr[r][x])) << x << "," << r;
        ASSERT_TRUE(sameBits(tq64.at(x, r), tdr[r][x])) << x << "," << r;
      }
    GuardedImage<Oru32s> t32b(w + 2, h + 2);
    GuardedImage<Oru32f> tf32b(w + 2, h + 2);
    GuardedImage<Oru64f> tq64b(w + 2, h + 2);
    ASSERT_EQ(oruiTiltedIntegral_8u32s_C1R(src.data(), src.step(), t32b.data(), t32b.step(), src.roi(), val), 0);
    ASSERT_EQ(oruiTiltedIntegral_8u32f_C1R(src.data(), src.step(), tf32b.data(), tf32b.step(), src.roi(), fval), 0);
    ASSERT_EQ(oruiTiltedSqrIntegral_8u32s64f_C1R(src.data(), src.step(), t32b.data(), t32b.step(), tq64b.data(),
                                                 tq64b.step(), src.roi(), val, dvalSqr), 0);
    for (int r = 0; r < h + 2; ++r)
      for (int x = 0; x < w + 2; ++x) {
        ASSERT_EQ(t32b.at(x, r), t32.at(x, r));
        ASSERT_TRUE(sameBits(tf32b.at(x, r), tf32.at(x, r)));
        ASSERT_TRUE(sameBits(tq64b.at(x, r), tq64.at(x, r)));
      }
    for (auto* g : {&i32, &q32, &t32, &tq32, &i32b, &t32b}) EXPECT_GUARDS(*g);
    for (auto* g : {&f32, &tf32, &f32b, &tf32b}) EXPECT_GUARDS(*g);
    for (auto* g : {&q64, &tq64, &q64b, &tq64b}) EXPECT_GUARDS(*g);
  }
}

TEST(Integral, FloatSourceSequentialSum) {
  std::mt19937 rng(43);
  // Widths 7, 8 and 9 straddle a multiple of 8, with 33 and 64 added as larger cases.
  for (int w : {1, 7, 8, 9, 33, 64}) {
    GuardedImage<Oru32f> src(w, 3, 1, 4), dst(w + 1, 4, 1, 8);
    orutest::fillRandom(src, rng);
    ASSERT_EQ(oruiIntegral_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi()), 0);
    for (int y = 0; y < 3; ++y) {
      // Column 0 of each written row must be exactly 0, because this entry takes no seed.
      EXPECT_EQ(dst.at(0, y + 1), 0.0f);
      float run = 0;
      for (int x = 0; x < w; ++x) {
        run += src.at(x, y);
        // Each cell is the cell above plus the row's float running sum, compared bitwise, so the
        // accumulation order is fixed.
        ASSERT_TRUE(sameBits(dst.at(x + 1, y + 1), dst.at(x + 1, y) + run));
      }
    }
    EXPECT_GUARDS(dst);
  }
}

TEST(Integral, SmallCasesAndWrap) {
  Oru8u one = 5;
  Oru32s d[4];
  // A 1x1 source with an 8-byte (2-int) destination step gives a 2x2 output: three seed cells of 7
  // and the corner 7 + 5 = 12.
  ASSERT_EQ(oruiIntegral_8u32s_C1R(&one, 1, d, 8, {1, 1}, 7), 0);
  EXPECT_EQ(d[0], 7);
  EXPECT_EQ(d[1], 7);
  EXPECT_EQ(d[2], 7);
  EXPECT_EQ(d[3], 12);
  // A row of 255 over width 10 adds 2550 to the last column.
  GuardedImage<Oru8u> row(10, 1);
  row.fill([] { return Oru8u(255); });
  // A 44-byte step is 11 ints, so row 0 is o[0..10] and row 1 is o[11..21]. o[21] is the last
  // column of row 1 and o[10] the seed-only end of row 0, so their difference is 10 * 255.
  Oru32s o[22];
  ASSERT_EQ(oruiIntegral_8u32s_C1R(row.data(), row.step(), o, 44, row.roi(), 0), 0);
  EXPECT_EQ(o[21] - o[10], 2550);
  // Sums past INT32_MAX wrap in two's complement.
  ASSERT_EQ(oruiIntegral_8u32s_C1R(row.data(), row.step(), o, 44, row.roi(), INT32_MAX - 1000), 0);
  // INT32_MAX - 1000 + 2550 = INT32_MAX + 1550. One past the maximum gives INT32_MIN, which leaves
  // INT32_MIN + 1549.
  EXPECT_EQ(o[21], INT32_MIN + 1549);
  // All-255 rows through the vector blocks (full-range lane sums) and a tail, wrapping.
  GuardedImage<Oru8u> full(37, 3);
  full.fill([] { return Oru8u(255); });
  GuardedImage<Oru32s> out(38, 4);
  const Oru32s val = INT32_MAX - 1000;
  ASSERT_EQ(oruiIntegral_8u32s_C1R(full.data(), full.step(), out.data(), out.step(), full.roi(), val), 0);
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 37; ++x) ASSERT_EQ(out.at(x, y), wrap(int64_t(val) + 255 * x * y)) << x << "," << y;
  EXPECT_GUARDS(out);
}

// Argument bundle for the tilted squared call. Each check-order case edits a copy of good.
struct IArgs {
  const Oru8u* src;
  int srcStep;
  Oru32s* dst;
  int dstStep;
  Oru64f* sqr;
  int sqrStep;
  RoiSize roi;
};

TEST(Integral, CheckOrder) {
  GuardedImage<Oru8u> src(5, 3);
  GuardedImage<Oru32s> dst(7, 5);
  GuardedImage<Oru64f> sqr(7, 5);
  using C = orutest::ArgCase<IArgs>;
  const IArgs good{src.data(), src.step(), dst.data(), dst.step(), sqr.data(), sqr.step(), src.roi()};
  const std::vector<orutest::Watch> w{orutest::watch(dst), orutest::watch(sqr)};
  // Each case breaks one or two arguments and expects the status of the check that must win.
  // Tilted rows need 4 * 7 = 28 and 8 * 7 = 56 bytes, so 24 and 48 are short, while 30 and 60 are
  // long enough but not multiples of 4 and 8. dst and sqr are passed as watches.
  orutest::expectCheckOrder(
      good,
      [](IArgs& a) { return oruiTiltedSqrIntegral_8u32s64f_C1R(a.src, a.srcStep, a.dst, a.dstStep, a.sqr, a.sqrStep, a.roi, 0, 0.0); },
      {C{"null sqr", [](IArgs& a) { a.sqr = nullptr; a.roi.width = 0; }, -8},
       C{"zero height", [](IArgs& a) { a.roi.height = 0; a.srcStep = 0; }, -6},
       C{"short source", [](IArgs& a) { a.srcStep = 4; a.dstStep = 1; }, -16},
       C{"dst 4w+4", [](IArgs& a) { a.dstStep = 24; a.sqrStep = 3; }, -16},
       C{"sqr 8w+8", [](IArgs& a) { a.sqrStep = 48; }, -16},
       C{"sqr not multiple of 8", [](IArgs& a) { a.sqrStep = 60; a.dstStep = 30; }, -108},
       C{"dst not multiple of 4", [](IArgs& a) { a.dstStep = 30; }, -108}},
      w);
  // The upright output needs 4 * 6 = 24 bytes per row. 20 is short, and 25 is long enough but not
  // a multiple of 4.
  orutest::expectCheckOrder(
      good,
      [](IArgs& a) { return oruiIntegral_8u32s_C1R(a.src, a.srcStep, a.dst, a.dstStep, a.roi, 0); },
      {C{"null dst", [](IArgs& a) { a.dst = nullptr; }, -8},
       C{"dst 4w", [](IArgs& a) { a.dstStep = 20; }, -16},
       C{"dst 4w+4 odd", [](IArgs& a) { a.dstStep = 25; }, -108},
       C{"source step below width", [](IArgs& a) { a.srcStep = 4; }, -16}},
      w);
  GuardedImage<Oru32f> f(5, 3);
  // A 5-wide float source needs 20 bytes per row. 21 breaks only the multiple-of-4 rule (-108),
  // and 19 breaks only the length rule (-16).
  EXPECT_EQ(oruiIntegral_32f_C1R(f.data(), 21, reinterpret_cast<Oru32f*>(dst.data()), 24, f.roi()), -108);
  EXPECT_EQ(oruiIntegral_32f_C1R(f.data(), 19, reinterpret_cast<Oru32f*>(dst.data()), 24, f.roi()), -16);
}

#ifdef ORUCV_HAVE_OPENCV
// Upright sums and squared sums agree exactly. (The tilted sums differ by definition:
// the library's triangles have a two-pixel apex and a (W + 2) x (H + 2) layout.)
TEST(Integral, AgreesWithOpenCV) {
  std::mt19937 rng(47);
  GuardedImage<Oru8u> src(123, 45, 1, 3);
  orutest::fillRandom(src, rng);
  // The Mat wraps the same pixels and step, so both libraries read identical data. The sum depth
  // is 32-bit int and the squared-sum depth is double.
  cv::Mat s(45, 123, CV_8U, src.data(), src.step()), sum, sq;
  cv::integral(s, sum, sq, CV_32S, CV_64F);
  GuardedImage<Oru32s> d(124, 46);
  GuardedImage<Oru64f> q(124, 46);
  ASSERT_EQ(oruiSqrIntegral_8u32s64f_C1R(src.data(), src.step(), d.data(), d.step(), q.data(), q.step(), src.roi(), 0, 0.0), 0);
  for (int y = 0; y < 46; ++y)
    for (int x = 0; x < 124; ++x) {
      ASSERT_EQ(d.at(x, y), sum.at<int>(y, x));
      ASSERT_EQ(q.at(x, y), sq.at<double>(y, x));
    }
}
#endif

}  // namespace

namespace {
// Rows long enough that the float running sum leaves the exact-integer range (2^24) and
// the 32-bit running sum of squares would overflow: the sequential definitions still hold.
TEST(Integral, LongRows) {
  std::mt19937 rng(61);
  // In the worst case row sums reach 70001 * 255 = 17,850,255 > 2^24, and squared sums reach 70001
  // * 65025 = 4,551,815,025 > 2^32. Results must still match the literal recurrences bitwise.
  GuardedImage<Oru8u> src(70001, 2);
  orutest::fillRandom(src, rng);
  GuardedImage<Oru32f> f(70002, 3);
  GuardedImage<Oru64f> q(70002, 3);
  ASSERT_EQ(oruiSqrIntegral_8u32f64f_C1R(src.data(), src.step(), f.data(), f.step(), q.data(), q.step(), src.roi(), 0.5f, 0.25), 0);
  const auto fr = uprightRef<float>(src, 0.5f, false);
  const auto qr = uprightRef<double>(src, 0.25, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x <= 70001; ++x) {
      ASSERT_TRUE(sameBits(f.at(x, y), fr[y][x])) << x << "," << y;
      ASSERT_TRUE(sameBits(q.at(x, y), qr[y][x])) << x << "," << y;
    }
}
}  // namespace
