// Largest processor cache size, from the operating system.
#include "voziror.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// "32K", "8192K", "2M" as printed by sysfs; 0 when unreadable.
long long readSysfsSize(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char text[64] = {};
  const bool ok = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  if (!ok) return 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (end == text || v <= 0) return 0;
  if (*end == 'K') v *= 1024;
  else if (*end == 'M') v *= 1024 * 1024;
  else if (*end == 'G') v *= 1024LL * 1024 * 1024;
  return v;
}

long long largestCache() {
  long long best = 0;
  for (int i = 0; i < 16; ++i) {
    char path[96];
    std::snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/size", i);
    const long long v = readSysfsSize(path);
    if (v > best) best = v;
  }
  if (best > 0) return best;
#ifdef _SC_LEVEL3_CACHE_SIZE
  for (int name : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
    const long v = sysconf(name);
    if (v > best) best = v;
  }
#endif
  if (best > 0) return best;
  return 8LL * 1024 * 1024;  // a typical last-level cache when the system does not say
}

}  // namespace

extern "C" int32_t oruGetMaxCacheSizeB(int32_t* size) {
  if (!size) return -8;
  // The query is cheap next to the work it guards, so it is not cached (no mutable globals).
  const long long v = largestCache();
  *size = v > 0x7fffffffLL ? 0x7fffffff : static_cast<int32_t>(v);
  return 0;
}
