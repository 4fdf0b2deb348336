/*
 * Shared load, gray-conversion and save helpers. Loading and saving report progress and then call
 * the image reader or writer. toGray8 returns 8-bit gray input unchanged; any other input becomes
 * a new one-channel 8-bit image.
 */
#include <cstdio>

#include "commands.hpp"

namespace oruapp {

Image loadInput(const std::string& path) {
  progress("reading " + path);
  return readImage(path);
}

// ITU-R BT.601 luma, rounded: gray = (77 R + 150 G + 29 B + 128) >> 8.
Image toGray8(const Image& img) {
  if (img.channels == 1 && img.depth == 8) return img;
  Image g(img.width, img.height, 1, 8);
  const size_t n = size_t(img.width) * img.height;
  if (img.depth == 16) {
    const uint16_t* s = img.ptr<uint16_t>();
    // Rounded division by 257 maps 0 to 0 and 65535 to 255.
    for (size_t i = 0; i < n; ++i) g.data[i] = uint8_t((s[i] + 128) / 257);
  } else {
    const uint8_t* s = img.data.data();
    for (size_t i = 0; i < n; ++i)
      g.data[i] = uint8_t((77 * s[3 * i] + 150 * s[3 * i + 1] + 29 * s[3 * i + 2] + 128) >> 8);
  }
  return g;
}

void saveOutput(const std::string& path, const Image& img) {
  progress("writing " + path);
  writeImage(path, img);
}

}  // namespace oruapp
