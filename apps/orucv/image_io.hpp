// Reading and writing 8-bit gray, 8-bit RGB and 16-bit gray images as PNG (libpng) and
// PGM/PPM. Errors are thrown as IoError with one sentence naming the file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace oruapp {

struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A packed image: rows of width * channels elements of 1 or 2 bytes (host order).
struct Image {
  int width = 0, height = 0, channels = 1, depth = 8;  // depth 8 or 16
  std::vector<uint8_t> data;

  Image() = default;
  Image(int w, int h, int c, int d) : width(w), height(h), channels(c), depth(d) {
    data.assign(size_t(w) * h * c * (d / 8), 0);
  }
  int step() const { return width * channels * (depth / 8); }
  template <class T> T* ptr() { return reinterpret_cast<T*>(data.data()); }
  template <class T> const T* ptr() const { return reinterpret_cast<const T*>(data.data()); }
  std::string describe() const;
};

Image readImage(const std::string& path);
Image decodePng(const uint8_t* bytes, size_t size, const std::string& name);
// Writes to a temporary name in the same folder and renames it, so a failed write never
// leaves a partial file under the final name. The format follows the extension
// (.png, .pgm, .ppm; anything else is PNG).
void writeImage(const std::string& path, const Image& img);

}  // namespace oruapp
