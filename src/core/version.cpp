// The constant version record.
#include "core/check.hpp"

namespace {
// Each call returns the address of this one static record; nothing is built at run time.
constexpr LibraryVersion kVersion = {
    2022, 0, 0, 0x131e93b0, {'w', '7', '\0', '\0'},
    "oruCV AVX2 (w7)", "2022.0.0 (r0x131e93b0)", "Sep  4 2024"};
}  // namespace

ORU_EXPORT const LibraryVersion* orucvGetLibVersion(void) { return &kVersion; }
