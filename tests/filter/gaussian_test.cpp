// Gaussian filter: kernel construction, size queries, check order, every member
// against the scalar reference, and the equivalence of the kernel's internal paths.
#include <gtest/gtest.h>
#include <orucv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "check_order.hpp"
#include "filter/gaussian_kernels.hpp"
#include "filter/gaussian_ref.hpp"
#include "guarded_image.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using orutest::GuardedImage;
namespace ref = orutest::gaussref;

// Entries of one pixel type and channel count.
template <class T, int C>
struct Entries;

// Token pasting binds each pixel type and channel count to its 32-bit, _L and stored-border filter
// members; kType is the data type given to the size and init queries.
#define GAUSS_ENTRIES(T, C, SUF, DT)                                                                       \
  template <>                                                                                            \
  struct Entries<T, C> {                                                                                 \
    static constexpr DataType kType = DT;                                                                \
    static constexpr auto f32 = oruiFilterGaussian_##SUF;                                                \
    static constexpr auto fL = oruiFilterGaussian_##SUF##_L;                                             \
    static constexpr auto border = oruiFilterGaussianBorder_##SUF;                                       \
  };
GAUSS_ENTRIES(Oru8u, 1, 8u_C1R, oruType8u)
GAUSS_ENTRIES(Oru8u, 3, 8u_C3R, oruType8u)
GAUSS_ENTRIES(Oru16u, 1, 16u_C1R, oruType16u)
GAUSS_ENTRIES(Oru16u, 3, 16u_C3R, oruType16u)
GAUSS_ENTRIES(Oru16s, 1, 16s_C1R, oruType16s)
GAUSS_ENTRIES(Oru16s, 3, 16s_C3R, oruType16s)
GAUSS_ENTRIES(Oru32f, 1, 32f_C1R, oruType32f)
GAUSS_ENTRIES(Oru32f, 3, 32f_C3R, oruType32f)
#undef GAUSS_ENTRIES

// Memory for a spec or buffer of exactly `n` bytes (so the sanitizer sees over-reads),
// at an odd address to exercise the 64-byte rounding.
struct Block {
  std::vector<uint8_t> bytes;
  uint8_t* p;
  // Reserves shift bytes in front so that p sits at an odd offset for odd shift (3 by default),
  // while exactly n bytes follow p.
  explicit Block(int64_t n, int shift = 3) : bytes(size_t(n) + size_t(shift)), p(bytes.data() + shift) {}
  // Copying would leave p pointing into the other object's bytes; with copy deleted, Specs holds
  // its blocks through unique_ptr.
  Block(const Block&) = delete;
};

// A Gaussian spec (_L) and a combined spec (32-bit) built for the same arguments.
struct Specs {
  std::unique_ptr<Block> specL, spec32;
  int kernelSize;
  // Sizes both specs from the queries, then initialises each with the same 8x8 ROI, kernel, sigma
  // and border. One init block, sized by the _L query, serves both inits.
  Specs(int k, float sigma, DataType type, int ch, unsigned border) : kernelSize(k) {
    int64_t sL = 0, initL = 0;
    int32_t s32 = 0, buf32 = 0;
    EXPECT_EQ(oruiFilterGaussianGetSpecSize_L(k, type, ch, &sL, &initL), oruStatusOk);
    // The first output of the 32-bit buffer query is the combined spec size, which Formulas checks
    // against the spec query.
    EXPECT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{8, 8}, k, type, ch, &s32, &buf32), oruStatusOk);
    specL = std::make_unique<Block>(sL);
    spec32 = std::make_unique<Block>(s32);
    Block init(initL);
    EXPECT_EQ(oruiFilterGaussianInit_L(RoiSizeL{8, 8}, k, sigma, border, type, ch,
                                       reinterpret_cast<FilterGaussianSpec*>(specL->p), init.p),
              oruStatusOk);
    EXPECT_EQ(oruiFilterGaussianInit(RoiSize{8, 8}, k, sigma, border, type, ch,
                                     reinterpret_cast<FilterGaussianCombinedSpec*>(spec32->p), init.p),
              oruStatusOk);
  }
  const FilterGaussianSpec* L() const { return reinterpret_cast<const FilterGaussianSpec*>(specL->p); }
  const FilterGaussianCombinedSpec* c32() const {
    return reinterpret_cast<const FilterGaussianCombinedSpec*>(spec32->p);
  }
};

// Queried with height 1 and replicate border: the expected sizes in Formulas have no height or
// border term, so this serves every height and border the tests use.
int64_t bufferBytes(int width, int k, DataType type, int ch) {
  int64_t n = 0;
  EXPECT_EQ(oruiFilterGaussianGetBufferSize_L(RoiSizeL{width, 1}, k, type, oruBorderReplicate, ch, &n), oruStatusOk);
  return n;
}

// Packs the ROI rows without padding, width*channels values per row, the layout ref::filter
// returns.
template <class T>
std::vector<T> roiContents(const GuardedImage<T>& img) {
  std::vector<T> v;
  for (int y = 0; y < img.height(); ++y)
    v.insert(v.end(), img.row(y), img.row(y) + size_t(img.width()) * img.channels());
  return v;
}

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // Byte comparison, so float results must match bit for bit; -0 and +0 count as different.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// ---- Kernel construction and sizes ------------------------------------------------

TEST(GaussianInit, HalfKernelSigmaOne) {
  Specs s(3, 1.0f, oruType8u, 1, oruBorderReplicate);
  // k 3, sigma 1: raw weights 1 and exp(-0.5) = 0.606531, sum S = 2.213061. The centre becomes 1/S
  // = 0.451863 and the outer weight 0.606531/S = 0.274068, stored outer first.
  const float* h = oru::gauss::halfKernel(s.specL->p);
  // The kernel lands on a 64-byte boundary even though the spec block starts at an odd address.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 64, 0u);
  EXPECT_NEAR(h[0], 0.274068f, 1e-6);
  EXPECT_NEAR(h[1], 0.451863f, 1e-6);
  const float S = 1.0f + 2.0f * std::exp(-0.5f);
  EXPECT_FLOAT_EQ(h[1], 1.0f / S);
}

TEST(GaussianInit, SpecFieldsAndKernelBits) {
  struct Case { int k; float sigma; DataType type; unsigned border; };
  for (const Case& c : {Case{3, 1.0f, oruType8u, 1}, Case{5, 0.8f, oruType16u, 3}, Case{7, 2.5f, oruType16s, 6},
                        Case{11, 1.7f, oruType32f, 0xF5}, Case{31, 40.0f, oruType32f, 0x13}}) {
    SCOPED_TRACE(c.k);
    Specs s(c.k, c.sigma, c.type, 3, c.border);
    const auto expected = ref::halfKernel(c.k, c.sigma);
    // The combined spec holds the legacy block first and the _L layout after legacySize(k, type)
    // bytes. Both copies must carry the header words k, 64, type, 0 and the reference kernel bit
    // for bit, the kernel starting at least 20 bytes in.
    for (const uint8_t* spec : {s.specL->p, s.spec32->p + oru::gauss::legacySize(c.k, c.type)}) {
      EXPECT_EQ(oru::gauss::loadI32(spec, 0), c.k);
      EXPECT_EQ(oru::gauss::loadI32(spec, 1), 64);
      EXPECT_EQ(oru::gauss::loadI32(spec, 2), c.type);
      EXPECT_EQ(oru::gauss::loadI32(spec, 3), 0);
      const float* h = oru::gauss::halfKernel(spec);
      EXPECT_EQ(0, std::memcmp(h, expected.data(), expected.size() * sizeof(float)));
      EXPECT_GE(reinterpret_cast<const uint8_t*>(h) - spec, 20);
    }
    // The legacy block: kernel size first, border type fourth.
    EXPECT_EQ(oru::gauss::loadI32(s.spec32->p, 0), c.k);
    // Word 3 keeps the border exactly as given, flags included (0xF5 stays 0xF5).
    EXPECT_EQ(uint32_t(oru::gauss::loadI32(s.spec32->p, 3)), c.border);
  }
}

TEST(GaussianSizes, Formulas) {
  int64_t spec = 0, init = 0, buf = 0;
  ASSERT_EQ(oruiFilterGaussianGetSpecSize_L(5, oruType8u, 1, &spec, &init), oruStatusOk);
  // 4*(k+1)/2 is r+1 floats of 4 bytes: k 5 gives 12 + 128 = 140.
  EXPECT_EQ(spec, 4 * 6 / 2 + 128);
  EXPECT_EQ(init, 64);
  ASSERT_EQ(oruiFilterGaussianGetBufferSize_L(RoiSizeL{100, 7}, 5, oruType16s, 0x16, 3, &buf), oruStatusOk);
  // The expected sizes follow (k+1) rows of align64(width*ch*4), plus 12k, plus 64. Here 6*1216 +
  // 60 + 64 = 7420, with no term for height or border 0x16.
  EXPECT_EQ(buf, 6 * 1216 + 60 + 64);  // align64(3 * 100 * 4) = 1216

  // 32-bit: the spec query reports the combined size, which the buffer query agrees with.
  for (DataType t : {oruType8u, oruType16u, oruType16s, oruType32f}) {
    int32_t s32 = 0, i32 = 0, combined = 0, b32 = 0;
    ASSERT_EQ(oruiFilterGaussianGetSpecSize(7, t, 1, &s32, &i32), oruStatusOk);
    ASSERT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{100, 7}, 7, t, 1, &combined, &b32), oruStatusOk);
    // The 32-bit spec is the legacy block plus the _L spec: for k 7 and 8u, 16*7+36 = 148, then
    // 148 + 16 + 128 = 292.
    const int32_t L = t == oruType32f ? 32 * 7 + 32 : 16 * 7 + 36;
    EXPECT_EQ(s32, L + 4 * 8 / 2 + 128);
    EXPECT_EQ(combined, s32);
    EXPECT_EQ(i32, 64);
    // Width 100, one channel, k 7: 8 rows of align64(400) = 448, plus 84 = 12*7, plus 64.
    EXPECT_EQ(b32, 8 * 448 + 84 + 64);
  }
  int32_t s32 = 0, b32 = 0;
  ASSERT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{1, 1}, 3, oruType8u, 1, &s32, &b32), oruStatusOk);
  // Width 1: each of the four rows for k 3 rounds 4 bytes up to 64, then 36 and 64 are added,
  // giving 356.
  EXPECT_EQ(b32, 4 * 64 + 36 + 64);
}

TEST(GaussianSizes, OverflowIsReported) {
  int32_t s32 = -1, b32 = -1;
  // 0x7fffffff * 3 channels * 4 bytes does not fit int32, so both outputs keep -1.
  EXPECT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{0x7fffffff, 1}, 3, oruType8u, 3, &s32, &b32),
            oruStatusSizeOverflow);
  EXPECT_EQ(s32, -1);
  EXPECT_EQ(b32, -1);
  EXPECT_EQ(oruiFilterGaussianGetSpecSize(0x7fffffff, oruType8u, 1, &s32, &b32), oruStatusSizeOverflow);
  int64_t bL = -1;
  // Rows of INT64_MAX/4 * 4 bytes leave no room for 64-byte rounding and several rows, so even the
  // 64-bit query overflows and leaves bL at -1.
  EXPECT_EQ(oruiFilterGaussianGetBufferSize_L(RoiSizeL{INT64_MAX / 4, 1}, 3, oruType8u, 1, 1, &bL),
            oruStatusSizeOverflow);
  EXPECT_EQ(bL, -1);
  // A 64-bit size beyond 32 bits is fine in the _L query.
  ASSERT_EQ(oruiFilterGaussianGetBufferSize_L(RoiSizeL{0x7fffffff, 1}, 3, oruType8u, 1, 3, &bL), oruStatusOk);
  // The same formula, 4*align64(width*12) + 36 + 64, evaluated in 64 bits.
  EXPECT_EQ(bL, 4 * oru::gauss::align64(int64_t(0x7fffffff) * 12) + 36 + 64);
}

TEST(GaussianSizes, QueryAndInitCheckOrder) {
  int64_t a = 0, b = 0;
  int32_t c = 0, d = 0;
  // Spec size queries: pointers, kernel size, data type, channels.
  struct Q { int k; DataType t; int ch; bool nullOut; OruStatus st; };
  // Each case also spoils later-checked arguments, so the status names the first check. Both spec
  // queries check null outputs (-8), then kernel size (-5: 1, 2 and 4 refused), then data type
  // (-59), then channels (-47).
  for (const Q& q : {Q{0, 0, 0, true, -8}, Q{1, 2, 4, false, -5}, Q{2, 1, 1, false, -5}, Q{4, 1, 1, false, -5},
                     Q{3, 11, 4, false, -59}, Q{3, 19, 1, false, -59}, Q{3, 13, 4, false, -47},
                     Q{3, 7, 2, false, -47}}) {
    EXPECT_EQ(oruiFilterGaussianGetSpecSize_L(q.k, q.t, q.ch, q.nullOut ? nullptr : &a, &b), q.st);
    EXPECT_EQ(oruiFilterGaussianGetSpecSize(q.k, q.t, q.ch, &c, q.nullOut ? nullptr : &d), q.st);
  }
  // _L buffer query: pointer, height, width, kernel, type, channels, border.
  struct B { RoiSizeL roi; int k; DataType t; unsigned border; int ch; OruStatus st; };
  // With a valid pointer the _L buffer query checks an empty ROI (-6), then kernel, type,
  // channels, then border (-225). 256, type 2 or 5 with flags, and type 4 are refused. 0xF5 passes
  // because with all four memory flags the type is not used; 0x46 and 0x93 pass.
  for (const B& q : {B{{0, 0}, 0, 0, 999, 0, -6}, B{{5, 0}, 3, 1, 1, 1, -6}, B{{0, 5}, 3, 1, 1, 1, -6},
                     B{{5, 5}, 1, 0, 999, 0, -5}, B{{5, 5}, 3, 0, 999, 0, -59}, B{{5, 5}, 3, 1, 999, 4, -47},
                     B{{5, 5}, 3, 1, 256, 1, -225}, B{{5, 5}, 3, 1, 0x12, 1, -225}, B{{5, 5}, 3, 1, 4, 1, -225},
                     B{{5, 5}, 3, 1, 0x75, 1, -225}, B{{5, 5}, 3, 1, 0xF5, 1, 0}, B{{5, 5}, 3, 1, 0x46, 1, 0},
                     B{{5, 5}, 3, 1, 0x93, 1, 0}}) {
    EXPECT_EQ(oruiFilterGaussianGetBufferSize_L(q.roi, q.k, q.t, q.border, q.ch, &a), q.st);
  }
  // Null outputs come first in both buffer queries; the 32-bit one then checks size before
  // channels.
  EXPECT_EQ(oruiFilterGaussianGetBufferSize_L(RoiSizeL{0, 0}, 0, 0, 999, 0, nullptr), -8);
  EXPECT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{0, 0}, 0, 0, 0, &c, nullptr), -8);
  EXPECT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{3, 0}, 0, 0, 0, &c, &d), -6);
  EXPECT_EQ(oruiFilterGaussianGetBufferSize(RoiSize{3, 3}, 9, 1, 4, &c, &d), -47);

  // Init: pointers, ROI, kernel, type, channels, sigma, border; nothing written on failure.
  std::vector<uint8_t> spec(4096, 0x5A), init(64);
  struct I { RoiSize roi; int k; float sigma; unsigned border; DataType t; int ch; OruStatus st; };
  // Init order is ROI (-6), kernel (-5), type (-59), channels (-47), sigma (0, -2 and NaN give
  // -5), then border (-225). Sigma is judged only once type and channels pass.
  for (const I& q : {I{{0, 1}, 4, -1, 999, 0, 0, -6}, I{{3, 3}, 4, -1, 999, 0, 0, -5}, I{{3, 3}, 1, 1, 1, 1, 1, -5},
                     I{{3, 3}, 3, -1, 999, 0, 0, -59}, I{{3, 3}, 3, -1, 999, 1, 4, -47},
                     I{{3, 3}, 3, 0, 999, 1, 1, -5}, I{{3, 3}, 3, -2, 1, 1, 1, -5}, I{{3, 3}, 3, NAN, 1, 1, 1, -5},
                     I{{3, 3}, 3, 1, 999, 1, 1, -225}, I{{3, 3}, 3, 1, 0x25, 1, 1, -225}}) {
    EXPECT_EQ(oruiFilterGaussianInit_L(RoiSizeL{q.roi.width, q.roi.height}, q.k, q.sigma, q.border, q.t, q.ch,
                                       reinterpret_cast<FilterGaussianSpec*>(spec.data()), init.data()),
              q.st);
    EXPECT_EQ(oruiFilterGaussianInit(q.roi, q.k, q.sigma, q.border, q.t, q.ch,
                                     reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data()), init.data()),
              q.st);
  }
  EXPECT_EQ(oruiFilterGaussianInit(RoiSize{0, 0}, 0, 0, 0, 0, 0,
                                   reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data()), nullptr),
            -8);
  EXPECT_EQ(oruiFilterGaussianInit_L(RoiSizeL{0, 0}, 0, 0, 0, 0, 0, nullptr, init.data()), -8);
  // No failing init touched a byte of spec.
  EXPECT_TRUE(std::all_of(spec.begin(), spec.end(), [](uint8_t v) { return v == 0x5A; }));
}

// ---- Filters against the reference -------------------------------------------------------

constexpr unsigned kBorders[] = {
    oruBorderReplicate, oruBorderMirror, oruBorderConstant, oruBorderMemAll,
    0xF5,                                            // all flags: read as 240
    oruBorderReplicate | 0x10 | 0x80,                // top and right from memory
    oruBorderMirror | 0x20 | 0x40,                   // bottom and left from memory
    oruBorderConstant | 0x30,                        // rows from memory, columns constant
    oruBorderMirror | 0x80,                          // narrow ROIs reflect into the right side
};

// Which member checkAgainstReference calls: _L with its own spec, the 32-bit member with the
// combined spec, or the member that takes its border from the combined spec.
enum class Api { L, I32, Border };

// Filters a ROI cut out of a larger random image (so the in-memory sides hold real
// pixels) and compares with the reference. Returns false after the first mismatch.
template <class T, int C>
bool checkAgainstReference(Api api, int width, int height, int k, float sigma, unsigned border, std::mt19937& rng,
                           int pad = 0, int misalign = 0) {
  using E = Entries<T, C>;
  // Pixels around the ROI only where the border reads memory; otherwise the ROI is the
  // whole image, whose last row ends the allocation under the sanitizer.
  const int m = (border & 0xF0u) ? k / 2 + 2 : 0;
  // When any memory flag is set, m = r + 2 extra pixels on each side give border reads from memory
  // real random pixels. dst shares the row padding and misalignment.
  GuardedImage<T> src(width + 2 * m, height + 2 * m, C, pad, misalign);
  orutest::fillRandom(src, rng);
  GuardedImage<T> dst(width, height, C, pad, misalign);
  const T* roi = &src.at(m, m);
  T value[3];
  // One random border value per channel; only constant borders read it, and the single-channel
  // Border call gets value[0] by value.
  for (auto& v : value) v = orutest::RandomValues<T>{rng}();
  Specs specs(k, sigma, E::kType, C, border);
  // The buffer start is shifted misalign+1 bytes off the images' alignment.
  Block buffer(bufferBytes(width, k, E::kType, C), misalign + 1);
  OruStatus st;
  switch (api) {
    case Api::L:
      st = E::fL(roi, src.step(), dst.data(), dst.step(), RoiSizeL{width, height}, border, value, specs.L(),
                 buffer.p);
      break;
    case Api::I32:
      st = E::f32(roi, src.step(), dst.data(), dst.step(), RoiSize{width, height}, border, value, specs.c32(),
                  buffer.p);
      break;
    default:
      if constexpr (C == 1)
        st = E::border(roi, src.step(), dst.data(), dst.step(), RoiSize{width, height}, value[0], specs.c32(),
                       buffer.p);
      else
        st = E::border(roi, src.step(), dst.data(), dst.step(), RoiSize{width, height}, value, specs.c32(),
                       buffer.p);
  }
  EXPECT_EQ(st, oruStatusOk);
  EXPECT_GUARDS(dst);
  // The reference reads through the same ROI pointer and step, so sides taken from memory see the
  // same pixels.
  const auto expected = ref::filter<T>(roi, src.step(), width, height, C, border, value, ref::halfKernel(k, sigma));
  const bool same = sameBits(roiContents(dst), expected);
  EXPECT_TRUE(same) << "width " << width << " height " << height << " k " << k << " border 0x" << std::hex
                    << border;
  // Returns false on any mismatch, failed status or damaged guard, which ends sweep.
  return same && st == oruStatusOk && dst.guardsIntact();
}

// 4 kernels x 9 borders x 14 widths x 4 heights = 2016 cases per type and channel count. The API
// cycles L, I32, Border with i; padding i%5 and misalignment i%3 are counted in pixels of T. i is
// incremented before sigma is formed, so sigma covers 0.4 to 2.2 and the first case uses 0.7.
template <class T, int C>
void sweep(unsigned seed) {
  std::mt19937 rng(seed);
  const int widths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 40, 70};
  const int heights[] = {1, 2, 4, 9};
  const int kernels[] = {3, 5, 7, 9};
  int i = 0;
  for (int k : kernels)
    for (unsigned border : kBorders)
      for (int w : widths)
        for (int h : heights) {
          const Api api = Api(i++ % 3);
          const float sigma = 0.4f + 0.3f * float(i % 7);
          if (!checkAgainstReference<T, C>(api, w, h, k, sigma, border, rng, i % 5 * int(sizeof(T)),
                                              i % 3 * int(sizeof(T))))
            return;
        }
}

TEST(GaussianFilter, MatchesReference8u) {
  sweep<Oru8u, 1>(1);
  sweep<Oru8u, 3>(2);
}
TEST(GaussianFilter, MatchesReference16u) {
  sweep<Oru16u, 1>(3);
  sweep<Oru16u, 3>(4);
}
TEST(GaussianFilter, MatchesReference16s) {
  sweep<Oru16s, 1>(5);
  sweep<Oru16s, 3>(6);
}
TEST(GaussianFilter, MatchesReference32f) {
  sweep<Oru32f, 1>(7);
  sweep<Oru32f, 3>(8);
}

TEST(GaussianFilter, EveryWidthAndLongerKernels) {
  std::mt19937 rng(11);
  // Every width from 1 to 70, so each leftover length after full blocks of a row is met.
  for (int w = 1; w <= 70; ++w) {
    ASSERT_TRUE((checkAgainstReference<Oru8u, 1>(Api::L, w, 6, 5, 1.1f, oruBorderReplicate, rng)));
    ASSERT_TRUE((checkAgainstReference<Oru32f, 3>(Api::I32, w, 3, 7, 1.9f, oruBorderMirror, rng)));
  }
  // Longer kernels with sigma k/5 on replicate, mirror, constant, and mirror with the left side
  // from memory (0x43).
  for (int k : {11, 13, 25})
    for (unsigned border : {1u, 3u, 6u, 0x40u | 3u})
      ASSERT_TRUE((checkAgainstReference<Oru16s, 1>(Api::L, 37, 13, k, float(k) / 5, border, rng)));
  // Wide and tall enough for the filter to work in several strips and bands of rows.
  for (unsigned border : {1u, 0x83u, 0x36u})
    ASSERT_TRUE((checkAgainstReference<Oru8u, 3>(Api::I32, 300, 70, 11, 2.0f, border, rng)));
}

// The weights sum to one and a constant border uses the same v, so a flat image must come back
// exactly flat after rounding under every border.
TEST(GaussianFilter, ConstantImageStaysConstant) {
  for (int v : {0, 1, 77, 254, 255})
    for (unsigned border : kBorders) {
      GuardedImage<Oru8u> src(23, 9, 1), dst(23, 9, 1);
      src.fill([v] { return Oru8u(v); });
      Specs specs(7, 3.0f, oruType8u, 1, border);
      // Sized for width 23, more than the 15-pixel ROI needs.
      Block buffer(bufferBytes(23, 7, oruType8u, 1));
      const Oru8u value = Oru8u(v);
      // Sides from memory read the ROI itself: cut a 15 x 3 ROI out of the middle.
      ASSERT_EQ(oruiFilterGaussian_8u_C1R(&src.at(4, 3), src.step(), dst.data(), dst.step(), RoiSize{15, 3}, border,
                                          &value, specs.c32(), buffer.p),
                oruStatusOk);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 15; ++x) ASSERT_EQ(dst.at(x, y), v) << "border " << border;
    }
}

// With all four memory flags the type nibble must not matter: 0xF0, 0xF5, 0xF6 and 0xF2 give
// identical bits, although types 5 and 2 are refused otherwise. The 20x10 ROI at (5,5) leaves 5
// pixels around radius 2.
TEST(GaussianFilter, AllFlagsTreatedAs240) {
  std::mt19937 rng(5);
  GuardedImage<Oru16u> src(30, 20, 3);
  orutest::fillRandom(src, rng);
  Specs specs(5, 1.3f, oruType16u, 3, 240);
  Block buffer(bufferBytes(20, 5, oruType16u, 3));
  std::vector<std::vector<Oru16u>> results;
  for (unsigned border : {0xF0u, 0xF5u, 0xF6u, 0xF2u}) {
    GuardedImage<Oru16u> dst(20, 10, 3);
    // No border value is needed: the constant type is not used with all four flags.
    ASSERT_EQ(oruiFilterGaussian_16u_C3R_L(&src.at(5, 5), src.step(), dst.data(), dst.step(), RoiSizeL{20, 10},
                                           border, nullptr, specs.L(), buffer.p),
              oruStatusOk);
    results.push_back(roiContents(dst));
  }
  for (const auto& r : results) EXPECT_TRUE(sameBits(r, results[0]));
}

// The stored-border member reads the border from the combined spec, so it must equal the explicit
// member given the same border. Borders 6 and 0x36 also read value 42.5; the 21x8 ROI at (2,2)
// leaves 2 pixels for radius 2.
TEST(GaussianFilter, LegacyBorderUsesStoredBorder) {
  std::mt19937 rng(9);
  GuardedImage<Oru32f> src(25, 12, 1);
  orutest::fillRandom(src, rng);
  const RoiSize roi{21, 8};
  for (unsigned border : {1u, 3u, 6u, 0x36u}) {
    Specs specs(5, 1.0f, oruType32f, 1, border);
    Block buffer(bufferBytes(21, 5, oruType32f, 1));
    GuardedImage<Oru32f> a(21, 8, 1), b(21, 8, 1);
    const Oru32f value = 42.5f;
    ASSERT_EQ(oruiFilterGaussianBorder_32f_C1R(&src.at(2, 2), src.step(), a.data(), a.step(), roi, value,
                                               specs.c32(), buffer.p),
              oruStatusOk);
    ASSERT_EQ(oruiFilterGaussian_32f_C1R(&src.at(2, 2), src.step(), b.data(), b.step(), roi, border, &value,
                                         specs.c32(), buffer.p),
              oruStatusOk);
    EXPECT_TRUE(sameBits(roiContents(a), roiContents(b)));
  }
}

// ---- Argument checks ------------------------------------------------------------------------

struct FilterArgs {
  // One argument set serves both interfaces: steps and sizes are 64-bit and narrowed for the
  // 32-bit member, and spec is untyped, then cast to whichever spec type the call takes.
  const Oru16u* src;
  int64_t srcStep;
  Oru16u* dst;
  int64_t dstStep;
  int64_t width, height;
  unsigned border;
  const Oru16u* value;
  const void* spec;
  uint8_t* buffer;
};

TEST(GaussianChecks, FilterCheckOrder) {
  // A 12 x 6 ROI inside a larger source, so borders read from memory stay inside it.
  GuardedImage<Oru16u> src(16, 10, 1), dst(12, 6, 1);
  Specs specs(5, 1.0f, oruType16u, 1, 1);
  Block buffer(bufferBytes(12, 5, oruType16u, 1));
  const Oru16u value = 7;
  using Case = orutest::ArgCase<FilterArgs>;
  // Cases shared by both interfaces, in check order.
  std::vector<Case> common = {
      {"null src", [](FilterArgs& a) { a.src = nullptr; a.width = 0; }, oruStatusNullPointer},
      {"null dst", [](FilterArgs& a) { a.dst = nullptr; }, oruStatusNullPointer},
      {"null buffer", [](FilterArgs& a) { a.buffer = nullptr; a.border = 999; }, oruStatusNullPointer},
      {"null spec", [](FilterArgs& a) { a.spec = nullptr; }, oruStatusNullPointer},
      {"src step short", [](FilterArgs& a) { a.srcStep = 23; a.height = 0; }, oruStatusBadStep},
      {"dst step short", [](FilterArgs& a) { a.dstStep = 22; }, oruStatusBadStep},
      {"zero height", [](FilterArgs& a) { a.height = 0; a.srcStep = 25; }, oruStatusBadSize},
      {"zero width", [](FilterArgs& a) { a.width = 0; }, oruStatusBadSize},
      {"odd step", [](FilterArgs& a) { a.srcStep = 25; a.border = 999; }, oruStatusStepNotMultiple},
      {"border 256", [](FilterArgs& a) { a.border = 256; a.value = nullptr; }, oruStatusBadBorder},
      {"constant without value", [](FilterArgs& a) { a.border = 0x56; a.value = nullptr; }, oruStatusNullPointer},
      {"replicate without value", [](FilterArgs& a) { a.value = nullptr; }, oruStatusOk},
      {"all flags without value", [](FilterArgs& a) { a.border = 0xF6; a.value = nullptr; }, oruStatusOk},
      {"border type 2", [](FilterArgs& a) { a.border = 2; }, oruStatusBadBorder},
      {"border type 4 with flags", [](FilterArgs& a) { a.border = 0x74; }, oruStatusBadBorder},
      {"border 0xF2", [](FilterArgs& a) { a.border = 0xF2; }, oruStatusOk},
  };
  // A 12x6 ROI at (2,2) with replicate border, which needs no value.
  const FilterArgs goodL{&src.at(2, 2), src.step(), dst.data(), dst.step(), 12, 6, 1, &value, specs.L(), buffer.p};
  auto callL = [](const FilterArgs& a) {
    return oruiFilterGaussian_16u_C1R_L(a.src, a.srcStep, a.dst, a.dstStep, RoiSizeL{a.width, a.height}, a.border,
                                        a.value, static_cast<const FilterGaussianSpec*>(a.spec), a.buffer);
  };
  // Cases run in check order, each also spoiling a later-checked argument. Pointers come first,
  // then steps shorter than width*2 bytes, then zero sizes, then steps not a multiple of 2, then
  // the border number, then the value pointer, which only constant borders need.
  orutest::expectCheckOrder(goodL, callL, common, {orutest::watch(dst)});

  FilterArgs good32 = goodL;
  good32.spec = specs.c32();
  auto call32 = [](const FilterArgs& a) {
    return oruiFilterGaussian_16u_C1R(a.src, int32_t(a.srcStep), a.dst, int32_t(a.dstStep),
                                      RoiSize{int32_t(a.width), int32_t(a.height)}, a.border, a.value,
                                      static_cast<const FilterGaussianCombinedSpec*>(a.spec), a.buffer);
  };
  std::vector<Case> only32 = common;
  // Only the 32-bit member: step 0 is refused before sizes, a negative dst step before the border,
  // and a null spec before steps.
  only32.push_back({"src step 0 before sizes", [](FilterArgs& a) { a.srcStep = 0; a.width = 0; }, oruStatusBadStep});
  only32.push_back({"dst step negative", [](FilterArgs& a) { a.dstStep = -24; a.border = 999; }, oruStatusBadStep});
  only32.push_back({"null spec before steps", [](FilterArgs& a) { a.spec = nullptr; a.srcStep = 0; },
                    oruStatusNullPointer});
  orutest::expectCheckOrder(good32, call32, only32, {orutest::watch(dst)});
  // The stored-border member with a null spec also returns null pointer.
  EXPECT_EQ(oruiFilterGaussianBorder_16u_C1R(src.data(), src.step(), dst.data(), dst.step(), dst.roi(), 0, nullptr,
                                             buffer.p),
            oruStatusNullPointer);
}

TEST(GaussianChecks, SpecKernelSizeAndDataType) {
  GuardedImage<Oru8u> src(40, 5, 1), dst(40, 5, 1);
  // Sized for the largest kernel and 4-byte pixels, so every call below has enough buffer.
  Block buffer(bufferBytes(40, 41, oruType32f, 1));
  // A spec whose kernel size field was damaged: -5 from both interfaces.
  {
    Specs specs(5, 1.0f, oruType8u, 1, 1);
    // Kernel size 4 in the _L spec and 1 in the legacy block are both refused with bad argument.
    oru::gauss::storeI32(specs.specL->p, 0, 4);
    oru::gauss::storeI32(specs.spec32->p, 0, 1);
    EXPECT_EQ(oruiFilterGaussian_8u_C1R_L(src.data(), src.step(), dst.data(), dst.step(), RoiSizeL{40, 5}, 1,
                                          nullptr, specs.L(), buffer.p),
              oruStatusBadArgument);
    EXPECT_EQ(oruiFilterGaussian_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi(), 1, nullptr,
                                        specs.c32(), buffer.p),
              oruStatusBadArgument);
  }
  // Specs built for another data type are refused (-59) before they are used; the
  // specs are allocated to their exact size, so a wrong offset would be an over-read.
  for (int k : {3, 11, 41}) {
    // Each spec is allocated to its exact size.
    Specs f32(k, 2.0f, oruType32f, 1, 1), u8(k, 2.0f, oruType8u, 1, 1);
    GuardedImage<Oru32f> fsrc(40, 5, 1), fdst(40, 5, 1);
    EXPECT_EQ(oruiFilterGaussian_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi(), 1, nullptr,
                                        f32.c32(), buffer.p),
              oruStatusBadDataType);
    EXPECT_EQ(oruiFilterGaussian_32f_C1R(fsrc.data(), fsrc.step(), fdst.data(), fdst.step(), fsrc.roi(), 1, nullptr,
                                         u8.c32(), buffer.p),
              oruStatusBadDataType);
    EXPECT_EQ(oruiFilterGaussianBorder_32f_C1R(fsrc.data(), fsrc.step(), fdst.data(), fdst.step(), fsrc.roi(), 0,
                                               u8.c32(), buffer.p),
              oruStatusBadDataType);
    EXPECT_EQ(oruiFilterGaussian_8u_C1R_L(src.data(), src.step(), dst.data(), dst.step(), RoiSizeL{40, 5}, 1,
                                          nullptr, f32.L(), buffer.p),
              oruStatusBadDataType);
    // A spec of the other interface: the combined spec to an _L member and back.
    EXPECT_EQ(oruiFilterGaussian_8u_C1R_L(src.data(), src.step(), dst.data(), dst.step(), RoiSizeL{40, 5}, 1,
                                          nullptr, reinterpret_cast<const FilterGaussianSpec*>(u8.c32()), buffer.p),
              oruStatusBadDataType);
    EXPECT_EQ(oruiFilterGaussian_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), src.roi(), 1, nullptr,
                                        reinterpret_cast<const FilterGaussianCombinedSpec*>(u8.L()), buffer.p),
              oruStatusBadDataType);
    EXPECT_GUARDS(dst);
    EXPECT_GUARDS(fdst);
    // dst must still read 0 everywhere, so no refused call wrote pixels.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(dst.at(x, y), 0);
  }
}

// ---- Internal paths: dedicated radii, streaming stores ------------------------------------

// Every internal variant (dedicated or general passes, cached or streaming stores,
// one strip or several, narrow strips included, bands of rows) against the reference.
template <class T, int C>
void comparePaths(unsigned seed) {
  std::mt19937 rng(seed);
  for (int k : {3, 5, 7})
    for (unsigned border : {1u, 3u, 6u, 0x43u, 0x81u, 0xF0u})
      for (int width : {5, 83}) {
        // m = 4 exceeds the largest radius 3, so sides read from memory stay inside src.
        const int height = 11, m = 4;
        GuardedImage<T> src(width + 2 * m, height + 2 * m, C);
        orutest::fillRandom(src, rng);
        const T* roi = &src.at(m, m);
        const auto half = ref::halfKernel(k, 1.4f);
        // Sized by the internal formula for width*C values per row.
        std::vector<uint8_t> buffer(size_t(oru::gauss::bufferSize(k, int64_t(width) * C)));
        const T value[3] = {T(1), T(2), T(3)};
        const auto expected = ref::filter<T>(roi, src.step(), width, height, C, border, value, half);
        for (int variant = 0; variant < 12; ++variant) {
          // Misaligned destination rows so the streaming path has a head, blocks and a tail.
          GuardedImage<T> dst(width, height, C, 5 * int(sizeof(T)), int(sizeof(T)));
          // Twelve variants: the two low bits set the two Plan flags, and variant/4 picks the
          // strip/band pair (0,0), (8,3) or (40,5).
          const int64_t strips[] = {0, 8, 40}, bands[] = {0, 3, 5};
          const oru::gauss::Plan plan{k / 2, (variant & 1) != 0, (variant & 2) != 0, strips[variant / 4],
                                      bands[variant / 4]};
          oru::gauss::run<T>(roi, src.step(), dst.data(), dst.step(), width, height, C,
                             oru::BorderRule::decode(border), value, half.data(), buffer.data(), plan);
          // Streaming stores are weakly ordered, so the fence orders them before dst is read.
          _mm_sfence();
          EXPECT_GUARDS(dst);
          ASSERT_TRUE(sameBits(roiContents(dst), expected))
              << "k " << k << " border " << border << " width " << width << " variant " << variant;
        }
      }
}

TEST(GaussianPaths, StreamingChoice) {
  // Static, because the lambdas below must be captureless to become plain function pointers with
  // unary +.
  static int queries;
  queries = 0;
  auto failed = +[] { ++queries; return oru::CacheAnswer{-1, 0}; };
  auto cache1M = +[] { ++queries; return oru::CacheAnswer{oruStatusOk, 1 << 20}; };
  using oru::gauss::streamOutput;
  // The decision uses the product of the two arguments times 8 bytes. 256*255*8 = 522240 stays
  // below and asks nothing; 256*256*8 = 524288 asks for the cache size, and a failed query counts
  // as 0, so it streams.
  EXPECT_FALSE(streamOutput(256, 255, failed));  // 522240 bytes: below the threshold, no query
  EXPECT_EQ(queries, 0);
  EXPECT_TRUE(streamOutput(256, 256, failed));  // a failed query reports 0 and so streams
  // 524288 bytes is below the 1 MiB cache, so stores stay cached.
  EXPECT_FALSE(streamOutput(256, 256, cache1M));
  // 512*256*8 = 1048576 equals the cache size, which already streams.
  EXPECT_TRUE(streamOutput(512, 256, cache1M));  // exactly the cache size
  EXPECT_TRUE(streamOutput(INT64_MAX / 2, 3, cache1M));
  // Every call except the first asked for the cache size.
  EXPECT_EQ(queries, 4);
}

TEST(GaussianPaths, DedicatedGeneralAndStreamingAgree) {
  comparePaths<Oru8u, 1>(21);
  comparePaths<Oru8u, 3>(22);
  comparePaths<Oru16u, 1>(23);
  comparePaths<Oru16s, 3>(24);
  comparePaths<Oru32f, 1>(25);
  comparePaths<Oru32f, 3>(26);
}

// ---- OpenCV as a second opinion -------------------------------------------------------------

#ifdef ORUCV_HAVE_OPENCV
TEST(GaussianOpenCV, SepFilterOn32f) {
  std::mt19937 rng(31);
  for (int k : {3, 5, 9})
    for (auto [border, cvBorder] : {std::pair{1u, cv::BORDER_REPLICATE}, std::pair{3u, cv::BORDER_REFLECT_101}}) {
      GuardedImage<Oru32f> src(57, 31, 1), dst(57, 31, 1);
      orutest::fillRandom(src, rng);
      Specs specs(k, 1.6f, oruType32f, 1, border);
      Block buffer(bufferBytes(57, k, oruType32f, 1));
      ASSERT_EQ(oruiFilterGaussian_32f_C1R_L(src.data(), src.step(), dst.data(), dst.step(), RoiSizeL{57, 31},
                                             border, nullptr, specs.L(), buffer.p),
                oruStatusOk);
      // The OpenCV run uses the same kernel, with REPLICATE for border 1 and REFLECT_101 for
      // mirror 3.
      const auto half = ref::halfKernel(k, 1.6f);
      std::vector<float> full(half.begin(), half.end());
      // Appending the half kernel reversed without w_0 gives w_r..w_0..w_r, k weights in all.
      full.insert(full.end(), half.rbegin() + 1, half.rend());
      const cv::Mat kernel(1, k, CV_32F, full.data());
      // Wraps the source pixels in place, using the guarded row step.
      const cv::Mat in(31, 57, CV_32F, src.data(), size_t(src.step()));
      cv::Mat out;
      cv::sepFilter2D(in, out, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cvBorder);
      // Different order of float operations: agree within a few ulps of the range.
      for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 57; ++x) ASSERT_NEAR(dst.at(x, y), out.at<float>(y, x), 4e-3f) << x << "," << y;
    }
}
#endif

}  // namespace
