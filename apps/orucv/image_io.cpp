/*
 * Reads PNG and binary PGM/PPM files into Image and writes them back. readImage picks the decoder
 * from the file's leading bytes. writeImage picks the encoder from the path extension (pgm or ppm,
 * otherwise PNG) and writes to a temporary file before renaming it over the target. libpng errors
 * go to pngError, which stores the message in the caller's string and jumps back to the setjmp
 * point. There the libpng structures are destroyed and an IoError carrying that message is thrown.
 * 16-bit samples are kept in host byte order in memory; big-endian order exists only in the files.
 */
#include "image_io.hpp"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace oruapp {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string extension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder name, so "a.b/c" has no extension. The
  // extension is returned in lower case.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return lower(path.substr(dot + 1));
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw IoError("cannot open '" + path + "': " + std::strerror(errno) + ".");
  // Reads the whole file into memory. Only a bad stream is reported, so an empty file comes back
  // as an empty vector.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw IoError("cannot read '" + path + "'.");
  return bytes;
}

// Read cursor for an in-memory PNG: the next byte and the count of bytes left.
struct PngReadSource {
  const uint8_t* p;
  size_t left;
};

// The error pointer is the std::string given when the libpng structure was created. png_longjmp
// returns to the caller's setjmp and never comes back here.
[[noreturn]] void pngError(png_structp png, png_const_charp msg) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = msg;
  png_longjmp(png, 1);
}
// libpng warnings are ignored.
void pngWarning(png_structp, png_const_charp) {}

// P5/P6 with maxval up to 65535; comments allowed in the header.
Image decodePnm(const std::vector<uint8_t>& b, const std::string& name) {
  // Parsing starts after the two magic bytes that readImage has already checked.
  size_t i = 2;
  auto skip = [&] {
    while (i < b.size()) {
      // A '#' skips to the end of the line; the newline itself is then skipped as whitespace.
      if (b[i] == '#') {
        while (i < b.size() && b[i] != '\n') ++i;
      } else if (std::isspace(b[i])) {
        ++i;
      } else {
        break;
      }
    }
  };
  auto number = [&]() -> long {
    skip();
    long v = 0;
    size_t start = i;
    while (i < b.size() && std::isdigit(b[i]) && v < 1000000000L) v = v * 10 + (b[i++] - '0');
    if (i == start) throw IoError("'" + name + "' has a malformed PGM/PPM header.");
    return v;
  };
  // readImage only passes data starting with "P5" or "P6", so anything that is not '5' is treated
  // as P6.
  const int channels = b[1] == '5' ? 1 : 3;
  const long w = number(), h = number(), maxval = number();
  // Exactly one whitespace byte separates the maximum value from the raster.
  if (i >= b.size() || !std::isspace(b[i])) throw IoError("'" + name + "' has a malformed PGM/PPM header.");
  ++i;
  if (w < 1 || h < 1 || w > 1000000 || h > 1000000 || maxval < 1 || maxval > 65535)
    throw IoError("'" + name + "' has an unsupported PGM/PPM size or maximum value.");
  // A maximum value above 255 gives 16-bit samples, stored as read without rescaling. For example,
  // with maxval 1023 the samples stay in 0..1023.
  const int depth = maxval > 255 ? 16 : 8;
  if (depth == 16 && channels == 3)
    throw IoError("'" + name + "' is a 16-bit colour image; 16-bit images must be gray.");
  Image img(int(w), int(h), channels, depth);
  // i never exceeds b.size() here, so the subtraction cannot wrap.
  if (b.size() - i < img.data.size()) throw IoError("'" + name + "' is truncated.");
  if (depth == 8) {
    std::memcpy(img.data.data(), b.data() + i, img.data.size());
  } else {
    uint16_t* d = img.ptr<uint16_t>();
    // Each big-endian byte pair becomes one host-order sample.
    for (size_t k = 0; k < img.data.size() / 2; ++k) d[k] = uint16_t((b[i + 2 * k] << 8) | b[i + 2 * k + 1]);
  }
  return img;
}

void writeAll(FILE* f, const void* p, size_t n, const std::string& name) {
  if (std::fwrite(p, 1, n, f) != n) throw IoError("cannot write '" + name + "': " + std::strerror(errno) + ".");
}

void encodePng(FILE* f, const Image& img, const std::string& name) {
  std::string err;
  // err receives pngError's message and is read in the setjmp branch below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) throw IoError("out of memory writing '" + name + "'.");
  std::vector<png_bytep> rows(size_t(img.height));
  std::vector<uint8_t> swapped;
  // Any libpng error after this point resumes here with a non-zero result, then cleans up and
  // throws.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw IoError("cannot write '" + name + "': " + err + ".");
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, uint32_t(img.width), uint32_t(img.height), img.depth,
               img.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  if (img.depth == 16) png_set_swap(png);  // PNG is big-endian; our samples are host order
  for (int y = 0; y < img.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(img.data.data() + size_t(y) * img.step());
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

void encodePnm(FILE* f, const Image& img, const std::string& name) {
  std::ostringstream head;
  // 16-bit images are written with maximum value 65535 and 8-bit images with 255.
  head << (img.channels == 1 ? "P5" : "P6") << "\n" << img.width << " " << img.height << "\n"
       << (img.depth == 16 ? 65535 : 255) << "\n";
  const std::string h = head.str();
  writeAll(f, h.data(), h.size(), name);
  if (img.depth == 8) {
    writeAll(f, img.data.data(), img.data.size(), name);
  } else {
    std::vector<uint8_t> be(img.data.size());
    const uint16_t* s = img.ptr<uint16_t>();
    for (size_t k = 0; k < be.size() / 2; ++k) {
      // PNM stores 16-bit samples high byte first.
      be[2 * k] = uint8_t(s[k] >> 8);
      be[2 * k + 1] = uint8_t(s[k]);
    }
    writeAll(f, be.data(), be.size(), name);
  }
}

}  // namespace

std::string Image::describe() const {
  // Any channel count other than 1 is described as RGB.
  return std::to_string(width) + "x" + std::to_string(height) + " " +
         (channels == 1 ? "gray" : "RGB") + " " + std::to_string(depth) + "-bit";
}

Image decodePng(const uint8_t* bytes, size_t size, const std::string& name) {
  // The 8-byte signature is checked before libpng is set up, so short input is rejected early.
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) throw IoError("'" + name + "' is not a PNG file.");
  std::string err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) throw IoError("out of memory reading '" + name + "'.");
  PngReadSource src{bytes, size};
  Image img;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw IoError("'" + name + "' is not a valid PNG file: " + err + ".");
  }
  // A captureless lambda converts to the plain function pointer libpng expects. A short read
  // raises png_error, which lands in the setjmp branch with the message "file is truncated".
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<PngReadSource*>(png_get_io_ptr(p));
    if (n > s->left) png_error(p, "file is truncated");
    std::memcpy(out, s->p, n);
    s->p += n;
    s->left -= n;
  });
  // Pictures wider or taller than 100000 pixels are refused by libpng during png_read_info.
  png_set_user_limits(png, 100000, 100000);
  png_read_info(png, info);
  const int colour = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Palette and low-bit gray expand to 8 bits; alpha is dropped; 16-bit colour is refused
  // (the library's 16-bit paths are one-channel).
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // Transparency chunks are first turned into an alpha channel so that the next line strips them
  // together with any real alpha.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS)) png_set_strip_alpha(png);
  // Puts 16-bit samples into host order, matching what encodePng expects on the way out.
  if (depth == 16) png_set_swap(png);
  // After the update, channels and bit depth describe the transformed rows that are actually
  // delivered.
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const int outDepth = png_get_bit_depth(png, info);
  if (outDepth == 16 && channels != 1) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw IoError("'" + name + "' is a 16-bit colour image; 16-bit images must be gray.");
  }
  img = Image(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)), channels, outDepth);
  rows.resize(size_t(img.height));
  for (int y = 0; y < img.height; ++y) rows[size_t(y)] = img.data.data() + size_t(y) * img.step();
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return img;
}

Image readImage(const std::string& path) {
  const std::vector<uint8_t> b = readFile(path);
  // Format is chosen from content, not from the extension; PNG is tried first.
  if (b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0) return decodePng(b.data(), b.size(), path);
  if (b.size() >= 2 && b[0] == 'P' && (b[1] == '5' || b[1] == '6')) return decodePnm(b, path);
  throw IoError("'" + path + "' is neither a PNG nor a binary PGM/PPM file.");
}

void writeImage(const std::string& path, const Image& img) {
  const std::string ext = extension(path);
  // A .pgm path needs one channel and a .ppm path needs three. Any other extension is written as
  // PNG.
  if ((ext == "pgm" && img.channels != 1) || (ext == "ppm" && img.channels != 3))
    throw IoError("cannot write a " + img.describe() + " image as '" + path + "'; use ." +
                  (img.channels == 1 ? "pgm" : "ppm") + " or .png.");
  // The process id in the temporary name keeps concurrent runs writing the same path from sharing
  // one temporary file.
  const std::string tmp = path + ".tmp-" + std::to_string(getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw IoError("cannot create '" + path + "': " + std::strerror(errno) + ".");
  try {
    if (ext == "pgm" || ext == "ppm") encodePnm(f, img, path);
    else encodePng(f, img, path);
    if (std::fflush(f) != 0) throw IoError("cannot write '" + path + "': " + std::strerror(errno) + ".");
  } catch (...) {
    std::fclose(f);
    std::remove(tmp.c_str());
    throw;
  }
  // errno is read right after whichever of close or rename failed, before remove can change it.
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(tmp.c_str());
    throw IoError("cannot write '" + path + "': " + why + ".");
  }
}

}  // namespace oruapp
