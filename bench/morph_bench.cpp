// Erosion, dilation and composite morphology on 1920x1080 images beside OpenCV
// (single-threaded, replicated borders, the same elements).
#include <memory>
#include <string>
#include <vector>

#include "bench_common.hpp"

namespace {

using orubench::Image;

struct Element {
  int w, h;
  std::vector<uint8_t> bytes;
};

// Every element byte is 1, a full rectangle.
Element rect(int w, int h) { return Element{w, h, std::vector<uint8_t>(size_t(w) * h, 1)}; }
// Reads n * n characters row by row: '1' becomes 1, anything else 0. For n = 3, "010111010" is a
// plus-shaped cross.
Element parse(int n, const char* rows) {
  Element e{n, n, std::vector<uint8_t>(size_t(n) * n)};
  for (int i = 0; i < n * n; ++i) e.bytes[i] = rows[i] == '1';
  return e;
}
Element cross3() { return parse(3, "010111010"); }
Element octagon7() { return parse(7, "0001000011111001111101111111011111001111100001000"); }

#ifdef ORUCV_HAVE_OPENCV
// Copies the 0/1 bytes into a CV_8U matrix; OpenCV treats the nonzero entries as the element.
cv::Mat kernelOf(const Element& e) {
  cv::Mat k(e.h, e.w, CV_8U);
  std::memcpy(k.data, e.bytes.data(), e.bytes.size());
  return k;
}
#endif

// Keeps spec and buffer alive for the life of the program.
struct Blocks {
  std::vector<uint8_t> spec, buffer;
};
// Owns each case's spec and buffer for the whole program, so the raw spec and buf pointers
// captured by the lambdas stay valid.
std::vector<std::unique_ptr<Blocks>>& keep() {
  static std::vector<std::unique_ptr<Blocks>> k;
  return k;
}

template <class T>
void addFlat(const std::string& name, int channels, const Element& e, bool dilate) {
  // The images live on the heap behind unique_ptr, so their addresses survive growth of this
  // static vector and the lambdas can capture references.
  static std::vector<std::unique_ptr<Image<T>>> images;
  images.push_back(std::make_unique<Image<T>>(channels));
  Image<T>& src = *images.back();
  orubench::fillNatural(src);
  images.push_back(std::make_unique<Image<T>>(channels));
  Image<T>& dst = *images.back();
  auto b = std::make_unique<Blocks>();
  int32_t s = 0, n = 0;
  const RoiSize mask{e.w, e.h};
  const int64_t bytes = int64_t(2 * src.bytes());
  // Sizes come from the variant matching T and channels; the non-8u path supports one channel
  // only.
  if constexpr (std::is_same_v<T, Oru8u>) {
    if (channels == 1) {
      oruiMorphologyBorderGetSize_8u_C1R(src.roi(), mask, &s, &n);
    } else {
      oruiMorphologyBorderGetSize_8u_C3R(src.roi(), mask, &s, &n);
    }
  } else {
    oruiMorphologyBorderGetSize_32f_C1R(src.roi(), mask, &s, &n);
  }
  b->spec.resize(s);
  b->buffer.resize(n);
  auto* spec = reinterpret_cast<MorphBorderSpec*>(b->spec.data());
  oruiMorphologyBorderInit_8u_C1R(src.roi(), e.bytes.data(), mask, spec, b->buffer.data());
  uint8_t* buf = b->buffer.data();
  keep().push_back(std::move(b));
  // src and dst are captured by reference; they are owned by the static images vector.
  orubench::add(name, "orucv", [&src, &dst, spec, buf, channels, dilate] {
    if constexpr (std::is_same_v<T, Oru8u>) {
      if (channels == 1) {
        (dilate ? oruiDilateBorder_8u_C1R : oruiErodeBorder_8u_C1R)(src.data, src.step(), dst.data, dst.step(),
                                                                    src.roi(), oruBorderReplicate, 0, spec, buf);
      } else {
        (dilate ? oruiDilateBorder_8u_C3R : oruiErodeBorder_8u_C3R)(src.data, src.step(), dst.data, dst.step(),
                                                                    src.roi(), oruBorderReplicate, nullptr, spec, buf);
      }
    } else {
      (dilate ? oruiDilateBorder_32f_C1R : oruiErodeBorder_32f_C1R)(src.data, src.step(), dst.data, dst.step(),
                                                                    src.roi(), oruBorderReplicate, 0.f, spec, buf);
    }
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  cv::Mat k = kernelOf(e);
  orubench::add(name, "opencv", [&src, &dst, k, dilate] {
    cv::Mat s = src.mat(), d = dst.mat();
    if (dilate) cv::dilate(s, d, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    else cv::erode(s, d, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
  }, bytes);
#endif
}

// 1-bit erosion; OpenCV works on the same picture as 8-bit 0/255 pixels.
void addBits(const std::string& name, const Element& e) {
  // Statics shared by every addBits call. The packed image uses 1920 / 8 = 240 bytes per row, one
  // bit per pixel.
  static Image<Oru8u> gray;
  static std::vector<uint8_t> packed(size_t(orubench::kWidth / 8) * orubench::kHeight),
      out(size_t(orubench::kWidth / 8) * orubench::kHeight);
  static Image<Oru8u> bin, binOut;
  orubench::fillNatural(gray);
  for (size_t i = 0; i < size_t(gray.width) * gray.height; ++i) {
    const bool on = gray.data[i] > 128;
    bin.data[i] = on ? 255 : 0;
    // Pixel i sets bit i % 8 of byte i / 8, low bit first; pixel 10 is bit 2 of byte 1.
    if (on) packed[i / 8] |= uint8_t(1u << (i % 8));
  }
  auto b = std::make_unique<Blocks>();
  int32_t s = 0, n = 0;
  const RoiSize mask{e.w, e.h};
  oruiMorphologyBorderGetSize_1u_C1R(gray.roi(), mask, &s, &n);
  b->spec.resize(s);
  b->buffer.resize(n);
  auto* spec = reinterpret_cast<MorphBorderSpec*>(b->spec.data());
  oruiMorphologyBorderInit_1u_C1R(gray.roi(), e.bytes.data(), mask, spec, b->buffer.data());
  uint8_t* buf = b->buffer.data();
  keep().push_back(std::move(b));
  const int step = orubench::kWidth / 8;
  // No byte count is given, so no bandwidth is reported for the 1-bit case.
  orubench::add(name, "orucv", [spec, buf, step] {
    oruiErodeBorder_1u_C1R(packed.data(), step, 0, out.data(), step, 0, gray.roi(), oruBorderReplicate, 0, spec, buf);
  });
#ifdef ORUCV_HAVE_OPENCV
  cv::Mat k = kernelOf(e);
  orubench::add(name, "opencv", [k] {
    cv::Mat s = bin.mat(), d = binOut.mat();
    cv::erode(s, d, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
  });
#endif
}

enum class Comp { Open, Gradient };

void addComposite(const std::string& name, const Element& e, Comp op) {
  // Same ownership scheme as addFlat: heap images kept by a static vector and referenced from the
  // lambdas.
  static std::vector<std::unique_ptr<Image<Oru8u>>> images;
  images.push_back(std::make_unique<Image<Oru8u>>(1));
  Image<Oru8u>& src = *images.back();
  orubench::fillNatural(src);
  images.push_back(std::make_unique<Image<Oru8u>>(1));
  Image<Oru8u>& dst = *images.back();
  auto b = std::make_unique<Blocks>();
  int32_t s = 0, n = 0;
  const RoiSize mask{e.w, e.h};
  oruiMorphAdvGetSize_8u_C1R(src.roi(), mask, &s, &n);
  b->spec.resize(s);
  b->buffer.resize(n);
  auto* spec = reinterpret_cast<MorphAdvSpec*>(b->spec.data());
  oruiMorphAdvInit_8u_C1R(src.roi(), e.bytes.data(), mask, spec, b->buffer.data());
  uint8_t* buf = b->buffer.data();
  keep().push_back(std::move(b));
  const int64_t bytes = int64_t(2 * src.bytes());
  // One lambda serves both operations; op picks the open or the gradient entry at each call.
  orubench::add(name, "orucv", [&src, &dst, spec, buf, op] {
    (op == Comp::Open ? oruiMorphOpenBorder_8u_C1R : oruiMorphGradientBorder_8u_C1R)(
        src.data, src.step(), dst.data, dst.step(), src.roi(), oruBorderReplicate, 0, spec, buf);
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  cv::Mat k = kernelOf(e);
  orubench::add(name, "opencv", [&src, &dst, k, op] {
    cv::Mat s = src.mat(), d = dst.mat();
    cv::morphologyEx(s, d, op == Comp::Open ? cv::MORPH_OPEN : cv::MORPH_GRADIENT, k, cv::Point(-1, -1), 1,
                     cv::BORDER_REPLICATE);
  }, bytes);
#endif
}

// Each call registers an orucv case and, when OpenCV was found, an opencv case under the same
// name.
const int reg = [] {
  orubench::singleThreaded();
  orubench::addMemcpyReference();
  addFlat<Oru8u>("erode_8u_c1_3x3", 1, rect(3, 3), false);
  addFlat<Oru8u>("dilate_8u_c1_3x3", 1, rect(3, 3), true);
  addFlat<Oru8u>("erode_8u_c1_5x5", 1, rect(5, 5), false);
  addFlat<Oru8u>("dilate_8u_c1_5x5", 1, rect(5, 5), true);
  addFlat<Oru8u>("erode_8u_c1_15x15", 1, rect(15, 15), false);
  addFlat<Oru8u>("dilate_8u_c1_15x15", 1, rect(15, 15), true);
  addFlat<Oru8u>("erode_8u_c1_31x31", 1, rect(31, 31), false);
  addFlat<Oru8u>("erode_8u_c1_61x61", 1, rect(61, 61), false);
  addFlat<Oru8u>("erode_8u_c1_121x121", 1, rect(121, 121), false);
  addFlat<Oru32f>("erode_32f_c1_15x15", 1, rect(15, 15), false);
  addFlat<Oru8u>("erode_8u_c1_cross3", 1, cross3(), false);
  addFlat<Oru8u>("dilate_8u_c1_cross3", 1, cross3(), true);
  addFlat<Oru8u>("erode_8u_c1_octagon7", 1, octagon7(), false);
  addFlat<Oru8u>("dilate_8u_c1_octagon7", 1, octagon7(), true);
  addFlat<Oru8u>("erode_8u_c3_3x3", 3, rect(3, 3), false);
  addFlat<Oru8u>("dilate_8u_c3_3x3", 3, rect(3, 3), true);
  addFlat<Oru32f>("erode_32f_c1_3x3", 1, rect(3, 3), false);
  addFlat<Oru32f>("dilate_32f_c1_3x3", 1, rect(3, 3), true);
  addBits("erode_1u_3x3", rect(3, 3));
  addComposite("open_8u_c1_5x5", rect(5, 5), Comp::Open);
  addComposite("gradient_8u_c1_5x5", rect(5, 5), Comp::Gradient);
  return 0;
}();

}  // namespace
