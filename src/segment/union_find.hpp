// Union-find over provisional labels 1..n kept in a caller buffer. A root is the
// smallest label of its set and every parent is smaller than its child, so labels
// created in raster order give roots in raster order of the sets' first runs.
#pragma once

#include <cstdint>

namespace oru::seg {

class UnionFind {
 public:
  // `parent` holds index 0 (unused) and room for every label that will be created.
  explicit UnionFind(int32_t* parent) : p_(parent) { p_[0] = 0; }

  int32_t create() {
    ++n_;
    p_[n_] = n_;
    return n_;
  }
  int32_t find(int32_t a) {
    while (p_[a] != a) {
      p_[a] = p_[p_[a]];
      a = p_[a];
    }
    return a;
  }
  // Joins the sets of a and b; returns the root of the union.
  int32_t unite(int32_t a, int32_t b) {
    a = find(a), b = find(b);
    if (a == b) return a;
    if (a < b) {
      p_[b] = a;
      return a;
    }
    p_[a] = b;
    return b;
  }
  // Points every label straight at its root (parents are smaller, so one pass does it).
  void flatten() {
    for (int32_t i = 1; i <= n_; ++i) p_[i] = p_[p_[i]];
  }
  int32_t count() const { return n_; }
  int32_t* parents() { return p_; }

 private:
  int32_t* p_;
  int32_t n_ = 0;
};

}  // namespace oru::seg
