// Fill and copy primitives: strategy thresholds, and every strategy writes exactly the
// requested bytes (checked on odd offsets and lengths with canaries around them).
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "core/primitives.hpp"
#include "voziror.h"

using namespace oru;

namespace {
// Cache answers handed to the path selectors: an 8 MiB cache reported with status 0, and a failed
// query with status -1 and size 0.
CacheAnswer cache8M() { return {oruStatusOk, 8 << 20}; }
CacheAnswer cacheFails() { return {-1, 0}; }

// A buffer with canaries on both sides of [off, off + len).
struct Canaried {
  std::vector<uint8_t> b;
  int64_t off, len;
  // Allocates off + len bytes plus 128 more, all 0xA5, so a stray write before off or up to 128
  // bytes past the range shows up in intact().
  Canaried(int64_t o, int64_t l) : b(size_t(o + l + 128), 0xA5), off(o), len(l) {}
  uint8_t* p() { return b.data() + off; }
  bool intact() const {
    for (int64_t i = 0; i < off; ++i) if (b[i] != 0xA5) return false;
    for (size_t i = size_t(off + len); i < b.size(); ++i) if (b[i] != 0xA5) return false;
    return true;
  }
};
}  // namespace

TEST(Primitives, Thresholds) {
  EXPECT_EQ(zeroBytesPath(32768), FillPath::Vector);
  EXPECT_EQ(zeroBytesPath(32769), FillPath::String);
  // Set streams only when the size is above 0x200000 bytes and the query reports a smaller cache;
  // an 8 MiB answer keeps the vector path, and a failed query keeps it even at 16 MiB.
  EXPECT_EQ(setBytesPath(0x200000, cache8M), FillPath::Vector);
  EXPECT_EQ(setBytesPath(0x200001, [] { return CacheAnswer{0, 0x100000}; }), FillPath::Stream);
  EXPECT_EQ(setBytesPath(0x200001, cache8M), FillPath::Vector);  // cache not smaller
  EXPECT_EQ(setBytesPath(0x1000000, cacheFails), FillPath::Vector);
  alignas(4) static uint8_t probe[8];
  // 0x80001 elements are 0x200004 bytes, just past the byte threshold, and stream from the 4-byte
  // aligned probe; probe + 1 falls back to vector, and 0x80000 elements are exactly 0x200000
  // bytes, which is not above it.
  EXPECT_EQ(setElements32Path(probe, 0x80001, [] { return CacheAnswer{0, 1 << 20}; }), FillPath::Stream);
  EXPECT_EQ(setElements32Path(probe + 1, 0x80001, [] { return CacheAnswer{0, 1 << 20}; }), FillPath::Vector);
  EXPECT_EQ(setElements32Path(probe, 0x80000, [] { return CacheAnswer{0, 1 << 20}; }), FillPath::Vector);

  // Addresses built from integers: the source is at page offset 0, dFar and dNear 200 and 100
  // bytes into their pages.
  const auto* s = reinterpret_cast<const void*>(uintptr_t(0x10000));
  const auto* dFar = reinterpret_cast<const void*>(uintptr_t(0x20000 + 200));
  const auto* dNear = reinterpret_cast<const void*>(uintptr_t(0x20000 + 100));
  EXPECT_EQ(copyBytesPath(s, dFar, 32767, cache8M), CopyPath::Vector);
  EXPECT_EQ(copyBytesPath(s, dFar, 32768, cache8M), CopyPath::StringMove);
  // At 32768 bytes a destination 100 bytes ahead takes backward blocks, while one 200 bytes ahead
  // takes the string move.
  EXPECT_EQ(copyBytesPath(s, dNear, 32768, cache8M), CopyPath::BackwardBlocks);
  EXPECT_EQ(copyBytesPath(s, dFar, 0x400000, cache8M), CopyPath::StringMove);
  // Above 0x400000 bytes an 8 MiB cache selects streaming; a failed cache query keeps the string
  // move.
  EXPECT_EQ(copyBytesPath(s, dFar, 0x400001, cache8M), CopyPath::Stream);
  EXPECT_EQ(copyBytesPath(s, dFar, 0x400001, cacheFails), CopyPath::StringMove);
  // a destination page offset below the source's wraps to a large distance
  EXPECT_EQ(copyBytesPath(dFar, s, 40000, cache8M), CopyPath::StringMove);

  // A step equal to the row width makes all rows one contiguous run; a 128 step with 100-byte rows
  // takes the short-row path.
  EXPECT_EQ(copyImagePath(s, 100, dFar, 100, 100, 10, cache8M), ImagePath::OneRun);
  EXPECT_EQ(copyImagePath(s, 128, dFar, 128, 100, 10, cache8M), ImagePath::ShortRows);
  EXPECT_EQ(copyImagePath(s, 4096, dFar, 4096, 1024, 4096, cache8M), ImagePath::StreamRows);
  EXPECT_EQ(copyImagePath(s, 4096, dFar, 4096, 1024, 4096, cacheFails), ImagePath::Unaligned);
  const auto* dAligned = reinterpret_cast<const void*>(uintptr_t(0x20000 + 256));
  const auto* dAlias = reinterpret_cast<const void*>(uintptr_t(0x20000 + 64));
  // With a 1024 step, destination page offset 256 gives Aligned and 64 gives AntiAlias; a 520-byte
  // row gives Unaligned.
  EXPECT_EQ(copyImagePath(s, 1024, dAligned, 1024, 512, 4, cache8M), ImagePath::Aligned);
  EXPECT_EQ(copyImagePath(s, 1024, dAlias, 1024, 512, 4, cache8M), ImagePath::AntiAlias);
  EXPECT_EQ(copyImagePath(s, 1024, dAligned, 1024, 520, 4, cache8M), ImagePath::Unaligned);
  // 64 KiB rows times 32768 rows is 2 GiB, which streams rows even when the cache query fails,
  // unlike the 4 MiB image above.
  EXPECT_EQ(copyImagePath(s, 1 << 16, dAligned, 1 << 16, 1 << 16, 1 << 15, cacheFails), ImagePath::StreamRows);
}

TEST(Primitives, EveryFillStrategyWritesExactlyTheRange) {
  // Each strategy is forced directly, so lengths far below the selection thresholds still run
  // through the string and stream paths.
  for (FillPath p : {FillPath::Vector, FillPath::String, FillPath::Stream})
    for (int64_t off : {0, 1, 3, 33, 63})
      for (int64_t len : {1, 5, 31, 32, 33, 64, 65, 127, 200, 1000}) {
        Canaried c(off, len);
        fillWith(p, 0x3C, c.p(), len);
        for (int64_t i = 0; i < len; ++i) ASSERT_EQ(c.p()[i], 0x3C);
        ASSERT_TRUE(c.intact()) << int(p) << " " << off << " " << len;
        // off * 4 % 64 keeps the 32-bit fill at a multiple of 4 bytes from the buffer start; off
        // 33 gives 132 % 64 = 4.
        Canaried d(off * 4 % 64, len * 4);
        fill32With(p, 0x11223344u, d.p(), len);
        for (int64_t i = 0; i < len; ++i) {
          uint32_t v;
          std::memcpy(&v, d.p() + 4 * i, 4);
          ASSERT_EQ(v, 0x11223344u) << int(p) << " " << off << " " << len << " " << i;
        }
        ASSERT_TRUE(d.intact());
      }
}

TEST(Primitives, EveryCopyStrategyCopiesExactlyTheRange) {
  std::vector<uint8_t> src(4096);
  std::iota(src.begin(), src.end(), 7);
  for (CopyPath p : {CopyPath::Vector, CopyPath::Stream, CopyPath::StringMove, CopyPath::BackwardBlocks})
    for (int64_t off : {0, 1, 17, 63})
      for (int64_t len : {1, 2, 31, 63, 64, 65, 129, 1000, 4000}) {
        Canaried c(off, len);
        // The source starts 3 bytes in, so source and destination are misaligned by different
        // amounts; iota from 7 wraps in uint8_t.
        copyWith(p, src.data() + 3, c.p(), len);
        ASSERT_EQ(std::memcmp(c.p(), src.data() + 3, size_t(len)), 0);
        ASSERT_TRUE(c.intact()) << int(p) << " " << off << " " << len;
      }
}

TEST(Primitives, ImageCopiesKeepPadding) {
  std::mt19937 rng(3);
  for (ImagePath p : {ImagePath::OneRun, ImagePath::ShortRows, ImagePath::Unaligned, ImagePath::AntiAlias,
                      ImagePath::Aligned, ImagePath::StreamRows}) {
    // Aligned and AntiAlias get 576-byte rows (9 x 64), the rest 577 so a tail byte remains;
    // OneRun uses step = row width, the others a 640 step whose gap must stay 0xA5.
    const int64_t rowBytes = (p == ImagePath::Aligned || p == ImagePath::AntiAlias) ? 576 : 577;
    const int64_t step = p == ImagePath::OneRun ? rowBytes : 640;
    const int64_t h = 5;
    std::vector<uint8_t> src(size_t(step * h));
    for (auto& v : src) v = uint8_t(rng());
    alignas(64) static uint8_t dst[640 * 5 + 64];
    std::memset(dst, 0xA5, sizeof dst);
    copyImageWith(p, src.data(), step, dst, step, rowBytes, h);
    for (int64_t y = 0; y < h; ++y) {
      ASSERT_EQ(std::memcmp(dst + y * step, src.data() + y * step, size_t(rowBytes)), 0) << int(p);
      for (int64_t x = rowBytes; x < step; ++x) ASSERT_EQ(dst[y * step + x], 0xA5) << int(p);
    }
  }
}

TEST(Primitives, EntryChecksAndSmallCases) {
  uint8_t b[4] = {9, 9, 9, 9};
  // A null pointer with zero length reports the null pointer, so the pointer is checked before the
  // size.
  EXPECT_EQ(ZeroBytes(nullptr, 0), oruStatusNullPointer);
  EXPECT_EQ(ZeroBytes(b, 0), oruStatusBadSize);
  // The low byte of the value is stored: 0x1FF writes 0xFF into b[0..2] and leaves b[3] as 9.
  EXPECT_EQ(SetBytes(0x1FF, b, 3), oruStatusOk);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[2], 0xFF);
  EXPECT_EQ(b[3], 9);
  EXPECT_EQ(CopyBytes(b, nullptr, 1), oruStatusNullPointer);
  uint8_t one = 0;
  EXPECT_EQ(CopyImage8(b, 1, &one, 1, RoiSize{1, 1}), oruStatusOk);
  EXPECT_EQ(one, 0xFF);
  EXPECT_EQ(CopyImage16(b, 2, &one, 2, RoiSize{0, 1}), oruStatusBadSize);
  // The count is in 16-bit elements: one element clears b[0] and b[1] and leaves b[2].
  EXPECT_EQ(ZeroElements16(b, 1), oruStatusOk);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0xFF);
}

TEST(Primitives, LargeRoutinesThroughTheRealCacheQuery) {
  // Sizes above every threshold, so the real query decides the path.
  const int32_t n = 0x500000;
  // n = 0x500000 bytes plus one spare byte; copying to b + 1 misaligns the destination, and b[n]
  // stays 0xA5 as a canary after SetBytes.
  std::vector<uint8_t> a(size_t(n) + 1), b(size_t(n) + 1, 0xA5);
  for (int32_t i = 0; i < n; ++i) a[size_t(i)] = uint8_t(i * 31);
  EXPECT_EQ(CopyBytes(a.data(), b.data() + 1, n - 1), oruStatusOk);
  EXPECT_EQ(std::memcmp(a.data(), b.data() + 1, size_t(n - 1)), 0);
  EXPECT_EQ(SetBytes(0x42, b.data(), n), oruStatusOk);
  EXPECT_EQ(b[size_t(n) - 1], 0x42);
  EXPECT_EQ(b[size_t(n)], 0xA5);
  // n / 4 32-bit elements cover all n bytes, so the last word shows the fill reached the end.
  EXPECT_EQ(SetElements32(0xDEADBEEF, a.data(), n / 4), oruStatusOk);
  uint32_t v;
  std::memcpy(&v, a.data() + n - 4, 4);
  EXPECT_EQ(v, 0xDEADBEEFu);
  EXPECT_EQ(ZeroElements32(a.data(), n / 4), oruStatusOk);
  EXPECT_EQ(a[size_t(n) - 1], 0);
  int32_t size = -1;
  // Status 0 with a positive size, and a nonzero status for a null output pointer.
  EXPECT_EQ(oruGetMaxCacheSizeB(&size), 0);
  EXPECT_GT(size, 0);
  EXPECT_NE(oruGetMaxCacheSizeB(nullptr), 0);
}
