/* voziror: the core-library query used by orucv. */
#ifndef VOZIROR_H
#define VOZIROR_H
#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#endif
#if defined(VOZIROR_BUILD)
#define VOZIROR_API __attribute__((visibility("default")))
#else
#define VOZIROR_API
#endif
/* Writes the size in bytes of the processor's largest cache to *size and returns 0;
   returns -8 for a null pointer. */
VOZIROR_API int32_t oruGetMaxCacheSizeB(int32_t* size);
#ifdef __cplusplus
}
#endif
#endif
