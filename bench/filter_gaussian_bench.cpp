// Gaussian filter, 1920x1080, replicate border, beside cv::GaussianBlur with the same
// kernel size and sigma.
#include <memory>
#include <string>
#include <vector>

#include "bench_common.hpp"

namespace {

using namespace orubench;

// The sigma OpenCV derives for a kernel size, passed explicitly to both libraries.
float sigmaFor(int k) { return 0.3f * (float(k - 1) * 0.5f - 1.0f) + 0.8f; }

// Holds the images, spec and work buffer of one Gaussian case for the lifetime of the registered
// lambdas.
template <class T>
struct GaussianCase {
  Image<T> src, dst;
  std::vector<uint8_t> spec, buffer;
  int k;
  GaussianCase(int ch, int kernelSize) : src(ch), dst(ch), k(kernelSize) {
    fillNatural(src);
    // Maps T to the library type; any type other than 8u, 16u or 16s maps to 32f.
    constexpr DataType type = std::is_same_v<T, Oru8u>    ? oruType8u
                              : std::is_same_v<T, Oru16u> ? oruType16u
                              : std::is_same_v<T, Oru16s> ? oruType16s
                                                          : oruType32f;
    int32_t specSize = 0, bufferSize = 0;
    // One call reports both sizes. Init then fills the spec with the sigma from sigmaFor, e.g. k =
    // 5 gives 0.3 * (2 - 1) + 0.8 = 1.1, and k = 3 gives 0.8.
    oruiFilterGaussianGetBufferSize(src.roi(), k, type, ch, &specSize, &bufferSize);
    spec.resize(size_t(specSize));
    buffer.resize(size_t(bufferSize));
    oruiFilterGaussianInit(src.roi(), k, sigmaFor(k), oruBorderReplicate, type, ch, spec32(), buffer.data());
  }
  FilterGaussianCombinedSpec* spec32() { return reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data()); }
};

template <class T, class F>
void addCase(const std::string& name, int ch, int k, F filter) {
  auto c = std::make_shared<GaussianCase<T>>(ch, k);
  const int64_t bytes = int64_t(2 * c->src.bytes());
  // Capturing the shared_ptr keeps the case alive inside the registered benchmark.
  add(name, "orucv", [c, filter] {
    // A null border value is passed; the replicate border takes its pixels from the image.
    filter(c->src.data, c->src.step(), c->dst.data, c->dst.step(), c->src.roi(), BorderType(oruBorderReplicate),
           nullptr, c->spec32(), c->buffer.data());
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  add(name, "opencv", [c] {
    cv::Mat in = c->src.mat(), out = c->dst.mat();
    cv::GaussianBlur(in, out, cv::Size(c->k, c->k), sigmaFor(c->k), sigmaFor(c->k), cv::BORDER_REPLICATE);
  }, bytes);
#endif
}

const int reg = [] {
  singleThreaded();
  addMemcpyReference();
  // Eight 8u cases (C1 and C3 at four sizes); 16u and 32f are measured only at 5x5.
  for (int k : {3, 5, 7, 11}) {
    const std::string size = std::to_string(k) + "x" + std::to_string(k);
    addCase<Oru8u>("gaussian_8u_C1_" + size, 1, k, oruiFilterGaussian_8u_C1R);
    addCase<Oru8u>("gaussian_8u_C3_" + size, 3, k, oruiFilterGaussian_8u_C3R);
  }
  addCase<Oru16u>("gaussian_16u_C1_5x5", 1, 5, oruiFilterGaussian_16u_C1R);
  addCase<Oru32f>("gaussian_32f_C1_5x5", 1, 5, oruiFilterGaussian_32f_C1R);
  return 0;
}();

}  // namespace
