// Composite morphology (opening, closing, top-hat, black-hat, gradient) of the
// multi-bit types against the reference composition, the mode switch, identities and
// the argument checks.
#include <gtest/gtest.h>
#include <orucv.h>

#include <random>
#include <vector>

#include "check_order.hpp"
#include "guarded_image.hpp"
#include "morph_api.hpp"
#include "morph_ref.hpp"

using morphref::Mask;
using morphref::Op;
using morphtest::Api;
using orutest::GuardedImage;

namespace {

// Spec and buffer of exactly the queried sizes for one generation.
template <class T, int C>
struct AdvSetup {
  // Both vectors have exactly the sizes reported by the queries.
  std::vector<uint8_t> spec, buffer;
  using A = Api<T, C>;
  // EXPECT rather than ASSERT is used here, so a failed query is recorded while construction still
  // completes.
  AdvSetup(bool genL, int W, int H, const Mask& m) {
    if (!genL) {
      int32_t s = 0, b = 0;
      EXPECT_EQ(A::advGetSize(RoiSize{W, H}, m.size(), &s, &b), oruStatusOk);
      spec.resize(s);
      buffer.resize(b);
      EXPECT_EQ(A::advInit(RoiSize{W, H}, m.bytes.data(), m.size(), spec.data(), buffer.data()), oruStatusOk);
    } else {
      int64_t s = 0, b = 0;
      const RoiSizeL r{W, H}, ml{m.w, m.h};
      // The _L queries take the element type code of T and the channel count C.
      EXPECT_EQ(oruiMorphGetSpecSize_L(r, ml, A::kType, C, &s), oruStatusOk);
      EXPECT_EQ(oruiMorphGetBufferSize_L(r, ml, A::kType, C, &b), oruStatusOk);
      spec.resize(size_t(s));
      buffer.resize(size_t(b));
      EXPECT_EQ(oruiMorphInit_L(r, m.bytes.data(), ml, A::kType, C, reinterpret_cast<MorphAdvSpecL*>(spec.data())),
                oruStatusOk);
    }
  }
  // Mode is stored in whichever spec the constructor built, so the generation passed must match.
  OruStatus setMode(bool genL, int mode) {
    return genL ? oruiMorphSetMode_L(mode, reinterpret_cast<MorphAdvSpecL*>(spec.data()))
                : oruiMorphSetMode(mode, reinterpret_cast<MorphAdvSpec*>(spec.data()));
  }
};

template <class T, int C>
void runCase(std::mt19937& rng, Op op, const Mask& mask, int W, int H, uint32_t border, bool genL, int mode) {
  using A = Api<T, C>;
  SCOPED_TRACE(testing::Message() << "op " << int(op) << " W=" << W << " H=" << H << " mask " << mask.w << "x"
                                  << mask.h << " border=0x" << std::hex << border << std::dec << " mode " << mode
                                  << (genL ? " _L" : ""));
  // A margin is added only when border bits 4..11 ask for reads of source memory beyond the ROI.
  const int margin = (border & 0xFF0) ? 2 * std::max(mask.w, mask.h) + 2 : 0;
  std::uniform_int_distribution<int> pad(0, 5), mis(0, 3);
  // The last two arguments are drawn as whole multiples of sizeof(T): 0..5 and 0..3 elements.
  GuardedImage<T> src(W + 2 * margin, H + 2 * margin, C, pad(rng) * int(sizeof(T)), mis(rng) * int(sizeof(T)));
  orutest::fillRandom(src, rng);
  GuardedImage<T> dst(W, H, C, pad(rng) * int(sizeof(T)), mis(rng) * int(sizeof(T)));
  orutest::fillRandom(dst, rng);
  // The ROI starts margin pixels in, so border reads land in filled, addressable source memory.
  const T* roi = &src.at(margin, margin);
  // Four values cover up to four channels; for C1, valueArg passes only the first.
  T value[4];
  for (auto& v : value) v = orutest::RandomValues<T>{rng}();
  AdvSetup<T, C> setup(genL, W, H, mask);
  // The mode must be set before the call, because the reference's choice of second element depends
  // on it.
  ASSERT_EQ(setup.setMode(genL, mode), oruStatusOk);
  const OruStatus st =
      genL ? A::advL(op, roi, src.step(), dst.data(), dst.step(), RoiSizeL{W, H}, border, value, setup.spec.data(),
                     setup.buffer.data())
           : A::adv32(op, roi, src.step(), dst.data(), dst.step(), RoiSize{W, H}, border, value, setup.spec.data(),
                      setup.buffer.data());
  ASSERT_EQ(st, oruStatusOk);
  // Odd modes apply the same element in both passes; even modes apply its rotation second. Of the
  // swept modes {0, 1, 4, 5}, modes 1 and 5 keep the element.
  const Mask second = (mode & 1) ? mask : mask.rotated();
  // Only the low byte of the border goes to the reference, together with the neutral values for
  // both passes.
  const auto want = morphref::composite<T>(op, roi, src.step(), W, H, C, mask, second, border & 0xFF, value,
                                           morphref::neutral<T>(true), morphref::neutral<T>(false));
  morphtest::expectImageEquals(dst, want, W, H, C);
  EXPECT_GUARDS(dst);
}

template <class T, int C>
void randomSweep(unsigned seed, int cases) {
  std::mt19937 rng(seed);
  // Values with bits 4..8 set trigger the margin and the memory-border paths.
  const uint32_t borders[] = {1, 3, 5, 6, 240, 0xF2, 0x13, 0x76, 0x85, 0x1F1};
  std::uniform_int_distribution<int> width(1, 50), height(1, 16), pick(0, int(std::size(borders)) - 1), coin(0, 1),
      opPick(0, 4), modePick(0, 3);
  const int modes[] = {0, 1, 4, 5};
  for (int i = 0; i < cases && !testing::Test::HasFatalFailure(); ++i) {
    const Op op = Op(opPick(rng));
    uint32_t border = borders[pick(rng)];
    // Gradient cases with low nibble 5 or 2, or with a border above 255, fall back to rule 3.
    if (op == Op::Gradient && ((border & 0xF) == 5 || (border & 0xF) == 2 || border > 255)) border = 3;
    runCase<T, C>(rng, op, morphref::randomMask(rng, 7), width(rng), height(rng), border, coin(rng),
                  modes[modePick(rng)]);
  }
}

}  // namespace

// Each type and channel combination has its own seed, so a failing sweep can be rerun alone.
TEST(MorphAdv, RandomAgainstReference) {
  randomSweep<Oru8u, 1>(31, 150);
  randomSweep<Oru8u, 3>(32, 60);
  randomSweep<Oru8u, 4>(33, 50);
  randomSweep<Oru16u, 1>(34, 80);
  randomSweep<Oru16s, 1>(35, 80);
  randomSweep<Oru32f, 1>(36, 80);
  randomSweep<Oru32f, 3>(37, 50);
  randomSweep<Oru32f, 4>(38, 50);
}

// Wider images and rectangles up to 11x9 are used. Opening runs through _L for 8u, and closing
// through _L for 32f.
TEST(MorphAdv, RectanglesAgainstReference) {
  std::mt19937 rng(39);
  for (Op op : {Op::Open, Op::Close, Op::Tophat, Op::Blackhat, Op::Gradient})
    for (const Mask& m : {Mask::full(5, 5), Mask::full(11, 9), Mask::full(4, 6)}) {
      runCase<Oru8u, 1>(rng, op, m, 130, 30, oruBorderReplicate, op == Op::Open, 0);
      runCase<Oru32f, 1>(rng, op, m, 70, 25, oruBorderConstant, op == Op::Close, 0);
    }
}

// A 1x1 opening is a copy and its top-hat is zero; with a symmetric element
// open <= src <= close; top-hat and black-hat may run in place.
TEST(MorphAdv, Identities) {
  std::mt19937 rng(40);
  const int W = 45, H = 17;
  GuardedImage<Oru8u> src(W, H, 1, 3), a(W, H), b(W, H);
  orutest::fillRandom(src, rng);
  {
    // With a 1x1 element both passes are copies, so opening equals the source and top-hat is zero.
    AdvSetup<Oru8u, 1> s1(false, W, H, Mask::full(1, 1));
    auto* sp = reinterpret_cast<MorphAdvSpec*>(s1.spec.data());
    ASSERT_EQ(oruiMorphOpenBorder_8u_C1R(src.data(), src.step(), a.data(), a.step(), src.roi(), 1, 0, sp, s1.buffer.data()), oruStatusOk);
    ASSERT_EQ(oruiMorphTophatBorder_8u_C1R(src.data(), src.step(), b.data(), b.step(), src.roi(), 1, 0, sp, s1.buffer.data()), oruStatusOk);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        EXPECT_EQ(a.at(x, y), src.at(x, y));
        EXPECT_EQ(b.at(x, y), 0);
      }
  }
  AdvSetup<Oru8u, 1> s5(false, W, H, morphref::diamond5());
  auto* sp = reinterpret_cast<MorphAdvSpec*>(s5.spec.data());
  // The neutral rule makes outside pixels leave the min and max unchanged, so the inequalities
  // also hold at the edges.
  ASSERT_EQ(oruiMorphOpenBorder_8u_C1R(src.data(), src.step(), a.data(), a.step(), src.roi(), oruBorderNeutral, 0, sp, s5.buffer.data()), oruStatusOk);
  ASSERT_EQ(oruiMorphCloseBorder_8u_C1R(src.data(), src.step(), b.data(), b.step(), src.roi(), oruBorderNeutral, 0, sp, s5.buffer.data()), oruStatusOk);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      EXPECT_LE(a.at(x, y), src.at(x, y));
      EXPECT_GE(b.at(x, y), src.at(x, y));
    }
  // Mode 1 on a symmetric element gives the same opening.
  ASSERT_EQ(oruiMorphSetMode(1, sp), oruStatusOk);
  // Mode 1 applies the same element twice. Since the diamond equals its own rotation, the result
  // must match the earlier opening held in a.
  ASSERT_EQ(oruiMorphOpenBorder_8u_C1R(src.data(), src.step(), b.data(), b.step(), src.roi(), oruBorderNeutral, 0, sp, s5.buffer.data()), oruStatusOk);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) EXPECT_EQ(a.at(x, y), b.at(x, y));
  // Each function runs once from src into a and once in place on a copy in io. The two results
  // must agree, so in-place runs must not read pixels they have already written.
  for (auto fn : {oruiMorphTophatBorder_8u_C1R, oruiMorphBlackhatBorder_8u_C1R, oruiMorphOpenBorder_8u_C1R}) {
    GuardedImage<Oru8u> io(W, H, 1, 3);
    for (int y = 0; y < H; ++y) std::copy(src.row(y), src.row(y) + W, io.row(y));
    ASSERT_EQ(fn(src.data(), src.step(), a.data(), a.step(), src.roi(), 1, 0, sp, s5.buffer.data()), oruStatusOk);
    ASSERT_EQ(fn(io.data(), io.step(), io.data(), io.step(), io.roi(), 1, 0, sp, s5.buffer.data()), oruStatusOk);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) EXPECT_EQ(io.at(x, y), a.at(x, y));
  }
}

TEST(MorphAdv, Checks) {
  const int W = 10, H = 5;
  const Mask m = Mask::full(3, 3);
  AdvSetup<Oru32f, 3> s(false, W, H, m);
  GuardedImage<Oru32f> src(W, H, 3, 4), dst(W, H, 3, 4);
  const Oru32f value[3] = {1, 2, 3};
  // This bundles the arguments that the cases may change; the buffer is taken from the set-up.
  struct A {
    const Oru32f* src;
    int ss;
    Oru32f* dst;
    int ds;
    RoiSize roi;
    uint32_t border;
    const Oru32f* value;
    const MorphAdvSpec* spec;
  };
  const A good{src.data(), src.step(), dst.data(), dst.step(), {W, H}, oruBorderConstant, value,
               reinterpret_cast<MorphAdvSpec*>(s.spec.data())};
  auto open = [&](A& a) { return oruiMorphOpenBorder_32f_C3R(a.src, a.ss, a.dst, a.ds, a.roi, a.border, a.value, a.spec, s.buffer.data()); };
  // Several cases break two arguments at once, so the expected status also fixes which check runs
  // first. For example, a null spec with zero width must give NullPointer, not BadSize, and a step
  // that is not a multiple of 4 is reported before border 4096.
  const std::vector<orutest::ArgCase<A>> cases = {
      {"null spec", [](A& a) { a.spec = nullptr; a.roi.width = 0; }, oruStatusNullPointer},
      {"null value with constant", [](A& a) { a.value = nullptr; a.roi.width = 0; }, oruStatusNullPointer},
      {"null value with replicate", [](A& a) { a.value = nullptr; a.border = 1; }, oruStatusOk},
      {"zero height", [](A& a) { a.roi.height = 0; }, oruStatusBadSize},
      {"short step", [](A& a) { a.ds -= 8; }, oruStatusBadStep},
      {"step not a multiple of 4", [](A& a) { a.ss += 2; a.border = 4096; }, oruStatusStepNotMultiple},
      {"border 4096", [](A& a) { a.border = 4096; }, oruStatusBadBorder},
      {"type 2 without all flags", [](A& a) { a.border = 0x72; }, oruStatusBadBorder},
      {"type 2 missing one memory flag", [](A& a) { a.border = 0xFE2; }, oruStatusBadBorder},
      {"ROI larger than the spec's", [](A& a) { a.roi.height = H + 1; }, oruStatusBadSize}};
  // dst is watched, tying the cases to the destination buffer.
  orutest::expectCheckOrder<A>(good, open, cases, {orutest::watch(dst)});
  // Gradient: rules 1, 3, 6 below 256 or exactly 240.
  auto grad = [&](uint32_t border) {
    return oruiMorphGradientBorder_32f_C3R(src.data(), src.step(), dst.data(), dst.step(), {W, H}, border, value,
                                           reinterpret_cast<MorphAdvSpec*>(s.spec.data()), s.buffer.data());
  };
  // Gradient refuses the neutral rule, 0x101 and 0xF2, but accepts mirror.
  EXPECT_EQ(grad(oruBorderNeutral), oruStatusBadBorder);
  EXPECT_EQ(grad(0x101), oruStatusBadBorder);
  EXPECT_EQ(grad(0xF2), oruStatusBadBorder);
  EXPECT_EQ(grad(oruBorderMirror), oruStatusOk);
  A a = good;
  a.border = oruBorderNeutral;
  // Opening accepts the neutral rule that gradient refuses.
  EXPECT_EQ(open(a), oruStatusOk);

  // Mode and set-up queries.
  EXPECT_EQ(oruiMorphSetMode(2, reinterpret_cast<MorphAdvSpec*>(s.spec.data())), oruStatusBadMode);
  // A null spec is checked before the mode value.
  EXPECT_EQ(oruiMorphSetMode_L(1, nullptr), oruStatusNullPointer);
  int64_t sz = -1;
  // A null output pointer wins over the zero element width.
  EXPECT_EQ(oruiMorphGetSpecSize_L({1, 1}, {0, 1}, oruType8u, 1, nullptr), oruStatusNullPointer);
  // Zero width gives BadSize before the 2^31 height is considered; with width 1 the same height
  // overflows.
  EXPECT_EQ(oruiMorphGetSpecSize_L({0, 0x80000000LL}, {1, 1}, oruType8u, 1, &sz), oruStatusBadSize);
  EXPECT_EQ(oruiMorphGetSpecSize_L({1, 0x80000000LL}, {1, 1}, oruType8u, 1, &sz), oruStatusSizeOverflow);
  EXPECT_EQ(oruiMorphGetBufferSize_L({1, 1}, {1, 1}, oruType64f, 1, &sz), oruStatusBadDataType);
  EXPECT_EQ(oruiMorphGetBufferSize_L({1, 1}, {1, 1}, oruType16s, 2, &sz), oruStatusBadChannelCount);
  // No failing query may write its output.
  EXPECT_EQ(sz, -1);
  int32_t ss = 0, bb = 0;
  EXPECT_EQ(oruiMorphAdvGetSize_8u_C1R({5, 5}, {3, 3}, &ss, &bb), oruStatusOk);
  int32_t s1 = 0, b1 = 0;
  EXPECT_EQ(oruiMorphologyBorderGetSize_8u_C1R({5, 5}, {3, 3}, &s1, &b1), oruStatusOk);
  // For a 5x5 ROI and a 3x3 element, the composite spec must be the erosion spec twice plus 9 + 64
  // bytes.
  EXPECT_EQ(ss, 9 + 2 * s1 + 64);
  // The composite buffer must be (5 + 2) * 32 bytes plus twice the erosion buffer.
  EXPECT_EQ(bb, (5 + 2) * 32 + 2 * b1);
  // A 40000x40000 element must overflow the size query instead of wrapping.
  EXPECT_EQ(oruiMorphAdvGetSize_8u_C1R({5, 5}, {40000, 40000}, &ss, &bb), oruStatusSizeOverflow);
}
