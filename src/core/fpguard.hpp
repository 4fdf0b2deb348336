// Saves the floating-point environment (x87 control word and SSE control/status
// register) on construction and restores it on destruction, so an entry can change
// rounding or exception masking for the duration of one call.
#pragma once

#include <immintrin.h>

#include <cfenv>

namespace oru {

class FpControlGuard {
 public:
  FpControlGuard() {
    std::fegetenv(&env_);
    mxcsr_ = _mm_getcsr();
  }
  ~FpControlGuard() {
    std::fesetenv(&env_);
    _mm_setcsr(mxcsr_);
  }
  FpControlGuard(const FpControlGuard&) = delete;
  FpControlGuard& operator=(const FpControlGuard&) = delete;

  // Masks the denormal-operand exception (MXCSR bit DM).
  void maskDenormalOperand() { _mm_setcsr(_mm_getcsr() | kDenormalMask); }
  // Rounds toward zero in both the x87 unit and SSE.
  void roundTowardZero() {
    std::fesetround(FE_TOWARDZERO);
    _mm_setcsr((_mm_getcsr() & ~kRoundMask) | kRoundTowardZero);
  }

  static constexpr unsigned kDenormalMask = 0x0100;
  static constexpr unsigned kRoundMask = 0x6000;
  static constexpr unsigned kRoundTowardZero = 0x6000;

 private:
  std::fenv_t env_;
  unsigned mxcsr_;
};

}  // namespace oru
