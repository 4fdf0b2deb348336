// Structuring-element analysis shared by erosion, dilation and the composite
// operations, and the layouts of the spec objects built in caller memory.
//
// The element is held on an odd grid (maskWidth | 1) x (maskHeight | 1): an even mask
// gets an empty column on the left and/or an empty row on top, and the anchor is the
// centre of that grid. Offsets below are relative to the anchor.
#pragma once

#include <orucv/core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru::morph {

// Classification bits of an element.
constexpr uint32_t kClassFull = 2;          // every position of the odd grid is set
constexpr uint32_t kClassEmpty = 4;         // no position is set
constexpr uint32_t kClassRowRuns = 8;       // each row's set positions form one run
constexpr uint32_t kClassEdgeRowEmpty = 16; // the grid's top or bottom row is empty
constexpr uint32_t kClassEdgeColEmpty = 32; // the grid's left or right column is empty
constexpr uint32_t kClassShape = 0x100;     // a built-in shape; its code in bits 9-10
constexpr uint32_t kShapeCross3 = 0, kShapeDiamond5 = 1, kShapeOctagon7 = 2;

inline uint8_t* alignUp(void* p, size_t a) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<uint8_t*>((v + a - 1) & ~uintptr_t(a - 1));
}
inline const uint8_t* alignUp(const void* p, size_t a) { return alignUp(const_cast<void*>(p), a); }

// One analysed element. Lives 8-byte aligned inside a spec, followed by its grid.
struct Element {
  const uint8_t* grid;  // padW x padH bytes, 255 where set, 0 elsewhere
  uint32_t padW, padH;
  uint32_t halfW, halfH;  // anchor column and row in the grid
  uint32_t cls;
  uint32_t reserved;
  int64_t count;  // set positions
  int64_t minX, maxX, minY, maxY;  // bounding box of the set positions (anchor = 0, 0)
  int64_t roiW, roiH;              // the largest ROI the spec serves
  int64_t maskW, maskH;            // the caller's mask size

  bool isCopy() const { return count == 0 || (count == 1 && minX == 0 && minY == 0); }
  bool isRect() const { return count == (maxX - minX + 1) * (maxY - minY + 1); }
};

// Bytes an Element with its grid needs, including the alignment slack.
template <class I = int64_t>
constexpr I elementBytes(I maskW, I maskH) {
  return I(sizeof(Element)) + 7 + (maskW | 1) * (maskH | 1);
}

inline bool matchesShape(const uint8_t* grid, int64_t w, int64_t h, const char* rows, int n) {
  if (w != n || h != n) return false;
  for (int i = 0; i < n * n; ++i)
    if ((grid[i] != 0) != (rows[i] == '1')) return false;
  return true;
}

// Builds the analysis of a maskW x maskH mask at the first 8-byte boundary of mem.
// With `rotate` the mask is turned by 180 degrees first (byte i -> n - 1 - i).
inline Element* buildElement(void* mem, const uint8_t* mask, int64_t maskW, int64_t maskH, int64_t roiW,
                             int64_t roiH, bool rotate) {
  Element* e = reinterpret_cast<Element*>(alignUp(mem, 8));
  uint8_t* grid = reinterpret_cast<uint8_t*>(e + 1);
  const int64_t pw = maskW | 1, ph = maskH | 1;
  const int64_t offX = pw - maskW, offY = ph - maskH;  // the added column / row
  const int64_t n = maskW * maskH;
  std::memset(grid, 0, size_t(pw * ph));
  e->grid = grid;
  e->padW = uint32_t(pw);
  e->padH = uint32_t(ph);
  e->halfW = uint32_t(maskW >> 1);
  e->halfH = uint32_t(maskH >> 1);
  e->reserved = 0;
  e->roiW = roiW;
  e->roiH = roiH;
  e->maskW = maskW;
  e->maskH = maskH;
  int64_t count = 0, minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
  for (int64_t j = 0; j < maskH; ++j)
    for (int64_t i = 0; i < maskW; ++i) {
      const int64_t k = j * maskW + i;
      if (!mask[rotate ? n - 1 - k : k]) continue;
      const int64_t gx = i + offX, gy = j + offY;
      grid[gy * pw + gx] = 255;
      ++count;
      minX = std::min(minX, gx - int64_t(e->halfW));
      maxX = std::max(maxX, gx - int64_t(e->halfW));
      minY = std::min(minY, gy - int64_t(e->halfH));
      maxY = std::max(maxY, gy - int64_t(e->halfH));
    }
  if (count == 0) minX = maxX = minY = maxY = 0;
  e->count = count;
  e->minX = minX;
  e->maxX = maxX;
  e->minY = minY;
  e->maxY = maxY;

  uint32_t cls = 0;
  if (count == pw * ph) cls |= kClassFull;
  if (count == 0) cls |= kClassEmpty;
  bool runs = true;
  for (int64_t y = 0; y < ph && runs; ++y) {
    int starts = 0;
    for (int64_t x = 0; x < pw; ++x)
      if (grid[y * pw + x] && (x == 0 || !grid[y * pw + x - 1])) ++starts;
    runs = starts <= 1;
  }
  if (runs) cls |= kClassRowRuns;
  auto rowEmpty = [&](int64_t y) { return std::all_of(grid + y * pw, grid + (y + 1) * pw, [](uint8_t b) { return !b; }); };
  auto colEmpty = [&](int64_t x) {
    for (int64_t y = 0; y < ph; ++y)
      if (grid[y * pw + x]) return false;
    return true;
  };
  if (rowEmpty(0) || rowEmpty(ph - 1)) cls |= kClassEdgeRowEmpty;
  if (colEmpty(0) || colEmpty(pw - 1)) cls |= kClassEdgeColEmpty;
  if (matchesShape(grid, pw, ph, "010111010", 3)) cls |= kClassShape | (kShapeCross3 << 9);
  if (matchesShape(grid, pw, ph, "0010001110111110111000100", 5)) cls |= kClassShape | (kShapeDiamond5 << 9);
  if (matchesShape(grid, pw, ph,
                   "0001000"
                   "0111110"
                   "0111110"
                   "1111111"
                   "0111110"
                   "0111110"
                   "0001000",
                   7))
    cls |= kClassShape | (kShapeOctagon7 << 9);
  e->cls = cls;
  return e;
}

// The spec of erosion and dilation (both generations): one element analysis.
inline const Element* specElement(const void* spec) {
  return reinterpret_cast<const Element*>(alignUp(spec, 8));
}

// The composite spec (both generations, all types): the caller's element, the element
// turned by 180 degrees, and which one the second stage uses.
struct AdvSpec {
  const Element* first;
  const Element* second;   // the second stage's element
  const Element* rotated;  // saved, so a mode change can return to it
  uint32_t modeFlag;       // bit 2 of the last mode set
  uint32_t reserved;
};

inline AdvSpec* advSpec(void* spec) { return reinterpret_cast<AdvSpec*>(alignUp(spec, 8)); }
inline const AdvSpec* advSpec(const void* spec) { return reinterpret_cast<const AdvSpec*>(alignUp(spec, 8)); }

// Bytes a composite spec needs for the given mask.
template <class I = int64_t>
constexpr I advSpecBytes(I maskW, I maskH) {
  return I(sizeof(AdvSpec)) + 7 + 2 * elementBytes<I>(maskW, maskH);
}

inline void buildAdvSpec(void* mem, const uint8_t* mask, int64_t maskW, int64_t maskH, int64_t roiW,
                         int64_t roiH) {
  AdvSpec* s = advSpec(mem);
  uint8_t* p = reinterpret_cast<uint8_t*>(s + 1);
  const Element* a = buildElement(p, mask, maskW, maskH, roiW, roiH, false);
  const Element* b = buildElement(p + elementBytes(maskW, maskH), mask, maskW, maskH, roiW, roiH, true);
  s->first = a;
  s->second = b;
  s->rotated = b;
  s->modeFlag = 0;
  s->reserved = 0;
}

// Mode bit 0: the second stage uses the caller's element unchanged (else the turned
// one); bit 2 is kept as a flag.
inline void setAdvMode(AdvSpec* s, int32_t mode) {
  s->second = (mode & 1) ? s->first : s->rotated;
  s->modeFlag = (uint32_t(mode) >> 2) & 1u;
}

// Per-call decomposition of an element: rows with identical set positions form a
// group (their extremum is taken vertically first); each group's row is a list of
// runs, each run an extremum over `len` adjacent pixels starting at offset `a`.
struct Group {
  int64_t rowBegin, rowEnd;  // into Plan::rows (dy offsets)
  int64_t runBegin, runEnd;  // into Plan::runs
  int64_t colLo, colHi;      // first and last column offset the runs touch
  int64_t positions;         // rows x pixels in the runs
  int64_t longestRun;
};
struct Run {
  int64_t a, len;
};
struct Plan {
  int64_t groups = 0;
  Group* group = nullptr;
  int64_t* rows = nullptr;
  Run* runs = nullptr;
};

// Workspace bytes of a plan for a padW x padH grid.
template <class I = int64_t>
constexpr I planBytes(I padW, I padH) {
  return padH * I(sizeof(Group) + sizeof(int64_t)) + padH * ((padW + 1) / 2) * I(sizeof(Run)) + 64;
}

// Builds the plan in `mem` (planBytes of space, 8-byte aligned by the caller).
inline Plan buildPlan(const Element& e, uint8_t* mem) {
  const int64_t pw = e.padW, ph = e.padH;
  Plan p;
  p.group = reinterpret_cast<Group*>(mem);
  p.rows = reinterpret_cast<int64_t*>(mem + ph * int64_t(sizeof(Group)));
  p.runs = reinterpret_cast<Run*>(mem + ph * int64_t(sizeof(Group) + sizeof(int64_t)));
  // Group rows by identical content; rows are listed group by group.
  int64_t* rep = p.rows;  // temporarily: the representative grid row of each group
  int64_t nRuns = 0, nRows = 0;
  // First pass: find groups (representatives) in order of first appearance.
  int64_t groups = 0;
  for (int64_t y = 0; y < ph; ++y) {
    const uint8_t* row = e.grid + y * pw;
    if (std::all_of(row, row + pw, [](uint8_t b) { return !b; })) continue;
    bool found = false;
    for (int64_t g = 0; g < groups && !found; ++g) found = std::memcmp(e.grid + rep[g] * pw, row, size_t(pw)) == 0;
    if (!found) rep[groups++] = y;
  }
  // Save the representatives in the group records, then list rows and runs.
  for (int64_t g = 0; g < groups; ++g) p.group[g].colLo = rep[g];
  for (int64_t g = 0; g < groups; ++g) {
    Group& G = p.group[g];
    const int64_t ry = G.colLo;
    const uint8_t* repRow = e.grid + ry * pw;
    G.rowBegin = nRows;
    for (int64_t y = ry; y < ph; ++y)
      if (std::memcmp(e.grid + y * pw, repRow, size_t(pw)) == 0) p.rows[nRows++] = y - int64_t(e.halfH);
    G.rowEnd = nRows;
    G.runBegin = nRuns;
    for (int64_t x = 0; x < pw;) {
      if (!repRow[x]) {
        ++x;
        continue;
      }
      int64_t x1 = x;
      while (x1 < pw && repRow[x1]) ++x1;
      p.runs[nRuns++] = Run{x - int64_t(e.halfW), x1 - x};
      x = x1;
    }
    G.runEnd = nRuns;
    G.colLo = p.runs[G.runBegin].a;
    G.colHi = p.runs[G.runEnd - 1].a + p.runs[G.runEnd - 1].len - 1;
    int64_t pixels = 0, longest = 0;
    for (int64_t r = G.runBegin; r < G.runEnd; ++r) {
      pixels += p.runs[r].len;
      longest = std::max(longest, p.runs[r].len);
    }
    G.positions = (G.rowEnd - G.rowBegin) * pixels;
    G.longestRun = longest;
  }
  p.groups = groups;
  return p;
}

}  // namespace oru::morph
