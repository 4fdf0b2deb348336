// Shared pieces of the benchmark programs: 1920x1080 test images, registration of a
// case under "<operation>/<impl>", and the memcpy bandwidth reference.
#pragma once

#include <benchmark/benchmark.h>
#include <orucv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace orubench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A packed image buffer (step = width * channels * sizeof(T)), 64-byte aligned.
template <class T>
struct Image {
  int width = kWidth, height = kHeight, channels = 1;
  std::vector<T, std::allocator<T>> storage;
  T* data = nullptr;
  explicit Image(int ch = 1, int w = kWidth, int h = kHeight) : width(w), height(h), channels(ch) {
    storage.resize(size_t(w) * h * ch + 64);
    data = storage.data();
  }
  int step() const { return int(width * channels * sizeof(T)); }
  RoiSize roi() const { return RoiSize{width, height}; }
  size_t bytes() const { return size_t(width) * height * channels * sizeof(T); }
#ifdef ORUCV_HAVE_OPENCV
  cv::Mat mat() {
    return cv::Mat(height, width, CV_MAKETYPE(cv::DataType<T>::depth, channels), data, size_t(step()));
  }
#endif
};

// Fills with a smooth, photo-like pattern plus noise (deterministic).
template <class T>
void fillNatural(Image<T>& img, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-12, 12);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width * img.channels; ++x) {
      double v = 128 + 60 * std::sin(x * 0.013 + y * 0.007) + 40 * std::cos(y * 0.021 - x * 0.004) + noise(rng);
      if constexpr (std::is_floating_point_v<T>) img.data[size_t(y) * img.width * img.channels + x] = T(v / 255.0);
      else img.data[size_t(y) * img.width * img.channels + x] = T(std::clamp(v, 0.0, 255.0) * (sizeof(T) == 2 ? 200 : 1));
    }
}

// About half of the pixels selected, in large patches like a foreground mask.
inline Image<Oru8u>* benchMask() {
  static Image<Oru8u> m = [] {
    Image<Oru8u> img;
    fillNatural(img, 7);
    for (size_t i = 0; i < img.bytes(); ++i) img.data[i] = img.data[i] > 128 ? 255 : 0;
    return img;
  }();
  return &m;
}

// Registers `fn` as "<op>/<impl>". bytesPerIter > 0 marks a streaming operation:
// its bandwidth is reported against memcpy (bytes read + written per iteration).
inline void add(const std::string& op, const std::string& impl, std::function<void()> fn,
                int64_t bytesPerIter = 0) {
  benchmark::RegisterBenchmark((op + "/" + impl).c_str(), [fn, bytesPerIter](benchmark::State& st) {
    for (auto _ : st) {
      fn();
      benchmark::ClobberMemory();
    }
    if (bytesPerIter > 0) st.SetBytesProcessed(st.iterations() * bytesPerIter);
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// The memcpy reference: 1920x1080x4 bytes, read + written.
inline void addMemcpyReference() {
  static Image<uint32_t> a, b;
  add("memcpy", "reference", [] { std::memcpy(b.data, a.data, a.bytes()); }, int64_t(2 * a.bytes()));
}

inline void singleThreaded() {
#ifdef ORUCV_HAVE_OPENCV
  cv::setNumThreads(1);
#endif
}

}  // namespace orubench

// Registers an OpenCV case only when OpenCV was found; the arguments are the body.
#ifdef ORUCV_HAVE_OPENCV
#define OPENCV_CASE(op, ...) orubench::add(op, "opencv", [=] { __VA_ARGS__; })
#else
#define OPENCV_CASE(op, ...)
#endif
