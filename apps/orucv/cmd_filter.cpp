#include "cmd_util.hpp"

namespace oruapp {
namespace {

template <class T, class Filter>
Image gaussianOf(const Image& in, DataType type, int kernel, float sigma, BorderType border, double value,
                 Filter filter) {
  const RoiSize roi = roiOf(in);
  int32_t specSize = 0, bufSize = 0;
  checkStatus(oruiFilterGaussianGetBufferSize(roi, kernel, type, in.channels, &specSize, &bufSize),
              "sizing the Gaussian filter");
  auto spec = block(specSize), buf = block(bufSize);
  auto* s = reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data());
  checkStatus(oruiFilterGaussianInit(roi, kernel, sigma, border, type, in.channels, s, buf.data()),
              "building the Gaussian kernel");
  Image out(in.width, in.height, in.channels, in.depth);
  const T v[3] = {T(value), T(value), T(value)};
  progress("filtering");
  checkStatus(filter(in.ptr<T>(), in.step(), out.ptr<T>(), out.step(), roi, border, v, s, buf.data()),
              "the Gaussian filter");
  return out;
}

Command gaussian() {
  Command c;
  c.name = "gaussian";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "blur with a normalised Gaussian kernel";
  c.details = "Works on 8-bit gray and RGB and on 16-bit gray images; the output has the input's format.";
  c.options = {{"kernel", "N", "odd kernel size, 3 to 255", "5"},
               {"sigma", "S", "standard deviation in pixels, above 0", "1.0"},
               borderOption(), borderValueOption()};
  c.run = [](const Args& a) {
    const int kernel = int(a.integer("kernel", 3, 255));
    if (kernel % 2 == 0) throw UsageError("option --kernel must be odd, not " + std::to_string(kernel) + ".");
    const float sigma = float(a.number("sigma", 1e-3, 1e4));
    const BorderType border = parseBorder(a);
    const Image in = loadInput(a.positional[0]);
    const double value = a.number("border-value", 0, in.depth == 16 ? 65535 : 255);
    Image out;
    switch (formatOf(in)) {
      case Format::Gray8:
        out = gaussianOf<Oru8u>(in, oruType8u, kernel, sigma, border, value, oruiFilterGaussian_8u_C1R);
        break;
      case Format::Rgb8:
        out = gaussianOf<Oru8u>(in, oruType8u, kernel, sigma, border, value, oruiFilterGaussian_8u_C3R);
        break;
      case Format::Gray16:
        out = gaussianOf<Oru16u>(in, oruType16u, kernel, sigma, border, value, oruiFilterGaussian_16u_C1R);
        break;
    }
    saveOutput(a.positional[1], out);
  };
  return c;
}

}  // namespace

std::vector<Command> filterCommands() { return {gaussian()}; }

}  // namespace oruapp
