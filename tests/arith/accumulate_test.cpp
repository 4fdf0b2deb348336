// Accumulators against the scalar reference: every entry at widths 1..70, packed and
// padded/misaligned; overlapping source and accumulator; argument-check order; the
// rounding and mask rules at chosen values.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "arith/arith_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

using arithref::Acc;
using arithref::AccCall;
using orutest::GuardedImage;

namespace {

// op selects the reference formula, masked adds a mask argument, and call runs the library entry
// with arguments unpacked from an AccCall.
struct AccEntry {
  const char* name;
  Acc op;
  bool masked;
  int srcSize;  // 1: 8u, 2: 16u, 4: 32f
  OruStatus (*call)(const AccCall&);
  // Only Product and Blend read s2; for the other entries the tests pass null and step 0.
  bool twoSources() const { return op == Acc::Product || op == Acc::Blend; }
};

// The accumulator is always Oru32f. Only the source type varies, and masks are 8u.
#define SRC(TS, p) static_cast<const TS*>(p)
#define MSK(p) static_cast<const Oru8u*>(p)
#define ACC(p) static_cast<Oru32f*>(p)
// Each macro builds a lambda with one family's argument order. A masked form puts the mask between
// the sources and the accumulator, and the weighted forms add alpha last.
#define E1(fn, TS) [](const AccCall& c) { return fn(SRC(TS, c.s1), c.s1Step, ACC(c.acc), c.accStep, c.roi); }
#define E1M(fn, TS)                                                                                    \
  [](const AccCall& c) {                                                                               \
    return fn(SRC(TS, c.s1), c.s1Step, MSK(c.mask), c.maskStep, ACC(c.acc), c.accStep, c.roi);        \
  }
#define E2(fn, TS)                                                                                     \
  [](const AccCall& c) {                                                                               \
    return fn(SRC(TS, c.s1), c.s1Step, SRC(TS, c.s2), c.s2Step, ACC(c.acc), c.accStep, c.roi);        \
  }
#define E2M(fn, TS)                                                                                    \
  [](const AccCall& c) {                                                                               \
    return fn(SRC(TS, c.s1), c.s1Step, SRC(TS, c.s2), c.s2Step, MSK(c.mask), c.maskStep, ACC(c.acc), \
              c.accStep, c.roi);                                                                       \
  }
#define EW(fn, TS) \
  [](const AccCall& c) { return fn(SRC(TS, c.s1), c.s1Step, ACC(c.acc), c.accStep, c.roi, c.alpha); }
#define EWM(fn, TS)                                                                                           \
  [](const AccCall& c) {                                                                                      \
    return fn(SRC(TS, c.s1), c.s1Step, MSK(c.mask), c.maskStep, ACC(c.acc), c.accStep, c.roi, c.alpha);      \
  }

// Every entry is single-channel.
const AccEntry kEntries[] = {
    {"Add_8u32f_C1IR", Acc::Add, false, 1, E1(oruiAdd_8u32f_C1IR, Oru8u)},
    {"Add_8u32f_C1IMR", Acc::Add, true, 1, E1M(oruiAdd_8u32f_C1IMR, Oru8u)},
    {"Add_16u32f_C1IR", Acc::Add, false, 2, E1(oruiAdd_16u32f_C1IR, Oru16u)},
    {"Add_16u32f_C1IMR", Acc::Add, true, 2, E1M(oruiAdd_16u32f_C1IMR, Oru16u)},
    {"Add_32f_C1IMR", Acc::Add, true, 4, E1M(oruiAdd_32f_C1IMR, Oru32f)},
    {"AddSquare_8u32f_C1IR", Acc::Square, false, 1, E1(oruiAddSquare_8u32f_C1IR, Oru8u)},
    {"AddSquare_8u32f_C1IMR", Acc::Square, true, 1, E1M(oruiAddSquare_8u32f_C1IMR, Oru8u)},
    {"AddSquare_16u32f_C1IR", Acc::Square, false, 2, E1(oruiAddSquare_16u32f_C1IR, Oru16u)},
    {"AddSquare_16u32f_C1IMR", Acc::Square, true, 2, E1M(oruiAddSquare_16u32f_C1IMR, Oru16u)},
    {"AddSquare_32f_C1IR", Acc::Square, false, 4, E1(oruiAddSquare_32f_C1IR, Oru32f)},
    {"AddSquare_32f_C1IMR", Acc::Square, true, 4, E1M(oruiAddSquare_32f_C1IMR, Oru32f)},
    {"AddProduct_8u32f_C1IR", Acc::Product, false, 1, E2(oruiAddProduct_8u32f_C1IR, Oru8u)},
    {"AddProduct_8u32f_C1IMR", Acc::Product, true, 1, E2M(oruiAddProduct_8u32f_C1IMR, Oru8u)},
    {"AddProduct_16u32f_C1IR", Acc::Product, false, 2, E2(oruiAddProduct_16u32f_C1IR, Oru16u)},
    {"AddProduct_16u32f_C1IMR", Acc::Product, true, 2, E2M(oruiAddProduct_16u32f_C1IMR, Oru16u)},
    {"AddProduct_32f_C1IR", Acc::Product, false, 4, E2(oruiAddProduct_32f_C1IR, Oru32f)},
    {"AddProduct_32f_C1IMR", Acc::Product, true, 4, E2M(oruiAddProduct_32f_C1IMR, Oru32f)},
    {"AddWeighted_8u32f_C1IR", Acc::Weighted, false, 1, EW(oruiAddWeighted_8u32f_C1IR, Oru8u)},
    {"AddWeighted_8u32f_C1IMR", Acc::Weighted, true, 1, EWM(oruiAddWeighted_8u32f_C1IMR, Oru8u)},
    {"AddWeighted_16u32f_C1IR", Acc::Weighted, false, 2, EW(oruiAddWeighted_16u32f_C1IR, Oru16u)},
    {"AddWeighted_16u32f_C1IMR", Acc::Weighted, true, 2, EWM(oruiAddWeighted_16u32f_C1IMR, Oru16u)},
    {"AddWeighted_32f_C1IR", Acc::Weighted, false, 4, EW(oruiAddWeighted_32f_C1IR, Oru32f)},
    {"AddWeighted_32f_C1IMR", Acc::Weighted, true, 4, EWM(oruiAddWeighted_32f_C1IMR, Oru32f)},
    {"AddWeighted_32f_C1R", Acc::Blend, false, 4,
     [](const AccCall& c) {
       // AddWeighted_32f_C1R is the only Blend entry: two float sources and alpha, spelt out here
       // because no macro has that argument list.
       return oruiAddWeighted_32f_C1R(SRC(Oru32f, c.s1), c.s1Step, SRC(Oru32f, c.s2), c.s2Step, ACC(c.acc),
                                      c.accStep, c.roi, c.alpha);
     }},
};

void PrintTo(const AccEntry& e, std::ostream* os) { *os << e.name; }

// Throws for an unknown name, so a misspelt overlap case fails instead of picking another entry.
const AccEntry& entry(const std::string& name) {
  for (const auto& e : kEntries)
    if (name == e.name) return e;
  throw std::invalid_argument(name);
}

// Compares two accumulators element by element; reports the first difference.
::testing::AssertionResult sameAccumulator(const GuardedImage<float>& got, const GuardedImage<float>& want) {
  // Walks got's size, so both images must be built with the same width and height. The first
  // differing element is reported with its value also in hexfloat.
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (!arithref::sameFloat(got.at(x, y), want.at(x, y)))
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << got.at(x, y) << " (bits "
                                             << std::hexfloat << got.at(x, y) << "), expected " << want.at(x, y);
  return ::testing::AssertionSuccess();
}

class AccumulatorEntry : public ::testing::TestWithParam<AccEntry> {};

// Packed images (walked as one long row) and padded, misaligned ones at every width up
// to 70, so every tail length of the 8- and 16-element blocks is met.
TEST_P(AccumulatorEntry, MatchesReferenceAtAllWidthsAndLayouts) {
  const AccEntry& e = GetParam();
  const int ss = e.srcSize;
  std::mt19937 rng(1234);
  struct Layout {
    int srcPad, srcMis, maskPad, maskMis, accPad, accMis, height;
  };
  // The second layout gives the sources 3 * ss bytes of padding and a misalignment of one element.
  // The mask is padded by 5 and shifted by 1, and the accumulator is padded by 8 and shifted by 4.
  const Layout layouts[] = {{0, 0, 0, 0, 0, 0, 3}, {3 * ss, ss, 5, 1, 8, 4, 4}};
  for (const Layout& l : layouts)
    for (int w = 1; w <= 70; ++w) {
      SCOPED_TRACE("width " + std::to_string(w) + (l.srcPad ? ", padded" : ", packed"));
      const int h = l.height;
      GuardedImage<uint8_t> s1 = arithref::randomImage(ss, w, h, l.srcPad, l.srcMis, rng);
      // s2 gets ss more padding than s1, so the two sources have different steps.
      GuardedImage<uint8_t> s2 = arithref::randomImage(ss, w, h, l.srcPad + ss, 0, rng);
      GuardedImage<uint8_t> mask(w, h, 1, l.maskPad, l.maskMis);
      // About half the mask entries are zero. The others range over 1..255, so mask values other
      // than 1 are exercised.
      mask.fill([&] { return rng() % 2 ? uint8_t(0) : uint8_t(1 + rng() % 255); });
      GuardedImage<float> acc(w, h, 1, l.accPad, l.accMis), want(w, h, 1, l.accPad, l.accMis);
      acc.fill([&] { return arithref::randomFloat(rng); });
      // want starts as a copy of the w * 4 data bytes of each accumulator row, and its padding
      // stays as constructed.
      for (int y = 0; y < h; ++y) std::memcpy(want.row(y), acc.row(y), size_t(w) * 4);
      // alpha ranges over [-0.5, 1.5] in steps of 0.001, so weights outside [0, 1] are included.
      const float alpha = float(rng() % 2001) / 1000.0f - 0.5f;

      // s2 and the mask stay null with step 0 unless the entry reads them.
      AccCall c{s1.data(), s1.step(), nullptr, 0, nullptr, 0, acc.data(), acc.step(), acc.roi(), alpha};
      if (e.twoSources()) c.s2 = s2.data(), c.s2Step = s2.step();
      if (e.masked) c.mask = mask.data(), c.maskStep = mask.step();
      // r differs from c only in the accumulator, so the reference reads the same sources and mask
      // but updates want.
      AccCall r = c;
      r.acc = want.data();
      arithref::accumulateRef(e.op, e.masked, ss, r);

      ASSERT_EQ(e.call(c), oruStatusOk);
      ASSERT_TRUE(sameAccumulator(acc, want));
      EXPECT_GUARDS(acc);
      EXPECT_GUARDS(s1);
    }
}

// Status order: pointers, size, then the step table of the entry's source type.
TEST_P(AccumulatorEntry, ArgumentCheckOrder) {
  const AccEntry& e = GetParam();
  const int ss = e.srcSize;
  // Buffers hold 8 elements in one row, matching the RoiSize{8, 1} in good.
  GuardedImage<uint8_t> s1(8 * ss, 1), s2(8 * ss, 1), mask(8, 1);
  GuardedImage<float> acc(8, 1);
  // Height 1: steps above the row need no memory of their own.
  const AccCall good{s1.data(), 10 * ss, e.twoSources() ? s2.data() : nullptr, 10 * ss,
                     e.masked ? mask.data() : nullptr, 11, acc.data(), 40, RoiSize{8, 1}, 0.5f};
  using Case = orutest::ArgCase<AccCall>;
  // With ss == 2 a source step that is not a multiple is reported before an accumulator size
  // error; with ss == 4 the size error, BadStep, wins.
  const OruStatus srcMultipleFirst = ss == 2 ? oruStatusStepNotMultiple : oruStatusBadStep;
  std::vector<Case> cases = {
      {"null source", [](AccCall& a) { a.s1 = nullptr; }, oruStatusNullPointer},
      {"null accumulator", [](AccCall& a) { a.acc = nullptr; }, oruStatusNullPointer},
      {"null pointer before zero width", [](AccCall& a) { a.acc = nullptr, a.roi.width = 0; }, oruStatusNullPointer},
      {"zero width", [](AccCall& a) { a.roi.width = 0; }, oruStatusBadSize},
      {"negative height", [](AccCall& a) { a.roi.height = -1; }, oruStatusBadSize},
      {"source step one byte short", [ss](AccCall& a) { a.s1Step = 8 * ss - 1; }, oruStatusBadStep},
      {"negative source step", [](AccCall& a) { a.s1Step = -a.s1Step; }, oruStatusBadStep},
      {"accumulator step short", [](AccCall& a) { a.accStep = 31; }, oruStatusBadStep},
      {"accumulator step not a multiple of 4", [](AccCall& a) { a.accStep = 34; }, oruStatusStepNotMultiple},
      {"width 2^29 with small steps (64-bit products)", [](AccCall& a) { a.roi.width = 0x20000000; },
       oruStatusBadStep},
  };
  if (e.twoSources()) {
    cases.push_back({"null second source", [](AccCall& a) { a.s2 = nullptr; }, oruStatusNullPointer});
    cases.push_back({"second source step short", [ss](AccCall& a) { a.s2Step = 8 * ss - 1; }, oruStatusBadStep});
  }
  if (e.masked) {
    cases.push_back({"null mask", [](AccCall& a) { a.mask = nullptr; }, oruStatusNullPointer});
    cases.push_back({"mask step short", [](AccCall& a) { a.maskStep = 7; }, oruStatusBadStep});
    // Mask steps have no multiple rule, so 9 passes.
    cases.push_back({"odd mask step accepted", [](AccCall& a) { a.maskStep = 9; }, oruStatusOk});
    // A short mask step is reported before the accumulator's multiple error.
    cases.push_back({"mask size before accumulator multiple", [](AccCall& a) { a.maskStep = 7, a.accStep = 34; },
                     oruStatusBadStep});
  }
  if (ss == 1) {
    // 8-bit sources have no multiple rule, so a step of 9 against an 8-byte row passes.
    cases.push_back({"odd 8-bit source step accepted", [](AccCall& a) { a.s1Step = 9; }, oruStatusOk});
  } else {
    cases.push_back({"source step not a multiple", [ss](AccCall& a) { a.s1Step = 8 * ss + 1; },
                     oruStatusStepNotMultiple});
    // 16-bit sources finish their checks first; float entries test all sizes first.
    cases.push_back({"source multiple vs accumulator size", [ss](AccCall& a) { a.s1Step = 8 * ss + 1, a.accStep = 31; },
                     srcMultipleFirst});
    if (e.masked)
      cases.push_back({"source multiple vs mask size", [ss](AccCall& a) { a.s1Step = 8 * ss + 1, a.maskStep = 7; },
                       srcMultipleFirst});
    if (e.twoSources())
      cases.push_back({"second source step not a multiple", [ss](AccCall& a) { a.s2Step = 8 * ss + 1; },
                       oruStatusStepNotMultiple});
  }
  orutest::expectCheckOrder(good, e.call, cases, {orutest::watch(acc)});
}

INSTANTIATE_TEST_SUITE_P(Arith, AccumulatorEntry, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<AccEntry>& i) { return std::string(i.param.name); });

// When a source or the mask shares bytes with the accumulator, elements are handled one
// after the other: an element already updated is read back by a later one. Offsets are
// bytes into one buffer; the reference runs the same call on a copy.
TEST(AccumulatorOverlap, ElementByElementOrder) {
  struct Case {
    const char* what;
    const char* entry;
    int s1, s2, mask, acc;  // byte offsets (s2 / mask unused when the entry has none)
    int s1Step, s2Step, maskStep, accStep;
    RoiSize roi;
  };
  // In the first case the accumulator starts 4 bytes after the source with the same 148-byte step.
  // Accumulator element x is therefore source element x + 1, and its update must be seen when
  // element x + 1 is read. The mask sits apart at byte 3500.
  const Case cases[] = {
      {"float source one element behind", "Add_32f_C1IMR", 0, 0, 3500, 4, 148, 0, 37, 148, {37, 3}},
      {"float source one element ahead", "AddWeighted_32f_C1IR", 4, 0, 0, 0, 148, 0, 0, 148, {37, 3}},
      {"8-bit source inside the accumulator", "Add_8u32f_C1IR", 5, 0, 0, 0, 37, 0, 0, 148, {37, 3}},
      {"8-bit source at the accumulator's address", "AddWeighted_8u32f_C1IR", 0, 0, 0, 0, 148, 0, 0, 148, {37, 3}},
      {"16-bit source in the next accumulator row, mask inside", "AddSquare_16u32f_C1IMR", 150, 0, 20, 0, 80, 0,
       40, 148, {37, 3}},
      {"mask inside the accumulator", "AddWeighted_8u32f_C1IMR", 3000, 0, 10, 0, 40, 0, 37, 148, {37, 3}},
      {"destination one element ahead of the first source", "AddWeighted_32f_C1R", 0, 2000, 0, 4, 148, 148, 0,
       148, {37, 3}},
      {"destination is the second source", "AddWeighted_32f_C1R", 2000, 0, 0, 0, 148, 148, 0, 148, {37, 3}},
      {"accumulator is both sources", "AddProduct_32f_C1IR", 0, 0, 0, 0, 148, 148, 0, 148, {37, 3}},
      {"rows of different steps crossing", "AddProduct_16u32f_C1IR", 8, 3000, 0, 0, 100, 74, 0, 160, {37, 4}},
      {"accumulator one row and one element after the source", "AddSquare_32f_C1IR", 0, 0, 0, 156, 152, 0, 0,
       152, {37, 3}},
  };
  std::mt19937 rng(99);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const AccEntry& e = entry(k.entry);
    std::vector<float> buf(1024), ref;
    // Every case starts from fresh values in [-4, 4]; the integer-source entries read the same
    // bytes as arbitrary integers.
    for (float& v : buf) v = float(int(rng() % 8001) - 4000) / 1000.0f;
    ref = buf;
    auto call = [&](std::vector<float>& b) {
      auto* base = reinterpret_cast<uint8_t*>(b.data());
      return AccCall{base + k.s1, k.s1Step, e.twoSources() ? base + k.s2 : nullptr, k.s2Step,
                     e.masked ? base + k.mask : nullptr, k.maskStep, base + k.acc, k.accStep, k.roi, 0.375f};
    };
    ASSERT_EQ(e.call(call(buf)), oruStatusOk);
    // The reference runs on the copy with identical offsets, so both buffers must end up byte for
    // byte equal.
    arithref::accumulateRef(e.op, e.masked, e.srcSize, call(ref));
    EXPECT_EQ(std::memcmp(buf.data(), ref.data(), buf.size() * 4), 0);
  }
}

// Single rounding with fma where unmasked, the product rounded first where masked.
TEST(AccumulatorValues, SquareRounding) {
  const Oru16u src = 4097;  // 4097^2 = 16785409 needs 25 bits
  const Oru8u on = 1;
  // Between 2^24 and 2^25 floats are 2 apart. So 16785409.5 rounds up to 16785410, while 16785409
  // alone is a tie that goes to the even 16785408.
  float acc = 0.5f;
  ASSERT_EQ(oruiAddSquare_16u32f_C1IR(&src, 2, &acc, 4, RoiSize{1, 1}), oruStatusOk);
  EXPECT_EQ(acc, 16785410.0f);  // 16785409.5 rounded once
  acc = 0.5f;
  ASSERT_EQ(oruiAddSquare_16u32f_C1IMR(&src, 2, &on, 1, &acc, 4, RoiSize{1, 1}), oruStatusOk);
  EXPECT_EQ(acc, 16785408.0f);  // 16785409 -> 16785408, then + 0.5 -> 16785408
}

// A zero mask leaves every accumulator value unchanged. The masked sums add +0 there,
// so a -0 accumulator becomes +0; the running average does not touch it.
TEST(AccumulatorValues, ZeroMask) {
  const float start[4] = {1.5f, -3e-39f, -0.0f, INFINITY};
  const uint8_t zeros[4] = {0, 0, 0, 0};
  const float src[4] = {7.0f, NAN, 2.0f, -INFINITY};
  for (const AccEntry& e : kEntries) {
    if (!e.masked) continue;
    SCOPED_TRACE(e.name);
    float acc[4];
    std::memcpy(acc, start, sizeof acc);
    // src doubles as both sources. Its NaN and -INFINITY would show through any write. The mask is
    // all zeros, and steps of 16 and 4 cover one row of 4 elements.
    const AccCall c{src, 16, src, 16, zeros, 4, acc, 16, RoiSize{4, 1}, 0.5f};
    ASSERT_EQ(e.call(c), oruStatusOk);
    EXPECT_EQ(acc[0], 1.5f);
    EXPECT_EQ(acc[1], -3e-39f);
    EXPECT_EQ(acc[3], INFINITY);
    // -0 plus the +0 added by a masked sum gives +0, so only the weighted entries keep the sign
    // bit.
    EXPECT_EQ(std::signbit(acc[2]), e.op == Acc::Weighted);
  }
}

TEST(AccumulatorValues, RunningAverageEndpoints) {
  const float src[3] = {2.5f, -7.0f, 1e-8f};
  float acc[3] = {1.0f, 100.0f, 1.0f};
  // An alpha of 0 must leave every accumulator value bit for bit, even next to the tiny source
  // 1e-8.
  ASSERT_EQ(oruiAddWeighted_32f_C1IR(src, 12, acc, 12, RoiSize{3, 1}, 0.0f), oruStatusOk);
  EXPECT_EQ(acc[0], 1.0f);
  EXPECT_EQ(acc[1], 100.0f);
  EXPECT_EQ(acc[2], 1.0f);
  ASSERT_EQ(oruiAddWeighted_32f_C1IR(src, 12, acc, 12, RoiSize{3, 1}, 1.0f), oruStatusOk);
  EXPECT_EQ(acc[0], 2.5f);  // src - acc exact: the source is copied
  EXPECT_EQ(acc[1], -7.0f);
  EXPECT_EQ(acc[2], 0.0f);  // 1e-8 - 1 rounds to -1: the copy is not exact
}

}  // namespace
