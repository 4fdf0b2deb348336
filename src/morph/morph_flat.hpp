// Flat erosion (minimum) and dilation (maximum) of 8u, 16u, 16s and 32f images with
// any channel count, and the work-buffer layout they share with their size queries.
//
// Full rectangles are separable: a vertical pass over the columns in memory, its result
// completed outside the image by the border rule, then a horizontal run. Rows of nine
// or more use a van Herk / Gil-Werman vertical pass, so the cost does not depend on the
// element height. Runs of more than six pixels are reduced by doubling, one vector pass
// per power of two: a width-independent running extremum along rows needs the rows in
// vector lanes, and with the transposes in and out it costs more than the doubling for
// any width below a few thousand pixels on this instruction set.
//
// Other elements are processed as groups of identical rows: each group's rows are
// reduced vertically, then each run of the group's row horizontally. When every group
// is reduced that way, its work rows are completed at the edges like a rectangle's.
// Otherwise (groups read straight from the source) the ROI is split by columns: the
// interior, whose element footprint lies inside the image (or in memory the caller
// declared readable), is read straight from the source; the columns next to the left
// and right edges are computed from narrow bordered strips built (transposed) in the
// work buffer. Rows outside the image never need a copy: they map to a source row, or
// to one constant row.
#pragma once

#include <orucv/core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/border.hpp"
#include "core/primitives.hpp"
#include "morph/morph_element.hpp"
#include "morph/morph_simd.hpp"

namespace oru::morph {

constexpr int64_t kDirectRunMax = 6;  // longer runs are reduced by doubling
constexpr int64_t kVhgwMinRows = 9;   // rectangles with this many rows use vHGW
constexpr int64_t kBandBytes = 16384;  // widest row piece a kernel pass takes

inline int64_t roundUp(int64_t v, int64_t a) { return (v + a - 1) / a * a; }

// Row workspace of one flat call: the plan, a row-pointer array and ph + 4 rows.
// Work rows are long enough for a row of the image or of a transposed edge strip.
template <class I = int64_t>
constexpr I flatRowStride(I width, I height, I padW, I padH, I elemBytes, I channels) {
  const I n = (width > height ? width : height) + (padW > padH ? padW : padH);
  return (n * channels * elemBytes + 31) / 32 * 32;
}
template <class I = int64_t>
constexpr I flatWorkBytes(I width, I height, I padW, I padH, I elemBytes, I channels) {
  const I pm = padW > padH ? padW : padH;
  return 2 * planBytes<I>(pm, pm) + elementBytes<I>(padH, padW) + (pm + 2) * 16 +
         (pm + 5) * flatRowStride<I>(width, height, padW, padH, elemBytes, channels) + 160;
}

// Bordered-copy area (in pixels) a call needs: the strips next to the left and right
// edges, or one constant row for the interior. Never more than the area term of the
// buffer-size formula for any ROI at least as large.
struct Reach {
  int64_t left, right, up, down;
};
inline Reach reachOf(const Element& e) {
  return Reach{e.minX < 0 ? -e.minX : 0, e.maxX > 0 ? e.maxX : 0, e.minY < 0 ? -e.minY : 0, e.maxY > 0 ? e.maxY : 0};
}

// Output-column partition of a call.
struct Columns {
  int64_t leftEnd;     // strip [0, leftEnd)
  int64_t rightBegin;  // strip [rightBegin, W)
  bool interior;       // [leftEnd, rightBegin) read from the source
};
inline Columns columnsOf(int64_t W, int64_t left, int64_t right) {
  Columns c;
  c.leftEnd = std::min(left, W);
  c.rightBegin = std::max(c.leftEnd, W - right);
  c.interior = c.rightBegin > c.leftEnd;
  return c;
}

// A row of W * C elements at the start of the work buffer that a sink may use for
// its output (the kernels never touch it).
template <class T>
inline T* flatSinkRow(uint8_t* buffer) {
  return reinterpret_cast<T*>(alignUp(buffer, 64));
}

// Writes straight to the destination image.
template <class T>
struct DstSink {
  T* dst;
  ptrdiff_t step;
  T* row(int64_t y) { return reinterpret_cast<T*>(reinterpret_cast<char*>(dst) + y * step); }
  void done(int64_t, int64_t, int64_t) {}
};

// The element mirrored about its main diagonal (x and y exchanged), built in mem.
inline const Element* transposeElement(const Element& e, void* mem) {
  Element* t = reinterpret_cast<Element*>(alignUp(mem, 8));
  uint8_t* grid = reinterpret_cast<uint8_t*>(t + 1);
  *t = e;
  t->padW = e.padH;
  t->padH = e.padW;
  t->halfW = e.halfH;
  t->halfH = e.halfW;
  t->minX = e.minY;
  t->maxX = e.maxY;
  t->minY = e.minX;
  t->maxY = e.maxX;
  for (int64_t y = 0; y < int64_t(e.padH); ++y)
    for (int64_t x = 0; x < int64_t(e.padW); ++x) grid[x * e.padH + y] = e.grid[y * e.padW + x];
  t->grid = grid;
  return t;
}

// Receives rows of a transposed strip (one per output column) and hands each pixel to
// the real sink.
template <class Sink>
struct TransposeSink {
  Sink& inner;
  using T = std::remove_pointer_t<decltype(std::declval<Sink&>().row(0))>;
  T* buf;
  int C;
  int64_t c0;  // output column of transposed row 0
  T* row(int64_t) { return buf; }
  void done(int64_t yt, int64_t y0, int64_t n) {
    const int64_t x = c0 + yt;
    for (int64_t y = y0; y < y0 + n; ++y) {
      T* o = inner.row(y) + x * C;
      for (int c = 0; c < C; ++c) o[c] = buf[y * C + c];
      inner.done(y, x, 1);
    }
  }
};

template <class T, bool Max>
struct Flat {
  using E = Ext<T, Max>;

  // Source rows as the kernel sees them: row(r) points at pixel 0 of row r, for
  // -reach <= r < H + reach; strips are addressed in the same coordinates.
  struct Rows {
    const T* src = nullptr;
    ptrdiff_t step = 0;  // bytes
    int64_t height = 0;
    BorderRule rule;
    const T* constRow = nullptr;
    // strip mode
    const T* strip = nullptr;
    int64_t stripStride = 0;  // elements
    int64_t stripRow0 = 0;

    const T* row(int64_t r) const {
      if (strip) return strip + (r - stripRow0) * stripStride;
      const int64_t m = (r >= 0 && r < height) ? r : mapBorderRow(r, height, rule);
      if (m == kBorderConstantIndex) return constRow;
      return reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + m * step);
    }
  };

  struct Work {
    Plan plan;
    const T** ptrs;
    T* v;
    T* tmp;
    T* p;
    T* s;  // vHGW suffix rows
    int64_t stride;  // elements
  };

  // out[p] (p < n pixels) = extremum over v[c0 + p + a .. c0 + p + a + len - 1], per channel.
  static void hrun(T* out, const T* vcol0, int64_t c0, int64_t n, int64_t a, int64_t len, int C, bool acc, T* tmp) {
    const T* base = vcol0 + (c0 + a) * C;
    if (len <= kDirectRunMax) {
      const T* in[kDirectRunMax];
      for (int64_t d = 0; d < len; ++d) in[d] = base + d * C;
      E::reduceSmall(out, in, int(len), n * C, acc);
      return;
    }
    int64_t k = 1;
    while (k * 2 <= len) k *= 2;
    const int64_t span = n + len - 1;
    const T* s = base;
    for (int64_t w = 1; w * 2 <= k; w *= 2) {
      // tmp[p] = extremum over [p, p + 2w - 1]; ascending in-place update is safe.
      const T* in[2] = {s, s + w * C};
      E::reduceSmall(tmp, in, 2, (span - 2 * w + 1) * C, false);
      s = tmp;
    }
    const T* in[2] = {tmp, tmp + (len - k) * C};
    E::reduceSmall(out, in, 2, n * C, acc);
  }

  // Pending inputs of the current output row, reduced together in one pass.
  struct Pending {
    const T* p[Ext<T, Max>::kMaxDirect];
    int count = 0;
    bool acc = false;
    bool work = false;  // some pointer refers to a work row
    void flush(T* out, int64_t elems) {
      if (!count) return;
      E::reduce(out, p, count, elems, acc);
      acc = true;
      count = 0;
      work = false;
    }
    void add(const T* q, T* out, int64_t elems) {
      if (count == E::kMaxDirect) flush(out, elems);
      p[count++] = q;
    }
  };

  // Groups whose positions are few are read straight from the source rows, all in the
  // same pass; the others are reduced vertically first and then run by run.
  static bool direct(const Group& G) {
    return G.longestRun <= kDirectRunMax && (G.positions <= 5 || (G.rowEnd - G.rowBegin == 1 && G.positions <= E::kMaxDirect));
  }

  // Every group is reduced vertically into a work row (none is read straight from the
  // source), so edge columns can be completed in the work rows as for rectangles.
  static bool groupsVertical(const Plan& plan) {
    for (int64_t g = 0; g < plan.groups; ++g) {
      const Group& G = plan.group[g];
      if (direct(G) || G.rowEnd - G.rowBegin < 2) return false;
    }
    return plan.groups > 0;
  }

  // Narrow column ranges (the edge strips of small elements): a plain loop over the
  // element's positions costs less than setting up the row passes.
  template <class Sink>
  static void narrow(const Rows& rows, Sink& sink, int64_t H, int64_t c0, int64_t n, int C, const Element& e,
                     Work& w) {
    const Plan& plan = w.plan;
    const int64_t eh = e.maxY - e.minY + 1;
    for (int64_t y = 0; y < H; ++y) {
      for (int64_t j = 0; j < eh; ++j) w.ptrs[j] = rows.row(y + e.minY + j);
      T* out = sink.row(y);
      for (int64_t x = c0 * C; x < (c0 + n) * C; ++x) {
        bool first = true;
        T r = T(0);
        for (int64_t g = 0; g < plan.groups; ++g) {
          const Group& G = plan.group[g];
          for (int64_t i = G.rowBegin; i < G.rowEnd; ++i) {
            const T* row = w.ptrs[plan.rows[i] - e.minY] + x;
            for (int64_t q = G.runBegin; q < G.runEnd; ++q)
              for (int64_t d = 0; d < plan.runs[q].len; ++d) {
                const T v = row[(plan.runs[q].a + d) * C];
                r = first ? v : E::op(r, v);
                first = false;
              }
          }
        }
        out[x] = r;
      }
      sink.done(y, c0, n);
    }
  }

  static void prefetchRow(const T* p, int64_t elems) {
    if (elems * int64_t(sizeof(T)) > 2560) return;  // longer rows: the hardware prefetcher does better alone
    const char* c = reinterpret_cast<const char*>(p);
    for (int64_t b = 0; b < elems * int64_t(sizeof(T)); b += 64) _mm_prefetch(c + b, _MM_HINT_T0);
  }

  // The runs of one group's reduced row (pixel c0 at vc0) into pend / out.
  static void runsOf(const Plan& plan, const Group& G, const T* vc0, bool work, Pending& pend, T* out, int64_t c0,
                     int64_t n, int C, Work& w) {
    const int64_t elems = n * C;
    for (int64_t r = G.runBegin; r < G.runEnd; ++r) {
      const int64_t a = plan.runs[r].a, len = plan.runs[r].len;
      if (len <= kDirectRunMax) {
        for (int64_t d = 0; d < len; ++d) pend.add(vc0 + (a + d) * C, out, elems);
        pend.work = pend.work || work;
      } else {
        pend.flush(out, elems);
        hrun(out, vc0 - c0 * C, c0, n, a, len, C, pend.acc, w.tmp);
        pend.acc = true;
      }
    }
  }

  // Rectangles never need bordered copies of the source: the vertical pass reads only
  // columns in memory, and the columns outside the image are then filled in its result
  // from the columns they map to (the border maps rows and columns independently, so
  // the vertical extremum of an outside column is that of its mapped column).
  struct Edges {
    int64_t W;
    BorderRule rule;
    const T* value;  // C values, for the constant rule
  };

  // Whether the border rule maps the outside columns the element reaches on each side
  // affinely (all to one column, as one reflection, or all to the constant), so a band's
  // edge fill is known from two columns, and into the footprint's own columns, so the
  // work rows hold them. Not so when a mirror reflects more than once.
  static bool edgesFromVertical(const Edges& g, const Reach& r) {
    auto affine = [&](int64_t x0, int64_t x1) {  // outside columns [x0, x1]
      if (x1 < x0) return true;
      const int64_t at = mapBorderCol(x0, g.W, g.rule);
      const int64_t step = x1 > x0 ? mapBorderCol(x0 + 1, g.W, g.rule) - at : 0;
      for (int64_t x = x0; x <= x1; ++x) {
        const int64_t m = mapBorderCol(x, g.W, g.rule);
        if (m == kBorderConstantIndex && at == m) continue;
        if (m != at + step * (x - x0) || m < -r.left || m > g.W - 1 + r.right) return false;
      }
      return true;
    };
    return (g.rule.memLeft || affine(-r.left, -1)) && (g.rule.memRight || affine(g.W, g.W - 1 + r.right));
  }

  // Columns of one band [c0, c0 + n): the horizontal pass reads [elo, ehi]; the vertical
  // pass computes [vlo, vhi]; work rows hold columns from o on.
  struct Span {
    int64_t elo, ehi, vlo, vhi, o;
    int64_t leftHi, rightLo;  // outside columns filled: [elo, leftHi] and [rightLo, ehi]
    // Where the border rule sends them: column leftAt + leftStep * (x - elo), and
    // rightAt + rightStep * (x - rightLo); kBorderConstantIndex for the constant.
    int64_t leftAt, leftStep, rightAt, rightStep;
  };
  static Span spanOf(int64_t c0, int64_t n, const Element& e, const Edges& g) {
    return spanOf(c0, n, e.minX, e.maxX, g);
  }
  // The same for a horizontal reach of [lo, hi] column offsets.
  static Span spanOf(int64_t c0, int64_t n, int64_t lo0, int64_t hi0, const Edges& g) {
    Span s;
    s.elo = c0 + lo0;
    s.ehi = c0 + n - 1 + hi0;
    const int64_t W = g.W;
    const bool constant = g.rule.type == oruBorderConstant;
    s.leftHi = g.rule.memLeft ? s.elo - 1 : std::min<int64_t>(s.ehi, -1);
    s.rightLo = g.rule.memRight ? s.ehi + 1 : std::max<int64_t>(s.elo, W);
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    auto add = [&](int64_t a, int64_t b) {
      if (a > b) return;
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    };
    add(std::max(s.elo, s.leftHi + 1), std::min(s.ehi, s.rightLo - 1));
    // edgesFromVertical holds, so each outside range maps affinely: known from its first
    // two columns.
    auto side = [&](int64_t x0, int64_t x1, int64_t& at, int64_t& step) {
      at = mapBorderCol(x0, W, g.rule);
      step = (x1 > x0 && !constant) ? mapBorderCol(x0 + 1, W, g.rule) - at : 0;
      if (!constant && x1 >= x0) add(std::min(at, at + step * (x1 - x0)), std::max(at, at + step * (x1 - x0)));
    };
    side(s.elo, s.leftHi, s.leftAt, s.leftStep);
    side(s.rightLo, s.ehi, s.rightAt, s.rightStep);
    if (lo > hi) {  // every column is the constant
      lo = s.elo;
      hi = s.elo - 1;
    }
    s.vlo = lo;
    s.vhi = hi;
    s.o = std::min(s.elo, lo);
    return s;
  }

  // The span of a band for a reach of [lo, hi] column offsets: with edges, completed by
  // the border rule; without, every column it reads is in memory.
  static Span spanIn(int64_t c0, int64_t n, int64_t lo0, int64_t hi0, const Edges* g) {
    if (g) return spanOf(c0, n, lo0, hi0, *g);
    Span s;
    s.elo = s.vlo = s.o = c0 + lo0;
    s.ehi = s.vhi = c0 + n - 1 + hi0;
    s.leftHi = s.elo - 1;
    s.rightLo = s.ehi + 1;
    s.leftAt = s.rightAt = s.leftStep = s.rightStep = 0;
    return s;
  }

  // Fills the outside columns of a vertical result (v points at column 0) from the
  // columns the border rule maps them to, or with the constant.
  static void extend(T* v, const Span& s, int C, const Edges& g) {
    auto fill = [&](int64_t x0, int64_t x1, int64_t at, int64_t step) {
      if (x1 < x0) return;
      if (at == kBorderConstantIndex) {
        for (int64_t x = x0; x <= x1; ++x)
          for (int c = 0; c < C; ++c) v[x * C + c] = g.value[c];
        return;
      }
      const T* from = v + at * C;
      if (C == 1) {
        for (int64_t i = 0; i <= x1 - x0; ++i) v[x0 + i] = from[step * i];
        return;
      }
      for (int64_t i = 0; i <= x1 - x0; ++i)
        for (int c = 0; c < C; ++c) v[(x0 + i) * C + c] = from[step * i * C + c];
    };
    fill(s.elo, s.leftHi, s.leftAt, s.leftStep);
    fill(s.rightLo, s.ehi, s.rightAt, s.rightStep);
  }

  template <class Sink>
  static void general(const Rows& rows, Sink& sink, int64_t H, int64_t c0, int64_t n, int C, const Element& e,
                      Work& w, const Edges* edges = nullptr) {
    const Plan& plan = w.plan;
    const int64_t elems = n * C;
    const int64_t eh = e.maxY - e.minY + 1;
    const T** rowAt = w.ptrs + eh + 1;  // rowAt[dy - minY]: pixel c0 of the row at offset dy
    // One group of consecutive rows: two output rows share all but one of them.
    const Group& G0 = plan.group[0];
    const int64_t k0 = G0.rowEnd - G0.rowBegin;
    const bool pairs = plan.groups == 1 && !direct(G0) && k0 >= 2 && k0 == eh;
    // The spans depend on the band and the group only: worked out once per call.
    constexpr int64_t kSpanCache = 8;
    Span spans[kSpanCache];
    for (int64_t g = 0; g < std::min(plan.groups, kSpanCache); ++g)
      spans[g] = spanIn(c0, n, plan.group[g].colLo, plan.group[g].colHi, edges);
    auto spanOfGroup = [&](int64_t g) {
      return g < kSpanCache ? spans[g] : spanIn(c0, n, plan.group[g].colLo, plan.group[g].colHi, edges);
    };
    for (int64_t y = 0; y < H;) {
      const int64_t extra = (pairs && y + 1 < H) ? 1 : 0;
      // The next row the element reaches is usually read from memory: fetch it ahead.
      for (int64_t ahead = 2; !pairs && ahead <= 2; ++ahead)
        if (y + ahead < H) prefetchRow(rows.row(y + e.maxY + ahead) + (c0 + G0.colLo) * C, (n + G0.colHi - G0.colLo) * C);
      for (int64_t j = 0; j < eh + extra; ++j) rowAt[j] = rows.row(y + e.minY + j) + c0 * C;
      if (extra) {
        const Span& sp = spans[0];
        const int64_t vo = (sp.vlo - c0) * C, vn = (sp.vhi - sp.vlo + 1) * C, shift = (sp.vlo - sp.o) * C;
        for (int64_t j = 1; j < eh; ++j) w.ptrs[j - 1] = rowAt[j] + vo;
        E::pair(w.v + shift, w.p + shift, w.ptrs, int(eh - 1), rowAt[0] + vo, rowAt[eh] + vo, vn);
        for (int64_t t = 0; t < 2; ++t) {
          T* col0 = (t ? w.p : w.v) + shift - sp.vlo * C;
          if (edges) extend(col0, sp, C, *edges);
          T* out = sink.row(y + t) + c0 * C;
          Pending pend;
          runsOf(plan, G0, col0 + c0 * C, true, pend, out, c0, n, C, w);
          pend.flush(out, elems);
          sink.done(y + t, c0, n);
        }
        y += 2;
        continue;
      }
      T* out = sink.row(y) + c0 * C;
      Pending pend;
      for (int64_t g = 0; g < plan.groups; ++g) {
        const Group& G = plan.group[g];
        if (!direct(G)) continue;
        for (int64_t j = G.rowBegin; j < G.rowEnd; ++j) {
          const T* row = rowAt[plan.rows[j] - e.minY];
          for (int64_t r = G.runBegin; r < G.runEnd; ++r)
            for (int64_t d = 0; d < plan.runs[r].len; ++d) pend.add(row + (plan.runs[r].a + d) * C, out, elems);
        }
      }
      for (int64_t g = 0; g < plan.groups; ++g) {
        const Group& G = plan.group[g];
        if (direct(G)) continue;
        const int64_t k = G.rowEnd - G.rowBegin;
        if (k == 1) {
          runsOf(plan, G, rowAt[plan.rows[G.rowBegin] - e.minY], false, pend, out, c0, n, C, w);
          continue;
        }
        if (pend.work) pend.flush(out, elems);  // the work row is about to change
        const Span sp = spanOfGroup(g);
        const int64_t vo = (sp.vlo - c0) * C, shift = (sp.vlo - sp.o) * C;
        for (int64_t j = 0; j < k; ++j) w.ptrs[j] = rowAt[plan.rows[G.rowBegin + j] - e.minY] + vo;
        E::reduce(w.v + shift, w.ptrs, int(k), (sp.vhi - sp.vlo + 1) * C, false);
        T* col0 = w.v + shift - sp.vlo * C;
        if (edges) extend(col0, sp, C, *edges);
        runsOf(plan, G, col0 + c0 * C, true, pend, out, c0, n, C, w);
      }
      pend.flush(out, elems);
      sink.done(y, c0, n);
      ++y;
    }
  }

  // Full rectangle, any column range: vertical pass (vHGW from kVhgwMinRows rows, else
  // two output rows at a time), edge fill, horizontal run.
  template <class Sink>
  static void rect(const Rows& rows, Sink& sink, int64_t H, int64_t c0, int64_t n, int C, const Element& e,
                   Work& w, const Edges& g) {
    const int64_t eh = e.maxY - e.minY + 1, len = e.maxX - e.minX + 1;
    const Span sp = spanOf(c0, n, e, g);
    const int64_t vo = sp.vlo * C, vn = (sp.vhi - sp.vlo + 1) * C, shift = (sp.vlo - sp.o) * C;
    T* const v = w.v + shift;
    T* const p = w.p + shift;
    // vrow: work row holding column vlo at index 0.
    auto emit = [&](int64_t y, T* vrow) {
      T* col0 = vrow - vo;
      extend(col0, sp, C, g);
      hrun(sink.row(y) + c0 * C, col0, c0, n, e.minX, len, C, false, w.tmp);
      sink.done(y, c0, n);
    };
    const T** S = w.ptrs;
    if (eh < kVhgwMinRows) {
      for (int64_t y = 0; y < H;) {
        for (int64_t j = 0; j < eh; ++j) S[j] = rows.row(y + e.minY + j) + vo;
        if (eh >= 2 && y + 1 < H) {
          E::pair(v, p, S + 1, int(eh - 1), S[0], rows.row(y + e.minY + eh) + vo, vn);
          emit(y, v);
          emit(y + 1, p);
          y += 2;
        } else {
          E::reduce(v, S, int(eh), vn, false);
          emit(y, v);
          ++y;
        }
      }
      return;
    }
    // vHGW: window y covers rows [y + minY, y + minY + eh - 1]. Windows are taken in
    // blocks of eh; window b + i is the extremum of the block's suffix from row i and
    // the next block's prefix of i rows.
    for (int64_t b = 0; b < H; b += eh) {
      const int64_t nb = std::min(eh, H - b);
      S[eh - 1] = rows.row(b + eh - 1 + e.minY) + vo;
      for (int64_t i = eh - 2; i >= 0; --i) {
        T* si = w.s + i * w.stride + shift;
        const T* in[2] = {rows.row(b + i + e.minY) + vo, S[i + 1]};
        E::reduceSmall(si, in, 2, vn, false);
        S[i] = si;
      }
      emit(b, w.s + shift);
      const T* P = nullptr;
      for (int64_t i = 1; i < nb; ++i) {
        if (i + 1 < nb) prefetchRow(rows.row(b + eh + e.minY + i) + vo, vn);
        const T* r = rows.row(b + eh - 1 + e.minY + i) + vo;
        if (i == 1) {
          P = r;
          const T* in[2] = {S[i], P};
          E::reduceSmall(v, in, 2, vn, false);
        } else {
          E::prefixStep(p, v, P, r, S[i], vn);
          P = p;
        }
        emit(b + i, v);
      }
    }
  }

  template <class Sink>
  static void kernel(const Rows& rows, Sink& sink, int64_t H, int64_t c0, int64_t n, int C, const Element& e,
                     Work& w) {
    if (n <= 0) return;
    if (n * C * e.count <= 256)
      narrow(rows, sink, H, c0, n, C, e, w);
    else
      general(rows, sink, H, c0, n, C, e, w);
  }

  // An edge strip of the bordered source, rows [minY, H - 1 + maxY] and pixels [x0, x1],
  // stored by column: element (x - x0) * tstride + (r - minY) * C + c.
  static void buildStripTransposed(const T* src, ptrdiff_t sstep, int64_t W, int64_t H, int C,
                                   const BorderRule& rule, const T* value, const Element& e, int64_t x0, int64_t x1,
                                   T* strip, int64_t tstride) {
    constexpr int64_t kMapMax = 256;
    int64_t map[kMapMax];
    const int64_t nx = x1 - x0 + 1;
    auto col = [&](int64_t x) { return (x >= 0 && x < W) ? x : mapBorderCol(x, W, rule); };
    for (int64_t i = 0; i < std::min(nx, kMapMax); ++i) map[i] = col(x0 + i);
    const bool mapped = nx <= kMapMax;
    bool anyConst = false;
    for (int64_t i = 0; i < std::min(nx, kMapMax); ++i) anyConst = anyConst || map[i] == kBorderConstantIndex;
    const bool gather8 = C == 1 && mapped && !anyConst;
    for (int64_t r = e.minY; r <= H - 1 + e.maxY; ++r) {
      if (gather8 && r >= 0 && r + 8 <= H) {
        // Eight single-channel rows inside the image: each strip row receives one store
        // of eight pixels instead of eight scattered ones.
        const T* rows[8];
        for (int k = 0; k < 8; ++k)
          rows[k] = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + (r + k) * sstep);
        T* out = strip + (r - e.minY);
        for (int64_t i = 0; i < nx; ++i) {
          T v[8];
          for (int k = 0; k < 8; ++k) v[k] = rows[k][map[i]];
          std::memcpy(out + i * tstride, v, sizeof v);
        }
        r += 7;
        continue;
      }
      T* out = strip + (r - e.minY) * C;
      const int64_t my = (r >= 0 && r < H) ? r : mapBorderRow(r, H, rule);
      const T* row = my == kBorderConstantIndex ? nullptr
                                                : reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + my * sstep);
      if (row && mapped && !anyConst) {
        // The common row: every pixel comes from memory.
        if (C == 1) {
          for (int64_t i = 0; i < nx; ++i) out[i * tstride] = row[map[i]];
          continue;
        }
        for (int64_t i = 0; i < nx; ++i, out += tstride) {
          const T* in = row + map[i] * C;
          for (int c = 0; c < C; ++c) out[c] = in[c];
        }
        continue;
      }
      for (int64_t i = 0; i < nx; ++i, out += tstride) {
        const int64_t mx = mapped ? map[i] : col(x0 + i);
        if (!row || mx == kBorderConstantIndex) {
          for (int c = 0; c < C; ++c) out[c] = value[c];
        } else {
          const T* in = row + mx * C;
          for (int c = 0; c < C; ++c) out[c] = in[c];
        }
      }
    }
  }

  // One call: rule has neutral already turned into constant; value holds C values.
  template <class Sink>
  static void apply(const T* src, ptrdiff_t sstep, Sink& sink, int64_t W, int64_t H, int C, const BorderRule& rule,
                    const T* value, const Element& e, uint8_t* buffer) {
    if (e.isCopy()) {
      if constexpr (std::is_same_v<Sink, DstSink<T>>) {
        // Steps fit 32 bits here (checked by every entry), so the row bytes do too.
        if (sink.dst != src)
          CopyImage8(src, int32_t(sstep), sink.dst, int32_t(sink.step), RoiSize{int32_t(W * C * int64_t(sizeof(T))), int32_t(H)});
        return;
      }
      for (int64_t y = 0; y < H; ++y) {
        T* out = sink.row(y);
        const T* in = reinterpret_cast<const T*>(reinterpret_cast<const char*>(src) + y * sstep);
        if (out != in) std::memcpy(out, in, size_t(W * C) * sizeof(T));
        sink.done(y, 0, W);
      }
      return;
    }
    const Reach reach = reachOf(e);
    const Edges edges{W, rule, value};
    const bool rectMode = e.isRect() && edgesFromVertical(edges, reach);
    const int64_t left = rule.memLeft || rectMode ? 0 : reach.left, right = rule.memRight || rectMode ? 0 : reach.right;
    Columns cols = columnsOf(W, left, right);
    const int64_t len = e.maxX - e.minX;  // footprint width - 1
    const int64_t stripRows = H + e.maxY - e.minY;
    // A single-row element never reads a row outside the image, so needs no constant row.
    const bool constRow = rule.type == oruBorderConstant && (e.minY < 0 || e.maxY > 0);
    int64_t areaElems = 0;
    if (cols.leftEnd > 0) areaElems = std::max(areaElems, stripRows * (cols.leftEnd + len));
    if (cols.rightBegin < W) areaElems = std::max(areaElems, stripRows * (W - cols.rightBegin + len));
    // The constant row may have to span every column (see groupMode below).
    if (constRow) areaElems = std::max(areaElems, W + len);
    const int64_t pw = e.padW, ph = e.padH;
    const int64_t rowStride = flatRowStride<int64_t>(W, H, pw, ph, sizeof(T), C);
    uint8_t* base = alignUp(buffer, 64) + rowStride;  // the first row belongs to the sink
    T* area = reinterpret_cast<T*>(base);
    uint8_t* ws = base + roundUp(areaElems * C * int64_t(sizeof(T)), 32);

    Work w;
    w.plan = buildPlan(e, ws);
    ws += roundUp(planBytes(pw, ph), 32);
    w.ptrs = reinterpret_cast<const T**>(ws);
    ws += roundUp((std::max(pw, ph) + 2) * 16, 32);
    w.stride = rowStride / int64_t(sizeof(T));
    w.v = reinterpret_cast<T*>(ws);
    w.tmp = w.v + w.stride;
    w.p = w.tmp + w.stride;
    T* transposedOut = w.p + w.stride;
    w.s = transposedOut + w.stride;  // up to max(pw, ph) - 1 rows
    ws = reinterpret_cast<uint8_t*>(w.s + std::max(pw, ph) * w.stride);

    // Elements whose groups are all reduced vertically need no strips either.
    const bool groupMode = !rectMode && groupsVertical(w.plan) && edgesFromVertical(edges, reach);
    if (groupMode) cols = Columns{0, W, true};

    // The edge strips are narrow and tall: they are built transposed (one row per
    // column) and run with the transposed element, so each strip costs a few long
    // rows instead of H short ones.
    const bool strips = cols.leftEnd > 0 || cols.rightBegin < W;
    Work wt = w;
    const Element* et = nullptr;
    if (strips) {
      et = transposeElement(e, ws);
      ws += roundUp(elementBytes(ph, pw), 32);
      wt.plan = buildPlan(*et, ws);
    }
    auto runStrip = [&](int64_t c0, int64_t c1) {
      if (c1 <= c0) return;
      const int64_t x0 = c0 + e.minX, x1 = c1 - 1 + e.maxX;
      const int64_t tstride = stripRows * C;
      buildStripTransposed(src, sstep, W, H, C, rule, value, e, x0, x1, area, tstride);
      Rows rows;
      rows.strip = area - e.minY * C;
      rows.stripStride = tstride;
      rows.stripRow0 = x0 - c0;
      TransposeSink<Sink> ts{sink, transposedOut, C, c0};
      kernel(rows, ts, c1 - c0, 0, H, C, *et, wt);
    };
    runStrip(0, cols.leftEnd);
    runStrip(cols.rightBegin, W);
    if (cols.interior) {
      Rows rows;
      rows.src = src;
      rows.step = sstep;
      rows.height = H;
      rows.rule = rule;
      if (constRow) {
        const int64_t x0 = cols.leftEnd + e.minX, x1 = cols.rightBegin - 1 + e.maxX;
        for (int64_t x = 0; x <= x1 - x0; ++x)
          for (int c = 0; c < C; ++c) area[x * C + c] = value[c];
        rows.constRow = area - x0 * C;
      }
      // Wide rows are processed in bands, so the rows a band keeps in flight stay in
      // the first-level cache.
      const int64_t band = std::max<int64_t>(kBandBytes / (C * int64_t(sizeof(T))), 64);
      for (int64_t b = cols.leftEnd; b < cols.rightBegin; b += band) {
        const int64_t nb = std::min(band, cols.rightBegin - b);
        if (rectMode) rect(rows, sink, H, b, nb, C, e, w, edges);
        else if (groupMode) general(rows, sink, H, b, nb, C, e, w, &edges);
        else kernel(rows, sink, H, b, nb, C, e, w);
      }
    }
  }
};

}  // namespace oru::morph
