// Canny detector kernels: magnitude rows with their direction codes, non-maximum
// suppression of one row against its two neighbours, and the hysteresis walk.
//
// Memory (all in the caller's buffer):
//  - a ring of three magnitude rows (previous, current, next), each width + 2 values
//    with a zero at both ends, so the neighbours of the first and last column read 0;
//  - the candidate map, (width + 2) x (height + 2) bytes with a zero margin. Before a
//    row is suppressed its map bytes hold the direction code of each pixel; suppression
//    overwrites them with 0 or kCandidate;
//  - the edge stack.
// Vector paths handle 8 pixels at a time; the last width % 8 pixels of a row go through
// the scalar path, which performs the same float operations and gives the same bits.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru::canny {

constexpr uint8_t kCandidate = 128;
constexpr uint8_t kEdge = 255;

// Direction codes stored in the map before suppression.
enum : uint8_t { kHorizontal = 1, kVertical = 2, kDiagDown = 3, kDiagUp = 4 };
// kDiagDown: dx and dy of the same sign, compare up-left and down-right.
// kDiagUp: opposite signs, compare up-right and down-left.

constexpr float kTan22 = 0.41421357f;
constexpr float kTan67 = 2.4142137f;

// How a magnitude is formed and tested against the low threshold.
//  IntL1:   |dx| + |dy| of int16 planes, int32; kept when m > lowInt.
//  IntL2Sq: dx^2 + dy^2 of int16 planes as uint32 (2^31 at |dx| = |dy| = 32768 does not
//           wrap); kept when m > lowInt (the truncated squared low threshold).
//  Float:   |dx| + |dy| or sqrt(dx^2 + dy^2) in float32; kept when m >= low, or m > low
//           for the border entry (strict).
enum class Mag { IntL1, IntL2Sq, FloatL1, FloatL2 };

constexpr bool isIntMag(Mag m) { return m == Mag::IntL1 || m == Mag::IntL2Sq; }

struct Params {
  uint32_t lowInt = 0;  // integer magnitudes: kept when m > lowInt (unsigned)
  float low = 0;        // float magnitudes
  float high = 0;       // strong when float(m) > high (high*high for the squared path)
  bool strictLow = false;
  bool atan2Sectors = false;  // direction from atan2 (border entry, heights below 4)
};

// Truncation of a non-negative threshold to the unsigned range; a threshold no magnitude
// can exceed becomes 0xffffffff (magnitudes are at most 2^31).
inline uint32_t truncThreshold(float t) {
  if (!(t < 4294967296.0f)) return 0xffffffffu;
  return uint32_t(t);
}

// Direction of a gradient from |dx|, |dy| (float) and whether the signs differ.
inline uint8_t directionCode(float ax, float ay, bool opposite) {
  if (ax * kTan67 < ay) return kVertical;
  if (ax * kTan22 > ay) return kHorizontal;
  return opposite ? kDiagUp : kDiagDown;
}

// The same four sectors taken from the angle atan2(dy, dx) folded into [0, pi),
// evaluated in float32 like the rest of the border entry.
inline uint8_t directionCodeAtan2(float dx, float dy) {
  constexpr float pi = 3.14159265358979f;
  float a = std::atan2(dy, dx);
  if (a < 0) a += pi;
  if (a < pi / 8 || a > 7 * pi / 8) return kHorizontal;
  if (a <= 3 * pi / 8) return kDiagDown;
  if (a < 5 * pi / 8) return kVertical;
  return kDiagUp;
}

// ---- scalar magnitude of one pixel -------------------------------------------------

template <Mag M, class In>
inline void magnitudePixel(In dxv, In dyv, const Params& p, void* magOut, uint8_t* code) {
  if constexpr (isIntMag(M)) {
    const int32_t dx = dxv, dy = dyv;
    const uint32_t adx = uint32_t(dx < 0 ? -dx : dx), ady = uint32_t(dy < 0 ? -dy : dy);
    const uint32_t m = M == Mag::IntL1 ? adx + ady : adx * adx + ady * ady;
    static_cast<uint32_t*>(magOut)[0] = m > p.lowInt ? m : 0u;
    *code = directionCode(float(adx), float(ady), (dx ^ dy) < 0);
  } else {
    const float dx = float(dxv), dy = float(dyv);
    const float ax = std::fabs(dx), ay = std::fabs(dy);
    const float m = M == Mag::FloatL1 ? ax + ay : std::sqrt(dx * dx + dy * dy);
    const bool keep = p.strictLow ? (m > p.low) : (m >= p.low);
    static_cast<float*>(magOut)[0] = keep ? m : 0.0f;
    if (p.atan2Sectors) {
      *code = directionCodeAtan2(dx, dy);
    } else {
      uint32_t bx, by;
      std::memcpy(&bx, &dx, 4);
      std::memcpy(&by, &dy, 4);
      *code = directionCode(ax, ay, ((bx ^ by) >> 31) != 0);
    }
  }
}

// ---- vector magnitude of 8 pixels ---------------------------------------------------

struct Lanes8 {
  __m256i dxi, dyi;  // integer inputs (int32 lanes), when the input is integer
  __m256 dxf, dyf;   // float inputs
};

inline __m256i load8i16(const int16_t* p) {
  return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Direction codes of 8 pixels as 8 bytes (low 64 bits of the result).
inline __m128i directionCodes8(__m256 ax, __m256 ay, __m256i oppositeMask) {
  const __m256 vert = _mm256_cmp_ps(_mm256_mul_ps(ax, _mm256_set1_ps(kTan67)), ay, _CMP_LT_OQ);
  const __m256 horz = _mm256_cmp_ps(_mm256_mul_ps(ax, _mm256_set1_ps(kTan22)), ay, _CMP_GT_OQ);
  __m256i code = _mm256_blendv_epi8(_mm256_set1_epi32(kDiagDown), _mm256_set1_epi32(kDiagUp), oppositeMask);
  code = _mm256_blendv_epi8(code, _mm256_set1_epi32(kHorizontal), _mm256_castps_si256(horz));
  code = _mm256_blendv_epi8(code, _mm256_set1_epi32(kVertical), _mm256_castps_si256(vert));
  const __m128i lo = _mm256_castsi256_si128(code), hi = _mm256_extracti128_si256(code, 1);
  const __m128i w16 = _mm_packus_epi32(lo, hi);
  return _mm_packus_epi16(w16, w16);
}

// Lanes whose magnitude passes the low threshold (m > low or m >= low; NaN fails).
inline __m256 keepMask(__m256 m, const Params& p) {
  const __m256 low = _mm256_set1_ps(p.low);
  return p.strictLow ? _mm256_cmp_ps(m, low, _CMP_GT_OQ) : _mm256_cmp_ps(m, low, _CMP_GE_OQ);
}

// A direction code only matters where the stored magnitude is nonzero (suppression
// rejects m = 0 whatever the code), so a vector of zero magnitudes skips the codes.
template <Mag M>
inline void magnitude8(__m256i dx, __m256i dy, const Params& p, void* magOut, uint8_t* codes) {
  // Integer inputs (int16 values in int32 lanes).
  const __m256i adx = _mm256_abs_epi32(dx), ady = _mm256_abs_epi32(dy);
  __m256i stored;
  if constexpr (isIntMag(M)) {
    const __m256i m = M == Mag::IntL1 ? _mm256_add_epi32(adx, ady)
                                      : _mm256_add_epi32(_mm256_mullo_epi32(adx, adx), _mm256_mullo_epi32(ady, ady));
    // unsigned m > lowInt  <=>  max(m, lowInt) != lowInt
    const __m256i t = _mm256_set1_epi32(int32_t(p.lowInt));
    const __m256i notGreater = _mm256_cmpeq_epi32(_mm256_max_epu32(m, t), t);
    stored = _mm256_andnot_si256(notGreater, m);
  } else {
    const __m256 fx = _mm256_cvtepi32_ps(dx), fy = _mm256_cvtepi32_ps(dy);
    const __m256 m = M == Mag::FloatL1
                         ? _mm256_add_ps(_mm256_cvtepi32_ps(adx), _mm256_cvtepi32_ps(ady))
                         : _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(fx, fx), _mm256_mul_ps(fy, fy)));
    stored = _mm256_castps_si256(_mm256_and_ps(m, keepMask(m, p)));
  }
  _mm256_storeu_si256(static_cast<__m256i*>(magOut), stored);
  if (_mm256_testz_si256(stored, stored)) return;
  const __m256i opposite = _mm256_srai_epi32(_mm256_xor_si256(dx, dy), 31);
  const __m128i c = directionCodes8(_mm256_cvtepi32_ps(adx), _mm256_cvtepi32_ps(ady), opposite);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(codes), c);
}

template <Mag M>
inline void magnitude8f(__m256 dx, __m256 dy, const Params& p, float* magOut, uint8_t* codes) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  const __m256 ax = _mm256_andnot_ps(sign, dx), ay = _mm256_andnot_ps(sign, dy);
  const __m256 m = M == Mag::FloatL1 ? _mm256_add_ps(ax, ay)
                                     : _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
  const __m256 stored = _mm256_and_ps(m, keepMask(m, p));
  _mm256_storeu_ps(magOut, stored);
  if (_mm256_testz_si256(_mm256_castps_si256(stored), _mm256_castps_si256(stored))) return;
  const __m256i opposite = _mm256_srai_epi32(_mm256_castps_si256(_mm256_xor_ps(dx, dy)), 31);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(codes), directionCodes8(ax, ay, opposite));
}

// Magnitudes of one row into mag[0 .. width) and direction codes into codes[0 .. width).
// MagT is uint32_t for integer magnitudes, float otherwise.
template <Mag M, class In, class MagT>
inline void magnitudeRow(const In* dx, const In* dy, int64_t width, const Params& p, MagT* mag, uint8_t* codes) {
  int64_t x = 0;
  if (!p.atan2Sectors) {
    for (; x + 8 <= width; x += 8) {
      if constexpr (std::is_same_v<In, float>)
        magnitude8f<M>(_mm256_loadu_ps(dx + x), _mm256_loadu_ps(dy + x), p, mag + x, codes + x);
      else
        magnitude8<M>(load8i16(dx + x), load8i16(dy + x), p, mag + x, codes + x);
    }
  }
  for (; x < width; ++x) magnitudePixel<M>(dx[x], dy[x], p, mag + x, codes + x);
}

// ---- edge stack ----------------------------------------------------------------------

// Entries are (row, column) pairs of 16-bit values while both sides are at most 65532,
// of 32-bit values otherwise. Lin32 keeps the map offset instead (4 bytes for any image
// whose frame has fewer than 2^32 pixels).
template <class U>
struct PairEntry {
  U r, c;
  static PairEntry make(int64_t r, int64_t c, int64_t) { return PairEntry{U(r), U(c)}; }
  void get(int64_t& row, int64_t& col, int64_t) const { row = r, col = c; }
};
struct LinEntry {
  uint32_t i;
  static LinEntry make(int64_t r, int64_t c, int64_t mapStride) { return LinEntry{uint32_t((r + 1) * mapStride + c + 1)}; }
  void get(int64_t& row, int64_t& col, int64_t mapStride) const {
    row = int64_t(i) / mapStride - 1;
    col = int64_t(i) % mapStride - 1;
  }
};

// ---- suppression of one row ------------------------------------------------------------

// Frame of one call: map, destination, stack.
template <class Entry>
struct Frame {
  uint8_t* map;        // first pixel (row 0, column 0) of the map, inside its margin
  int64_t mapStride;   // width + 2
  uint8_t* dst;
  ptrdiff_t dstStep;
  int64_t width, height;
  Entry* stack;
  int64_t top = 0;     // number of entries on the stack

  void push(int64_t r, int64_t c) { stack[top++] = Entry::make(r, c, mapStride); }
};

template <class MagT>
inline bool suppressPixel(const MagT* prev, const MagT* cur, const MagT* next, int64_t x, uint8_t code) {
  const MagT m = cur[x];
  if (!(m > MagT(0))) return false;
  switch (code) {
    case kHorizontal: return m > cur[x - 1] && m >= cur[x + 1];
    case kVertical: return m > prev[x] && m >= next[x];
    case kDiagDown: return m > prev[x - 1] && m > next[x + 1];
    default: return m > prev[x + 1] && m > next[x - 1];
  }
}

template <class MagT>
inline bool strongScalar(MagT m, float high) {
  return float(m) > high;
}

// Unsigned 32-bit comparisons a > b and a >= b as lane masks.
inline __m256i gtU32(__m256i a, __m256i b) {
  return _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(a, b), b), _mm256_set1_epi32(-1));
}
inline __m256i geU32(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(_mm256_max_epu32(a, b), a); }

// Float of unsigned lanes up to 2^31 (0x80000000 converts to 2^31, not -2^31).
inline __m256 cvtU31(__m256i v) {
  const __m256 f = _mm256_cvtepi32_ps(v);
  return _mm256_blendv_ps(f, _mm256_add_ps(f, _mm256_set1_ps(4294967296.0f)), _mm256_castsi256_ps(v));
}

// Suppresses row r: prev/cur/next point at column 0 of their ring rows (index -1 and
// width read 0). Writes map bytes (0 / kCandidate) and destination bytes (0 / kEdge),
// pushes strong pixels left to right.
template <class MagT, class Entry>
inline void suppressRow(const MagT* prev, const MagT* cur, const MagT* next, int64_t r, Frame<Entry>& f,
                        float high) {
  uint8_t* mrow = f.map + r * f.mapStride;
  uint8_t* drow = f.dst + r * f.dstStep;
  const int64_t width = f.width;
  int64_t x = 0;
  const __m256i one = _mm256_set1_epi32(1);
  for (; x + 8 <= width; x += 8) {
    {
      // Rows are mostly below the low threshold: nothing to compare.
      const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + x));
      if (_mm256_testz_si256(m, m)) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mrow + x), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(drow + x), _mm_setzero_si128());
        continue;
      }
    }
    const __m256i code = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mrow + x)));
    __m256i pass, strong;
    auto sel = [&](__m256i h, __m256i v, __m256i dd, __m256i du) {
      __m256i res = du;
      res = _mm256_blendv_epi8(res, dd, _mm256_cmpeq_epi32(code, _mm256_set1_epi32(kDiagDown)));
      res = _mm256_blendv_epi8(res, v, _mm256_cmpeq_epi32(code, _mm256_set1_epi32(kVertical)));
      res = _mm256_blendv_epi8(res, h, _mm256_cmpeq_epi32(code, one));
      return res;
    };
    if constexpr (std::is_same_v<MagT, float>) {
      const __m256 m = _mm256_loadu_ps(cur + x);
      auto gt = [&](const float* q) { return _mm256_castps_si256(_mm256_cmp_ps(m, _mm256_loadu_ps(q), _CMP_GT_OQ)); };
      auto ge = [&](const float* q) { return _mm256_castps_si256(_mm256_cmp_ps(m, _mm256_loadu_ps(q), _CMP_GE_OQ)); };
      const __m256i h = _mm256_and_si256(gt(cur + x - 1), ge(cur + x + 1));
      const __m256i v = _mm256_and_si256(gt(prev + x), ge(next + x));
      const __m256i dd = _mm256_and_si256(gt(prev + x - 1), gt(next + x + 1));
      const __m256i du = _mm256_and_si256(gt(prev + x + 1), gt(next + x - 1));
      pass = _mm256_and_si256(sel(h, v, dd, du),
                              _mm256_castps_si256(_mm256_cmp_ps(m, _mm256_setzero_ps(), _CMP_GT_OQ)));
      strong = _mm256_and_si256(pass, _mm256_castps_si256(_mm256_cmp_ps(m, _mm256_set1_ps(high), _CMP_GT_OQ)));
    } else {
      auto ld = [](const MagT* q) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)); };
      const __m256i m = ld(cur + x);
      const __m256i h = _mm256_and_si256(gtU32(m, ld(cur + x - 1)), geU32(m, ld(cur + x + 1)));
      const __m256i v = _mm256_and_si256(gtU32(m, ld(prev + x)), geU32(m, ld(next + x)));
      const __m256i dd = _mm256_and_si256(gtU32(m, ld(prev + x - 1)), gtU32(m, ld(next + x + 1)));
      const __m256i du = _mm256_and_si256(gtU32(m, ld(prev + x + 1)), gtU32(m, ld(next + x - 1)));
      pass = _mm256_andnot_si256(_mm256_cmpeq_epi32(m, _mm256_setzero_si256()), sel(h, v, dd, du));
      strong = _mm256_and_si256(pass, _mm256_castps_si256(_mm256_cmp_ps(cvtU31(m), _mm256_set1_ps(high), _CMP_GT_OQ)));
    }
    // Lane masks to bytes: candidate 128, edge 255.
    auto toBytes = [](__m256i mask, int value) {
      const __m256i v = _mm256_and_si256(mask, _mm256_set1_epi32(value));
      const __m128i w16 = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
      return _mm_packus_epi16(w16, w16);
    };
    _mm_storel_epi64(reinterpret_cast<__m128i*>(mrow + x), toBytes(pass, kCandidate));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(drow + x), toBytes(strong, kEdge));
    unsigned bits = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(strong)));
    while (bits) {
      f.push(r, x + __builtin_ctz(bits));
      bits &= bits - 1;
    }
  }
  for (; x < width; ++x) {
    const bool pass = suppressPixel(prev, cur, next, x, mrow[x]);
    mrow[x] = pass ? kCandidate : 0;
    const bool strong = pass && strongScalar(cur[x], high);
    drow[x] = strong ? kEdge : 0;
    if (strong) f.push(r, x);
  }
}

// ---- hysteresis -------------------------------------------------------------------------

// Pops entries last in, first out and takes every 8-neighbour that is a candidate and not
// yet an edge. The map margin is zero, so no neighbour test leaves the ROI.
template <class Entry>
inline void hysteresis(Frame<Entry>& f) {
  const ptrdiff_t ms = ptrdiff_t(f.mapStride), ds = f.dstStep;
  const ptrdiff_t mo[8] = {-ms - 1, -ms, -ms + 1, -1, 1, ms - 1, ms, ms + 1};
  const ptrdiff_t dof[8] = {-ds - 1, -ds, -ds + 1, -1, 1, ds - 1, ds, ds + 1};
  static constexpr int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static constexpr int dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  while (f.top > 0) {
    int64_t r, c;
    f.stack[--f.top].get(r, c, f.mapStride);
    const uint8_t* m = f.map + r * f.mapStride + c;
    uint8_t* d = f.dst + r * ds + c;
    for (int k = 0; k < 8; ++k) {
      if (m[mo[k]] == kCandidate && d[dof[k]] == 0) {
        d[dof[k]] = kEdge;
        f.push(r + dr[k], c + dc[k]);
      }
    }
  }
}

// Clears the map margin (top and bottom rows, first and last columns).
inline void clearMapMargin(uint8_t* mapBase, int64_t width, int64_t height) {
  const int64_t stride = width + 2;
  std::memset(mapBase, 0, size_t(stride));
  std::memset(mapBase + (height + 1) * stride, 0, size_t(stride));
  for (int64_t r = 1; r <= height; ++r) {
    mapBase[r * stride] = 0;
    mapBase[r * stride + width + 1] = 0;
  }
}

// Aligns a buffer pointer up to `a` bytes.
inline uint8_t* alignUp(uint8_t* p, uintptr_t a) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

// The detector over a ROI whose magnitude rows come from `rowSource(y, mag, codes)`.
// `ring` holds 3 * (width + 2) magnitudes, `mapBase` the (width+2) x (height+2) map.
template <class MagT, class Entry, class RowSource>
inline void detect(RowSource&& rowSource, MagT* ring, uint8_t* mapBase, Frame<Entry>& f, float high) {
  const int64_t width = f.width, height = f.height, rs = width + 2;
  MagT* rows[3] = {ring, ring + rs, ring + 2 * rs};
  for (auto* row : rows) row[0] = row[width + 1] = MagT(0);
  clearMapMargin(mapBase, width, height);
  std::memset(rows[0] + 1, 0, size_t(width) * sizeof(MagT));
  rowSource(int64_t(0), rows[1] + 1, f.map);
  for (int64_t r = 0; r < height; ++r) {
    if (r + 1 < height)
      rowSource(r + 1, rows[2] + 1, f.map + (r + 1) * f.mapStride);
    else
      std::memset(rows[2] + 1, 0, size_t(width) * sizeof(MagT));
    suppressRow(rows[0] + 1, rows[1] + 1, rows[2] + 1, r, f, high);
    MagT* t = rows[0];
    rows[0] = rows[1], rows[1] = rows[2], rows[2] = t;
  }
  hysteresis(f);
}

}  // namespace oru::canny
