// The erosion/dilation and composite entries of one image kind behind one interface,
// so tests can run every type and both generations from the same case tables.
#pragma once

#include <gtest/gtest.h>
#include <orucv.h>

#include <cstdint>
#include <vector>

#include "morph_ref.hpp"

namespace morphtest {

using morphref::Op;

// Only the eight specializations below are defined; any other type and channel pair fails to
// compile.
template <class T, int C>
struct Api;

// The border value argument: by value for C1, by pointer for C3/C4.
template <int C, class T>
auto valueArg(const T* v) {
  // Single-channel entries take the value itself, so a null pointer becomes 0. Three- and
  // four-channel entries get the pointer unchanged.
  if constexpr (C == 1) return v ? *v : T(0);
  else return v;
}

// Each specialization forwards to the entries whose names end in SUF. kType selects 8u for 1-byte
// T, 16u or 16s by exact type, and 32f otherwise. run32 and adv32 route through a generic lambda
// so that the value argument can be T or const T*. The _L forms always take the pointer.
#define MORPH_TEST_API(T, C, SUF)                                                                                    \
  template <>                                                                                                        \
  struct Api<T, C> {                                                                                                 \
    static constexpr DataType kType = sizeof(T) == 1 ? oruType8u                                                     \
                                      : std::is_same_v<T, Oru16u> ? oruType16u                                       \
                                      : std::is_same_v<T, Oru16s> ? oruType16s                                       \
                                                                  : oruType32f;                                      \
    static OruStatus getSize(RoiSize r, RoiSize m, int32_t* s, int32_t* b) {                                         \
      return oruiMorphologyBorderGetSize_##SUF(r, m, s, b);                                                          \
    }                                                                                                                \
    static OruStatus init(RoiSize r, const Oru8u* mask, RoiSize m, void* spec, Oru8u* buf) {                         \
      return oruiMorphologyBorderInit_##SUF(r, mask, m, static_cast<MorphBorderSpec*>(spec), buf);                   \
    }                                                                                                                \
    static OruStatus run32(bool dilate, const T* s, int32_t ss, T* d, int32_t ds, RoiSize r, uint32_t b,             \
                           const T* v, const void* spec, Oru8u* buf) {                                               \
      auto pre = [&](auto value) {                                                                                   \
        auto sp = static_cast<const MorphBorderSpec*>(spec);                                                         \
        return dilate ? oruiDilateBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf)                                   \
                      : oruiErodeBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);                                   \
      };                                                                                                             \
      return pre(valueArg<C>(v));                                                                                    \
    }                                                                                                                \
    static OruStatus runL(bool dilate, const T* s, int64_t ss, T* d, int64_t ds, RoiSizeL r, uint32_t b,             \
                          const T* v, const void* spec, Oru8u* buf) {                                                \
      auto sp = static_cast<const MorphSpecL*>(spec);                                                                \
      return dilate ? oruiDilate_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf)                                           \
                    : oruiErode_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                                           \
    }                                                                                                                \
    static OruStatus advGetSize(RoiSize r, RoiSize m, int32_t* s, int32_t* b) {                                      \
      return oruiMorphAdvGetSize_##SUF(r, m, s, b);                                                                  \
    }                                                                                                                \
    static OruStatus advInit(RoiSize r, const Oru8u* mask, RoiSize m, void* spec, Oru8u* buf) {                      \
      return oruiMorphAdvInit_##SUF(r, mask, m, static_cast<MorphAdvSpec*>(spec), buf);                              \
    }                                                                                                                \
    static OruStatus adv32(Op op, const T* s, int32_t ss, T* d, int32_t ds, RoiSize r, uint32_t b, const T* v,       \
                           const void* spec, Oru8u* buf) {                                                           \
      auto sp = static_cast<const MorphAdvSpec*>(spec);                                                              \
      auto pre = [&](auto value) {                                                                                   \
        switch (op) {                                                                                                \
          case Op::Open: return oruiMorphOpenBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);                       \
          case Op::Close: return oruiMorphCloseBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);                     \
          case Op::Tophat: return oruiMorphTophatBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);                   \
          case Op::Blackhat: return oruiMorphBlackhatBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);               \
          default: return oruiMorphGradientBorder_##SUF(s, ss, d, ds, r, b, value, sp, buf);                         \
        }                                                                                                            \
      };                                                                                                             \
      return pre(valueArg<C>(v));                                                                                    \
    }                                                                                                                \
    static OruStatus advL(Op op, const T* s, int64_t ss, T* d, int64_t ds, RoiSizeL r, uint32_t b, const T* v,       \
                          const void* spec, Oru8u* buf) {                                                            \
      auto sp = static_cast<const MorphAdvSpecL*>(spec);                                                             \
      switch (op) {                                                                                                  \
        case Op::Open: return oruiMorphOpen_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                               \
        case Op::Close: return oruiMorphClose_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                             \
        case Op::Tophat: return oruiMorphTophat_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                           \
        case Op::Blackhat: return oruiMorphBlackhat_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                       \
        default: return oruiMorphGradient_##SUF##_L(s, ss, d, ds, r, b, v, sp, buf);                                 \
      }                                                                                                              \
    }                                                                                                                \
  };

// These pairs are the types and channel counts the tests can run; each SUF must match its T and C.
MORPH_TEST_API(Oru8u, 1, 8u_C1R)
MORPH_TEST_API(Oru8u, 3, 8u_C3R)
MORPH_TEST_API(Oru8u, 4, 8u_C4R)
MORPH_TEST_API(Oru16u, 1, 16u_C1R)
MORPH_TEST_API(Oru16s, 1, 16s_C1R)
MORPH_TEST_API(Oru32f, 1, 32f_C1R)
MORPH_TEST_API(Oru32f, 3, 32f_C3R)
MORPH_TEST_API(Oru32f, 4, 32f_C4R)

#undef MORPH_TEST_API

// Spec and buffer in exactly the queried sizes (so an overrun faults under the
// sanitizer build).
struct Blocks {
  // Exact sizes mean an entry that writes past its queried size overruns the vector's storage.
  std::vector<uint8_t> spec, buffer;
};

// Element-by-element comparison of a result with the reference; reports the first few
// differences.
template <class Img, class Vec>
void expectImageEquals(const Img& dst, const Vec& want, int W, int H, int C) {
  // Each row is read through dst.row(), so padding between rows is skipped. want is packed as W*C
  // elements per row.
  int bad = 0;
  // Both loops stop after five mismatches.
  for (int y = 0; y < H && bad < 5; ++y)
    for (int x = 0; x < W * C && bad < 5; ++x)
      if (dst.row(y)[x] != want[size_t(y) * W * C + x]) {
        // Unary + makes 8-bit values print as numbers rather than characters.
        ADD_FAILURE() << "at element " << x << ", row " << y << ": got " << +dst.row(y)[x] << ", want "
                      << +want[size_t(y) * W * C + x];
        ++bad;
      }
}

}  // namespace morphtest
