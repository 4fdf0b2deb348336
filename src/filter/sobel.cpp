// Sobel kernel taps: the coefficients of (1 + z)^(n-1-d) (z - 1)^d, built by n - 1 in-place
// passes of a (1, 1) or (1, -1) convolution over a unit impulse at the last tap.
#include <orucv/filter.h>

#include <type_traits>

#include "core/check.hpp"

namespace {

template <class T>
OruStatus genSobel(T* dst, int32_t n, int32_t order, int32_t sign) {
  ORU_CHECK(oru::checkPointers(dst));
  if (n <= order || n < 1 || n % 2 == 0 || order < 0) return oruStatusBadArgument;
  for (int32_t j = 0; j + 1 < n; ++j) dst[j] = T(0);
  dst[n - 1] = T(1);
  for (int32_t k = 1; k < n; ++k) {
    const bool smooth = k <= n - 1 - order;
    // Ascending j: dst[j + 1] is read before this pass updates it.
    for (int32_t j = n - 1 - k; j <= n - 2; ++j) {
      if constexpr (std::is_same_v<T, int16_t>)  // 16-bit arithmetic; taps beyond the range wrap
        dst[j] = int16_t(uint16_t(smooth ? uint16_t(dst[j]) + uint16_t(dst[j + 1]) : uint16_t(dst[j]) - uint16_t(dst[j + 1])));
      else
        dst[j] = smooth ? dst[j] + dst[j + 1] : dst[j] - dst[j + 1];
    }
  }
  if (sign < 0)
    for (int32_t j = 0; j < n; ++j) {
      if constexpr (std::is_same_v<T, int16_t>) dst[j] = int16_t(uint16_t(-uint16_t(dst[j])));
      else dst[j] = -dst[j];
    }
  return oruStatusOk;
}

}  // namespace

ORU_EXPORT OruStatus oruiGenSobelKernel_16s(Oru16s* pDst, int32_t kernelSize, int32_t order, int32_t sign) {
  return genSobel(pDst, kernelSize, order, sign);
}
ORU_EXPORT OruStatus oruiGenSobelKernel_32f(Oru32f* pDst, int32_t kernelSize, int32_t order, int32_t sign) {
  return genSobel(pDst, kernelSize, order, sign);
}
