// Internal fill and copy primitives. Each checks its own arguments (-8 null, -6 length
// or size < 1) and picks a store strategy by size, alignment and the processor's cache
// size; every strategy writes the same bytes, so the choice only affects speed.
// Source and destination of a copy must not overlap.
#pragma once

#include <orucv/core.h>

#include <cstdint>

namespace oru {

OruStatus ZeroBytes(void* dst, int32_t len);
OruStatus ZeroElements16(void* dst, int32_t count);
OruStatus ZeroElements32(void* dst, int32_t count);
OruStatus SetBytes(int32_t value, void* dst, int32_t len);
OruStatus SetElements32(uint32_t value, void* dst, int32_t count);
OruStatus CopyBytes(const void* src, void* dst, int32_t len);
OruStatus CopyImage8(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi);
OruStatus CopyImage16(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi);
OruStatus CopyImage32(const void* src, int32_t srcStep, void* dst, int32_t dstStep, RoiSize roi);

// Sets *size to 0, then asks the core library; returns its status.
OruStatus queryMaxCacheSize(int32_t* size);

// The strategy each routine takes, exposed so the thresholds can be tested. A cache
// query result is passed in so tests can model a failing query.
struct CacheAnswer {
  OruStatus status;
  int32_t size;
};
enum class FillPath { Vector, String, Stream };
enum class CopyPath { Vector, Stream, StringMove, BackwardBlocks };
enum class ImagePath { OneRun, ShortRows, Unaligned, AntiAlias, Aligned, StreamRows };

FillPath zeroBytesPath(int64_t len);
FillPath setBytesPath(int64_t len, CacheAnswer (*query)());
FillPath setElements32Path(const void* dst, int64_t count, CacheAnswer (*query)());
CopyPath copyBytesPath(const void* src, const void* dst, int64_t len, CacheAnswer (*query)());
ImagePath copyImagePath(const void* src, int64_t srcStep, const void* dst, int64_t dstStep,
                        int64_t rowBytes, int64_t height, CacheAnswer (*query)());
CacheAnswer systemCacheAnswer();

// Runs one fill or copy with a given strategy (tests compare the strategies' bytes).
void fillWith(FillPath path, uint8_t value, void* dst, int64_t len);
void fill32With(FillPath path, uint32_t value, void* dst, int64_t count);
void copyWith(CopyPath path, const void* src, void* dst, int64_t len);
void copyImageWith(ImagePath path, const uint8_t* src, int64_t srcStep, uint8_t* dst, int64_t dstStep,
                   int64_t rowBytes, int64_t height);

}  // namespace oru
