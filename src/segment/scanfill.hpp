// Scan-line seed fill shared by the flood fills and marker labeling.
//
// A fill grows row segments of accepted pixels and keeps the segments whose neighbour
// rows are still to be examined on a stack in the caller's buffer. Each entry carries
// its parent span (the segment it was found from, whose row it need not rescan) and the
// direction of its next row. The seed segment has an empty parent span, so both of its
// neighbour rows are scanned; rows outside the ROI are never touched.
//
// When the stack is full, a new segment is not pushed but marked "pending" (byte 2) in a
// per-pixel byte map; once the stack has drained, the map is swept for pending runs,
// which are processed like seed segments. The filled set is therefore exact whatever
// the image, memory use never exceeds the buffer, and every pixel is processed once.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace oru::seg {

struct Segment {
  int32_t y, l, r;    // row, first and last column
  int32_t pl, pr;     // parent span; pl > pr when empty
  int32_t dir;        // the next row is y - dir, the parent row y + dir
};
static_assert(sizeof(Segment) == 24, "six int32 per stack entry");

inline uint8_t* alignUp(uint8_t* p, uintptr_t a) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

// Byte count of the plain/range buffer and of the gradient buffer for a W x H ROI
// (w, h >= 1). Above 2^31 pixels the count is only known to be too large for a query.
constexpr int64_t kTooManyPixels = int64_t(1) << 31;
constexpr int64_t fillBufferBytes(int64_t w, int64_t h) {
  return w * h >= kTooManyPixels ? INT64_MAX : (w * h * 24) / 4 + 32;
}
constexpr int64_t gradBufferBytes(int64_t w, int64_t h) {
  return w * h >= kTooManyPixels ? INT64_MAX : (w * h * 48) / 3 + (w + 2) * (h + 2) + 64;
}

// ---- Acceptance tests --------------------------------------------------------------

template <class T>
inline bool sameValue(T q, T s) {
  if constexpr (std::is_floating_point_v<T>) return !(q < s) && !(q > s);  // NaN counts as equal
  else return q == s;
}

// Lanes of one AVX2 compare and the mask of accepted lanes, one bit per lane.
template <class T>
constexpr int kLanes = 32 / int(sizeof(T));

inline uint32_t laneBits16(__m256i m) {
  const __m128i packed = _mm_packs_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
  return uint32_t(_mm_movemask_epi8(packed));
}

// q == s in every channel.
template <class T, int C>
struct PlainTest {
  static constexpr bool kVector = (C == 1);
  T s[C];
  bool operator()(const T* q) const {
    for (int c = 0; c < C; ++c)
      if (!sameValue(q[c], s[c])) return false;
    return true;
  }
  uint32_t lanes(const T* q) const {
    if constexpr (std::is_same_v<T, uint8_t>) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(s[0])))));
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      return laneBits16(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(short(s[0]))));
    } else if constexpr (std::is_same_v<T, int32_t>) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, _mm256_set1_epi32(s[0])))));
    } else {
      const __m256 v = _mm256_loadu_ps(q), sv = _mm256_set1_ps(s[0]);
      const __m256 differ = _mm256_or_ps(_mm256_cmp_ps(v, sv, _CMP_LT_OQ), _mm256_cmp_ps(v, sv, _CMP_GT_OQ));
      return ~uint32_t(_mm256_movemask_ps(differ)) & 0xffu;
    }
  }
};

// lo <= q <= hi in every channel (bounds already clamped for integer types).
template <class T, int C>
struct RangeTest {
  static constexpr bool kVector = (C == 1);
  T lo[C], hi[C];
  bool operator()(const T* q) const {
    for (int c = 0; c < C; ++c)
      if (!(q[c] >= lo[c] && q[c] <= hi[c])) return false;
    return true;
  }
  uint32_t lanes(const T* q) const {
    if constexpr (std::is_same_v<T, uint8_t>) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i l = _mm256_set1_epi8(char(lo[0])), h = _mm256_set1_epi8(char(hi[0]));
      const __m256i in = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, l), v),
                                          _mm256_cmpeq_epi8(_mm256_min_epu8(v, h), v));
      return uint32_t(_mm256_movemask_epi8(in));
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i l = _mm256_set1_epi16(short(lo[0])), h = _mm256_set1_epi16(short(hi[0]));
      return laneBits16(_mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(v, l), v),
                                         _mm256_cmpeq_epi16(_mm256_min_epu16(v, h), v)));
    } else {
      static_assert(std::is_same_v<T, float>);
      const __m256 v = _mm256_loadu_ps(q);
      const __m256 in = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_set1_ps(lo[0]), _CMP_GE_OQ),
                                      _mm256_cmp_ps(v, _mm256_set1_ps(hi[0]), _CMP_LE_OQ));
      return uint32_t(_mm256_movemask_ps(in));
    }
  }
};

// p - minDelta <= q <= p + maxDelta in every channel.
template <class T, int C>
struct GradTest {
  T minD[C], maxD[C];
  bool operator()(const T* p, const T* q) const {
    for (int c = 0; c < C; ++c) {
      if constexpr (std::is_floating_point_v<T>) {
        if (!(q[c] >= p[c] - minD[c] && q[c] <= p[c] + maxD[c])) return false;
      } else {
        // One unsigned compare covers both bounds.
        const uint32_t d = uint32_t(q[c]) + uint32_t(minD[c]) - uint32_t(p[c]);
        if (d > uint32_t(minD[c]) + uint32_t(maxD[c])) return false;
      }
    }
    return true;
  }
};

// ---- The filler ----------------------------------------------------------------------

struct FillStats {
  int64_t area = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  void add(int32_t y, int32_t l, int32_t r) {
    if (area == 0) {
      minX = l, maxX = r, minY = y, maxY = y;
    } else {
      minX = std::min(minX, l), maxX = std::max(maxX, r);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    area += r - l + 1;
  }
};

enum : uint8_t { kMapFree = 0, kMapVisited = 1, kMapPending = 2 };

// Shared walk: stack handling, pending map and the sweep. Derived supplies
// process(Segment) and the map layout (mapAt(y)).
template <class T, int C>
class FillerBase {
 protected:
  uint8_t* img_;
  ptrdiff_t step_;
  int32_t w_, h_;
  Segment* stack_;
  int64_t cap_, top_ = 0;
  bool pendingDirty_ = false;

  FillerBase(T* img, ptrdiff_t step, int32_t w, int32_t h)
      : img_(reinterpret_cast<uint8_t*>(img)), step_(step), w_(w), h_(h) {}

  T* rowPtr(int32_t y) const { return reinterpret_cast<T*>(img_ + ptrdiff_t(y) * step_); }

 public:
  // Narrows the stack (tests drive the pending-map fallback with it).
  void limitStack(int64_t entries) { cap_ = std::min(cap_, entries); }

 protected:

  void writeRun(int32_t y, int32_t l, int32_t r, const T* nv) {
    T* p = rowPtr(y) + ptrdiff_t(l) * C;
    const int32_t n = r - l + 1;
    if constexpr (C == 1 && sizeof(T) == 1) {
      std::memset(p, nv[0], size_t(n));
    } else if constexpr (C == 1) {
      std::fill_n(p, n, nv[0]);
    } else {
      for (int32_t i = 0; i < n; ++i, p += C)
        for (int c = 0; c < C; ++c) p[c] = nv[c];
    }
  }
};

// Plain and range fills (a test on the candidate alone). Filled pixels fail the test
// unless kMark, in which case the map records them as visited and is checked too.
template <class T, int C, class Test, bool kEight, bool kMark>
class LineFiller : public FillerBase<T, C> {
  using Base = FillerBase<T, C>;
  using Base::h_, Base::w_, Base::stack_, Base::cap_, Base::top_, Base::pendingDirty_;

 public:
  // `buffer` holds fillBufferBytes(w, h): the stack from its first 8-byte boundary, the
  // map (w * h bytes) in its last bytes.
  LineFiller(T* img, ptrdiff_t step, int32_t w, int32_t h, uint8_t* buffer, const Test& test)
      : Base(img, step, w, h), test_(test) {
    const int64_t bytes = fillBufferBytes(w, h);
    map_ = buffer + bytes - int64_t(w) * h;
    uint8_t* s = alignUp(buffer, 8);
    this->stack_ = reinterpret_cast<Segment*>(s);
    this->cap_ = map_ > s ? (map_ - s) / int64_t(sizeof(Segment)) : 0;
    if (kMark) clearMap();
  }

  void setTest(const Test& t) { test_ = t; }
  const Test& test() const { return test_; }

  // First accepted pixel in [x, xe] of row y, or xe + 1.
  int32_t findAccepted(int32_t y, int32_t x, int32_t xe) const {
    const T* row = this->rowPtr(y);
    if constexpr (Test::kVector && !kMark) {
      constexpr int L = kLanes<T>;
      for (; x + L - 1 <= xe; x += L)
        if (const uint32_t m = test_.lanes(row + x)) return x + int32_t(__builtin_ctz(m));
    }
    for (; x <= xe; ++x)
      if (accepted(row, y, x)) return x;
    return xe + 1;
  }

  // Fills the component of (x0, y0) with nv; the seed is filled whatever its value.
  void fill(int32_t x0, int32_t y0, const T* nv, FillStats& stats) {
    nv_ = nv;
    stats_ = &stats;
    const int32_t l = findRejectedLeft(y0, x0 - 1, 0) + 1;
    const int32_t r = findRejected(y0, x0 + 1, w_ - 1) - 1;
    take(y0, l, r);
    process(Segment{y0, l, r, w_ + 1, w_, y0 == h_ - 1 ? -1 : 1});
    drain();
    while (pendingDirty_) sweep();
  }

 private:
  Test test_;
  uint8_t* map_;
  bool mapReady_ = kMark;
  const T* nv_ = nullptr;
  FillStats* stats_ = nullptr;

  uint8_t* mapRow(int32_t y) const { return map_ + int64_t(y) * w_; }
  void clearMap() {
    std::memset(map_, 0, size_t(int64_t(w_) * h_));
    mapReady_ = true;
  }

  bool accepted(const T* row, int32_t y, int32_t x) const {
    if constexpr (kMark)
      if (mapRow(y)[x] != kMapFree) return false;
    return test_(row + ptrdiff_t(x) * C);
  }

  int32_t findRejected(int32_t y, int32_t x, int32_t xe) const {
    const T* row = this->rowPtr(y);
    if constexpr (Test::kVector && !kMark) {
      constexpr int L = kLanes<T>;
      constexpr uint32_t all = L == 32 ? ~0u : (1u << L) - 1;
      for (; x + L - 1 <= xe; x += L)
        if (const uint32_t m = ~test_.lanes(row + x) & all) return x + int32_t(__builtin_ctz(m));
    }
    for (; x <= xe; ++x)
      if (!accepted(row, y, x)) return x;
    return xe + 1;
  }

  // Last rejected pixel in [xs, x] of row y, or xs - 1.
  int32_t findRejectedLeft(int32_t y, int32_t x, int32_t xs) const {
    const T* row = this->rowPtr(y);
    if constexpr (Test::kVector && !kMark) {
      constexpr int L = kLanes<T>;
      constexpr uint32_t all = L == 32 ? ~0u : (1u << L) - 1;
      for (; x - L + 1 >= xs; x -= L)
        if (const uint32_t m = ~test_.lanes(row + x - L + 1) & all) return x - L + 1 + (31 - __builtin_clz(m));
    }
    for (; x >= xs; --x)
      if (!accepted(row, y, x)) return x;
    return xs - 1;
  }

  void take(int32_t y, int32_t l, int32_t r) {
    this->writeRun(y, l, r, nv_);
    if constexpr (kMark) std::memset(mapRow(y) + l, kMapVisited, size_t(r - l + 1));
    stats_->add(y, l, r);
  }

  void push(const Segment& s) {
    if (top_ < cap_) {
      stack_[top_++] = s;
      return;
    }
    if (!mapReady_) clearMap();
    std::memset(mapRow(s.y) + s.l, kMapPending, size_t(s.r - s.l + 1));
    pendingDirty_ = true;
  }

  // Finds the runs of accepted pixels in [a, b] of row y, fills and pushes them.
  void scanRow(int32_t y, int32_t a, int32_t b, const Segment& parent, int32_t dir) {
    int32_t x = a;
    while (x <= b) {
      x = findAccepted(y, x, b);
      if (x > b) break;
      // Only a run starting at a can extend left of the scanned range.
      const int32_t l = x == a ? findRejectedLeft(y, x - 1, 0) + 1 : x;
      const int32_t r = findRejected(y, x + 1, w_ - 1) - 1;
      take(y, l, r);
      push(Segment{y, l, r, parent.l, parent.r, dir});
      x = r + 2;  // r + 1 is rejected
    }
  }

  void process(const Segment& s) {
    const int32_t lo = kEight ? std::max(s.l - 1, 0) : s.l;
    const int32_t hi = kEight ? std::min(s.r + 1, w_ - 1) : s.r;
    const int32_t ya = s.y - s.dir, yb = s.y + s.dir;
    if (ya >= 0 && ya < h_) scanRow(ya, lo, hi, s, s.dir);
    if (yb >= 0 && yb < h_) {
      // The parent's own pixels are filled; scan only beside them.
      const int32_t b1 = std::min(hi, s.pl - 1), a2 = std::max(lo, s.pr + 1);
      if (lo <= b1) scanRow(yb, lo, b1, s, -s.dir);
      if (a2 <= hi) scanRow(yb, a2, hi, s, -s.dir);
    }
  }

  void drain() {
    while (top_ > 0) {
      const Segment s = stack_[--top_];
      process(s);
    }
  }

  void sweep() {
    pendingDirty_ = false;
    for (int32_t y = 0; y < h_; ++y) {
      uint8_t* m = mapRow(y);
      const uint8_t* hit;
      int32_t x = 0;
      while (x < w_ && (hit = static_cast<const uint8_t*>(std::memchr(m + x, kMapPending, size_t(w_ - x))))) {
        const int32_t l = int32_t(hit - m);
        int32_t r = l;
        while (r + 1 < w_ && m[r + 1] == kMapPending) ++r;
        std::memset(m + l, kMapVisited, size_t(r - l + 1));
        process(Segment{y, l, r, w_ + 1, w_, 1});
        drain();
        x = r + 1;
      }
    }
  }
};

// Gradient fills: the test depends on the neighbour p through which q is reached, so
// accepted pixels are marked in a framed visited map and a segment is written only after
// its neighbours have been examined (every test sees the values from before the call).
template <class T, int C, bool kEight>
class GradFiller : public FillerBase<T, C> {
  using Base = FillerBase<T, C>;
  using Base::h_, Base::w_, Base::stack_, Base::cap_, Base::top_, Base::pendingDirty_;

 public:
  // `buffer` holds gradBufferBytes(w, h): the (w + 2) x (h + 2) map, then the stack.
  GradFiller(T* img, ptrdiff_t step, int32_t w, int32_t h, uint8_t* buffer, const GradTest<T, C>& test)
      : Base(img, step, w, h), test_(test), map_(buffer), mapStep_(int64_t(w) + 2) {
    const int64_t mapBytes = mapStep_ * (int64_t(h) + 2);
    std::memset(map_, kMapVisited, size_t(mapStep_));
    std::memset(map_ + mapBytes - mapStep_, kMapVisited, size_t(mapStep_));
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* m = mapRow(y);
      m[-1] = kMapVisited;
      std::memset(m, kMapFree, size_t(w));
      m[w] = kMapVisited;
    }
    uint8_t* s = alignUp(buffer + mapBytes, 8);
    uint8_t* end = buffer + gradBufferBytes(w, h);
    this->stack_ = reinterpret_cast<Segment*>(s);
    this->cap_ = (end - s) / int64_t(sizeof(Segment));
  }

  void fill(int32_t x0, int32_t y0, const T* nv, FillStats& stats) {
    nv_ = nv;
    stats_ = &stats;
    const T* row = this->rowPtr(y0);
    uint8_t* m = mapRow(y0);
    m[x0] = kMapVisited;
    int32_t l = x0, r = x0;
    while (m[l - 1] == kMapFree && test_(px(row, l), px(row, l - 1))) m[--l] = kMapVisited;
    while (m[r + 1] == kMapFree && test_(px(row, r), px(row, r + 1))) m[++r] = kMapVisited;
    stats_->add(y0, l, r);
    processAndWrite(Segment{y0, l, r, w_ + 1, w_, y0 == h_ - 1 ? -1 : 1});
    while (top_ > 0) {
      const Segment s = stack_[--top_];
      processAndWrite(s);
    }
    while (pendingDirty_) sweep();
  }

 private:
  GradTest<T, C> test_;
  uint8_t* map_;
  int64_t mapStep_;
  const T* nv_ = nullptr;
  FillStats* stats_ = nullptr;

  // Row y of the map at column 0 (columns -1 and w are the frame).
  uint8_t* mapRow(int32_t y) const { return map_ + (int64_t(y) + 1) * mapStep_ + 1; }
  static const T* px(const T* row, int32_t x) { return row + ptrdiff_t(x) * C; }

  void push(const Segment& s) {
    if (top_ < cap_) {
      stack_[top_++] = s;
      return;
    }
    std::memset(mapRow(s.y) + s.l, kMapPending, size_t(s.r - s.l + 1));
    pendingDirty_ = true;
  }

  // q at column x of row qRow is reached from any pixel of segment s adjacent to it.
  bool reached(const T* sRow, const Segment& s, const T* q, int32_t x) const {
    const int32_t a = kEight ? std::max(x - 1, s.l) : x;
    const int32_t b = kEight ? std::min(x + 1, s.r) : x;
    for (int32_t p = a; p <= b; ++p)
      if (test_(px(sRow, p), q)) return true;
    return false;
  }

  void scanRow(const Segment& s, int32_t y, int32_t a, int32_t b, int32_t dir) {
    const T* sRow = this->rowPtr(s.y);
    const T* row = this->rowPtr(y);
    uint8_t* m = mapRow(y);
    for (int32_t x = a; x <= b; ++x) {
      if (m[x] != kMapFree || !reached(sRow, s, px(row, x), x)) continue;
      m[x] = kMapVisited;
      // Grow both ways: a neighbour rejected from s may still pass from within the row.
      int32_t l = x, r = x;
      while (m[l - 1] == kMapFree && test_(px(row, l), px(row, l - 1))) m[--l] = kMapVisited;
      while (m[r + 1] == kMapFree && test_(px(row, r), px(row, r + 1))) m[++r] = kMapVisited;
      stats_->add(y, l, r);
      push(Segment{y, l, r, s.l, s.r, dir});
      x = r;  // r + 1 failed from r but may pass from s
    }
  }

  void processAndWrite(const Segment& s) {
    const int32_t lo = kEight ? std::max(s.l - 1, 0) : s.l;
    const int32_t hi = kEight ? std::min(s.r + 1, w_ - 1) : s.r;
    const int32_t ya = s.y - s.dir, yb = s.y + s.dir;
    if (ya >= 0 && ya < h_) scanRow(s, ya, lo, hi, s.dir);
    if (yb >= 0 && yb < h_) {
      const int32_t b1 = std::min(hi, s.pl - 1), a2 = std::max(lo, s.pr + 1);
      if (lo <= b1) scanRow(s, yb, lo, b1, -s.dir);
      if (a2 <= hi) scanRow(s, yb, a2, hi, -s.dir);
    }
    this->writeRun(s.y, s.l, s.r, nv_);
  }

  void sweep() {
    pendingDirty_ = false;
    for (int32_t y = 0; y < h_; ++y) {
      uint8_t* m = mapRow(y);
      for (int32_t x = 0; x < w_; ++x) {
        if (m[x] != kMapPending) continue;
        int32_t r = x;
        while (m[r + 1] == kMapPending) ++r;  // the frame stops the run
        std::memset(m + x, kMapVisited, size_t(r - x + 1));
        processAndWrite(Segment{y, x, r, w_ + 1, w_, 1});
        while (top_ > 0) {
          const Segment s = stack_[--top_];
          processAndWrite(s);
        }
        x = r;
      }
    }
  }
};

}  // namespace oru::seg
