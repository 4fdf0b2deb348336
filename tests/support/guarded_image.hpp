// Test images whose bytes outside the ROI hold a canary that is verified after a call.
//
// Layout of the allocation: [front guard][row 0 .. row H-1 at `step` bytes][tail guard].
// Row padding (between the ROI row and the next row) and both guards are canary bytes.
// Under the sanitizer preset the tail guard is empty, so the last ROI row ends exactly
// where the allocation ends and reading one byte past it is reported.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace orutest {

constexpr uint8_t kCanary = 0xA5;
#if defined(ORUCV_SANITIZE)
constexpr bool kTightTail = true;
#else
constexpr bool kTightTail = false;
#endif

template <class T>
class GuardedImage {
 public:
  static constexpr size_t kFront = 64;

  GuardedImage() = default;
  // width and height in pixels, `channels` interleaved elements per pixel. `pad` extra
  // bytes per row (any value, so steps need not be multiples of the element size),
  // `misalign` shifts the first pixel off the allocation's alignment.
  GuardedImage(int width, int height, int channels = 1, int pad = 0, int misalign = 0)
      : width_(width), height_(height), channels_(channels) {
    rowBytes_ = size_t(width) * channels * sizeof(T);
    step_ = int64_t(rowBytes_) + pad;
    offset_ = kFront + size_t(misalign);
    const size_t tail = kTightTail ? 0 : 64;
    size_ = offset_ + (height > 0 ? size_t(step_) * (height - 1) + rowBytes_ : 0) + tail;
    bytes_.reset(new uint8_t[size_]);
    std::memset(bytes_.get(), kCanary, size_);
    for (int y = 0; y < height; ++y) std::memset(rowBytesPtr(y), 0, rowBytes_);
  }

  T* data() { return reinterpret_cast<T*>(bytes_.get() + offset_); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.get() + offset_); }
  int step() const { return int(step_); }
  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }

  T* row(int y) { return reinterpret_cast<T*>(rowBytesPtr(y)); }
  const T* row(int y) const { return reinterpret_cast<const T*>(bytes_.get() + offset_ + size_t(y) * step_); }
  T& at(int x, int y, int c = 0) { return row(y)[size_t(x) * channels_ + c]; }
  const T& at(int x, int y, int c = 0) const { return row(y)[size_t(x) * channels_ + c]; }

  // True when every byte outside the ROI still holds the canary.
  bool guardsIntact() const {
    const uint8_t* b = bytes_.get();
    size_t roiEnd = offset_;
    for (size_t i = 0; i < offset_; ++i)
      if (b[i] != kCanary) return false;
    for (int y = 0; y < height_; ++y) {
      const size_t start = offset_ + size_t(y) * step_;
      const size_t next = (y + 1 < height_) ? start + size_t(step_) : start + rowBytes_;
      for (size_t i = start + rowBytes_; i < next; ++i)
        if (b[i] != kCanary) return false;
      roiEnd = start + rowBytes_;
    }
    for (size_t i = roiEnd; i < size_; ++i)
      if (b[i] != kCanary) return false;
    return true;
  }

  // The whole allocation, for "nothing was written" comparisons.
  std::vector<uint8_t> snapshot() const { return std::vector<uint8_t>(bytes_.get(), bytes_.get() + size_); }
  bool unchangedSince(const std::vector<uint8_t>& snap) const {
    return snap.size() == size_ && std::memcmp(snap.data(), bytes_.get(), size_) == 0;
  }

  template <class Gen>
  void fill(Gen&& gen) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_ * channels_; ++x) row(y)[x] = gen();
  }

  RoiSize roi() const { return RoiSize{width_, height_}; }

 private:
  uint8_t* rowBytesPtr(int y) { return bytes_.get() + offset_ + size_t(y) * step_; }

  int width_ = 0, height_ = 0, channels_ = 1;
  size_t rowBytes_ = 0, offset_ = 0, size_ = 0;
  int64_t step_ = 0;
  std::unique_ptr<uint8_t[]> bytes_;
};

// A caller work buffer or object of exactly `size` bytes at an odd address (any alignment
// must work), with canaries in front and, outside the sanitizer build, behind it.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(int64_t size, int misalign = 3) : img(int(size), 1, 1, 0, misalign) {}
  uint8_t* data() { return img.data(); }
  bool guardsIntact() const { return img.guardsIntact(); }
  GuardedImage<uint8_t> img;
};

// Random values covering a type's range (floats: a moderate signed range).
template <class T>
struct RandomValues {
  std::mt19937& rng;
  T operator()() {
    if constexpr (std::is_floating_point_v<T>) {
      return T(std::uniform_real_distribution<double>(-1000.0, 1000.0)(rng));
    } else {
      return T(std::uniform_int_distribution<int64_t>(std::numeric_limits<T>::min(),
                                                      std::numeric_limits<T>::max())(rng));
    }
  }
};

template <class T>
void fillRandom(GuardedImage<T>& img, std::mt19937& rng) {
  img.fill(RandomValues<T>{rng});
}

// Asserts that an image's bytes outside the ROI are untouched.
#define EXPECT_GUARDS(img) EXPECT_TRUE((img).guardsIntact()) << "write outside the ROI of " #img

}  // namespace orutest
