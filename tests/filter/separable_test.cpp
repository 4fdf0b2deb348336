// Separable filter: every member against the scalar reference over awkward shapes,
// every border and kernel length 1..9, plus queries, Init, check order and the
// floating-point environment.
#include <gtest/gtest.h>
#include <orucv.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "filter/separable_ref.hpp"
#include "support/check_order.hpp"
#include "support/guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace orutest;
using sepref::Kernels;

namespace {

// Member pairs a filter's 32-bit-size entry point with its _L entry point so one test body can
// drive either. BV is the border value type: single-channel filters take it by value,
// multi-channel ones as a pointer to C values.
template <class TS, class TD, int C>
struct Member {
  using BV = std::conditional_t<C == 1, TS, const TS*>;
  const char* name;
  OruStatus (*f32)(const TS*, int32_t, TD*, int32_t, RoiSize, BorderType, BV, const SeparableFilterSpec*, Oru8u*);
  OruStatus (*fL)(const TS*, int64_t, TD*, int64_t, RoiSizeL, BorderType, BV, const SeparableFilterSpec*, Oru8u*);

  OruStatus operator()(bool L, const TS* src, int64_t ss, TD* dst, int64_t ds, int64_t w, int64_t h, unsigned border,
                       const TS* bval, const SeparableFilterSpec* spec, uint8_t* buf) const {
    BV bv;
    // For C == 1 a null bval becomes zero; for more channels the pointer goes through unchanged,
    // null included.
    if constexpr (C == 1) bv = bval ? *bval : TS(0); else bv = bval;
    if (L) return fL(src, ss, dst, ds, RoiSizeL{w, h}, border, bv, spec, buf);
    // Steps and sizes are narrowed to int32_t here, so values beyond 32 bits only reach the filter
    // through the _L branch.
    return f32(src, int32_t(ss), dst, int32_t(ds), RoiSize{int32_t(w), int32_t(h)}, border, bv, spec, buf);
  }
};
// For example MEMBER(8u, Oru8u, Oru8u, 3) yields the name "8u_C3R" with oruiFilterSeparable_8u_C3R
// and oruiFilterSeparable_8u_C3R_L.
#define MEMBER(t, TS, TD, C) \
  Member<TS, TD, C> { #t "_C" #C "R", oruiFilterSeparable_##t##_C##C##R, oruiFilterSeparable_##t##_C##C##R_L }

template <class T>
DataType dataTypeOf() {
  // Any type other than 8u, 16u or 16s maps to 32f.
  if constexpr (std::is_same_v<T, uint8_t>) return oruType8u;
  else if constexpr (std::is_same_v<T, uint16_t>) return oruType16u;
  else if constexpr (std::is_same_v<T, int16_t>) return oruType16s;
  else return oruType32f;
}

Kernels randomKernels(std::mt19937& rng, bool integer, int kw, int kh) {
  Kernels k;
  k.integer = integer;
  if (integer) {
    // Mostly small taps; every fourth kernel spans the 16-bit range, so products and
    // sums leave float's exact integers and the order of rounding shows.
    const bool wide = rng() % 4 == 0;
    // Small taps lie in -6..9.
    std::uniform_int_distribution<int> tap(wide ? -32768 : -6, wide ? 32767 : 9);
    for (int i = 0; i < kw; ++i) k.rowI.push_back(int16_t(tap(rng)));
    for (int j = 0; j < kh; ++j) k.colI.push_back(int16_t(tap(rng)));
    // The divisor scales each of the two passes (the reference multiplies both the row result and
    // each column tap by 1/divisor), so the whole filter is scaled by 1/divisor^2; negative
    // divisors flip the sign of each pass.
    const int divisors[] = {1, 2, 3, 7, 16, 45, -5, 1000};
    const int wideDivisors[] = {30000, -20000, 4096, 77777};
    k.divisor = wide ? wideDivisors[rng() % 4] : divisors[rng() % 8];
  } else {
    // Float taps are uniform in [-1, 1) and carry no divisor.
    std::uniform_real_distribution<float> tap(-1.0f, 1.0f);
    for (int i = 0; i < kw; ++i) k.rowF.push_back(tap(rng));
    for (int j = 0; j < kh; ++j) k.colF.push_back(tap(rng));
  }
  return k;
}

// A spec built where the test wants it (off by `misalign` bytes from an aligned block).
struct Spec {
  // bytes owns the storage and ptr points misalign bytes into it; copying a Spec would leave the
  // copy's ptr aimed at the original's bytes, so a Spec is only used in place.
  std::vector<uint8_t> bytes;
  SeparableFilterSpec* ptr = nullptr;
  Spec(const Kernels& k, DataType dt, int C, int misalign = 0) {
    int32_t size = 0;
    const RoiSize ks{k.kw(), k.kh()};
    // The spec size is queried by kernel type (16s for integer kernels, 32f for float ones), not
    // by pixel type.
    EXPECT_EQ(oruiFilterSeparableGetSpecSize(ks, k.integer ? oruType16s : oruType32f, C, &size), 0);
    bytes.resize(size_t(size) + misalign);
    ptr = reinterpret_cast<SeparableFilterSpec*>(bytes.data() + misalign);
    const OruStatus st = k.integer ? oruiFilterSeparableInit_16s(k.rowI.data(), k.colI.data(), ks, k.divisor, 77, dt, C, ptr)
                                   : oruiFilterSeparableInit_32f(k.rowF.data(), k.colF.data(), ks, dt, C, ptr);
    EXPECT_EQ(st, 0);
  }
};

// A work buffer of exactly the queried size, starting `misalign` bytes into its block
// and ending at the block's end (an over-run is caught by the sanitizers).
std::vector<uint8_t> buffer(int w, const Kernels& k, DataType dt, int C, int misalign = 0) {
  int32_t size = 0;
  EXPECT_EQ(oruiFilterSeparableGetBufferSize(RoiSize{w, 1}, RoiSize{k.kw(), k.kh()}, dt,
                                             k.integer ? oruType16s : oruType32f, C, &size),
            0);
  // The vector carries misalign extra bytes; callers offset the data pointer by the same amount,
  // so the usable region is exactly the queried size.
  return std::vector<uint8_t>(size_t(size) + misalign);
}

template <class TD>
void expectSame(const std::vector<TD>& want, const GuardedImage<TD>& got, int C) {
  // want is packed W * C values per row, while got is read through row(y), which follows the
  // image's own step.
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width() * C; ++x) {
      const TD a = want[size_t(y) * got.width() * C + x], b = got.row(y)[x];
      if (std::memcmp(&a, &b, sizeof(TD)) != 0) {
        // Only the first mismatch is reported, then the check returns, so a broken filter gives
        // one line instead of thousands.
        ADD_FAILURE() << "pixel (" << x / C << ", " << y << ") channel " << x % C << ": want " << +a << " got " << +b;
        return;
      }
    }
}

// The low nibble picks the border type as the reference reads it (1 clamps to the edge, 6 reads
// the border value, others reflect). The high nibble marks the top (0x10), bottom (0x20), left
// (0x40) and right (0x80) as readable memory; 0xA6, for example, is the constant border with
// bottom and right in memory.
constexpr unsigned kBorders[] = {1, 3, 6, 240, 0x36, 0x41, 0x83, 0x53, 0xA6, 0xF1, 0x96, 0x23};

// One call against the reference. Borders with memory flags get a ROI cut out of a
// larger image; the others a tight image, so any read outside the ROI is caught.
template <class TS, class TD, int C>
void checkOne(const Member<TS, TD, C>& m, bool L, std::mt19937& rng, int W, int H, unsigned border,
              const Kernels& k, int misalign = 0) {
  SCOPED_TRACE(::testing::Message() << m.name << (L ? "_L" : "") << " W=" << W << " H=" << H << " border=0x"
                                    << std::hex << border << std::dec << " k=" << k.kw() << "x" << k.kh()
                                    << (k.integer ? " int d=" : " float") << (k.integer ? k.divisor : 0));
  // Kernels of length up to 9 reach at most 4 pixels past an edge, and a first mirror reflection
  // stays within that reach, so a margin of 5 covers every read the reference makes; borders
  // without flags get no margin.
  const int margin = (border & 0xF0) ? 5 : 0;
  GuardedImage<TS> src(W + 2 * margin, H + 2 * margin, C, int(sizeof(TS)) * (misalign % 3),
                       int(sizeof(TS)) * (misalign % 7));
  fillRandom(src, rng);
  GuardedImage<TD> dst(W, H, C, int(sizeof(TD)) * (misalign % 2), int(sizeof(TD)) * (misalign % 5));
  // Four border values cover every channel count used, and a single-channel member takes bval[0].
  TS bval[4];
  RandomValues<TS> gen{rng};
  for (auto& v : bval) v = gen();
  const DataType dt = dataTypeOf<TS>();
  // The same misalign shifts the image layouts, the spec offset (mod 8) and the buffer offset (mod
  // 13), so one test mixes several alignments.
  Spec spec(k, dt, C, misalign % 8);
  std::vector<uint8_t> buf = buffer(W, k, dt, C, misalign % 13);
  // The ROI starts inside the margin, so flagged sides read real pixels from the frame.
  const TS* roi = &src.at(margin, margin);
  ASSERT_EQ(m(L, roi, src.step(), dst.data(), dst.step(), W, H, border, bval, spec.ptr, buf.data() + misalign % 13), 0);
  // The reference reads through the same pointer and step, so the pixels it takes from memory are
  // the ones the filter may take.
  expectSame(sepref::filter<TS, TD>(roi, src.step(), W, H, C, border, bval, k), dst, C);
  EXPECT_GUARDS(dst);
}

// Widths 1..70 (around every vector width), heights 1..9, all borders, kernel sizes
// 1..9 and both spec kinds where the pixel type takes them.
template <class TS, class TD, int C>
void sweep(const Member<TS, TD, C>& m, unsigned seed) {
  std::mt19937 rng(seed);
  // 8u takes both kernel kinds, 16s only integer and 16u and 32f only float, as
  // SpecKindAgainstPixelType pins down.
  const bool takesInt = std::is_same_v<TS, uint8_t> || std::is_same_v<TS, int16_t>;
  const bool takesFloat = !std::is_same_v<TS, int16_t>;
  for (int W = 1; W <= 70; ++W) {
    // Worked for W = 1: H = 6, border kBorders[1] = 3, kw = 1 + 7 % 9 = 8 and kh = 1 + 7 % 9 = 8.
    const int H = 1 + (W * 5) % 9;
    const unsigned border = kBorders[W % std::size(kBorders)];
    const int kw = 1 + (W * 7) % 9, kh = 1 + (W * 4 + 3) % 9;
    // A type taking both kinds uses a float kernel every third width; even widths go through the
    // _L entry point.
    const bool integer = takesInt && (!takesFloat || W % 3 != 0);
    checkOne(m, W % 2 == 0, rng, W, H, border, randomKernels(rng, integer, kw, kh), W);
    // The sweep stops at the first failure, so one bad shape does not bury the log.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SeparableFilter, MatchesReference8u) {
  sweep(MEMBER(8u, Oru8u, Oru8u, 1), 1);
  sweep(MEMBER(8u, Oru8u, Oru8u, 3), 2);
  sweep(MEMBER(8u, Oru8u, Oru8u, 4), 3);
  sweep(MEMBER(8u16s, Oru8u, Oru16s, 1), 4);
  sweep(MEMBER(8u16s, Oru8u, Oru16s, 3), 5);
  sweep(MEMBER(8u16s, Oru8u, Oru16s, 4), 6);
}

TEST(SeparableFilter, MatchesReference16s16u) {
  sweep(MEMBER(16s, Oru16s, Oru16s, 1), 7);
  sweep(MEMBER(16s, Oru16s, Oru16s, 3), 8);
  sweep(MEMBER(16s, Oru16s, Oru16s, 4), 9);
  sweep(MEMBER(16u, Oru16u, Oru16u, 1), 10);
  sweep(MEMBER(16u, Oru16u, Oru16u, 3), 11);
  sweep(MEMBER(16u, Oru16u, Oru16u, 4), 12);
}

TEST(SeparableFilter, MatchesReference32f) {
  sweep(MEMBER(32f, Oru32f, Oru32f, 1), 13);
  sweep(MEMBER(32f, Oru32f, Oru32f, 3), 14);
  sweep(MEMBER(32f, Oru32f, Oru32f, 4), 15);
}

// Every accepted border (each type with each flag combination, and 240) with every
// kernel shape on ROIs narrower and shorter than the kernel's reach: repeated mirror
// reflection, reflections landing on an in-memory side.
TEST(SeparableFilter, AllBordersAndKernelLengthsOnSmallRois) {
  std::mt19937 rng(99);
  const auto m8 = MEMBER(8u, Oru8u, Oru8u, 1);
  const auto m32 = MEMBER(32f, Oru32f, Oru32f, 3);
  // 240 plus each of the three types with each of the 16 flag combinations gives 49 borders.
  std::vector<unsigned> borders{240};
  for (unsigned type : {1u, 3u, 6u})
    for (unsigned flags = 0; flags < 16; ++flags) borders.push_back(type | flags << 4);
  int i = 0;
  for (unsigned border : borders)
    for (int kw = 1; kw <= 9; ++kw)
      for (int kh : {1, 2, 3, 4, 5, 8, 9})
        for (int size : {1, 2, 3, 10}) {
          // Calls alternate: odd counts use 8u single-channel through the 32-bit form with width
          // size and height 4 - size % 3 (3, 2, 4, 3); even counts use 32f three-channel through
          // _L with width 3 and height size.
          if (++i % 2)
            checkOne(m8, false, rng, size, 4 - size % 3, border, randomKernels(rng, true, kw, kh));
          else
            checkOne(m32, true, rng, 3, size, border, randomKernels(rng, false, kw, kh));
          if (::testing::Test::HasFailure()) return;
        }
}

// Long rows reach the 32-element main loops of both passes with every kernel path;
// 700 multi-channel pixels are filtered in several vertical strips (the last one
// narrow), whose inner edges read real neighbours and outer edges the border.
TEST(SeparableFilter, WideRows) {
  std::mt19937 rng(5);
  // 0x81 is the replicate border with the right side in memory.
  for (unsigned border : {3u, 6u, 240u, 0x81u}) {
    checkOne(MEMBER(8u, Oru8u, Oru8u, 3), false, rng, 700, 6, border, randomKernels(rng, true, 5, 5), 1);
    checkOne(MEMBER(16s, Oru16s, Oru16s, 4), true, rng, 700, 5, border, randomKernels(rng, true, 7, 9), 2);
    checkOne(MEMBER(16u, Oru16u, Oru16u, 4), false, rng, 700, 4, border, randomKernels(rng, false, 4, 8), 3);
    checkOne(MEMBER(8u16s, Oru8u, Oru16s, 3), true, rng, 700, 3, border, randomKernels(rng, false, 9, 2), 4);
  }
  for (int kw : {1, 3, 4, 5, 7})
    for (int kh : {1, 3, 5, 6}) {
      // Odd widths (203, 77, 101) leave partial tails after the wide loops.
      checkOne(MEMBER(8u, Oru8u, Oru8u, 1), false, rng, 203, 7, 3, randomKernels(rng, true, kw, kh), 1);
      checkOne(MEMBER(16s, Oru16s, Oru16s, 4), true, rng, 77, 6, 0x83, randomKernels(rng, true, kw, kh), 2);
      checkOne(MEMBER(16u, Oru16u, Oru16u, 3), false, rng, 101, 5, 6, randomKernels(rng, false, kw, kh), 3);
    }
}

// Semantics pinned without the reference: identity, the binomial blur, anchors.
TEST(SeparableFilter, IdentityBinomialAndAnchors) {
  std::mt19937 rng(3);
  const int W = 37, H = 5;
  GuardedImage<uint8_t> src(W, H);
  fillRandom(src, rng);
  GuardedImage<uint8_t> dst(W, H);
  const auto f = MEMBER(8u, Oru8u, Oru8u, 1);
  // d = -7 checks a negative divisor: (-7)(-7) / (-7)^2 = 1; 32767 is the largest tap int16 holds.
  for (int d : {1, 3, 255, -7, 32767}) {  // {d} / {d} with divisor d copies the source
    Kernels k;
    k.rowI = {int16_t(d)};
    k.colI = {int16_t(d)};
    k.divisor = d;
    Spec spec(k, oruType8u, 1);
    auto buf = buffer(W, k, oruType8u, 1);
    // Border 1 with a null border value: the member turns the null into zero for one channel.
    ASSERT_EQ(f(false, src.data(), src.step(), dst.data(), dst.step(), W, H, 1, nullptr, spec.ptr, buf.data()), 0);
    for (int y = 0; y < H; ++y) EXPECT_EQ(std::memcmp(src.row(y), dst.row(y), W), 0) << "d=" << d;
  }
  // {1,2,1} / {1,2,1}: divisor 4 is the normalised binomial (ties to even), 1 is 16x it, saturated.
  auto at = [&](int x, int y) { return int(src.at(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1))); };
  for (int d : {4, 1}) {
    Kernels k;
    k.rowI = {1, 2, 1};
    k.colI = {1, 2, 1};
    k.divisor = d;
    Spec spec(k, oruType8u, 1);
    auto buf = buffer(W, k, oruType8u, 1);
    ASSERT_EQ(f(false, src.data(), src.step(), dst.data(), dst.step(), W, H, 1, nullptr, spec.ptr, buf.data()), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        int sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += (2 - std::abs(i)) * (2 - std::abs(j)) * at(x + i, y + j);
        // With divisor 4 the weights total 16, and nearbyint rounds ties to even (a sum of 40
        // gives 2.5, stored as 2); with divisor 1 a uniform 255 region sums to 4080 and saturates
        // at 255.
        const int want = d == 4 ? int(std::nearbyint(sum / 16.0)) : std::min(sum, 255);
        ASSERT_EQ(dst.at(x, y), want) << x << "," << y << " d=" << d;
      }
  }
  // A 4x4 kernel reaches one column left and two right, one row up and two down: a
  // single tap at index 3 of each picks S(x + 2, y + 2).
  Kernels k;
  // The anchor is (4 - 1) / 2 = 1, so tap index 3 reads offset 3 - 1 = +2 on each axis.
  k.rowI = {0, 0, 0, 1};
  k.colI = {0, 0, 0, 1};
  Spec spec(k, oruType8u, 1);
  auto buf = buffer(W, k, oruType8u, 1);
  ASSERT_EQ(f(false, src.data(), src.step(), dst.data(), dst.step(), W, H, 1, nullptr, spec.ptr, buf.data()), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(dst.at(x, y), at(x + 2, y + 2)) << x << "," << y;
  // Tap index 0 reads offset -1, so each output is S(x - 1, y - 1), clamped at the edges.
  k.rowI = {1, 0, 0, 0};
  k.colI = {1, 0, 0, 0};
  Spec spec0(k, oruType8u, 1);
  // buf from the 4x4 spec is reused, since the kernel shape and image are unchanged.
  ASSERT_EQ(f(false, src.data(), src.step(), dst.data(), dst.step(), W, H, 1, nullptr, spec0.ptr, buf.data()), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(dst.at(x, y), at(x - 1, y - 1)) << x << "," << y;
}

// A one-row ROI with a constant-0 border and a 3-tap column kernel: c_1 times the row pass.
TEST(SeparableFilter, ConstantZeroBorderOnOneRow) {
  const int W = 9;
  GuardedImage<float> src(W, 1), dst(W, 1);
  for (int x = 0; x < W; ++x) src.at(x, 0) = float(x + 1);
  Kernels k;
  k.integer = false;
  k.rowF = {1.0f, 1.0f, 1.0f};
  // With one row, the rows above and below come from the constant border, whose row pass is the
  // tap sum times 0; only the middle tap 0.5 contributes.
  k.colF = {5.0f, 0.5f, 7.0f};
  Spec spec(k, oruType32f, 1);
  auto buf = buffer(W, k, oruType32f, 1);
  const float zero = 0.0f;
  ASSERT_EQ(oruiFilterSeparable_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), RoiSize{W, 1}, 6, zero,
                                        spec.ptr, buf.data()),
            0);
  for (int x = 0; x < W; ++x) {
    // Worked: x = 0 gives 0 + 1 + 2 = 3, so 1.5; x = 8 gives 8 + 9 + 0 = 17, so 8.5.
    const float row = (x > 0 ? float(x) : 0.0f) + float(x + 1) + (x + 1 < W ? float(x + 2) : 0.0f);
    EXPECT_EQ(dst.at(x, 0), 0.5f * row) << x;
  }
}

// 8u filters use a float spec's kernels; 16s refuses a float spec and 16u/32f an
// integer one (-59), after every other check.
TEST(SeparableFilter, SpecKindAgainstPixelType) {
  std::mt19937 rng(8);
  for (int W : {5, 40}) {
    // 8u members run with float kernels here and still match the reference.
    checkOne(MEMBER(8u, Oru8u, Oru8u, 4), false, rng, W, 4, 3, randomKernels(rng, false, 5, 3));
    checkOne(MEMBER(8u16s, Oru8u, Oru16s, 1), true, rng, W, 4, 1, randomKernels(rng, false, 3, 4));
  }
  Kernels ki = randomKernels(rng, true, 3, 3), kf = randomKernels(rng, false, 3, 3);
  // si is an integer spec built for 16s pixels, sf a float spec built for 16u pixels; each is
  // handed to a pixel type that refuses its kind.
  Spec si(ki, oruType16s, 1), sf(kf, oruType16u, 1);
  GuardedImage<int16_t> s16(8, 2), d16(8, 2);
  GuardedImage<uint16_t> u16(8, 2), du16(8, 2);
  GuardedImage<float> f32(8, 2), df32(8, 2);
  std::vector<uint8_t> buf(4096);
  // The snapshot lets the test show that the refused call wrote nothing to d16.
  const auto before = d16.snapshot();
  EXPECT_EQ(oruiFilterSeparable_16s_C1R(s16.data(), s16.step(), d16.data(), d16.step(), RoiSize{8, 2}, 1, 0, sf.ptr,
                                        buf.data()),
            oruStatusBadDataType);
  EXPECT_TRUE(d16.unchangedSince(before));
  EXPECT_EQ(oruiFilterSeparable_16u_C1R(u16.data(), u16.step(), du16.data(), du16.step(), RoiSize{8, 2}, 1, 0, si.ptr,
                                        buf.data()),
            oruStatusBadDataType);
  EXPECT_EQ(oruiFilterSeparable_32f_C1R_L(f32.data(), f32.step(), df32.data(), df32.step(), RoiSizeL{8, 2}, 1, 0,
                                          si.ptr, buf.data()),
            oruStatusBadDataType);
  // The border check comes first.
  EXPECT_EQ(oruiFilterSeparable_16u_C1R(u16.data(), u16.step(), du16.data(), du16.step(), RoiSize{8, 2}, 2, 0, si.ptr,
                                        buf.data()),
            oruStatusBadBorder);
}

// The call masks denormal-operand exceptions, computes with round-to-nearest whatever
// the caller set, and hands the caller's control word back unchanged.
TEST(SeparableFilter, FloatingPointEnvironment) {
  std::mt19937 rng(4);
  const int W = 21, H = 6;
  GuardedImage<float> src(W, H), want(W, H), got(W, H);
  fillRandom(src, rng);
  // 1e-40 is below float's smallest normal value, so DAZ in the caller's mode would read it as
  // zero.
  src.at(3, 3) = 1e-40f;  // a denormal operand
  Kernels k = randomKernels(rng, false, 5, 3);
  Spec spec(k, oruType32f, 1);
  auto buf = buffer(W, k, oruType32f, 1);
  // The expected output is computed under the test's unchanged environment before the control word
  // is altered.
  ASSERT_EQ(oruiFilterSeparable_32f_C1R(src.data(), src.step(), want.data(), want.step(), RoiSize{W, H}, 3, 0.0f,
                                        spec.ptr, buf.data()),
            0);
  const unsigned saved = _mm_getcsr();
  // Bit 0x0100 is cleared to unmask denormal-operand exceptions, so a call that did not mask them
  // itself would trap on the denormal pixel.
  const unsigned callerMode = (saved & ~0x0100u) | 0x6000u | 0x8040u;  // DE unmasked, toward zero, FTZ, DAZ
  _mm_setcsr(callerMode);
  const OruStatus st = oruiFilterSeparable_32f_C1R(src.data(), src.step(), got.data(), got.step(), RoiSize{W, H}, 3,
                                                   0.0f, spec.ptr, buf.data());
  // The control word is read before the test restores its own, so the check sees exactly what the
  // call left.
  const unsigned after = _mm_getcsr();
  _mm_setcsr(saved);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(after, callerMode);
  // Bitwise equality with the first run shows the caller's rounding and flushing settings did not
  // reach the results.
  for (int y = 0; y < H; ++y) EXPECT_EQ(std::memcmp(want.row(y), got.row(y), W * 4), 0) << y;
}

#ifdef ORUCV_HAVE_OPENCV
// A second opinion: cv::sepFilter2D with float kernels on 32f, replicate and
// reflect-101 borders. OpenCV sums in its own order, so within float rounding.
TEST(SeparableFilter, AgreesWithOpenCV) {
  std::mt19937 rng(12);
  const int W = 67, H = 23;
  GuardedImage<float> src(W, H), dst(W, H);
  fillRandom(src, rng);
  for (auto [kw, kh] : {std::pair{3, 3}, {5, 5}, {7, 3}, {1, 9}}) {
    Kernels k = randomKernels(rng, false, kw, kh);
    Spec spec(k, oruType32f, 1);
    auto buf = buffer(W, k, oruType32f, 1);
    for (auto [border, cvBorder] : {std::pair{1, cv::BORDER_REPLICATE}, {3, cv::BORDER_REFLECT_101}}) {
      ASSERT_EQ(oruiFilterSeparable_32f_C1R(src.data(), src.step(), dst.data(), dst.step(), RoiSize{W, H},
                                            unsigned(border), 0.0f, spec.ptr, buf.data()),
                0);
      // The Mat wraps the test image's memory with its row step.
      cv::Mat s(H, W, CV_32F, src.data(), size_t(src.step())), d;
      // All kernel lengths here are odd, where OpenCV's default centre anchor equals (k - 1) / 2,
      // so both place the kernel alike.
      cv::sepFilter2D(s, d, CV_32F, cv::Mat(1, kw, CV_32F, k.rowF.data()), cv::Mat(1, kh, CV_32F, k.colF.data()),
                      cv::Point(-1, -1), 0, cvBorder);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_NEAR(dst.at(x, y), d.at<float>(y, x), 1e-3f) << x << "," << y;
    }
  }
}
#endif

// ---- queries, Init, check order -----------------------------------------------------

TEST(SeparableFilter, SizeQueries) {
  int32_t s = 0;
  EXPECT_EQ(oruiFilterSeparableGetSpecSize(RoiSize{3, 5}, oruType16s, 3, &s), 0);
  // Spec sizes here are 3 + 5 = 8 taps times the tap size plus 127, with no channel factor in
  // either formula.
  EXPECT_EQ(s, 8 * 2 + 127);
  EXPECT_EQ(oruiFilterSeparableGetSpecSize_L(RoiSize{3, 5}, oruType32f, 4, &s), 0);
  EXPECT_EQ(s, 8 * 4 + 127);
  EXPECT_EQ(oruiFilterSeparableGetBufferSize(RoiSize{10, 7}, RoiSize{3, 5}, oruType8u, oruType16s, 3, &s), 0);
  // The channel count multiplies the last term: 3 here, 1 in the 32f query below.
  EXPECT_EQ(s, 256 * 3 + 8 * 5 + 4 * 3 * (3 * 2 + 12 * 5));
  int64_t l = 0;
  EXPECT_EQ(oruiFilterSeparableGetBufferSize_L(RoiSizeL{10, 7}, RoiSize{3, 5}, oruType32f, oruType32f, 1, &l), 0);
  EXPECT_EQ(l, 256 * 3 + 8 * 5 + 4 * (3 * 4 + 12 * 5));
  // Sizes beyond 32 bits are reported, not wrapped; the 64-bit query has the value.
  s = 123;
  EXPECT_EQ(oruiFilterSeparableGetBufferSize(RoiSize{0x7fffffff, 1}, RoiSize{1, 1000}, oruType8u, oruType16s, 4, &s),
            oruStatusSizeOverflow);
  // A failing query leaves the output untouched, so s keeps 123.
  EXPECT_EQ(s, 123);
  EXPECT_EQ(oruiFilterSeparableGetBufferSize_L(RoiSizeL{0x7fffffff, 1}, RoiSize{1, 1000}, oruType8u, oruType16s, 4, &l),
            0);
  // The same request fits in 64 bits: 256 + 8000 + 16 * (2 + 0x7fffffff * 1000).
  EXPECT_EQ(l, 256 + 8000 + 16 * (2 + int64_t(0x7fffffff) * 1000));
  // A width of INT64_MAX / 4 with 1000 kernel rows overflows even the 64-bit size.
  EXPECT_EQ(oruiFilterSeparableGetBufferSize_L(RoiSizeL{INT64_MAX / 4, 1}, RoiSize{1, 1000}, oruType8u, oruType16s,
                                               4, &l),
            oruStatusSizeOverflow);
  EXPECT_EQ(oruiFilterSeparableGetSpecSize(RoiSize{0x7fffffff, 0x7fffffff}, oruType32f, 1, &s), oruStatusSizeOverflow);
}

TEST(SeparableFilter, QueryAndInitCheckOrder) {
  int32_t s = 0;
  int64_t l = 0;
  struct Case { OruStatus got, want; const char* what; };
  const RoiSize k{3, 3}, r{8, 8};
  // The calls run as the array is built; cases that break several rules name the check expected to
  // win. The 32-bit queries report a null output before a bad size, while the _L forms test the
  // size first.
  const Case cases[] = {
      {oruiFilterSeparableGetSpecSize(RoiSize{0, 3}, 99, 9, nullptr), -8, "spec: null first"},
      {oruiFilterSeparableGetSpecSize_L(RoiSize{0, 3}, 99, 9, nullptr), -6, "spec _L: size first"},
      {oruiFilterSeparableGetSpecSize(RoiSize{3, 0}, 99, 9, &s), -6, "spec: size"},
      {oruiFilterSeparableGetSpecSize(k, oruType8u, 9, &s), -59, "spec: kernel type"},
      {oruiFilterSeparableGetSpecSize(k, oruType16s, 2, &s), -47, "spec: channels"},
      {oruiFilterSeparableGetBufferSize(RoiSize{0, 1}, k, 2, 2, 2, nullptr), -8, "buf: null first"},
      {oruiFilterSeparableGetBufferSize(RoiSize{1, 0}, k, 2, 2, 2, &s), -6, "buf: roi"},
      {oruiFilterSeparableGetBufferSize(r, RoiSize{1, 0}, 2, 2, 2, &s), -6, "buf: kernel"},
      {oruiFilterSeparableGetBufferSize(r, k, oruType32s, 2, 2, &s), -59, "buf: data type"},
      {oruiFilterSeparableGetBufferSize(r, k, oruType16u, oruType16u, 2, &s), -59, "buf: kernel type"},
      {oruiFilterSeparableGetBufferSize(r, k, oruType16u, oruType32f, 2, &s), -47, "buf: channels"},
      {oruiFilterSeparableGetBufferSize_L(RoiSizeL{0, 1}, k, 2, 2, 2, nullptr), -6, "buf _L: size first"},
      {oruiFilterSeparableGetBufferSize_L(RoiSizeL{1, 1}, k, 2, 2, 2, nullptr), -8, "buf _L: null"},
      {oruiFilterSeparableGetBufferSize_L(RoiSizeL{1, 1}, k, oruType16s, oruType16s, 5, &l), -47, "buf _L: ch"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  const int16_t ki[3] = {1, 2, 1};
  const float kf[3] = {1, 2, 1};
  // The 0xEE fill lets the final check see any byte a failed Init wrote.
  std::vector<uint8_t> mem(512, 0xEE);
  auto* spec = reinterpret_cast<SeparableFilterSpec*>(mem.data());
  // The last 16s case gives valid sizes, data type and channels with divisor 0, so the divisor
  // check is the only one left to fail.
  const Case inits[] = {
      {oruiFilterSeparableInit_16s(ki, nullptr, RoiSize{0, 0}, 0, 0, 0, 0, spec), -8, "16s: null column"},
      {oruiFilterSeparableInit_16s(ki, ki, RoiSize{0, 3}, 0, 0, 0, 0, nullptr), -8, "16s: null spec"},
      {oruiFilterSeparableInit_16s(ki, ki, RoiSize{0, 3}, 0, 0, 0, 0, spec), -6, "16s: width"},
      {oruiFilterSeparableInit_16s(ki, ki, RoiSize{3, 0}, 0, 0, 0, 0, spec), -6, "16s: height"},
      {oruiFilterSeparableInit_16s(ki, ki, k, 0, 0, oruType16u, 0, spec), -59, "16s: 16u data"},
      {oruiFilterSeparableInit_16s_L(ki, ki, k, 0, 0, oruType16s, 2, spec), -47, "16s: channels"},
      {oruiFilterSeparableInit_16s(ki, ki, k, 0, 0, oruType8u, 1, spec), -51, "16s: divisor last"},
      {oruiFilterSeparableInit_32f(nullptr, kf, RoiSize{0, 0}, 0, 0, spec), -8, "32f: null row"},
      {oruiFilterSeparableInit_32f(kf, kf, RoiSize{3, -1}, 0, 0, spec), -6, "32f: height"},
      {oruiFilterSeparableInit_32f(kf, kf, k, oruType16s, 0, spec), -59, "32f: 16s data"},
      {oruiFilterSeparableInit_32f_L(kf, kf, k, oruType16u, 0, spec), -47, "32f: channels"},
  };
  for (const auto& c : inits) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_TRUE(std::all_of(mem.begin(), mem.end(), [](uint8_t b) { return b == 0xEE; })) << "a failed Init wrote";
}

// The filter's checks in their order; a failing call writes nothing.
TEST(SeparableFilter, FilterCheckOrder) {
  std::mt19937 rng(1);
  const int W = 6, H = 3;
  GuardedImage<uint8_t> src(W, H, 3);
  GuardedImage<int16_t> dst(W, H, 3);
  fillRandom(src, rng);
  Kernels k = randomKernels(rng, true, 3, 3);
  Spec spec(k, oruType8u, 3);
  auto buf = buffer(W, k, oruType8u, 3);
  const uint8_t bval[3] = {1, 2, 3};
  struct Args {
    const uint8_t* src; int64_t ss; int16_t* dst; int64_t ds; int64_t w, h; unsigned border;
    const uint8_t* bval; const SeparableFilterSpec* spec; uint8_t* buf; bool L;
  };
  // Border 0x36 is constant with the top and bottom in memory, so bval is read and rows above and
  // below the ROI are read.
  const Args good{src.data(), src.step(), dst.data(), dst.step(), W, H, 0x36, bval, spec.ptr, buf.data(), false};
  auto call = [](const Args& a) {
    if (a.L)
      return oruiFilterSeparable_8u16s_C3R_L(a.src, a.ss, a.dst, a.ds, RoiSizeL{a.w, a.h}, a.border, a.bval, a.spec,
                                             a.buf);
    return oruiFilterSeparable_8u16s_C3R(a.src, int32_t(a.ss), a.dst, int32_t(a.ds), RoiSize{int32_t(a.w), int32_t(a.h)},
                                         a.border, a.bval, a.spec, a.buf);
  };
  // Borders with memory flags read around the ROI: give the source a real frame.
  GuardedImage<uint8_t> framed(W + 2, H + 2, 3);
  fillRandom(framed, rng);
  Args goodFramed = good;
  goodFramed.src = &framed.at(1, 1);
  goodFramed.ss = framed.step();
  // Worked steps: a destination row of 6 three-channel 16s pixels needs 36 bytes, so W * 6 - 2 =
  // 34 is short; adding 1 makes it odd; the 8-bit source accepts any step that is long enough.
  expectCheckOrder<Args>(
      goodFramed, call,
      {
          {"null src before size", [](Args& a) { a.src = nullptr; a.w = 0; }, -8},
          {"null buffer", [](Args& a) { a.buf = nullptr; }, -8},
          {"null spec", [](Args& a) { a.spec = nullptr; a.h = -1; }, -8},
          {"size before border values", [](Args& a) { a.h = 0; a.bval = nullptr; }, -6},
          {"null border values with replicate", [](Args& a) { a.bval = nullptr; a.border = 1; a.ds = 1; }, -8},
          {"_L width beyond 32 bits", [](Args& a) { a.L = true; a.w = 0x80000000LL; }, -232},
          {"_L step beyond 32 bits", [](Args& a) { a.L = true; a.ds = 0x80000000LL; a.border = 2; }, -232},
          {"dst step short", [](Args& a) { a.ds = W * 6 - 2; a.border = 2; }, -16},
          {"negative src step", [](Args& a) { a.ss = -a.ss; }, -16},
          {"odd dst step", [](Args& a) { a.ds += 1; a.border = 256; }, -108},
          {"odd src step accepted", [](Args& a) { a.ss += 1; a.h = 1; a.border = 1; }, 0},
          {"border 2", [](Args& a) { a.border = 2; }, -225},
          {"border 4", [](Args& a) { a.border = 4; }, -225},
          {"border 5", [](Args& a) { a.border = 5; }, -225},
          {"border 0x30", [](Args& a) { a.border = 0x30; }, -225},
          {"border 0x100", [](Args& a) { a.border = 0x100; }, -225},
          {"border 0xF2", [](Args& a) { a.border = 0xF2; }, -225},
          {"border 240", [](Args& a) { a.border = 240; }, 0},
          {"border 241", [](Args& a) { a.border = 241; }, 0},
      },
      {watch(dst)});
  // A 16u step must be even, both source and destination; a 16-bit step 2w-1 is -16.
  GuardedImage<uint16_t> u(4, 2), ud(4, 2);
  Kernels kf = randomKernels(rng, false, 3, 3);
  Spec sf(kf, oruType16u, 1);
  auto bf = buffer(4, kf, oruType16u, 1);
  // Four 16u pixels need 8 bytes: step 9 is long enough but odd, while step 7 is also short and
  // reports the length failure.
  EXPECT_EQ(oruiFilterSeparable_16u_C1R(u.data(), 9, ud.data(), ud.step(), RoiSize{4, 1}, 1, 0, sf.ptr, bf.data()),
            oruStatusStepNotMultiple);
  EXPECT_EQ(oruiFilterSeparable_16u_C1R(u.data(), 7, ud.data(), ud.step(), RoiSize{4, 1}, 1, 0, sf.ptr, bf.data()),
            oruStatusBadStep);
}

}  // namespace
