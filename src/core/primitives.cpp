/*
 * Byte fills, 16- and 32-bit element fills, byte copies and strided image copies built on AVX2
 * stores. Each public entry checks its pointers and sizes, asks a path function for a strategy,
 * then hands that strategy to an executor (fillWith, fill32With, copyWith, copyImageWith), so a
 * test can force any strategy on the same input. Path choice depends on length, destination
 * alignment, the page-offset distance between source and destination and, for large jobs, the
 * cache size fetched through the query function passed in. Streaming strategies issue an sfence
 * after their non-temporal stores.
 */
#include "core/primitives.hpp"

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "voziror.h"

namespace oru {
namespace {

using u8 = uint8_t;

constexpr int64_t kVectorFillMax = 32768;      // ZeroBytes: vector stores up to here
// Zero-fill thresholds in elements; both equal 2 MiB of bytes (0x100000 * 2 = 0x80000 * 4 =
// 2097152), above which memset is used.
constexpr int64_t kZero16LargeCount = 0x100000;
constexpr int64_t kZero32LargeCount = 0x80000;
// SetBytes asks for the cache size only for lengths above this; shorter fills always take the
// vector path.
constexpr int64_t kSetBytesStreamMin = 0x200000;
// Copies up to this length use smallCopy with no cache query; lengths from 32768 to 0x400000 go
// straight to the page-distance test.
constexpr int64_t kCopyVectorMax = 32767;
constexpr int64_t kCopyStreamMin = 0x400001;
// Image copies query the cache only when rows times height reach this many bytes.
constexpr int64_t kImageStreamQueryMin = 0x300001;
// Rows narrower than this are copied with smallCopy, before any cache or alignment test.
constexpr int64_t kShortRow = 512;
// Below this page-offset distance (dst offset minus src offset, unsigned) a copy goes backwards
// instead of through memcpy.
constexpr uint32_t kAliasDistance = 160;

// Used for the low-bit masks that find 64-byte and in-page offsets.
inline uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Fill [d, d + len) with a broadcast byte pattern using unaligned 32-byte stores.
inline void vectorFill(u8* d, __m256i v, int64_t len) {
  int64_t i = 0;
  // Four 32-byte stores per pass; e.g. len 300 takes two passes (256 bytes), then one 32-byte
  // store, then 12 bytes from the pattern.
  for (; i + 128 <= len; i += 128) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 32), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 64), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 96), v);
  }
  for (; i + 32 <= len; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
  // A stored copy of v is the source for the last 0..31 bytes, which no 32-byte store can write
  // without passing len.
  alignas(32) u8 pattern[32];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pattern), v);
  // The pattern repeats every 4 bytes and i is a multiple of 32, so the tail continues it.
  if (i < len) std::memcpy(d + i, pattern, size_t(len - i));
}

// Ordinary stores to the 64-byte boundary, cache-bypassing stores for whole 64-byte
// blocks, ordinary stores for the tail, then a fence so the data is visible on return.
inline void streamFill(u8* d, __m256i v, int64_t len) {
  // Bytes to the next 64-byte boundary: an address at 40 mod 64 gives 24, an aligned one gives 0
  // because of the final & 63.
  int64_t head = int64_t((64 - (addr(d) & 63)) & 63);
  // Short fills end inside the head; the stream loop then does not run.
  if (head > len) head = len;
  vectorFill(d, v, head);
  // Rotate the 4-byte pattern so it stays in phase after the head.
  alignas(32) u8 pattern[36];
  _mm256_store_si256(reinterpret_cast<__m256i*>(pattern), v);
  // Four extra bytes let the 32-byte load at offset head & 3 (up to 3) stay inside the array.
  std::memcpy(pattern + 32, pattern, 4);
  // Example: head 25 loads from pattern + 1, so the byte written at d + 25 is pattern[1], the one
  // an unbroken fill puts there.
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + (head & 3)));
  int64_t i = head;
  for (; i + 64 <= len; i += 64) {
    // After the head d + i is 64-byte aligned, which satisfies the 32-byte alignment the streaming
    // store requires.
    _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), w);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 32), w);
  }
  // Orders the non-temporal stores before the ordinary tail stores and anything after the return.
  _mm_sfence();
  // i - head is a multiple of 64, so w is still in phase for the tail of fewer than 64 bytes.
  vectorFill(d + i, w, len - i);
}

// Unaligned 32-byte loads and stores, then memcpy for the last 0..31 bytes; len 0 writes nothing.
inline void smallCopy(u8* d, const u8* s, int64_t len) {
  int64_t i = 0;
  for (; i + 32 <= len; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
  if (i < len) std::memcpy(d + i, s + i, size_t(len - i));
}

inline void streamCopy(u8* d, const u8* s, int64_t len) {
  // Only the destination is aligned; source loads stay unaligned, so any source address works.
  int64_t head = int64_t((64 - (addr(d) & 63)) & 63);
  if (head > len) head = len;
  smallCopy(d, s, head);
  int64_t i = head;
  for (; i + 64 <= len; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), a);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 32), b);
  }
  _mm_sfence();
  smallCopy(d + i, s + i, len - i);
}

// Copies the tail up to the aligned destination end first, then whole 64-byte blocks
// backwards, then the head: avoids 4K aliasing when the page offsets are close.
inline void backwardBlockCopy(u8* d, const u8* s, int64_t len) {
  // Bytes past the last 64-byte boundary at or below d + len; e.g. d + len at 10 mod 64 gives 10.
  // Clamped so a short copy is a single smallCopy.
  int64_t tail = int64_t(addr(d + len) & 63);
  if (tail > len) tail = len;
  smallCopy(d + len - tail, s + len - tail, tail);
  int64_t end = len - tail;
  // Each block ends at a 64-byte aligned destination address, walking towards d.
  for (; end >= 64; end -= 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + end - 64));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + end - 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + end - 64), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + end - 32), b);
  }
  // The remaining 0..63 leading bytes.
  smallCopy(d, s, end);
}

// Aligned stores require 32-byte aligned addresses; copyImagePath picks this only when dst,
// dstStep and rowBytes are all multiples of 32.
inline void alignedRowCopy(u8* d, const u8* s, int64_t len) {
  // d and len are multiples of 32 here.
  for (int64_t i = 0; i < len; i += 32)
    _mm256_store_si256(reinterpret_cast<__m256i*>(d + i),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
}

inline uint32_t pageDistance(const void* src, const void* dst) {
  // Unsigned difference of the in-page offsets: dst 100, src 40 gives 60; dst 40, src 100 wraps to
  // 4294967236, which always clears kAliasDistance.
  return uint32_t(addr(dst) & 4095) - uint32_t(addr(src) & 4095);
}

inline __m256i broadcast32(uint32_t v) { return _mm256_set1_epi32(int32_t(v)); }
inline __m256i broadcast8(uint8_t v) { return _mm256_set1_epi8(char(v)); }

OruStatus copyImage(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi,
                    int64_t elemSize) {
  if (!src || !dst) return oruStatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return oruStatusBadSize;
  // Row length in bytes, computed in 64 bits: width 1000 of 4-byte elements gives 4000.
  const int64_t b = roi.width * elemSize;
  // Passes systemCacheAnswer itself, so the cache is queried only if the path function reaches a
  // cache test.
  const ImagePath path = copyImagePath(src, srcStep, dst, dstStep, b, roi.height, systemCacheAnswer);
  copyImageWith(path, static_cast<const u8*>(src), srcStep, static_cast<u8*>(dst), dstStep, b,
                roi.height);
  return oruStatusOk;
}

}  // namespace

OruStatus queryMaxCacheSize(int32_t* size) {
  *size = 0;
  return oruGetMaxCacheSizeB(size);
}

CacheAnswer systemCacheAnswer() {
  // Value-initialised, so status and size start at zero before the query fills them.
  CacheAnswer a{};
  a.status = queryMaxCacheSize(&a.size);
  return a;
}

// Example: 32768 bytes stay on the vector path; 32769 go to memset.
FillPath zeroBytesPath(int64_t len) { return len > kVectorFillMax ? FillPath::String : FillPath::Vector; }

FillPath setBytesPath(int64_t len, CacheAnswer (*query)()) {
  if (len > kSetBytesStreamMin) {
    const CacheAnswer a = query();
    // Streams only when the fill exceeds a known, positive cache size; e.g. 3 MiB against a 2 MiB
    // cache streams, and a failed query keeps the vector path.
    if (a.status == oruStatusOk && a.size > 0 && a.size < len) return FillPath::Stream;
  }
  return FillPath::Vector;
}

FillPath setElements32Path(const void* dst, int64_t count, CacheAnswer (*query)()) {
  // Needs a 4-byte aligned destination; an unaligned one keeps the vector path at any count.
  if (count > kZero32LargeCount && (addr(dst) & 3) == 0) {
    const CacheAnswer a = query();
    // Compares the cache with the byte length: count 0x80001 is 2097156 bytes, which streams
    // against a 1 MiB cache.
    if (a.status == oruStatusOk && a.size > 0 && a.size < 4 * count) return FillPath::Stream;
  }
  return FillPath::Vector;
}

CopyPath copyBytesPath(const void* src, const void* dst, int64_t len, CacheAnswer (*query)()) {
  if (len <= kCopyVectorMax) return CopyPath::Vector;
  if (len >= kCopyStreamMin) {
    const CacheAnswer a = query();
    // E.g. 5 MiB against an 8 MiB cache streams (5 >= 4); against 16 MiB it falls through. A
    // successful query reporting size 0 makes every copy reaching here stream.
    if (a.status == oruStatusOk && len >= a.size / 2) return CopyPath::Stream;
  }
  // Mid-sized copies, and large ones the cache test keeps, pick by page distance: 60 gives
  // BackwardBlocks, 200 gives memcpy.
  return pageDistance(src, dst) >= kAliasDistance ? CopyPath::StringMove : CopyPath::BackwardBlocks;
}

ImagePath copyImagePath(const void* src, int64_t srcStep, const void* dst, int64_t dstStep,
                        int64_t rowBytes, int64_t height, CacheAnswer (*query)()) {
  const int64_t total = rowBytes * height;
  // 2^31 bytes or more stream with no query, before the contiguous check.
  if (total >= (int64_t(1) << 31)) return ImagePath::StreamRows;
  // Rows packed back to back form one run, which copyBytesPath then treats as a single copy.
  if (rowBytes == srcStep && rowBytes == dstStep) return ImagePath::OneRun;
  if (rowBytes < kShortRow) return ImagePath::ShortRows;
  // E.g. 1024-byte rows, 4096 high, is 4 MiB: against an 8 MiB cache (half is 4 MiB) it streams.
  if (total >= kImageStreamQueryMin) {
    const CacheAnswer a = query();
    if (a.status == oruStatusOk && a.size / 2 <= total) return ImagePath::StreamRows;
  }
  // Only the destination side must be 32-aligned, since alignedRowCopy loads the source unaligned.
  if (dstStep % 32 || addr(dst) % 32 || rowBytes % 32) return ImagePath::Unaligned;
  // With equal steps dst - src is the same for every row, so the page distance of row 0 holds for
  // all rows.
  if (srcStep == dstStep && pageDistance(src, dst) < kAliasDistance) return ImagePath::AntiAlias;
  return ImagePath::Aligned;
}

void fillWith(FillPath path, uint8_t value, void* dst, int64_t len) {
  u8* d = static_cast<u8*>(dst);
  switch (path) {
    case FillPath::String: std::memset(d, value, size_t(len)); break;  // a string store
    case FillPath::Stream: streamFill(d, broadcast8(value), len); break;
    case FillPath::Vector: vectorFill(d, broadcast8(value), len); break;
  }
}

void fill32With(FillPath path, uint32_t value, void* dst, int64_t count) {
  u8* d = static_cast<u8*>(dst);
  // Any path other than Stream, String included, takes the vector fill; count becomes a byte
  // length here.
  if (path == FillPath::Stream) streamFill(d, broadcast32(value), 4 * count);
  else vectorFill(d, broadcast32(value), 4 * count);
}

void copyWith(CopyPath path, const void* src, void* dst, int64_t len) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  switch (path) {
    case CopyPath::Vector: smallCopy(d, s, len); break;
    case CopyPath::Stream: streamCopy(d, s, len); break;
    case CopyPath::StringMove: std::memcpy(d, s, size_t(len)); break;  // a string move
    case CopyPath::BackwardBlocks: backwardBlockCopy(d, s, len); break;
  }
}

void copyImageWith(ImagePath path, const u8* s, int64_t srcStep, u8* d, int64_t dstStep,
                   int64_t rowBytes, int64_t height) {
  if (path == ImagePath::OneRun) {
    const int64_t total = rowBytes * height;
    // The contiguous block goes through the byte-copy selection with a fresh cache answer.
    copyWith(copyBytesPath(s, d, total, systemCacheAnswer), s, d, total);
    return;
  }
  // Steps are bytes, so each row starts step bytes after the previous one.
  for (int64_t y = 0; y < height; ++y, s += srcStep, d += dstStep) {
    switch (path) {
      case ImagePath::StreamRows: {
        // Each row gets its own head, since a row start need not share row 0's alignment.
        int64_t head = int64_t((64 - (addr(d) & 63)) & 63);
        if (head > rowBytes) head = rowBytes;
        smallCopy(d, s, head);
        for (int64_t i = head; i + 64 <= rowBytes; i += 64) {
          _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
          _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 32),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 32)));
        }
        // End of the streamed blocks: rowBytes 200 with head 24 gives 24 + 128 = 152, leaving 48
        // bytes; a head clamped to rowBytes gives done = rowBytes.
        const int64_t done = head + ((rowBytes - head) / 64) * 64;
        smallCopy(d + done, s + done, rowBytes - done);
        break;
      }
      case ImagePath::AntiAlias: backwardBlockCopy(d, s, rowBytes); break;
      case ImagePath::Aligned: alignedRowCopy(d, s, rowBytes); break;
      // ShortRows and Unaligned.
      default: smallCopy(d, s, rowBytes); break;
    }
  }
  // One fence after all rows rather than one per row.
  if (path == ImagePath::StreamRows) _mm_sfence();
}

OruStatus ZeroBytes(void* dst, int32_t len) {
  if (!dst) return oruStatusNullPointer;
  if (len < 1) return oruStatusBadSize;
  fillWith(zeroBytesPath(len), 0, dst, len);
  return oruStatusOk;
}

OruStatus ZeroElements16(void* dst, int32_t count) {
  if (!dst) return oruStatusNullPointer;
  if (count < 1) return oruStatusBadSize;
  // Byte length in 64 bits: count 0x7fffffff gives 4294967294, which does not fit int32.
  fillWith(count > kZero16LargeCount ? FillPath::String : FillPath::Vector, 0, dst, 2 * int64_t(count));
  return oruStatusOk;
}

OruStatus ZeroElements32(void* dst, int32_t count) {
  if (!dst) return oruStatusNullPointer;
  if (count < 1) return oruStatusBadSize;
  // Count times 4 in 64 bits, as for 16-bit elements.
  fillWith(count > kZero32LargeCount ? FillPath::String : FillPath::Vector, 0, dst, 4 * int64_t(count));
  return oruStatusOk;
}

OruStatus SetBytes(int32_t value, void* dst, int32_t len) {
  if (!dst) return oruStatusNullPointer;
  if (len < 1) return oruStatusBadSize;
  // Only the low byte of value is used: 0x1ff fills with 0xff.
  fillWith(setBytesPath(len, systemCacheAnswer), uint8_t(value), dst, len);
  return oruStatusOk;
}

OruStatus SetElements32(uint32_t value, void* dst, int32_t count) {
  if (!dst) return oruStatusNullPointer;
  if (count < 1) return oruStatusBadSize;
  // The path function gets the element count and multiplies by 4 itself for the cache test.
  fill32With(setElements32Path(dst, count, systemCacheAnswer), value, dst, count);
  return oruStatusOk;
}

OruStatus CopyBytes(const void* src, void* dst, int32_t len) {
  if (!src || !dst) return oruStatusNullPointer;
  if (len < 1) return oruStatusBadSize;
  copyWith(copyBytesPath(src, dst, len, systemCacheAnswer), src, dst, len);
  return oruStatusOk;
}

OruStatus CopyImage8(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi) {
  // Element sizes 1, 2 and 4 only change the row length in bytes; all three image copies share
  // copyImage.
  return copyImage(src, srcStep, dst, dstStep, roi, 1);
}
OruStatus CopyImage16(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi) {
  return copyImage(src, srcStep, dst, dstStep, roi, 2);
}
OruStatus CopyImage32(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi) {
  return copyImage(src, srcStep, dst, dstStep, roi, 4);
}

}  // namespace oru
