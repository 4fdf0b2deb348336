// Flood fills: filled sets against a breadth-first reference for every entry, the
// component record, scans that turn back, connectivity, the early return of a plain fill,
// range fills whose new value passes their own test, the stack fallback, argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "segment/scanfill.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"
#include "support/region_ref.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using orutest::GuardedBuffer;
using orutest::GuardedImage;

namespace {

// Plain accepts pixels equal to the seed value. Range accepts pixels from minDelta below to
// maxDelta above the seed value. Grad compares each pixel with the accepted neighbour it was
// reached from.
enum class Fam { Plain, Range, Grad };

// Every fill behind one signature: value pointers (C1 entries get the values).
template <class T>
using FillFn = std::function<OruStatus(T*, int32_t, RoiSize, Point, const T*, const T*, const T*,
                                       FloodFillComponent*, uint8_t*)>;

// The four adapt overloads wrap each API signature (scalar or array new value, with or without
// deltas) into FillFn. Overload resolution on the function pointer type picks the matching one.
template <class T>
FillFn<T> adapt(OruStatus (*f)(T*, int32_t, RoiSize, Point, T, FloodFillComponent*, uint8_t*)) {
  // Scalar plain fills get the first array element by value, and the delta pointers are dropped.
  return [f](T* i, int32_t s, RoiSize r, Point p, const T* nv, const T*, const T*, FloodFillComponent* c,
             uint8_t* b) { return f(i, s, r, p, *nv, c, b); };
}
// Plain fills that take the new value as an array, as the three-channel entries do.
template <class T>
FillFn<T> adapt(OruStatus (*f)(T*, int32_t, RoiSize, Point, const T*, FloodFillComponent*, uint8_t*)) {
  return [f](T* i, int32_t s, RoiSize r, Point p, const T* nv, const T*, const T*, FloodFillComponent* c,
             uint8_t* b) { return f(i, s, r, p, nv, c, b); };
}
// Range and gradient fills with scalar arguments: the first element of each array is dereferenced.
template <class T>
FillFn<T> adapt(OruStatus (*f)(T*, int32_t, RoiSize, Point, T, T, T, FloodFillComponent*, uint8_t*)) {
  return [f](T* i, int32_t s, RoiSize r, Point p, const T* nv, const T* lo, const T* hi, FloodFillComponent* c,
             uint8_t* b) { return f(i, s, r, p, *nv, *lo, *hi, c, b); };
}
// Range and gradient fills that take arrays are forwarded unchanged.
template <class T>
FillFn<T> adapt(OruStatus (*f)(T*, int32_t, RoiSize, Point, const T*, const T*, const T*, FloodFillComponent*,
                               uint8_t*)) {
  return [f](T* i, int32_t s, RoiSize r, Point p, const T* nv, const T* lo, const T* hi, FloodFillComponent* c,
             uint8_t* b) { return f(i, s, r, p, nv, lo, hi, c, b); };
}

// One API function with its name for traces, its channel count, family and connectivity. checkFill
// uses these to build the reference set and to make the call.
template <class T>
struct Entry {
  std::string name;
  int channels;
  Fam fam;
  bool eight;
  FillFn<T> fn;
};

// Stringizes the function name for SCOPED_TRACE and wraps the function with adapt<T>. T must be in
// scope, hence the using T in each specialization.
#define E(fam, eight, name, ch) Entry<T>{#name, ch, Fam::fam, eight, adapt<T>(name)}

template <class T>
std::vector<Entry<T>> entries();
template <>
std::vector<Entry<Oru8u>> entries() {
  using T = Oru8u;
  return {E(Plain, false, oruiFloodFill_4Con_8u_C1IR, 1),      E(Plain, true, oruiFloodFill_8Con_8u_C1IR, 1),
          E(Plain, false, oruiFloodFill_4Con_8u_C3IR, 3),      E(Plain, true, oruiFloodFill_8Con_8u_C3IR, 3),
          E(Range, false, oruiFloodFill_Range4Con_8u_C1IR, 1), E(Range, true, oruiFloodFill_Range8Con_8u_C1IR, 1),
          E(Range, false, oruiFloodFill_Range4Con_8u_C3IR, 3), E(Range, true, oruiFloodFill_Range8Con_8u_C3IR, 3),
          E(Grad, false, oruiFloodFill_Grad4Con_8u_C1IR, 1),   E(Grad, true, oruiFloodFill_Grad8Con_8u_C1IR, 1),
          E(Grad, false, oruiFloodFill_Grad4Con_8u_C3IR, 3),   E(Grad, true, oruiFloodFill_Grad8Con_8u_C3IR, 3)};
}
template <>
std::vector<Entry<Oru16u>> entries() {
  using T = Oru16u;
  return {E(Plain, false, oruiFloodFill_4Con_16u_C1IR, 1),      E(Plain, true, oruiFloodFill_8Con_16u_C1IR, 1),
          E(Plain, false, oruiFloodFill_4Con_16u_C3IR, 3),      E(Plain, true, oruiFloodFill_8Con_16u_C3IR, 3),
          E(Range, false, oruiFloodFill_Range4Con_16u_C1IR, 1), E(Range, true, oruiFloodFill_Range8Con_16u_C1IR, 1),
          E(Range, false, oruiFloodFill_Range4Con_16u_C3IR, 3), E(Range, true, oruiFloodFill_Range8Con_16u_C3IR, 3),
          E(Grad, false, oruiFloodFill_Grad4Con_16u_C1IR, 1),   E(Grad, true, oruiFloodFill_Grad8Con_16u_C1IR, 1),
          E(Grad, false, oruiFloodFill_Grad4Con_16u_C3IR, 3),   E(Grad, true, oruiFloodFill_Grad8Con_16u_C3IR, 3)};
}
template <>
std::vector<Entry<Oru32s>> entries() {
  using T = Oru32s;
  // For 32s only the single-channel plain fills are listed.
  return {E(Plain, false, oruiFloodFill_4Con_32s_C1IR, 1), E(Plain, true, oruiFloodFill_8Con_32s_C1IR, 1)};
}
template <>
std::vector<Entry<Oru32f>> entries() {
  using T = Oru32f;
  return {E(Plain, false, oruiFloodFill_4Con_32f_C1IR, 1),      E(Plain, true, oruiFloodFill_8Con_32f_C1IR, 1),
          E(Plain, false, oruiFloodFill_4Con_32f_C3IR, 3),      E(Plain, true, oruiFloodFill_8Con_32f_C3IR, 3),
          E(Range, false, oruiFloodFill_Range4Con_32f_C1IR, 1), E(Range, true, oruiFloodFill_Range8Con_32f_C1IR, 1),
          E(Range, false, oruiFloodFill_Range4Con_32f_C3IR, 3), E(Range, true, oruiFloodFill_Range8Con_32f_C3IR, 3),
          E(Grad, false, oruiFloodFill_Grad4Con_32f_C1IR, 1),   E(Grad, true, oruiFloodFill_Grad8Con_32f_C1IR, 1),
          E(Grad, false, oruiFloodFill_Grad4Con_32f_C3IR, 3),   E(Grad, true, oruiFloodFill_Grad8Con_32f_C3IR, 3)};
}
#undef E

// The acceptance tests written from their definitions (wide integers, no clamping).
template <class T>
bool equalValue(T q, T s) {
  // Equality is tested as neither less nor greater. Every comparison with NaN is false, so a NaN
  // on either side counts as equal.
  if constexpr (std::is_floating_point_v<T>) return !(q < s) && !(q > s);
  else return q == s;
}
template <class T>
bool inRange(T q, T base, T minD, T maxD) {
  // Integer bounds are computed in int64, so base - minD below zero stays negative instead of
  // wrapping. For example, 8u base 10 with minD 20 gives -10, and every value down to 0 passes.
  // For floats a NaN pixel fails both comparisons and is never in range.
  if constexpr (std::is_floating_point_v<T>) return q >= base - minD && q <= base + maxD;
  else return int64_t(q) >= int64_t(base) - minD && int64_t(q) <= int64_t(base) + maxD;
}

// The pixels the fill must reach.
template <class T>
std::vector<uint8_t> expectedSet(const GuardedImage<T>& img, Fam fam, bool eight, Point seed, const T* minD,
                                 const T* maxD) {
  const int C = img.channels();
  // s is the seed's channels; Plain and Range compare each candidate with it.
  const T* s = &img.at(seed.x, seed.y);
  // The predicate gets a pixel already reached (p) and a neighbour under test (q). The neighbour
  // passes only if every channel passes.
  return orutest::reachableFrom(img.width(), img.height(), seed.x, seed.y, eight,
                                [&](int px, int py, int qx, int qy) {
                                  const T* p = &img.at(px, py);
                                  const T* q = &img.at(qx, qy);
                                  for (int c = 0; c < C; ++c) {
                                    const bool ok = fam == Fam::Plain   ? equalValue(q[c], s[c])
                                                    : fam == Fam::Range ? inRange(q[c], s[c], minD[c], maxD[c])
                                                                        : inRange(q[c], p[c], minD[c], maxD[c]);
                                    if (!ok) return false;
                                  }
                                  return true;
                                });
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void.
int32_t bufferSize(RoiSize roi, bool grad) {
  int32_t size = 0;
  EXPECT_EQ(grad ? oruiFloodFillGetSize_Grad(roi, &size) : oruiFloodFillGetSize(roi, &size), oruStatusOk);
  return size;
}

// Runs one fill and compares image, record and the memory around both.
template <class T>
void checkFill(const Entry<T>& e, GuardedImage<T>& img, Point seed, const T* nv, const T* minD, const T* maxD) {
  const int C = e.channels, w = img.width(), h = img.height();
  // The expected set is computed before the call because the fill rewrites img in place.
  const auto in = expectedSet(img, e.fam, e.eight, seed, minD, maxD);
  GuardedImage<T> want(w, h, C);
  int64_t area = 0;
  // The bounding box starts inverted, so the first filled pixel sets all four bounds.
  int minX = w, maxX = -1, minY = h, maxY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool filled = in[size_t(y) * w + x];
      for (int c = 0; c < C; ++c) want.at(x, y, c) = filled ? nv[c] : img.at(x, y, c);
      if (filled) ++area, minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  // The buffer has exactly the size the library asks for, and its guards catch writes past it.
  GuardedBuffer buf(bufferSize(img.roi(), e.fam == Fam::Grad), 1);
  FloodFillComponent rec;
  // The record is prefilled with 0xCD, so any field the fill leaves unwritten fails the checks
  // below.
  std::memset(&rec, 0xCD, sizeof rec);
  ASSERT_EQ(e.fn(img.data(), img.step(), img.roi(), seed, nv, minD, maxD, &rec, buf.data()), oruStatusOk);
  EXPECT_GUARDS(img);
  EXPECT_TRUE(buf.guardsIntact()) << "write outside the buffer";
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(std::memcmp(img.row(y), want.row(y), sizeof(T) * w * C), 0) << "row " << y;
  EXPECT_EQ(rec.area, double(area));
  // The record always holds three doubles. Channels beyond C must be 0, and NaN must match NaN
  // because == is false for it.
  for (int c = 0; c < 3; ++c) {
    const double v = c < C ? double(nv[c]) : 0.0;
    EXPECT_TRUE(rec.value[c] == v || (std::isnan(v) && std::isnan(rec.value[c]))) << "value " << c;
  }
  // rect is the inclusive bounding box as origin plus extent. Filled columns 1 to 4 give x 1 and
  // width 4.
  EXPECT_EQ(rec.rect.x, minX);
  EXPECT_EQ(rec.rect.y, minY);
  EXPECT_EQ(rec.rect.width, maxX - minX + 1);
  EXPECT_EQ(rec.rect.height, maxY - minY + 1);
}

// Small value alphabets so that regions grow large and wind around.
template <class T>
T smallValue(std::mt19937& rng, int span) {
  // Gives span + 1 distinct values. For floats they are halves, with about one draw in 61 replaced
  // by NaN. Integers start at 1000 for types wider than a byte and at 0 for 8u.
  const int v = std::uniform_int_distribution<int>(0, span)(rng);
  if constexpr (std::is_floating_point_v<T>) {
    if (std::uniform_int_distribution<int>(0, 60)(rng) == 0) return std::numeric_limits<T>::quiet_NaN();
    return T(v) * T(0.5);
  } else {
    return T(v + (sizeof(T) > 1 ? 1000 : 0));
  }
}

template <class T>
void randomFills() {
  // The seed varies with the size of T, so types of different size get different images.
  std::mt19937 rng(1234 + sizeof(T));
  // Sizes include a single pixel, a single column and row, and tall and wide strips.
  const RoiSize sizes[] = {{1, 1}, {1, 9}, {17, 1}, {33, 7}, {40, 33}, {70, 5}, {5, 70}, {131, 37}};
  for (const auto& e : entries<T>()) {
    SCOPED_TRACE(e.name);
    const int C = e.channels;
    for (const RoiSize roi : sizes) {
      for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(testing::Message() << roi.width << "x" << roi.height << " trial " << trial);
        GuardedImage<T> img(roi.width, roi.height, C, int(sizeof(T)) * 3, int(sizeof(T)));
        // Plain fills: a palette of three colours; range/gradient: values in a narrow band.
        T palette[3][3];
        for (auto& p : palette)
          for (int c = 0; c < 3; ++c) p[c] = smallValue<T>(rng, 1);
        for (int y = 0; y < roi.height; ++y)
          for (int x = 0; x < roi.width; ++x) {
            const int k = std::uniform_int_distribution<int>(0, 2)(rng);
            // Plain images use only three colours, so equal-valued regions are large. Range and
            // gradient images draw each channel from seven values.
            for (int c = 0; c < C; ++c) img.at(x, y, c) = e.fam == Fam::Plain ? palette[k][c] : smallValue<T>(rng, 6);
          }
        Point seed{std::uniform_int_distribution<int>(0, roi.width - 1)(rng),
                   std::uniform_int_distribution<int>(0, roi.height - 1)(rng)};
        // Trials 0 and 1 pin the seed to the last and first rows; the other trials keep it random.
        if (trial == 0) seed.y = roi.height - 1;  // a seed in the last row
        if (trial == 1) seed.y = 0;
        T nv[3], lo[3], hi[3];
        for (int c = 0; c < 3; ++c) {
          // For 8u this gives 7..16 while image values lie in 0..6. For floats a NaN stays NaN
          // after adding 7.
          nv[c] = T(smallValue<T>(rng, 9) + T(7));  // usually outside the band: no refill
          // Seed value plus one, which deltas of 1 or 2 accept. Single-channel entries read
          // channel 0 for all three slots.
          if (trial == 2) nv[c] = img.at(seed.x, seed.y, c < C ? c : 0) + T(1);  // often inside the range
          // Each delta is 0, 1 or 2, drawn separately per channel.
          lo[c] = T(std::uniform_int_distribution<int>(0, 2)(rng));
          hi[c] = T(std::uniform_int_distribution<int>(0, 2)(rng));
        }
        if (e.fam == Fam::Plain) {
          bool same = true;
          for (int c = 0; c < C; ++c) same = same && equalValue(nv[c], img.at(seed.x, seed.y, c));
          // Skips plain fills whose new value passes equalValue against the seed in every channel,
          // NaN included.
          if (same) continue;  // the early return has its own test
        }
        checkFill(e, img, seed, nv, lo, hi);
      }
    }
  }
}

}  // namespace

TEST(FloodFill, MatchesReference8u) { randomFills<Oru8u>(); }
TEST(FloodFill, MatchesReference16u) { randomFills<Oru16u>(); }
TEST(FloodFill, MatchesReference32s) { randomFills<Oru32s>(); }
TEST(FloodFill, MatchesReference32f) { randomFills<Oru32f>(); }

namespace {
// Builds an 8u image from text: '#' is 1, anything else 0.
GuardedImage<Oru8u> fromText(const std::vector<std::string>& rows) {
  GuardedImage<Oru8u> img(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = rows[y][x] == '#';
  return img;
}
}  // namespace

// Shapes whose scan must turn back up and down, and the diagonal gap.
TEST(FloodFill, ShapesAndConnectivity) {
  // The nested U's and the spiral have passages that bend back, so a row scan must continue above
  // and below its start. The diagonal has no orthogonal neighbours.
  const std::vector<std::vector<std::string>> shapes = {
      {"#.......#", "#.#####.#", "#.#...#.#", "#.#.#.#.#", "#...#...#", "#########"},  // nested U's
      {"#########", "........#", ".######.#", ".#....#.#", ".#.##.#.#", ".#..#...#", ".####.###"},  // spiral
      {"#....", ".#...", "..#..", "...#.", "....#"},  // diagonal line
  };
  for (const auto& text : shapes) {
    for (int eight = 0; eight < 2; ++eight)
      for (int seedIdx = 0; seedIdx < 2; ++seedIdx) {
        auto img = fromText(text);
        // Seed at the first or the last '#' in raster order.
        std::vector<Point> marks;
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x)
            if (img.at(x, y)) marks.push_back(Point{x, y});
        const Point seed = seedIdx ? marks.back() : marks.front();
        const Oru8u nv = 7;
        // The delta pointers reuse nv; plain fills ignore them.
        checkFill(Entry<Oru8u>{"", 1, Fam::Plain, bool(eight),
                               adapt<Oru8u>(eight ? oruiFloodFill_8Con_8u_C1IR : oruiFloodFill_4Con_8u_C1IR)},
                  img, seed, &nv, &nv, &nv);
      }
  }
  // The diagonal: 4-connectivity stops at the seed, 8-connectivity takes all five.
  for (int eight = 0; eight < 2; ++eight) {
    // 6 * 25 + 32 is the plain buffer size for the 5x5 image under the formula checked in
    // BufferSizes.
    auto img = fromText(shapes[2]);
    Oru8u buf[6 * 25 + 32];
    FloodFillComponent rec;
    // Seed (2, 2) is the middle of the diagonal, and its four orthogonal neighbours are 0.
    ASSERT_EQ((eight ? oruiFloodFill_8Con_8u_C1IR : oruiFloodFill_4Con_8u_C1IR)(img.data(), img.step(), img.roi(),
                                                                              Point{2, 2}, 9, &rec, buf),
              oruStatusOk);
    EXPECT_EQ(rec.area, eight ? 5.0 : 1.0);
    EXPECT_EQ(rec.rect.width, eight ? 5 : 1);
  }
}

// The row is 1 0 0 0 0 1 0 0 0 with the seed at x 3 (value 0). The run between the ones is x 1..4,
// so area is 4, rect x is 1 and width is 4. x 0 keeps 1 and x 4 becomes 4.
TEST(FloodFill, RecordOfOneRowAndOnePixel) {
  GuardedImage<Oru8u> row(9, 1);
  const Oru8u v[9] = {1, 0, 0, 0, 0, 1, 0, 0, 0};
  std::memcpy(row.data(), v, 9);
  // 6 * 9 + 32 is the plain buffer size for a 9x1 image.
  std::vector<uint8_t> buf(6 * 9 + 32);
  FloodFillComponent rec;
  ASSERT_EQ(oruiFloodFill_8Con_8u_C1IR(row.data(), row.step(), row.roi(), Point{3, 0}, 4, &rec, buf.data()),
            oruStatusOk);
  EXPECT_EQ(rec.area, 4.0);
  EXPECT_EQ(rec.rect.x, 1);
  EXPECT_EQ(rec.rect.y, 0);
  EXPECT_EQ(rec.rect.width, 4);
  EXPECT_EQ(rec.rect.height, 1);
  EXPECT_EQ(row.at(0, 0), 1);
  EXPECT_EQ(row.at(4, 0), 4);

  GuardedImage<Oru32f> one(1, 1, 3);
  const Oru32f nv[3] = {1.5f, -2.f, 3.f};
  // 16 + 9 + 64 is the gradient buffer size for 1x1, as BufferSizes checks.
  std::vector<uint8_t> gbuf(16 + 9 + 64);
  // A single pixel is the whole component, so all three channels take the new value and value[1]
  // records -2.
  ASSERT_EQ(oruiFloodFill_Grad4Con_32f_C3IR(one.data(), one.step(), one.roi(), Point{0, 0}, nv, nv, nv, &rec,
                                            gbuf.data()),
            oruStatusOk);
  EXPECT_EQ(rec.area, 1.0);
  EXPECT_EQ(rec.value[1], -2.0);
  EXPECT_EQ(rec.rect.width, 1);
  EXPECT_EQ(rec.rect.height, 1);
  EXPECT_EQ(one.at(0, 0, 2), 3.f);
  EXPECT_GUARDS(one);
}

// A plain fill with the seed's own value changes nothing, record included; for 32f a
// NaN on either side counts as equal.
TEST(FloodFill, PlainFillWithSeedValueReturnsAtOnce) {
  std::vector<uint8_t> buf(6 * 16 + 32);
  FloodFillComponent rec, before;
  // The record is filled with 0x3C and copied, so any write to it shows in the final memcmp.
  std::memset(&rec, 0x3C, sizeof rec);
  before = rec;
  GuardedImage<Oru16u> img(4, 4, 3);
  img.fill([] { return Oru16u(5); });
  const auto snap = img.snapshot();
  const Oru16u five[3] = {5, 5, 5};
  EXPECT_EQ(oruiFloodFill_4Con_16u_C3IR(img.data(), img.step(), img.roi(), Point{1, 1}, five, &rec, buf.data()),
            oruStatusOk);
  EXPECT_TRUE(img.unchangedSince(snap));
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);

  GuardedImage<Oru32f> f(4, 4);
  f.fill([] { return 2.f; });
  f.at(2, 2) = std::numeric_limits<float>::quiet_NaN();
  const auto fsnap = f.snapshot();
  // The first call fills with NaN on a 2.0 seed; the second seeds on the NaN pixel with 9. The
  // seed test counts both as equal, so neither call writes.
  EXPECT_EQ(oruiFloodFill_8Con_32f_C1IR(f.data(), f.step(), f.roi(), Point{0, 0},
                                        std::numeric_limits<float>::quiet_NaN(), &rec, buf.data()),
            oruStatusOk);
  EXPECT_EQ(oruiFloodFill_8Con_32f_C1IR(f.data(), f.step(), f.roi(), Point{2, 2}, 9.f, &rec, buf.data()),
            oruStatusOk);
  EXPECT_TRUE(f.unchangedSince(fsnap));
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
}

// Range bounds: seed 10, minDelta 20, maxDelta 0 accepts 0..10 (bounds clamped at 0);
// a new value inside the range is written once per pixel and the fill ends.
TEST(FloodFill, RangeBoundsAndNewValueInsideRange) {
  // One row holding 0..11. Seed x 10 with minDelta 20 and maxDelta 0 accepts x 0..10, area 11; x
  // 11 holds 11, above the bound.
  GuardedImage<Oru8u> img(12, 1);
  for (int x = 0; x < 12; ++x) img.at(x, 0) = Oru8u(x);
  std::vector<uint8_t> buf(6 * 12 + 32);
  FloodFillComponent rec;
  ASSERT_EQ(oruiFloodFill_Range4Con_8u_C1IR(img.data(), img.step(), img.roi(), Point{10, 0}, 200, 20, 0, &rec,
                                            buf.data()),
            oruStatusOk);
  EXPECT_EQ(rec.area, 11.0);
  EXPECT_EQ(img.at(0, 0), 200);
  EXPECT_EQ(img.at(11, 0), 11);

  // New value 5 lies in [3, 7]: the 3..7 band is filled exactly, nothing else.
  GuardedImage<Oru8u> band(16, 12);
  // Values cycle 0..10 in raster order; with width 16 each row starts 5 further into the cycle.
  // Seed (5, 0) holds 5, so deltas 2 accept 3..7 and the new value 5 passes its own test.
  band.fill([n = 0]() mutable { return Oru8u(n++ % 11); });
  const Oru8u nv[3] = {5, 5, 5}, d[3] = {2, 2, 2};
  GuardedImage<Oru8u> again(16, 12);
  // A byte copy, because checkFill rewrites band in place and the 8-connected run needs the
  // original.
  for (int y = 0; y < 12; ++y) std::memcpy(again.row(y), band.row(y), 16);
  checkFill(Entry<Oru8u>{"", 1, Fam::Range, false, adapt<Oru8u>(oruiFloodFill_Range4Con_8u_C1IR)}, band,
            Point{5, 0}, nv, d, d);
  checkFill(Entry<Oru8u>{"", 1, Fam::Range, true, adapt<Oru8u>(oruiFloodFill_Range8Con_8u_C1IR)}, again,
            Point{5, 0}, nv, d, d);
}

namespace {
// Patterns that keep many segments pending: a checkerboard (8-connected) and a comb
// with one-pixel teeth.
void checkerboard(GuardedImage<Oru8u>& img) {
  // Under 4-connectivity each component is one pixel. Under 8-connectivity it is every pixel of
  // the same parity.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = Oru8u((x + y) & 1);
}
void comb(GuardedImage<Oru8u>& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.at(x, y) = Oru8u(y == 0 || x % 2 == 0 || (y % 4 == 2 && x % 4 == 1));
}
}  // namespace

TEST(FloodFill, PathologicalPatternsAtSize) {
  // The image is 509 by 507.
  const int side = 509;
  for (auto pattern : {checkerboard, comb}) {
    for (const auto& e : entries<Oru8u>()) {
      if (e.channels != 1) continue;
      SCOPED_TRACE(e.name);
      GuardedImage<Oru8u> img(side, side - 2);
      pattern(img);
      const Oru8u nv = 9, zero = 0;
      // Seed (254, 254): the subtraction rounds y down to even, and 254 is already even. The seed
      // is 0 on the checkerboard and a tooth pixel (1) on the comb. Zero deltas make range and
      // gradient fills accept only equal values.
      checkFill(e, img, Point{side / 2, side / 2 - (side / 2) % 2}, &nv, &zero, &zero);
    }
  }
}

namespace {
// Drives the fillers directly with a stack of 0..3 entries, so that almost every segment
// goes through the pending map and the sweep.
template <class Filler, class Test>
void fillWithSmallStack(GuardedImage<Oru8u>& img, uint8_t* buf, const Test& test, Point seed, const Oru8u* nv,
                        int64_t cap, oru::seg::FillStats& st) {
  // The filler is built over the image, buffer and test, and the stack cap is set before fill
  // runs.
  Filler f(img.data(), img.step(), img.width(), img.height(), buf, test);
  f.limitStack(cap);
  f.fill(seed.x, seed.y, nv, st);
}
}  // namespace

TEST(FloodFill, PendingMapFallbackFillsExactSet) {
  using namespace oru::seg;
  std::mt19937 rng(77);
  for (int cap = 0; cap <= 3; ++cap)
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE(testing::Message() << "cap " << cap << " trial " << trial);
      // Sizes grow with the trial, from 3x2 to 66x37.
      const int w = 3 + trial * 9, h = 2 + trial * 5;
      // Odd trials are 8-connected.
      const bool eight = trial & 1;
      GuardedImage<Oru8u> img(w, h, 1);
      img.fill([&] { return Oru8u(std::uniform_int_distribution<int>(0, 4)(rng)); });
      const Point seed{int(rng() % w), int(rng() % h)};
      const Oru8u s = img.at(seed.x, seed.y);
      const Oru8u d = 1;
      auto copy = [&] {
        GuardedImage<Oru8u> c(w, h);
        for (int y = 0; y < h; ++y) std::memcpy(c.row(y), img.row(y), size_t(w));
        return c;
      };
      // Plain, range with a new value inside the range (map marks), gradient.
      for (int fam = 0; fam < 3; ++fam) {
        GuardedImage<Oru8u> work = copy();
        // The range family refills with the seed value, which lies inside its own range. The
        // others use 200, which is outside the image values 0..4.
        const Oru8u nv = fam == 1 ? s : Oru8u(200);
        const auto in = expectedSet(img, Fam(fam), eight, seed, &d, &d);
        // The gradient filler gets the byte count from gradBufferBytes, the others from
        // fillBufferBytes.
        std::vector<uint8_t> buf(size_t(fam == 2 ? gradBufferBytes(w, h) : fillBufferBytes(w, h)));
        FillStats st;
        if (fam == 0) {
          PlainTest<Oru8u, 1> t{{s}};
          // The filler's third template argument follows eight, as in the branches below.
          if (eight) fillWithSmallStack<LineFiller<Oru8u, 1, PlainTest<Oru8u, 1>, true, false>>(work, buf.data(), t, seed, &nv, cap, st);
          else fillWithSmallStack<LineFiller<Oru8u, 1, PlainTest<Oru8u, 1>, false, false>>(work, buf.data(), t, seed, &nv, cap, st);
        } else if (fam == 1) {
          // Bounds s - 1 (clamped at 0) and s + 1 match the reference's deltas of 1. s is at most
          // 4, so s + 1 cannot wrap.
          RangeTest<Oru8u, 1> t{{Oru8u(std::max(0, s - 1))}, {Oru8u(s + 1)}};
          if (eight) fillWithSmallStack<LineFiller<Oru8u, 1, RangeTest<Oru8u, 1>, true, true>>(work, buf.data(), t, seed, &nv, cap, st);
          else fillWithSmallStack<LineFiller<Oru8u, 1, RangeTest<Oru8u, 1>, false, true>>(work, buf.data(), t, seed, &nv, cap, st);
        } else {
          GradTest<Oru8u, 1> t{{d}, {d}};
          if (eight) fillWithSmallStack<GradFiller<Oru8u, 1, true>>(work, buf.data(), t, seed, &nv, cap, st);
          else fillWithSmallStack<GradFiller<Oru8u, 1, false>>(work, buf.data(), t, seed, &nv, cap, st);
        }
        int64_t area = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool filled = in[size_t(y) * w + x];
            area += filled;
            // Each pixel must hold the new value exactly where the reference reaches and its
            // original value elsewhere.
            ASSERT_EQ(work.at(x, y), filled ? nv : img.at(x, y)) << "family " << fam << " at " << x << "," << y;
          }
        // The filler's area count must equal the reference set's size.
        EXPECT_EQ(st.area, area) << "family " << fam;
      }
    }
}

// Argument checks in order, nothing written on failure.
TEST(FloodFill, ArgumentChecks) {
  // Bundles every parameter, so each case changes a copy of good and calls the same lambda.
  struct Args {
    Oru32f* img;
    int32_t step;
    RoiSize roi;
    Point seed;
    const Oru32f *nv, *lo, *hi;
    FloodFillComponent* rec;
    uint8_t* buf;
  };
  GuardedImage<Oru32f> img(6, 5, 3);
  const Oru32f nv[3] = {9, 9, 9}, d[3] = {0, 0, 0};
  FloodFillComponent rec{};
  std::vector<uint8_t> buf(6 * 30 + 32);
  // A 6x5 three-channel 32f image with the seed at the last valid pixel (5, 4).
  const Args good{img.data(), img.step(), img.roi(), Point{5, 4}, nv, d, d, &rec, buf.data()};
  using C = orutest::ArgCase<Args>;
  // Cases that break two arguments fix the order of the checks. A null image with zero width gives
  // NullPointer, so null checks come before size checks. Zero height with a bad step gives
  // BadSize. A non-multiple step with a bad seed gives StepNotMultiple. A valid row is 6 * 3 * 4 =
  // 72 bytes, so 71 is short and 74 is no multiple of 4.
  orutest::expectCheckOrder(
      good,
      [](Args& a) {
        return oruiFloodFill_Range4Con_32f_C3IR(a.img, a.step, a.roi, a.seed, a.nv, a.lo, a.hi, a.rec, a.buf);
      },
      {C{"null image and zero width", [](Args& a) { a.img = nullptr, a.roi.width = 0; }, oruStatusNullPointer},
       C{"null record", [](Args& a) { a.rec = nullptr; }, oruStatusNullPointer},
       C{"null buffer", [](Args& a) { a.buf = nullptr; }, oruStatusNullPointer},
       C{"null new value", [](Args& a) { a.nv = nullptr; }, oruStatusNullPointer},
       C{"null minDelta", [](Args& a) { a.lo = nullptr; }, oruStatusNullPointer},
       C{"null maxDelta and bad step", [](Args& a) { a.hi = nullptr, a.step = 1; }, oruStatusNullPointer},
       C{"zero height and bad step", [](Args& a) { a.roi.height = 0, a.step = 1; }, oruStatusBadSize},
       C{"negative width", [](Args& a) { a.roi.width = -1; }, oruStatusBadSize},
       C{"step one short", [](Args& a) { a.step = 6 * 12 - 1; }, oruStatusBadStep},
       C{"negative step", [](Args& a) { a.step = -72; }, oruStatusBadStep},
       C{"step not a multiple, bad seed", [](Args& a) { a.step = 6 * 12 + 2, a.seed.x = 6; }, oruStatusStepNotMultiple},
       C{"seed x = width", [](Args& a) { a.seed.x = 6; }, oruStatusOutOfRange},
       C{"seed y = height", [](Args& a) { a.seed.y = 5; }, oruStatusOutOfRange},
       C{"seed x < 0", [](Args& a) { a.seed.x = -1; }, oruStatusOutOfRange},
       C{"seed y < 0", [](Args& a) { a.seed.y = -1; }, oruStatusOutOfRange},
       C{"ROI without a sizable buffer", [](Args& a) { a.roi = {20000, 17896}, a.step = 240000; }, oruStatusSizeOverflow}},
      {orutest::watch(img), orutest::watchBytes(&rec, sizeof rec)});

  // 8u three-channel members need 3 bytes per pixel; 8u steps need no multiple.
  GuardedImage<Oru8u> rgb(5, 2, 3, 1);
  // A 5-wide three-channel 8u row needs 15 bytes, so step 14 gives BadStep.
  const Oru8u v3[3] = {1, 2, 3};
  EXPECT_EQ(oruiFloodFill_4Con_8u_C3IR(rgb.data(), 14, rgb.roi(), Point{0, 0}, v3, &rec, buf.data()), oruStatusBadStep);
  EXPECT_EQ(oruiFloodFill_4Con_8u_C3IR(rgb.data(), rgb.step(), rgb.roi(), Point{0, 0}, v3, &rec, buf.data()), oruStatusOk);
  // A 5-wide 16u row needs 10 bytes. Step 11 gives StepNotMultiple, while step 9, also odd, gives
  // BadStep, so the length check precedes the multiple check.
  GuardedImage<Oru16u> u16(5, 2, 1, 2);
  EXPECT_EQ(oruiFloodFill_Grad8Con_16u_C1IR(u16.data(), 11, u16.roi(), Point{0, 0}, 1, 0, 0, &rec, buf.data()),
            oruStatusStepNotMultiple);
  EXPECT_EQ(oruiFloodFill_Grad8Con_16u_C1IR(u16.data(), 9, u16.roi(), Point{0, 0}, 1, 0, 0, &rec, buf.data()),
            oruStatusBadStep);
  // Step 131072 fits the 65536-wide row, so only the buffer size overflows.
  EXPECT_EQ(oruiFloodFill_Grad8Con_16u_C1IR(u16.data(), 131072, RoiSize{65536, 2048}, Point{0, 0}, 1, 0, 0, &rec,
                                            buf.data()),
            oruStatusSizeOverflow);
}

TEST(FloodFill, BufferSizes) {
  // The plain size is 6 bytes per pixel plus 32: 452 for 10x7, 50 for 3x1.
  int32_t size = -1;
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{10, 7}, &size), oruStatusOk);
  EXPECT_EQ(size, 10 * 7 * 6 + 32);
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{3, 1}, &size), oruStatusOk);
  EXPECT_EQ(size, 18 + 32);
  // The gradient query returns 1292 for 10x7 and 89 for 1x1.
  EXPECT_EQ(oruiFloodFillGetSize_Grad(RoiSize{10, 7}, &size), oruStatusOk);
  EXPECT_EQ(size, 70 * 16 + 12 * 9 + 64);
  EXPECT_EQ(oruiFloodFillGetSize_Grad(RoiSize{1, 1}, &size), oruStatusOk);
  EXPECT_EQ(size, 16 + 9 + 64);
  size = -1;
  // The null pointer is reported even though zero width is also invalid.
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{0, 5}, nullptr), oruStatusNullPointer);
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{0, 5}, &size), oruStatusBadSize);
  EXPECT_EQ(oruiFloodFillGetSize_Grad(RoiSize{5, -1}, &size), oruStatusBadSize);
  // Sizes that do not fit a signed 32-bit count are refused, not wrapped.
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{20000, 17896}, &size), oruStatusSizeOverflow);
  EXPECT_EQ(oruiFloodFillGetSize(RoiSize{20000, 17895}, &size), oruStatusOk);
  EXPECT_EQ(size, 20000 * 17895 * 6 + 32);
  // 65536 * 2048 pixels at 16 bytes each is already 2^31.
  EXPECT_EQ(oruiFloodFillGetSize_Grad(RoiSize{65536, 2048}, &size), oruStatusSizeOverflow);
  EXPECT_EQ(oruiFloodFillGetSize_Grad(RoiSize{0x7fffffff, 0x7fffffff}, &size), oruStatusSizeOverflow);
}

#ifdef ORUCV_HAVE_OPENCV
// A second opinion where the semantics coincide: plain fills (zero differences) and
// fixed-range fills of 8u images.
TEST(FloodFill, AgreesWithOpenCV) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 24; ++trial) {
    const int w = 50 + trial * 7, h = 30 + trial * 3;
    // Three bits of trial pick connectivity, range and channel count, so 24 trials cover each
    // combination three times.
    const bool eight = trial & 1, range = trial & 2, rgb = trial & 4;
    const int C = rgb ? 3 : 1;
    GuardedImage<Oru8u> img(w, h, C);
    // Plain images hold 0 or 1, range images 0..6.
    img.fill([&] { return Oru8u(std::uniform_int_distribution<int>(0, range ? 6 : 1)(rng)); });
    cv::Mat m(h, w, rgb ? CV_8UC3 : CV_8UC1);
    for (int y = 0; y < h; ++y) std::memcpy(m.ptr(y), img.row(y), size_t(w) * C);
    const Point seed{w / 2, h / 2};
    // New values 250..252 lie far outside the image values, so no pixel passes the test again
    // after a refill.
    const Oru8u nv[3] = {250, 251, 252}, d[3] = {1, 2, 1};
    // Plain trials pass zero differences, so OpenCV accepts only equal values. Range trials use
    // FLOODFILL_FIXED_RANGE, which compares with the seed as the Range family does.
    cv::Scalar lo = range ? cv::Scalar(d[0], d[1], d[2]) : cv::Scalar(), hi = lo;
    cv::floodFill(m, cv::Point(seed.x, seed.y), cv::Scalar(nv[0], nv[1], nv[2]), nullptr, lo, hi,
                  (eight ? 8 : 4) | (range ? cv::FLOODFILL_FIXED_RANGE : 0));
    // 6 * w * h + 32 is the plain buffer size, also used for the range fills.
    std::vector<uint8_t> buf(size_t(6 * w * h + 32));
    FloodFillComponent rec;
    OruStatus st;
    if (range)
      st = rgb ? (eight ? oruiFloodFill_Range8Con_8u_C3IR : oruiFloodFill_Range4Con_8u_C3IR)(
                     img.data(), img.step(), img.roi(), seed, nv, d, d, &rec, buf.data())
               : (eight ? oruiFloodFill_Range8Con_8u_C1IR : oruiFloodFill_Range4Con_8u_C1IR)(
                     img.data(), img.step(), img.roi(), seed, nv[0], d[0], d[0], &rec, buf.data());
    else
      st = rgb ? (eight ? oruiFloodFill_8Con_8u_C3IR : oruiFloodFill_4Con_8u_C3IR)(img.data(), img.step(),
                                                                                     img.roi(), seed, nv, &rec, buf.data())
               : (eight ? oruiFloodFill_8Con_8u_C1IR : oruiFloodFill_4Con_8u_C1IR)(img.data(), img.step(),
                                                                                     img.roi(), seed, nv[0], &rec, buf.data());
    ASSERT_EQ(st, oruStatusOk);
    // OpenCV's filled image must match the library's byte for byte in every row.
    for (int y = 0; y < h; ++y) ASSERT_EQ(std::memcmp(m.ptr(y), img.row(y), size_t(w) * C), 0) << "trial " << trial;
  }
}
#endif
