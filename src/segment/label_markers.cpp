// Marker labeling: every component of nonzero pixels gets a label in raster order of
// its first pixel. The in-place members seed plain fills of a reserved value that no
// label can take; the int32 member labels runs with union-find (same labels).
#include <orucv/segment.h>

#include <immintrin.h>

#include <algorithm>
#include <limits>

#include "core/check.hpp"
#include "segment/scanfill.hpp"
#include "segment/union_find.hpp"

namespace oru::seg {
namespace {

// Checks 5: label range and norm (0: 8-connectivity, 1: 4-connectivity).
OruStatus checkLabelArgs(int32_t minLabel, int32_t maxLabel, int64_t limit, int32_t norm) {
  if (minLabel < 1 || maxLabel > limit || minLabel > maxLabel || (norm != 0 && norm != 1))
    return oruStatusBadArgument;
  return oruStatusOk;
}

// Labels the pixels of `img` holding `reserved`.
template <class T, bool kEight>
int32_t labelReserved(T* img, int32_t step, RoiSize roi, T reserved, int32_t minLabel, int32_t maxLabel,
                      uint8_t* buf) {
  PlainTest<T, 1> test;
  test.s[0] = reserved;
  LineFiller<T, 1, PlainTest<T, 1>, kEight, false> f(img, step, roi.width, roi.height, buf, test);
  int32_t count = 0, label = minLabel;
  FillStats st;
  for (int32_t y = 0; y < roi.height; ++y) {
    for (int32_t x = 0; (x = f.findAccepted(y, x, roi.width - 1)) < roi.width; ++x) {
      const T value = T(label);
      f.fill(x, y, &value, st);
      ++count;
      label = label >= maxLabel ? minLabel : label + 1;
    }
  }
  return count;
}

template <class T>
int32_t labelReserved(T* img, int32_t step, RoiSize roi, T reserved, int32_t minLabel, int32_t maxLabel,
                      int32_t norm, uint8_t* buf) {
  return norm == 0 ? labelReserved<T, true>(img, step, roi, reserved, minLabel, maxLabel, buf)
                   : labelReserved<T, false>(img, step, roi, reserved, minLabel, maxLabel, buf);
}

// Every nonzero marker becomes the reserved value (the type's maximum).
template <class T>
void reserveInPlace(T* img, int32_t step, RoiSize roi) {
  constexpr T top = std::numeric_limits<T>::max();
  for (int32_t y = 0; y < roi.height; ++y) {
    T* row = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(img) + ptrdiff_t(y) * step);
    for (int32_t x = 0; x < roi.width; ++x) row[x] = row[x] ? top : T(0);
  }
}

// d[0, n) = v for the short runs of a label image: whole vectors, the last one
// overlapping, or a masked store below eight elements (never past the run).
inline void fillRun32(int32_t* d, int32_t n, int32_t v) {
  const __m256i vv = _mm256_set1_epi32(v);
  if (n >= 8) {
    for (int32_t i = 0; i + 8 < n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), vv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), vv);
  } else if (n > 0) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    _mm256_maskstore_epi32(d, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane), vv);
  }
}

// A marker row as bits (bit x set: pixel x nonzero), in words with at least one clear
// bit after the last pixel so that a run always ends inside the words.
inline int32_t maskWords(int32_t w) { return w / 64 + 1; }

inline void buildMask(const uint8_t* s, int32_t w, uint64_t* m) {
  auto* half = reinterpret_cast<uint32_t*>(m);
  const int32_t words = maskWords(w);
  std::fill(m, m + words, uint64_t(0));
  const __m256i zero = _mm256_setzero_si256();
  int32_t x = 0;
  for (; x + 32 <= w; x += 32)
    half[x >> 5] = ~uint32_t(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)), zero)));
  for (; x < w; ++x)
    if (s[x]) m[x >> 6] |= uint64_t(1) << (x & 63);
}

// First set (kSet) or clear bit at index >= x, or `end` if there is none before it.
template <bool kSet>
inline int32_t nextBit(const uint64_t* m, int32_t x, int32_t end) {
  if (x >= end) return end;
  int32_t wi = x >> 6;
  uint64_t v = (kSet ? m[wi] : ~m[wi]) & (~uint64_t(0) << (x & 63));
  while (!v) {
    if (((++wi) << 6) >= end) return end;
    v = kSet ? m[wi] : ~m[wi];
  }
  return std::min(end, (wi << 6) + int32_t(__builtin_ctzll(v)));
}

// Final labels in increasing root order, wrapping within minLabel..maxLabel, written
// over the parents (index 0 stays 0); returns the number of components.
inline int32_t finalLabels(UnionFind& uf, int32_t minLabel, int32_t maxLabel) {
  int32_t* p = uf.parents();
  const int64_t range = int64_t(maxLabel) - minLabel + 1;
  int64_t k = 0;
  for (int32_t i = 1; i <= uf.count(); ++i) {
    const int32_t parent = p[i];
    p[i] = parent == i ? int32_t(minLabel + k++ % range) : p[parent];  // p[parent] is final already
  }
  return int32_t(k);
}

// Provisional label of the run [x0, x1) of the current row: the union of the labels of
// the runs of the row above that touch it (up: their pixel labels, null on the first
// row), or a new label.
template <bool kEight>
int32_t joinedLabel(UnionFind& uf, const uint64_t* above, const int32_t* up, int32_t x0, int32_t x1, int32_t w) {
  int32_t lab = 0;
  if (up) {
    const int32_t a = kEight ? std::max(x0 - 1, 0) : x0, b = kEight ? std::min(x1, w - 1) : x1 - 1;
    for (int32_t i = nextBit<true>(above, a, b + 1); i <= b; i = nextBit<true>(above, i, b + 1)) {
      lab = lab ? uf.unite(lab, up[i]) : uf.find(up[i]);
      i = nextBit<false>(above, i + 1, w + 1);
    }
  }
  return lab ? lab : uf.create();
}

// The int32 member labels in two passes over runs of markers: provisional labels joined
// by union-find, then one relabeling pass. A component's smallest provisional label is
// created by its first run in raster order, so numbering the roots in increasing order
// gives the same labels as seeding fills in raster order.
template <bool kEight>
int32_t labelRuns(const uint8_t* src, int32_t srcStep, int32_t* dst, int32_t dstStep, RoiSize roi,
                  int32_t minLabel, int32_t maxLabel, uint8_t* buf) {
  const int32_t w = roi.width, h = roi.height, words = maskWords(w);
  // Buffer: two row masks, then the parents. At most ceil(w / 2) runs per row create a
  // label, so everything fits: 16 * words + 4 * (h * ceil(w / 2) + 1) + 7 <= 6 * w * h + 32.
  auto* masks = reinterpret_cast<uint64_t*>(alignUp(buf, 8));
  uint64_t *cur = masks, *above = masks + words;
  UnionFind uf(reinterpret_cast<int32_t*>(masks + 2 * words));
  auto dstRow = [&](int32_t y) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstStep);
  };
  for (int32_t y = 0; y < h; ++y) {
    buildMask(src + ptrdiff_t(y) * srcStep, w, cur);
    int32_t* d = dstRow(y);
    const int32_t* up = y > 0 ? dstRow(y - 1) : nullptr;
    int32_t done = 0;
    for (int32_t x0 = nextBit<true>(cur, 0, w); x0 < w; x0 = nextBit<true>(cur, done, w)) {
      const int32_t x1 = nextBit<false>(cur, x0 + 1, w + 1);
      fillRun32(d + done, x0 - done, 0);
      const int32_t lab = joinedLabel<kEight>(uf, above, up, x0, x1, w);
      fillRun32(d + x0, x1 - x0, lab);
      done = x1;
    }
    fillRun32(d + done, w - done, 0);
    std::swap(cur, above);
  }
  const int32_t k = finalLabels(uf, minLabel, maxLabel);
  const int32_t* p = uf.parents();
  // Relabel run by run (a run holds one provisional label; the background stays 0).
  for (int32_t y = 0; y < h; ++y) {
    buildMask(src + ptrdiff_t(y) * srcStep, w, cur);
    int32_t* d = dstRow(y);
    for (int32_t x0 = nextBit<true>(cur, 0, w); x0 < w; x0 = nextBit<true>(cur, x0, w)) {
      const int32_t x1 = nextBit<false>(cur, x0 + 1, w + 1);
      fillRun32(d + x0, x1 - x0, p[d[x0]]);
      x0 = x1;
    }
  }
  return k;
}

// The same labeling when the buffer also holds the provisional label of every run and
// two rows of pixel labels: the label image is then written once, in the last pass.
template <bool kEight>
bool labelRunsBuffered(const uint8_t* src, int32_t srcStep, int32_t* dst, int32_t dstStep, RoiSize roi,
                       int32_t minLabel, int32_t maxLabel, uint8_t* buf, int32_t* count) {
  const int32_t w = roi.width, h = roi.height, words = maskWords(w);
  const int64_t maxRuns = int64_t(h) * ((w + 1) / 2);
  const int64_t need = 7 + 16 * int64_t(words) + 8 * int64_t(w) + 4 * maxRuns + 4 * (maxRuns + 1);
  if (need > fillBufferBytes(w, h)) return false;
  auto* masks = reinterpret_cast<uint64_t*>(alignUp(buf, 8));
  uint64_t *cur = masks, *above = masks + words;
  int32_t* curLab = reinterpret_cast<int32_t*>(masks + 2 * words);
  int32_t* upLab = curLab + w;
  int32_t* runLabel = upLab + w;
  UnionFind uf(runLabel + maxRuns);
  int64_t runs = 0;
  for (int32_t y = 0; y < h; ++y) {
    buildMask(src + ptrdiff_t(y) * srcStep, w, cur);
    for (int32_t x0 = nextBit<true>(cur, 0, w); x0 < w; x0 = nextBit<true>(cur, x0, w)) {
      const int32_t x1 = nextBit<false>(cur, x0 + 1, w + 1);
      const int32_t lab = joinedLabel<kEight>(uf, above, y > 0 ? upLab : nullptr, x0, x1, w);
      fillRun32(curLab + x0, x1 - x0, lab);
      runLabel[runs++] = lab;
      x0 = x1;
    }
    std::swap(cur, above);
    std::swap(curLab, upLab);
  }
  *count = finalLabels(uf, minLabel, maxLabel);
  const int32_t* p = uf.parents();
  runs = 0;
  for (int32_t y = 0; y < h; ++y) {
    buildMask(src + ptrdiff_t(y) * srcStep, w, cur);
    int32_t* d = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstStep);
    int32_t done = 0;
    for (int32_t x0 = nextBit<true>(cur, 0, w); x0 < w; x0 = nextBit<true>(cur, done, w)) {
      const int32_t x1 = nextBit<false>(cur, x0 + 1, w + 1);
      fillRun32(d + done, x0 - done, 0);
      fillRun32(d + x0, x1 - x0, p[runLabel[runs++]]);
      done = x1;
    }
    fillRun32(d + done, w - done, 0);
  }
  return true;
}

template <bool kEight>
int32_t labelMarkers32s(const uint8_t* src, int32_t srcStep, int32_t* dst, int32_t dstStep, RoiSize roi,
                        int32_t minLabel, int32_t maxLabel, uint8_t* buf) {
  int32_t count = 0;
  if (labelRunsBuffered<kEight>(src, srcStep, dst, dstStep, roi, minLabel, maxLabel, buf, &count)) return count;
  return labelRuns<kEight>(src, srcStep, dst, dstStep, roi, minLabel, maxLabel, buf);
}

OruStatus bufferSize(RoiSize roi, int32_t* size) {
  ORU_CHECK(checkPointers(size));
  ORU_CHECK(checkRoi(roi));
  const int64_t n = fillBufferBytes(roi.width, roi.height);
  ORU_CHECK(checkSizeResult(n));
  *size = int32_t(n);
  return oruStatusOk;
}

template <class T>
OruStatus labelInPlace(T* img, int32_t step, RoiSize roi, int32_t minLabel, int32_t maxLabel, int32_t norm,
                       int32_t* pNumber, uint8_t* buf) {
  ORU_CHECK(checkPointers(img, pNumber, buf));
  ORU_CHECK(checkRoi(roi));
  ORU_CHECK(checkStepFor<T>(roi.width, step));
  if constexpr (sizeof(T) > 1) ORU_CHECK(checkStepMultipleFor<T>(step));
  // The top value is reserved for unlabelled markers.
  ORU_CHECK(checkLabelArgs(minLabel, maxLabel, int64_t(std::numeric_limits<T>::max()) - 1, norm));
  ORU_CHECK(checkSizeResult(fillBufferBytes(roi.width, roi.height)));  // no buffer can be sized
  reserveInPlace(img, step, roi);
  *pNumber = labelReserved<T>(img, step, roi, std::numeric_limits<T>::max(), minLabel, maxLabel, norm, buf);
  return oruStatusOk;
}

}  // namespace
}  // namespace oru::seg

ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_8u_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}
ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_8u32s_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}
ORU_EXPORT OruStatus oruiLabelMarkersGetBufferSize_16u_C1R(RoiSize roiSize, int32_t* pBufferSize) {
  return oru::seg::bufferSize(roiSize, pBufferSize);
}

ORU_EXPORT OruStatus oruiLabelMarkers_8u32s_C1R(const Oru8u* pSrcMarker, int32_t srcStep, Oru32s* pDstLabel,
                                                int32_t dstStep, RoiSize roiSize, int32_t minLabel,
                                                int32_t maxLabel, int32_t norm, int32_t* pNumber,
                                                uint8_t* pBuffer) {
  using namespace oru;
  ORU_CHECK(checkPointers(pSrcMarker, pDstLabel, pBuffer, pNumber));
  ORU_CHECK(checkRoi(roiSize));
  ORU_CHECK(checkStepFor<Oru8u>(roiSize.width, srcStep));
  ORU_CHECK(checkStepFor<Oru32s>(roiSize.width, dstStep));
  ORU_CHECK(checkStepMultipleFor<Oru32s>(dstStep));
  // 2147483647 stays refused as for the in-place members' reserved value.
  ORU_CHECK(seg::checkLabelArgs(minLabel, maxLabel, int64_t(std::numeric_limits<int32_t>::max()) - 1, norm));
  ORU_CHECK(checkSizeResult(seg::fillBufferBytes(roiSize.width, roiSize.height)));  // no buffer can be sized
  *pNumber = norm == 0 ? seg::labelMarkers32s<true>(pSrcMarker, srcStep, pDstLabel, dstStep, roiSize, minLabel, maxLabel, pBuffer)
                       : seg::labelMarkers32s<false>(pSrcMarker, srcStep, pDstLabel, dstStep, roiSize, minLabel, maxLabel, pBuffer);
  return oruStatusOk;
}

ORU_EXPORT OruStatus oruiLabelMarkers_8u_C1IR(Oru8u* pMarker, int32_t markerStep, RoiSize roiSize, int32_t minLabel,
                                              int32_t maxLabel, int32_t norm, int32_t* pNumber, uint8_t* pBuffer) {
  return oru::seg::labelInPlace(pMarker, markerStep, roiSize, minLabel, maxLabel, norm, pNumber, pBuffer);
}
ORU_EXPORT OruStatus oruiLabelMarkers_16u_C1IR(Oru16u* pMarker, int32_t markerStep, RoiSize roiSize,
                                               int32_t minLabel, int32_t maxLabel, int32_t norm, int32_t* pNumber,
                                               uint8_t* pBuffer) {
  return oru::seg::labelInPlace(pMarker, markerStep, roiSize, minLabel, maxLabel, norm, pNumber, pBuffer);
}
