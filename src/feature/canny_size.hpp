// Work-buffer sizes of the Canny entries and the layout they imply.
#pragma once

#include <cstdint>
#include <limits>

namespace oru::canny {

// Edge-stack entries are 16-bit pairs up to 65532 pixels on both sides.
constexpr bool largeFrame(int64_t width, int64_t height) { return width > 65532 || height > 65532; }

// Per frame pixel: one map byte plus one stack entry (4 or 8 bytes).
constexpr int64_t bytesPerFramePixel(int64_t width, int64_t height) { return largeFrame(width, height) ? 9 : 5; }

// Derivative-plane entries: (width+6)*16 + k*(width+2)*(height+2) + 64.
constexpr int64_t cannyPlanesBufferSize(int64_t width, int64_t height) {
  return (width + 6) * 16 + bytesPerFramePixel(width, height) * (width + 2) * (height + 2) + 64;
}

// 64-bit form: width*16 + k*(width+2)*(height+2) + 160, or -1 when that exceeds int64
// (width and height are at most 2^31 - 1 here, so the frame itself fits).
constexpr int64_t cannyPlanesBufferSizeL(int64_t width, int64_t height) {
  const int64_t frame = (width + 2) * (height + 2);
  const int64_t k = bytesPerFramePixel(width, height);
  const int64_t rest = width * 16 + 160;
  if (frame > (std::numeric_limits<int64_t>::max() - rest) / k) return -1;
  return k * frame + rest;
}

constexpr int64_t align32(int64_t n) { return (n + 31) & ~int64_t(31); }

// Border entry with an s x s aperture: W = width+s-1, A = (height+s-1)*W;
// align(16W) + align(A) + align(4A) + 64, plus align(A) when min(width, height) < s.
struct CannyBorderLayout {
  int64_t mapOffset, stackOffset, size;
};
constexpr CannyBorderLayout cannyBorderLayout(int64_t width, int64_t height, int s) {
  const int64_t W = width + s - 1, A = (height + s - 1) * W;
  CannyBorderLayout l{};
  l.mapOffset = align32(W * 16);
  l.stackOffset = l.mapOffset + align32(A);
  l.size = l.stackOffset + align32(4 * A) + 64 + ((width < s || height < s) ? align32(A) : 0);
  return l;
}
constexpr int64_t cannyBorderBufferSize(int64_t width, int64_t height, int s) {
  return cannyBorderLayout(width, height, s).size;
}

}  // namespace oru::canny
