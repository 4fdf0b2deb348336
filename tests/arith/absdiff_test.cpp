// Absolute differences against the scalar reference: every entry at widths 1..70, packed
// and padded/misaligned; overlapping images; argument-check order; the clamping and sign
// rules at chosen values.
#include <gtest/gtest.h>
#include <orucv.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "arith/arith_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using orutest::GuardedImage;

namespace {

// Arguments of any absolute-difference entry; the constant entries use `a` as source.
struct DiffCall {
  // All steps are byte distances between rows, as the overlap cases show: a 70-wide 32f row uses a
  // step of 300.
  const void* a;
  int aStep;
  const void* b;
  int bStep;
  void* d;
  int dStep;
  RoiSize roi;
  // value feeds the integer constant entries and fvalue the 32f one; each entry ignores the other
  // field, and the two-source entries ignore both.
  int value;
  float fvalue;
};

// elemSize is the bytes per channel value, and constant selects the one-source form with a scalar.
// call runs the library entry and ref runs the scalar reference on the same arguments.
struct DiffEntry {
  const char* name;
  int elemSize;
  int channels;
  bool constant;
  OruStatus (*call)(const DiffCall&);
  void (*ref)(const DiffCall&);
};

// Expands to the last two members of a DiffEntry: a lambda that casts the untyped pointers for fn,
// and one that passes C, the channel count, to the reference.
#define DIFF(fn, T, C)                                                                                        \
  [](const DiffCall& c) {                                                                                     \
    return fn(static_cast<const T*>(c.a), c.aStep, static_cast<const T*>(c.b), c.bStep, static_cast<T*>(c.d), \
              c.dStep, c.roi);                                                                                \
  },                                                                                                          \
      [](const DiffCall& c) { arithref::absDiffRef<T>(c.a, c.aStep, c.b, c.bStep, c.d, c.dStep, c.roi, C); }
// V is evaluated inside both lambdas, so c.value or c.fvalue is read from the call at run time; b
// and bStep are not passed.
#define DIFFC(fn, T, V)                                                                                         \
  [](const DiffCall& c) { return fn(static_cast<const T*>(c.a), c.aStep, static_cast<T*>(c.d), c.dStep, c.roi, V); }, \
      [](const DiffCall& c) { arithref::absDiffCRef<T>(c.a, c.aStep, c.d, c.dStep, c.roi, V); }

const DiffEntry kEntries[] = {
    {"AbsDiff_8u_C1R", 1, 1, false, DIFF(oruiAbsDiff_8u_C1R, Oru8u, 1)},
    {"AbsDiff_8u_C3R", 1, 3, false, DIFF(oruiAbsDiff_8u_C3R, Oru8u, 3)},
    {"AbsDiff_16u_C1R", 2, 1, false, DIFF(oruiAbsDiff_16u_C1R, Oru16u, 1)},
    {"AbsDiff_32f_C1R", 4, 1, false, DIFF(oruiAbsDiff_32f_C1R, Oru32f, 1)},
    {"AbsDiffC_8u_C1R", 1, 1, true, DIFFC(oruiAbsDiffC_8u_C1R, Oru8u, c.value)},
    {"AbsDiffC_16u_C1R", 2, 1, true, DIFFC(oruiAbsDiffC_16u_C1R, Oru16u, c.value)},
    {"AbsDiffC_32f_C1R", 4, 1, true, DIFFC(oruiAbsDiffC_32f_C1R, Oru32f, c.fvalue)},
};

// gtest prints a parameter through this function, so failure messages show the entry name rather
// than raw bytes.
void PrintTo(const DiffEntry& e, std::ostream* os) { *os << e.name; }

// Throws for a name missing from kEntries, so a misspelt case fails loudly instead of testing the
// wrong entry.
const DiffEntry& entry(const std::string& name) {
  for (const auto& e : kEntries)
    if (name == e.name) return e;
  throw std::invalid_argument(name);
}

class AbsDiffEntry : public ::testing::TestWithParam<DiffEntry> {};

// Packed images (walked as one long row) and padded, misaligned ones at every width up
// to 70, so every tail of the 32- and 64-byte blocks is met.
TEST_P(AbsDiffEntry, MatchesReferenceAtAllWidthsAndLayouts) {
  const DiffEntry& e = GetParam();
  const int es = e.elemSize;
  // Negative values, values above 255 and 65535, and INT_MIN and INT_MAX make the integer constant
  // entries meet the clamping shown in ConstantsAreClamped.
  const int consts[] = {-5, 0, 1, 77, 255, 256, 300, 65535, 70000, INT_MIN, INT_MAX};
  std::mt19937 rng(4321);
  struct Layout {
    int aPad, aMis, bPad, dPad, dMis, height;
  };
  // For 16u the second layout gives aPad 6, aMis 2, bPad 2, dPad 10 and dMis 4. An 8u source is
  // misaligned by 3 bytes, and wider types by one element.
  const Layout layouts[] = {{0, 0, 0, 0, 0, 3}, {3 * es, es == 1 ? 3 : es, es, 5 * es, 2 * es, 4}};
  for (const Layout& l : layouts)
    for (int w = 1; w <= 70; ++w) {
      SCOPED_TRACE("width " + std::to_string(w) + (l.aPad ? ", padded" : ", packed"));
      // n counts channel values per row, so a C3 row at width 70 holds 210 values. The images are
      // built one value per column, while roi stays in pixels.
      const int n = w * e.channels, h = l.height;
      GuardedImage<uint8_t> a = arithref::randomImage(es, n, h, l.aPad, l.aMis, rng);
      GuardedImage<uint8_t> b = arithref::randomImage(es, n, h, l.bPad, 0, rng);
      // d and want share one layout, so each element of the library result can be compared in
      // place with the reference result.
      GuardedImage<uint8_t> d(n * es, h, 1, l.dPad, l.dMis), want(n * es, h, 1, l.dPad, l.dMis);
      const RoiSize roi{w, h};
      // A constant is drawn for every width from the seeded generator, so a failure reproduces
      // with the same constant.
      const int value = consts[rng() % (sizeof consts / sizeof consts[0])];
      const float fvalue = arithref::randomFloat(rng);
      e.ref(DiffCall{a.data(), a.step(), b.data(), b.step(), want.data(), want.step(), roi, value, fvalue});
      ASSERT_EQ(e.call(DiffCall{a.data(), a.step(), b.data(), b.step(), d.data(), d.step(), roi, value, fvalue}),
                oruStatusOk);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < n; ++x) {
          const uint8_t* g = d.row(y) + x * es;
          const uint8_t* r = want.row(y) + x * es;
          // Float results go through sameFloat; integer results must match byte for byte.
          const bool same = es == 4 ? arithref::sameFloat(arithref::ld<float>(g), arithref::ld<float>(r))
                                    : std::memcmp(g, r, es) == 0;
          ASSERT_TRUE(same) << "element " << x << " of row " << y << ", constant " << value << " / " << fvalue;
        }
      EXPECT_GUARDS(d);
      EXPECT_GUARDS(a);
    }
}

// Status order: pointers, size, all step sizes, then all step multiples.
TEST_P(AbsDiffEntry, ArgumentCheckOrder) {
  const DiffEntry& e = GetParam();
  // row is the byte length of 8 pixels. In good, the steps row + 2 * es, row + es and row differ
  // but are all valid multiples, so each case breaks exactly one thing.
  const int es = e.elemSize, row = 8 * e.channels * es;
  GuardedImage<uint8_t> a(row, 1), b(row, 1), d(row, 1);
  // Height 1: steps above the row need no memory of their own.
  const DiffCall good{a.data(), row + 2 * es, e.constant ? nullptr : b.data(), row + es, d.data(), row, RoiSize{8, 1},
                      7, 7.0f};
  using Case = orutest::ArgCase<DiffCall>;
  // Each case edits a copy of good and names the status it must produce. Cases that change two
  // fields show which check is reached first.
  std::vector<Case> cases = {
      {"null source", [](DiffCall& c) { c.a = nullptr; }, oruStatusNullPointer},
      {"null destination", [](DiffCall& c) { c.d = nullptr; }, oruStatusNullPointer},
      {"null pointer before zero width", [](DiffCall& c) { c.d = nullptr, c.roi.width = 0; }, oruStatusNullPointer},
      {"zero width", [](DiffCall& c) { c.roi.width = 0; }, oruStatusBadSize},
      {"zero height", [](DiffCall& c) { c.roi.height = 0; }, oruStatusBadSize},
      {"source step one byte short", [row](DiffCall& c) { c.aStep = row - 1; }, oruStatusBadStep},
      {"destination step short", [row, es](DiffCall& c) { c.dStep = row - es; }, oruStatusBadStep},
      {"negative destination step", [row](DiffCall& c) { c.dStep = -row; }, oruStatusBadStep},
      {"width 2^29 with small steps (64-bit products)", [](DiffCall& c) { c.roi.width = 0x20000000; },
       oruStatusBadStep},
  };
  // A C3 row of 8 pixels is 24 bytes, so a step of 8, one byte per pixel, is too short.
  if (e.channels == 3)
    cases.push_back({"C3 row is three bytes per pixel", [](DiffCall& c) { c.aStep = 8; }, oruStatusBadStep});
  if (!e.constant) {
    cases.push_back({"null second source", [](DiffCall& c) { c.b = nullptr; }, oruStatusNullPointer});
    cases.push_back({"second source step short", [row](DiffCall& c) { c.bStep = row - 1; }, oruStatusBadStep});
  }
  if (es > 1) {
    cases.push_back({"source step not a multiple", [row](DiffCall& c) { c.aStep = row + 1; }, oruStatusStepNotMultiple});
    cases.push_back({"destination step not a multiple", [row](DiffCall& c) { c.dStep = row + 1; },
                     oruStatusStepNotMultiple});
    // For 16u, row is 16: aStep 17 is not a multiple and dStep 14 is short, and the short step is
    // what gets reported.
    cases.push_back({"destination size before source multiple",
                     [row, es](DiffCall& c) { c.aStep = row + 1, c.dStep = row - es; }, oruStatusBadStep});
    if (!e.constant)
      cases.push_back({"second source step not a multiple", [row](DiffCall& c) { c.bStep = row + 1; },
                       oruStatusStepNotMultiple});
  } else {
    // 8u entries have no multiple rule, so steps of row + 3 and row + 1 pass.
    cases.push_back({"odd steps accepted", [row](DiffCall& c) { c.aStep = row + 3, c.dStep = row + 1; }, oruStatusOk});
  }
  orutest::expectCheckOrder(good, e.call, cases, {orutest::watch(d)});
}

// Test names end in the entry name, for example AbsDiff_8u_C1R, because the generator returns
// param.name.
INSTANTIATE_TEST_SUITE_P(Arith, AbsDiffEntry, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<DiffEntry>& i) { return std::string(i.param.name); });

// Overlapping source and destination: elements one after the other, so a written element
// is read back as a later element's source. Offsets are bytes into one buffer.
TEST(AbsDiffOverlap, ElementByElementOrder) {
  struct Case {
    const char* what;
    const char* entry;
    int a, b, d, aStep, bStep, dStep;
    RoiSize roi;
    int value;
    float fvalue;
  };
  // Offsets and steps index one 4096-byte buffer. In the first case each destination byte x + 1 is
  // also source byte x + 1, so element x's result is read as element x + 1's source. The fourth
  // case drifts apart by 16 bytes per row because its steps are 296 and 280.
  const Case cases[] = {
      {"destination one byte ahead of the first source", "AbsDiff_8u_C1R", 0, 2000, 1, 100, 100, 100, {70, 3}, 0, 0},
      {"destination one element ahead of the second source", "AbsDiff_32f_C1R", 2000, 0, 4, 300, 300, 300, {70, 3},
       0, 0},
      {"in place", "AbsDiffC_16u_C1R", 0, 0, 0, 150, 0, 150, {70, 3}, 30000, 0},
      {"destination two elements ahead, different steps", "AbsDiffC_32f_C1R", 0, 0, 8, 296, 0, 280, {70, 3}, 0,
       0.75f},
      {"all three the same", "AbsDiff_8u_C3R", 0, 0, 0, 220, 220, 220, {70, 3}, 0, 0},
  };
  std::mt19937 rng(7);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const DiffEntry& e = entry(k.entry);
    std::vector<float> buf(1024), ref;
    // Values lie in [-4, 4] in steps of 0.001. The 8u and 16u entries see the same bytes as
    // arbitrary integers.
    for (float& v : buf) v = float(int(rng() % 8001) - 4000) / 1000.0f;
    ref = buf;
    // Offsets are rebuilt from whichever vector is given, so the library call and the reference
    // see the same overlap on their own copies.
    auto call = [&](std::vector<float>& v) {
      auto* base = reinterpret_cast<uint8_t*>(v.data());
      return DiffCall{base + k.a, k.aStep, base + k.b, k.bStep, base + k.d, k.dStep, k.roi, k.value, k.fvalue};
    };
    ASSERT_EQ(e.call(call(buf)), oruStatusOk);
    e.ref(call(ref));
    // The whole buffer is compared, so writes outside the ROI also show up as differences.
    EXPECT_EQ(std::memcmp(buf.data(), ref.data(), buf.size() * 4), 0);
  }
}

TEST(AbsDiffValues, ConstantsAreClamped) {
  const Oru8u s8[4] = {0, 5, 200, 255};
  Oru8u d8[4];
  // -5 clamps to 0, so |src - 0| reproduces the source.
  ASSERT_EQ(oruiAbsDiffC_8u_C1R(s8, 4, d8, 4, RoiSize{4, 1}, -5), oruStatusOk);
  EXPECT_EQ(std::memcmp(d8, s8, 4), 0);  // |src - 0|
  // 300 clamps to 255, so each result is 255 - src; for example 5 gives 250.
  ASSERT_EQ(oruiAbsDiffC_8u_C1R(s8, 4, d8, 4, RoiSize{4, 1}, 300), oruStatusOk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d8[i], 255 - s8[i]);
  const Oru16u s16[3] = {0, 1000, 65535};
  Oru16u d16[3];
  // 70000 clamps to 65535; INT_MIN below clamps to 0 and reproduces the source.
  ASSERT_EQ(oruiAbsDiffC_16u_C1R(s16, 6, d16, 6, RoiSize{3, 1}, 70000), oruStatusOk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d16[i], 65535 - s16[i]);
  ASSERT_EQ(oruiAbsDiffC_16u_C1R(s16, 6, d16, 6, RoiSize{3, 1}, INT_MIN), oruStatusOk);
  EXPECT_EQ(std::memcmp(d16, s16, 6), 0);
}

TEST(AbsDiffValues, FloatSignBitCleared) {
  const float src = -0.0f;
  // dst starts at -1.0, so a call that writes nothing cannot pass the check for +0.0.
  float dst = -1.0f;
  ASSERT_EQ(oruiAbsDiffC_32f_C1R(&src, 4, &dst, 4, RoiSize{1, 1}, 0.0f), oruStatusOk);
  EXPECT_EQ(arithref::ld<uint32_t>(&dst), 0u);  // +0.0
  // A NaN difference stays the same NaN with its sign bit cleared.
  const uint32_t negNan = 0xffc01234u;
  // ld reinterprets the stored bits as a float, so the NaN's exact bit pattern reaches the call.
  const float a = arithref::ld<float>(&negNan), b = 1.0f;
  ASSERT_EQ(oruiAbsDiff_32f_C1R(&a, 4, &b, 4, &dst, 4, RoiSize{1, 1}), oruStatusOk);
  EXPECT_EQ(arithref::ld<uint32_t>(&dst), 0x7fc01234u);
}

}  // namespace
