// The row walk shared by the reductions: hands each row (or, for one channel of three
// interleaved channels, consecutive chunks of that channel copied to the stack) to a
// span accumulator, and ends each row. Accumulators see contiguous elements only.
#pragma once

#include <orucv/core.h>

#include <cstddef>
#include <cstdint>

namespace oru::stats {

// Chunk length for channel extraction: a multiple of 32 so that a float accumulator's
// lane of pixel i stays i mod 32 across chunks of one row.
constexpr int kChunk = 256;

template <class T>
inline const T* rowAt(const T* base, ptrdiff_t step, ptrdiff_t y) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(base) + step * y);
}

// One or two images of C interleaved channels (channel already offset into the pointer),
// optional mask. acc.span(a, b, m, n) for every run of a row, acc.endRow() after it.
// b is null for one-image walks, m null for unmasked ones.
template <class T, int C, class Acc>
void walkRows(const T* a, ptrdiff_t aStep, const T* b, ptrdiff_t bStep, const Oru8u* m,
              ptrdiff_t mStep, int width, int height, Acc& acc) {
  for (int y = 0; y < height; ++y) {
    const T* ar = rowAt(a, aStep, y);
    const T* br = b ? rowAt(b, bStep, y) : nullptr;
    const Oru8u* mr = m ? rowAt(m, mStep, y) : nullptr;
    if constexpr (C == 1) {
      acc.span(ar, br, mr, width);
    } else {
      alignas(32) T ca[kChunk];
      alignas(32) T cb[kChunk];
      for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int n = width - x0 < kChunk ? width - x0 : kChunk;
        for (int i = 0; i < n; ++i) ca[i] = ar[ptrdiff_t(x0 + i) * C];
        if (br)
          for (int i = 0; i < n; ++i) cb[i] = br[ptrdiff_t(x0 + i) * C];
        acc.span(ca, br ? cb : nullptr, mr ? mr + x0 : nullptr, n);
      }
    }
    acc.endRow();
  }
}

}  // namespace oru::stats
