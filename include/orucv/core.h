/* orucv: shared types, status values, enumerations and the version query.
   Included by orucv.h; compiles as C99 and as C++. */
#ifndef ORUCV_CORE_H
#define ORUCV_CORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ORUCV_EXTERN_C_BEGIN extern "C" {
#define ORUCV_EXTERN_C_END }
#else
#define ORUCV_EXTERN_C_BEGIN
#define ORUCV_EXTERN_C_END
#endif

/* Every exported function carries ORUCV_API; nothing else leaves the library. */
#if defined(ORUCV_BUILD)
#define ORUCV_API __attribute__((visibility("default")))
#else
#define ORUCV_API
#endif

ORUCV_EXTERN_C_BEGIN

/* Element types. */
typedef uint8_t Oru8u;
typedef int8_t Oru8s;
typedef uint16_t Oru16u;
typedef int16_t Oru16s;
typedef int32_t Oru32s;
typedef uint32_t Oru32u;
typedef int64_t Oru64s;
typedef float Oru32f;
typedef double Oru64f;

/* Status: 0 success, negative errors (nothing written), positive warnings. */
typedef int32_t OruStatus;
enum {
  oruStatusOutputFull = 33,
  oruStatusRoiTrimmed = 48,
  oruStatusKernelNotSymmetric = 38,
  oruStatusSizeWarning = 12,
  oruStatusZeroDenominator = 2,
  oruStatusNothingDone = 1,
  oruStatusOk = 0,
  oruStatusBadArgument = -5,
  oruStatusBadSize = -6,
  oruStatusBadRange = -7,
  oruStatusNullPointer = -8,
  oruStatusDivideByZero = -10,
  oruStatusOutOfRange = -11,
  oruStatusBadSpec = -13,
  oruStatusBadMode = -14,
  oruStatusBadStep = -16,
  oruStatusBadThreshold = -19,
  oruStatusBadMaskSize = -33,
  oruStatusBadAnchor = -34,
  oruStatusBadChannelCount = -47,
  oruStatusZeroDivisor = -51,
  oruStatusBadCoi = -52,
  oruStatusBadNumChannels = -53,
  oruStatusBadMetrics = -56,
  oruStatusBadDataType = -59,
  oruStatusStepNotMultiple = -108,
  oruStatusBadBorder = -225,
  oruStatusBadNorm = -229,
  oruStatusBadFilterType = -230,
  oruStatusSizeOverflow = -232,
  oruStatusInPlaceNotSupported = -9998
};

typedef struct { int32_t width; int32_t height; } RoiSize;
typedef struct { int64_t width; int64_t height; } RoiSizeL;
typedef struct { int32_t x; int32_t y; } Point;
typedef struct { float x; float y; } Point32f;
typedef struct { int32_t x; int32_t y; int32_t width; int32_t height; } Rect;

/* Element-type selector of size queries and object constructors. */
typedef int32_t DataType;
enum {
  oruType8u = 1,
  oruType16u = 5,
  oruType16s = 7,
  oruType32s = 11,
  oruType32f = 13,
  oruType64f = 19
};

/* Border: a rule in bits 0-3, "exists in memory" flags in bits 4-7 and, for
   two-stage morphology, stage-1 flags in bits 8-11. */
typedef uint32_t BorderType;
enum {
  oruBorderReplicate = 1,
  oruBorderMirror = 3,
  oruBorderMirrorRepeat = 4,
  oruBorderNeutral = 5,
  oruBorderConstant = 6,
  oruBorderMemTop = 0x10,
  oruBorderMemBottom = 0x20,
  oruBorderMemLeft = 0x40,
  oruBorderMemRight = 0x80,
  oruBorderMemAll = 240,
  oruBorderStage1MemTop = 0x100,
  oruBorderStage1MemBottom = 0x200,
  oruBorderStage1MemLeft = 0x400,
  oruBorderStage1MemRight = 0x800
};

typedef int32_t MaskSize;
enum { oruMaskSize3x3 = 33, oruMaskSize5x5 = 55 };

typedef int32_t NormType;
enum { oruNormInf = 1, oruNormL1 = 2, oruNormL2 = 4 };

typedef int32_t NormIndex;
enum { oruNormIndexInf = 0, oruNormIndexL1 = 1, oruNormIndexL2 = 2 };

/* The constant version record; callers must not write it. */
typedef struct {
  int32_t versionMajor;
  int32_t versionMinor;
  int32_t versionPatch;
  int32_t buildNumber;
  char cpuCode[4];
  const char* nameText;
  const char* versionText;
  const char* buildDateText;
} LibraryVersion;

/* Returns the library's constant version record; the same pointer on every call. */
ORUCV_API const LibraryVersion* orucvGetLibVersion(void);

ORUCV_EXTERN_C_END

#endif
