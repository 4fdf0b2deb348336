// Shared rules of src/core: argument checks, border validators and the outside-pixel
// mapping, the floating-point guard and the version record.
#include <gtest/gtest.h>
#include <orucv.h>

#include <cfenv>
#include <cstring>

#include "core/border.hpp"
#include "core/check.hpp"
#include "core/fpguard.hpp"

using namespace oru;

TEST(Checks, OrderAndSixtyFourBitArithmetic) {
  const uint8_t px = 0;
  EXPECT_EQ(checkPointers(&px, static_cast<const uint8_t*>(nullptr)), oruStatusNullPointer);
  EXPECT_EQ(checkRoi(RoiSize{0, 5}), oruStatusBadSize);
  EXPECT_EQ(checkRoi(RoiSize{1, 1}), oruStatusOk);
  // 16-bit: step 2w+1 passes the size check and fails the multiple; 2w-1 fails the size.
  EXPECT_EQ(checkStepFor<uint16_t>(10, 21), oruStatusOk);
  EXPECT_EQ(checkStepMultipleFor<uint16_t>(21), oruStatusStepNotMultiple);
  EXPECT_EQ(checkStepFor<uint16_t>(10, 19), oruStatusBadStep);
  EXPECT_EQ(checkStepFor<uint8_t>(1, -4), oruStatusBadStep);
  // A width of 0x20000000 4-byte elements needs 2^31 bytes: no wrap to a small value.
  EXPECT_EQ(checkStepFor<float>(0x20000000, 64), oruStatusBadStep);
  EXPECT_EQ(checkFits32(RoiSizeL{0x80000000LL, 1}, 16), oruStatusSizeOverflow);
  EXPECT_EQ(checkFits32(RoiSizeL{1, 1}, 0x80000000LL), oruStatusSizeOverflow);
  EXPECT_EQ(checkIndex32Size(RoiSizeL{0x7fffffff, 1}), oruStatusBadSize);
  EXPECT_EQ(checkIndex32Step(int64_t(0x7fffffff)), oruStatusBadStep);
  EXPECT_EQ(checkSizeResult(0x80000000LL), oruStatusSizeOverflow);
}

TEST(Checks, DataTypeBitSet) {
  constexpr auto gauss = checkDataType<oruType8u, oruType16u, oruType16s, oruType32f>;
  for (DataType t : {1, 5, 7, 13}) EXPECT_EQ(gauss(t), oruStatusOk) << t;
  for (DataType t : {0, 2, 3, 11, 19, -1, 129, 1 + 64}) EXPECT_EQ(gauss(t), oruStatusBadDataType) << t;
}

TEST(Border, FilterFamilyValidator) {
  struct { uint32_t b; OruStatus s; } cases[] = {
      {240, 0}, {241, 0}, {1, 0}, {3, 0}, {6, 0}, {0x13, 0}, {0xF6, 0},
      {242, -225}, {256, -225}, {0, -225}, {2, -225}, {4, -225}, {5, -225}, {0x10, -225},
  };
  for (auto c : cases) EXPECT_EQ(checkBorderFilter(c.b), c.s) << c.b;
}

TEST(Border, MorphologyValidators) {
  uint32_t folded = 0;
  EXPECT_EQ(checkBorderMorph(4096), oruStatusBadBorder);
  EXPECT_EQ(checkBorderMorph(256), oruStatusBadBorder);  // stage-1 flag alone on type 0
  EXPECT_EQ(checkBorderMorph(0x106, &folded), oruStatusOk);
  EXPECT_EQ(folded, 0x16u);
  EXPECT_EQ(checkBorderMorph(0xF00, &folded), oruStatusOk);  // folds into all four flags
  EXPECT_EQ(folded, 0xF0u);
  EXPECT_EQ(checkBorderMorph(2), oruStatusBadBorder);
  for (uint32_t t : {1u, 3u, 5u, 6u}) EXPECT_EQ(checkBorderMorph(t | 0xA50), oruStatusOk);

  uint32_t dec = 0;
  EXPECT_EQ(checkBorderMorphTwoStage(0xF0, &dec), oruStatusOk);
  EXPECT_EQ(dec & 0xF, uint32_t(oruBorderNeutral));
  EXPECT_EQ(checkBorderMorphTwoStage(0x1F0), oruStatusOk);       // stage-1 top with top
  EXPECT_EQ(checkBorderMorphTwoStage(0xF00), oruStatusBadBorder);  // stage-1 without partners
  EXPECT_EQ(checkBorderMorphTwoStage(0x170), oruStatusBadBorder);  // not all four memory flags
}

TEST(Border, CoordinateMapping) {
  constexpr auto M = [](int64_t v, int64_t n, uint32_t t, bool lo = false, bool hi = false) {
    return mapBorderCoord(v, n, t, lo, hi);
  };
  // replicate
  EXPECT_EQ(M(-3, 5, 1), 0);
  EXPECT_EQ(M(9, 5, 1), 4);
  // mirror: edge not repeated, reflection repeated with period 2n-2
  EXPECT_EQ(M(-1, 5, 3), 1);
  EXPECT_EQ(M(5, 5, 3), 3);
  EXPECT_EQ(M(-5, 3, 3), 1);  // -5 -> 5 -> -1 -> 1
  EXPECT_EQ(M(7, 3, 3), 1);
  for (int v : {-7, -1, 1, 9}) EXPECT_EQ(M(v, 1, 3), 0);
  // mirror-repeat: edge repeated, still-outside results clamp
  EXPECT_EQ(M(-1, 5, 4), 0);
  EXPECT_EQ(M(-2, 5, 4), 1);
  EXPECT_EQ(M(5, 5, 4), 4);
  EXPECT_EQ(M(-9, 3, 4), 2);
  // constant
  EXPECT_EQ(M(-1, 5, 6), kBorderConstantIndex);
  EXPECT_EQ(M(2, 5, 6), 2);
  // in-memory sides are read as they are, per side
  EXPECT_EQ(M(-2, 5, 6, true, false), -2);
  EXPECT_EQ(M(6, 5, 6, true, false), kBorderConstantIndex);
  EXPECT_EQ(M(6, 5, 1, false, true), 6);
  // a reflection landing beyond the opposite side reads memory there
  EXPECT_EQ(M(-4, 3, 3, false, true), 4);
  EXPECT_EQ(M(-4, 3, 3, false, false), 0);
  // 240: everything in memory
  const BorderRule all = BorderRule::decode(240);
  EXPECT_EQ(mapBorderRow(-3, 4, all), -3);
  EXPECT_EQ(mapBorderCol(10, 4, all), 10);
}

TEST(Border, BorderedRow) {
  const uint8_t row[] = {10, 20, 30, 11, 21, 31};  // 2 pixels, 3 channels
  const uint8_t value[] = {1, 2, 3};
  uint8_t out[3 * 6];
  buildBorderedRow(row, 2, 3, 2, 2, BorderRule::decode(oruBorderMirror), value, out);
  const uint8_t mirror[] = {10, 20, 30, 11, 21, 31, 10, 20, 30, 11, 21, 31, 10, 20, 30, 11, 21, 31};
  EXPECT_EQ(std::memcmp(out, mirror, sizeof out), 0);
  buildBorderedRow(row, 2, 3, 1, 3, BorderRule::decode(oruBorderConstant), value, out);
  const uint8_t constant[] = {1, 2, 3, 10, 20, 30, 11, 21, 31, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  EXPECT_EQ(std::memcmp(out, constant, sizeof out), 0);
  buildBorderedRow<uint8_t>(nullptr, 2, 3, 1, 3, BorderRule::decode(oruBorderConstant), value, out);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out[i], value[i % 3]);
  // mem-left: the pixels left of the ROI are read from memory
  const uint8_t wide[] = {7, 8, 9, 40, 50};
  uint8_t o1[5];
  buildBorderedRow(wide + 3, 2, 1, 2, 1, BorderRule::decode(oruBorderReplicate | oruBorderMemLeft), value, o1);
  const uint8_t expect1[] = {8, 9, 40, 50, 50};
  EXPECT_EQ(std::memcmp(o1, expect1, 5), 0);
}

TEST(FpGuard, RestoresRoundingAndMxcsr) {
  const int round = std::fegetround();
  const unsigned csr = _mm_getcsr();
  {
    FpControlGuard g;
    g.roundTowardZero();
    g.maskDenormalOperand();
    EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
    EXPECT_EQ(_mm_getcsr() & FpControlGuard::kRoundMask, FpControlGuard::kRoundTowardZero);
    volatile float a = 1.0f, b = 3.0f;
    EXPECT_EQ(a / b, 0.333333313465118408203125f);  // truncated, not rounded up
  }
  EXPECT_EQ(std::fegetround(), round);
  EXPECT_EQ(_mm_getcsr(), csr);
}

TEST(Version, ConstantRecord) {
  const LibraryVersion* v = orucvGetLibVersion();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v, orucvGetLibVersion());
  EXPECT_EQ(v->versionMajor, 2022);
  EXPECT_EQ(v->versionMinor, 0);
  EXPECT_EQ(v->versionPatch, 0);
  EXPECT_EQ(v->buildNumber, 0x131e93b0);
  EXPECT_EQ(std::memcmp(v->cpuCode, "w7\0\0", 4), 0);
  EXPECT_STREQ(v->nameText, "oruCV AVX2 (w7)");
  EXPECT_STREQ(v->versionText, "2022.0.0 (r0x131e93b0)");
  EXPECT_STREQ(v->buildDateText, "Sep  4 2024");
}
