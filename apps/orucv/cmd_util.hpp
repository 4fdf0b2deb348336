// Small helpers shared by the command files: typed dispatch over the supported pixel
// formats and the common border options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"

namespace oruapp {

enum class Format { Gray8, Rgb8, Gray16 };

inline Format formatOf(const Image& img) {
  if (img.depth == 16) return Format::Gray16;
  return img.channels == 3 ? Format::Rgb8 : Format::Gray8;
}

// A byte block for specs and work buffers. Left uninitialised: the library fills specs
// itself and never reads a work buffer before writing it, so zeroing would only cost time.
struct Block {
  std::unique_ptr<uint8_t[]> bytes;
  uint8_t* data() { return bytes.get(); }
};
inline Block block(int64_t bytes) { return Block{std::unique_ptr<uint8_t[]>(new uint8_t[size_t(bytes > 0 ? bytes : 1)])}; }

inline OptionSpec borderOption(const std::string& words = "replicate|mirror|constant") {
  return {"border", "RULE", "pixels outside the image: " + words, "replicate"};
}
inline OptionSpec borderValueOption() { return {"border-value", "V", "value outside the image with --border constant", "0"}; }

inline BorderType parseBorder(const Args& a, const std::vector<std::string>& words = {"replicate", "mirror", "constant"}) {
  const std::string w = words[size_t(a.choice("border", words))];
  if (w == "mirror") return oruBorderMirror;
  if (w == "constant") return oruBorderConstant;
  return oruBorderReplicate;
}

inline RoiSize roiOf(const Image& img) { return RoiSize{img.width, img.height}; }

// Requires one of the listed formats, else a processing error naming the file.
inline void requireFormat(const Image& img, const std::string& path, std::initializer_list<Format> ok,
                          const std::string& what) {
  for (Format f : ok)
    if (formatOf(img) == f) return;
  throw ProcessingError("'" + path + "' is " + img.describe() + "; this command needs " + what + ".");
}

}  // namespace oruapp
