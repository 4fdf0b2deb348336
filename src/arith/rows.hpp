// Row walk shared by the element-wise arithmetic families: packed images collapse into
// one long row, and a row whose output overlaps one of its inputs is flagged so that the
// kernel handles it one element at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oru::arith {

// One image of a call: first ROI byte, row step and ROI row length in bytes.
struct Plane {
  const uint8_t* base;
  ptrdiff_t step;
  ptrdiff_t rowBytes;

  const uint8_t* row(ptrdiff_t y) const { return base + y * step; }
  bool packed() const { return step == rowBytes; }
};

template <class T>
Plane plane(const T* p, int step, int64_t width, int channels = 1) {
  return Plane{reinterpret_cast<const uint8_t*>(p), ptrdiff_t(step), ptrdiff_t(width * channels * int64_t(sizeof(T)))};
}

// Row length (in the caller's unit: elements or bytes) and number of rows to walk. When
// every image is packed the rows are contiguous in each of them and the ROI is walked as
// one row of length x height (the element order is the same, so overlapping calls keep
// their meaning).
struct Walk {
  ptrdiff_t length;
  ptrdiff_t rows;
};
template <class... P>
Walk walkOf(int64_t lengthPerRow, int64_t height, const P&... planes) {
  if ((planes.packed() && ...)) return Walk{ptrdiff_t(lengthPerRow * height), 1};
  return Walk{ptrdiff_t(lengthPerRow), ptrdiff_t(height)};
}

// True when an input row of `inBytes` at `in` shares a byte with the output row at `out`.
// An input that starts exactly at the output with the same element size reads each
// element at the position it is written, which a block-wise kernel handles like the
// element-by-element order, so it does not count.
inline bool rowConflict(const uint8_t* in, ptrdiff_t inBytes, bool sameElementSize, const uint8_t* out,
                        ptrdiff_t outBytes) {
  if (in == out && sameElementSize) return false;
  const uintptr_t a = uintptr_t(in), b = uintptr_t(out);
  return a < b + uintptr_t(outBytes) && b < a + uintptr_t(inBytes);
}

}  // namespace oru::arith
