// Breadth-first references for region operations: the set reachable from a seed through
// an edge predicate, and component labeling in raster order of first pixels. Written
// for clarity, not speed; used to check fills, labelings and speckle marking.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace orutest {

// Neighbour offsets: the first four are the 4-neighbours.
inline constexpr int kNbrDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
inline constexpr int kNbrDy[8] = {0, 0, -1, 1, -1, 1, -1, 1};

// Pixels reachable from (sx, sy): q joins when step(px, py, qx, qy) holds for an already
// reached neighbour p. The seed is always reached. Returns one byte per pixel (y * w + x).
template <class Step>
std::vector<uint8_t> reachableFrom(int w, int h, int sx, int sy, bool eight, Step&& step) {
  std::vector<uint8_t> in(size_t(w) * h, 0);
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  in[size_t(sy) * w + sx] = 1;
  const int n = eight ? 8 : 4;
  while (!queue.empty()) {
    const auto [px, py] = queue.front();
    queue.pop_front();
    for (int k = 0; k < n; ++k) {
      const int qx = px + kNbrDx[k], qy = py + kNbrDy[k];
      if (qx < 0 || qy < 0 || qx >= w || qy >= h || in[size_t(qy) * w + qx]) continue;
      if (!step(px, py, qx, qy)) continue;
      in[size_t(qy) * w + qx] = 1;
      queue.emplace_back(qx, qy);
    }
  }
  return in;
}

// Components of the pixels where member(x, y) holds, joined where join(p, q) holds
// (symmetric), numbered 1, 2, ... in raster order of their first pixels; 0 elsewhere.
template <class Member, class Join>
std::vector<int32_t> labelRaster(int w, int h, bool eight, Member&& member, Join&& join, int32_t* count = nullptr) {
  std::vector<int32_t> label(size_t(w) * h, 0);
  int32_t next = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (label[size_t(y) * w + x] || !member(x, y)) continue;
      ++next;
      label[size_t(y) * w + x] = next;
      std::deque<std::pair<int, int>> queue{{x, y}};
      while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        for (int k = 0; k < (eight ? 8 : 4); ++k) {
          const int qx = px + kNbrDx[k], qy = py + kNbrDy[k];
          if (qx < 0 || qy < 0 || qx >= w || qy >= h || label[size_t(qy) * w + qx]) continue;
          if (!member(qx, qy) || !join(px, py, qx, qy)) continue;
          label[size_t(qy) * w + qx] = next;
          queue.emplace_back(qx, qy);
        }
      }
    }
  if (count) *count = next;
  return label;
}

}  // namespace orutest
