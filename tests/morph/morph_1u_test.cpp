// Packed 1-bit erosion, dilation and composite operations against the byte reference,
// with source and destination bit offsets 0..15; destination bits outside the ROI
// must keep their values.
#include <gtest/gtest.h>
#include <orucv.h>

#include <random>
#include <vector>

#include "morph_ref.hpp"

using morphref::Mask;
using morphref::Op;

namespace {

// A packed image of W x H bits (plus `margin` readable pixels on every side), row
// bytes exactly as many as the rows span, allocated to end with the last row.
struct BitImg {
  // off is the bit position, counted from each row's first byte, of the leftmost margin pixel;
  // step is the row pitch in bytes, and bytes holds the packed rows.
  int W, H, margin, off, step;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> pixels;  // unpacked (W + 2m) x (H + 2m)
  int fullW() const { return W + 2 * margin; }
  // The bytes are filled at random first and only then unpacked through get(), so pixels mirrors
  // exactly the packed content, margins included.
  BitImg(std::mt19937& rng, int w, int h, int m, int bitOff, int extraStep)
      : W(w), H(h), margin(m), off(bitOff) {
    const int fw = fullW(), fh = H + 2 * m;
    // The span counts only the sub-byte part of the offset, because whole bytes of offset shift
    // every row alike. Example: bitOff 13 and fw 10 give (5 + 10 + 7) / 8 = 2 bytes, plus 0..2
    // bytes of padding.
    step = ((bitOff & 7) + fw + 7) / 8 + extraStep;
    // The size reaches exactly the last byte that the last row's bits touch. With bitOff 13, fw
    // 10, step 3 and fh 3 that is 1 + 2*3 + 2 = 9 bytes.
    bytes.resize(size_t(bitOff >> 3) + size_t(fh - 1) * step + ((bitOff & 7) + fw + 7) / 8);
    // Random fill covers the margins, the padding and the neighbour bits of every row, so a stray
    // write or a wrong read shows up against the reference.
    for (auto& b : bytes) b = uint8_t(rng());
    pixels.resize(size_t(fw) * fh);
    // This is the one-byte-per-pixel copy that the byte reference reads. Margins sit at negative
    // ROI coordinates.
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) pixels[size_t(y) * fw + x] = get(x - m, y - m);
  }
  // Pixel (x, y) relative to the ROI.
  int get(int x, int y) const {
    // x = -margin maps to bit off. The row index is shifted by margin as well, so (0, 0) is the
    // first ROI pixel.
    const int64_t bit = int64_t(off) + (x + margin);
    return (bytes[size_t(y + margin) * step + size_t(bit >> 3)] >> (bit & 7)) & 1;
  }
  // This is the row of ROI pixel (0, 0). Together with roiOff(), whose value can exceed 7, it
  // addresses that pixel, so the callee must accept offsets of 8 or more.
  const uint8_t* roiPtr() const { return bytes.data() + size_t(margin) * step; }
  uint8_t* roiPtr() { return bytes.data() + size_t(margin) * step; }
  int roiOff() const { return off + margin; }
  // Stride fullW(), so the reference can read up to margin pixels beyond each ROI edge.
  const uint8_t* roiPixels() const { return pixels.data() + size_t(margin) * fullW() + margin; }
};

// dst after the call must equal its old bytes with exactly the ROI bits replaced.
void expectBits(const BitImg& before, const std::vector<uint8_t>& after, const std::vector<uint8_t>& want) {
  // The expected buffer is the whole old buffer with only the W x H ROI bits overwritten, so
  // padding and bits outside the ROI must come back unchanged. before.off is used directly because
  // the destination is built with margin 0.
  std::vector<uint8_t> expect = before.bytes;
  for (int y = 0; y < before.H; ++y)
    for (int x = 0; x < before.W; ++x) {
      const int64_t bit = int64_t(before.off) + x;
      uint8_t& b = expect[size_t(y) * before.step + size_t(bit >> 3)];
      // The target bit is cleared, then the wanted bit is set. Example: bit 13 is byte 1 of the
      // row, bit 5, so the mask is ~0x20 and the wanted value is shifted left by 5.
      b = uint8_t((b & ~(1 << (bit & 7))) | (want[size_t(y) * before.W + x] << (bit & 7)));
    }
  int bad = 0;
  // Reporting stops after five differing bytes so that one wrong case does not flood the log.
  for (size_t i = 0; i < expect.size() && bad < 5; ++i)
    if (expect[i] != after[i]) {
      ADD_FAILURE() << "byte " << i << ": got 0x" << std::hex << +after[i] << ", want 0x" << +expect[i];
      ++bad;
    }
}

// The order matters: runCase treats every kind from Open on as composite and maps it to Op by
// subtracting Open, so Open..Gradient must follow Op's order.
enum class Kind { Erode, Dilate, Open, Close, Tophat, Blackhat, Gradient };

// The spec pointer is cast to all four set-up types, but each call uses only the one that fits its
// generation and operation. The _L entries take the border value by pointer and a RoiSizeL; the
// others take it by value.
OruStatus call(Kind k, bool genL, const uint8_t* s, int ss, int so, uint8_t* d, int ds, int dof, int W, int H,
               uint32_t border, uint8_t value, const void* spec, uint8_t* buf) {
  const RoiSize r{W, H};
  const RoiSizeL rl{W, H};
  auto* bs = static_cast<const MorphBorderSpec*>(spec);
  auto* ls = static_cast<const MorphSpecL*>(spec);
  auto* as = static_cast<const MorphAdvSpec*>(spec);
  auto* al = static_cast<const MorphAdvSpecL*>(spec);
  switch (k) {
    case Kind::Erode:
      return genL ? oruiErode_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, ls, buf)
                  : oruiErodeBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, bs, buf);
    case Kind::Dilate:
      return genL ? oruiDilate_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, ls, buf)
                  : oruiDilateBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, bs, buf);
    case Kind::Open:
      return genL ? oruiMorphOpen_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, al, buf)
                  : oruiMorphOpenBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, as, buf);
    case Kind::Close:
      return genL ? oruiMorphClose_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, al, buf)
                  : oruiMorphCloseBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, as, buf);
    case Kind::Tophat:
      return genL ? oruiMorphTophat_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, al, buf)
                  : oruiMorphTophatBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, as, buf);
    case Kind::Blackhat:
      return genL ? oruiMorphBlackhat_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, al, buf)
                  : oruiMorphBlackhatBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, as, buf);
    default:
      return genL ? oruiMorphGradient_1u_C1R_L(s, ss, so, d, ds, dof, rl, border, &value, al, buf)
                  : oruiMorphGradientBorder_1u_C1R(s, ss, so, d, ds, dof, r, border, value, as, buf);
  }
}

void runCase(std::mt19937& rng, Kind k, const Mask& mask, int W, int H, uint32_t border, bool genL) {
  // A random border value of 0 or 1 is drawn for every case.
  const uint8_t value = uint8_t(rng() & 1);
  // Any of bits 4..11 set means the border rule reads source memory outside the ROI. The source
  // then gets a margin of 2*max(w, h) + 2 pixels on each side.
  const bool mem = (border & 0xFF0) != 0;
  std::uniform_int_distribution<int> offs(0, 15), extra(0, 2);
  BitImg src(rng, W, H, mem ? 2 * std::max(mask.w, mask.h) + 2 : 0, offs(rng), extra(rng));
  BitImg dst(rng, W, H, 0, offs(rng), extra(rng));
  // This snapshot is compared against after the call, to prove that bits outside the ROI are kept.
  const BitImg dstBefore = dst;
  SCOPED_TRACE(testing::Message() << "kind " << int(k) << " W=" << W << " H=" << H << " mask " << mask.w << "x"
                                  << mask.h << " border=0x" << std::hex << border << std::dec << " srcOff "
                                  << src.roiOff() << " dstOff " << dst.off << (genL ? " _L" : ""));
  // Open, Close, Tophat, Blackhat and Gradient use the composite set-up; Erode and Dilate use the
  // erosion one.
  const bool adv = k >= Kind::Open;
  std::vector<uint8_t> spec, buf;
  const RoiSize r{W, H};
  // Spec and buffer get exactly the sizes queried for this ROI and element.
  if (!genL) {
    int32_t s = 0, b = 0;
    ASSERT_EQ(adv ? oruiMorphAdvGetSize_1u_C1R(r, mask.size(), &s, &b)
                  : oruiMorphologyBorderGetSize_1u_C1R(r, mask.size(), &s, &b),
              oruStatusOk);
    spec.resize(s);
    buf.resize(b);
    ASSERT_EQ(adv ? oruiMorphAdvInit_1u_C1R(r, mask.bytes.data(), mask.size(), reinterpret_cast<MorphAdvSpec*>(spec.data()), buf.data())
                  : oruiMorphologyBorderInit_1u_C1R(r, mask.bytes.data(), mask.size(), reinterpret_cast<MorphBorderSpec*>(spec.data()), buf.data()),
              oruStatusOk);
  } else {
    // The _L set-up is queried with type code 0 and one channel. Erosion and dilation share the
    // erosion spec.
    int64_t s = 0, b = 0;
    const RoiSizeL rl{W, H}, ml{mask.w, mask.h};
    if (adv) {
      ASSERT_EQ(oruiMorphGetSpecSize_L(rl, ml, 0, 1, &s), oruStatusOk);
      ASSERT_EQ(oruiMorphGetBufferSize_L(rl, ml, 0, 1, &b), oruStatusOk);
    } else {
      ASSERT_EQ(oruiErodeGetSpecSize_L(rl, ml, &s), oruStatusOk);
      ASSERT_EQ(oruiErodeGetBufferSize_L(rl, ml, 0, 1, &b), oruStatusOk);
    }
    spec.resize(size_t(s));
    buf.resize(size_t(b));
    ASSERT_EQ(adv ? oruiMorphInit_L(rl, mask.bytes.data(), ml, 0, 1, reinterpret_cast<MorphAdvSpecL*>(spec.data()))
                  : oruiErodeInit_L(rl, mask.bytes.data(), ml, reinterpret_cast<MorphSpecL*>(spec.data())),
              oruStatusOk);
  }
  // The source is passed at the first ROI row with bit offset off + margin; the destination at its
  // first byte with bit offset off.
  ASSERT_EQ(call(k, genL, src.roiPtr(), src.step, src.roiOff(), dst.bytes.data(), dst.step, dst.off, W, H, border,
                 value, spec.data(), buf.data()),
            oruStatusOk);
  // For the _L generation, bits 8..11 of the border are moved down to bits 4..7 for the reference.
  // Example: 0x106 becomes 0x06 | 0x10 = 0x16, while 0x11 stays 0x11.
  const uint32_t ref = genL ? ((border & 0xFF) | ((border >> 4) & 0xF0)) : border;
  std::vector<uint8_t> want;
  if (!adv) {
    const bool dil = k == Kind::Dilate;
    uint8_t v[1];
    // resolve yields the rule and writes the border value that the reference will use into v.
    auto rule = morphref::resolve<uint8_t>(ref, dil, &value, 1, v, 0, 1);
    want = morphref::morph<uint8_t>(src.roiPixels(), src.fullW(), W, H, 1, mask, rule, v, dil);
  } else {
    const Op op = Op(int(k) - int(Kind::Open));
    // The second pass uses the element rotated.
    want = morphref::composite<uint8_t>(op, src.roiPixels(), src.fullW(), W, H, 1, mask, mask.rotated(), ref, &value,
                                        0, 1);
  }
  // want is packed W x H row-major, one value per pixel, which is what expectBits indexes.
  expectBits(dstBefore, dst.bytes, want);
}

}  // namespace

TEST(Morph1u, RandomAgainstReference) {
  std::mt19937 rng(21);
  // This list mixes plain rules with values that set bits 4..7 and one that sets bit 8, so both
  // the plain and the memory-border paths run.
  const uint32_t borders[] = {1, 5, 6, 240, 0x11, 0x66, 0x95, 0xF1, 0x106};
  std::uniform_int_distribution<int> width(1, 70), height(1, 12), pick(0, int(std::size(borders)) - 1), coin(0, 1),
      kind(0, 6);
  // The loop stops at the first fatal failure, so a broken set-up does not repeat through 400
  // cases.
  for (int i = 0; i < 400 && !testing::Test::HasFatalFailure(); ++i) {
    const Kind k = Kind(kind(rng));
    uint32_t border = borders[pick(rng)];
    // Gradient cases whose low nibble is 5, or whose border exceeds 255, fall back to rule 1. Only
    // combinations expected to succeed reach the status assertion.
    if (k == Kind::Gradient && ((border & 0xF) == 5 || border > 255)) border = 1;
    runCase(rng, k, morphref::randomMask(rng), width(rng), height(rng), border, coin(rng));
  }
  // Wide rows: many words per row, long runs and large rectangles.
  for (const Mask& m : {Mask::full(3, 3), Mask::full(17, 5), Mask::full(70, 2), morphref::octagon7()})
    for (Kind k : {Kind::Erode, Kind::Dilate, Kind::Open, Kind::Gradient})
      runCase(rng, k, m, 333, 9, 6, k == Kind::Open);
}

// Offsets: with bit offset 5 and width 4 the ROI is bits 5..7 of byte 0 and bit 0 of
// byte 1; the other bits keep their values.
TEST(Morph1u, OffsetFixture) {
  // A 1x1 element makes erosion a copy, so the test isolates the offset handling.
  const Mask m = Mask::full(1, 1);
  int32_t s = 0, b = 0;
  ASSERT_EQ(oruiMorphologyBorderGetSize_1u_C1R({4, 1}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b);
  auto* sp = reinterpret_cast<MorphBorderSpec*>(spec.data());
  ASSERT_EQ(oruiMorphologyBorderInit_1u_C1R({4, 1}, m.bytes.data(), m.size(), sp, buf.data()), oruStatusOk);
  // 0xE0 sets bits 5..7 and 0x01 sets bit 0: four ones starting at bit 5.
  const uint8_t src[2] = {0xE0, 0x01};  // ROI all ones
  uint8_t dst[2] = {0x1F, 0xFE};        // ROI all zeros, the rest ones
  // Both steps are 2, covering (5 + 4 + 7) / 8 = 2 bytes.
  ASSERT_EQ(oruiErodeBorder_1u_C1R(src, 2, 5, dst, 2, 5, {4, 1}, oruBorderReplicate, 0, sp, buf.data()), oruStatusOk);
  // Both bytes reading 0xFF means the four ROI bits became ones and every other bit stayed set.
  EXPECT_EQ(dst[0], 0xFF);
  EXPECT_EQ(dst[1], 0xFF);
}

TEST(Morph1u, Checks) {
  const Mask m = Mask::full(3, 3);
  int32_t s = 0, b = 0;
  // Sizes come from the composite query. The same spec and buffer are later reused for the
  // composite set-up, and the erosion set-up is placed into them first.
  ASSERT_EQ(oruiMorphAdvGetSize_1u_C1R({8, 4}, m.size(), &s, &b), oruStatusOk);
  std::vector<uint8_t> spec(s), buf(b), img(64, 0), out(64, 0);
  auto* bs = reinterpret_cast<MorphBorderSpec*>(spec.data());
  ASSERT_EQ(oruiMorphologyBorderInit_1u_C1R({8, 4}, m.bytes.data(), m.size(), bs, buf.data()), oruStatusOk);
  // The step must cover the bits a row spans from its bit offset.
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 1, 4, out.data(), 2, 0, {8, 4}, 1, 0, bs, buf.data()), oruStatusBadStep);
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 2, 4, out.data(), 1, 4, {8, 4}, 1, 0, bs, buf.data()), oruStatusBadStep);
  // Offset 12 starts one byte later and spans (4 + 8 + 7) / 8 = 2 bytes, so a step of 2 is
  // accepted: only the offset modulo 8 counts toward the step.
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 2, 4, out.data(), 2, 12, {8, 4}, 1, 0, bs, buf.data()), oruStatusOk);
  // A negative bit offset gives BadSize.
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 2, -1, out.data(), 2, 0, {8, 4}, 1, 0, bs, buf.data()), oruStatusBadSize);
  // Mirror borders are not accepted by the 1-bit erosion.
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderMirror, 0, bs, buf.data()), oruStatusBadBorder);
  // The ROI height 5 exceeds the height of 4 the spec was set up for.
  EXPECT_EQ(oruiErodeBorder_1u_C1R(img.data(), 2, 0, out.data(), 2, 0, {8, 5}, 1, 0, bs, buf.data()), oruStatusBadSize);
  // Source and destination are the same buffer.
  EXPECT_EQ(oruiDilateBorder_1u_C1R(img.data(), 2, 0, img.data(), 2, 0, {8, 4}, 1, 0, bs, buf.data()), oruStatusInPlaceNotSupported);
  const uint8_t one = 1;
  // With a constant border, the _L entry needs the value pointer.
  EXPECT_EQ(oruiErode_1u_C1R_L(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderConstant, nullptr, reinterpret_cast<MorphSpecL*>(bs), buf.data()), oruStatusNullPointer);
  EXPECT_EQ(oruiErode_1u_C1R_L(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderConstant, &one, reinterpret_cast<MorphSpecL*>(bs), buf.data()), oruStatusOk);
  // A nonzero border value counts as 1: eroding ones with value 7 keeps the edges.
  std::vector<uint8_t> ones(64, 0xFF), e1(64, 0), e7(64, 0);
  ASSERT_EQ(oruiErodeBorder_1u_C1R(ones.data(), 2, 0, e1.data(), 2, 0, {8, 4}, oruBorderConstant, 1, bs, buf.data()), oruStatusOk);
  ASSERT_EQ(oruiErodeBorder_1u_C1R(ones.data(), 2, 0, e7.data(), 2, 0, {8, 4}, oruBorderConstant, 7, bs, buf.data()), oruStatusOk);
  EXPECT_EQ(e1, e7);
  // With a border value of 1, an all-ones image erodes to all ones, so even the first byte, next
  // to the edge, stays 0xFF.
  EXPECT_EQ(e7[0], 0xFF);
  auto* as = reinterpret_cast<MorphAdvSpec*>(spec.data());
  // The same storage is set up again, now for composites.
  ASSERT_EQ(oruiMorphAdvInit_1u_C1R({8, 4}, m.bytes.data(), m.size(), as, buf.data()), oruStatusOk);
  // Gradient refuses the neutral rule, which opening accepts; opening still refuses mirror.
  EXPECT_EQ(oruiMorphGradientBorder_1u_C1R(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderNeutral, 0, as, buf.data()), oruStatusBadBorder);
  EXPECT_EQ(oruiMorphOpenBorder_1u_C1R(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderNeutral, 0, as, buf.data()), oruStatusOk);
  EXPECT_EQ(oruiMorphOpenBorder_1u_C1R(img.data(), 2, 0, out.data(), 2, 0, {8, 4}, oruBorderMirror, 0, as, buf.data()), oruStatusBadBorder);
}
