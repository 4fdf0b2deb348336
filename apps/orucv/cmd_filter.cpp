/*
 * Provides the gaussian and sobel commands. gaussianOf is a template over pixel type and filter
 * function that sizes, initialises and applies the library Gaussian. runGaussian picks the
 * instantiation from the image format, so the output keeps the input's format. sobel builds a
 * separable kernel pair from the library's Sobel generator and filters 8-bit gray into signed
 * 16-bit values. It then maps each value to 8 bits as min(255, round(|d| x scale)). filterCommands
 * returns both commands.
 */
#include <algorithm>
#include <cmath>

#include "cmd_util.hpp"

namespace oruapp {
namespace {

template <class T, class Filter>
Image gaussianOf(const Image& in, DataType type, int kernel, float sigma, BorderType border, double value,
                 Filter filter) {
  // The spec and work buffers are sized for this ROI, kernel and channel count and must be
  // initialised before filtering. The spec lives inside the byte block, which stays alive as a
  // local until the filter returns.
  const RoiSize roi = roiOf(in);
  int32_t specSize = 0, bufSize = 0;
  checkStatus(oruiFilterGaussianGetBufferSize(roi, kernel, type, in.channels, &specSize, &bufSize),
              "sizing the Gaussian filter");
  auto spec = block(specSize), buf = block(bufSize);
  auto* s = reinterpret_cast<FilterGaussianCombinedSpec*>(spec.data());
  checkStatus(oruiFilterGaussianInit(roi, kernel, sigma, border, type, in.channels, s, buf.data()),
              "building the Gaussian kernel");
  Image out(in.width, in.height, in.channels, in.depth);
  // The border value is repeated into three elements, so one array serves both the one-channel and
  // three-channel filter functions.
  const T v[3] = {T(value), T(value), T(value)};
  checkStatus(filter(in.ptr<T>(), in.step(), out.ptr<T>(), out.step(), roi, border, v, s, buf.data()),
              "the Gaussian filter");
  return out;
}

}  // namespace

Image runGaussian(const Image& in, int kernel, float sigma, BorderType border, double value) {
  // Gray8 and Rgb8 use the 8-bit functions; every other format takes the 16-bit one-channel path.
  switch (formatOf(in)) {
    case Format::Gray8:
      return gaussianOf<Oru8u>(in, oruType8u, kernel, sigma, border, value, oruiFilterGaussian_8u_C1R);
    case Format::Rgb8:
      return gaussianOf<Oru8u>(in, oruType8u, kernel, sigma, border, value, oruiFilterGaussian_8u_C3R);
    default:
      return gaussianOf<Oru16u>(in, oruType16u, kernel, sigma, border, value, oruiFilterGaussian_16u_C1R);
  }
}

namespace {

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
    // The range check alone admits even sizes, so this test rejects them; for example, --kernel 4
    // fails.
    if (kernel % 2 == 0) throw UsageError("option --kernel must be odd, not " + std::to_string(kernel) + ".");
    const float sigma = float(a.number("sigma", 1e-3, 1e4));
    const BorderType border = parseBorder(a);
    const Image in = loadInput(a.positional[0]);
    // Read after loading because the upper bound depends on depth: 65535 for 16-bit images, 255
    // otherwise.
    const double value = a.number("border-value", 0, in.depth == 16 ? 65535 : 255);
    progress("filtering");
    saveOutput(a.positional[1], runGaussian(in, kernel, sigma, border, value));
  };
  return c;
}

Command sobel() {
  Command c;
  c.name = "sobel";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "Sobel derivative of a gray image, written as |derivative| x scale";
  c.details =
      "Correlates with the separable Sobel kernels of the given aperture (derivative of\n"
      "order --dx along x and --dy along y, smoothing along the other axis) into signed\n"
      "16-bit values, then writes min(255, round(|value| x scale)). Colour and 16-bit inputs\n"
      "are converted to 8-bit gray first.";
  c.options = {{"dx", "N", "derivative order along x, 0 to 2", "1"},
               {"dy", "N", "derivative order along y, 0 to 2", "0"},
               {"ksize", "N", "aperture: 3, 5 or 7", "3"},
               {"scale", "S", "factor applied to |derivative|", "0.25"},
               borderOption(), borderValueOption()};
  c.run = [](const Args& a) {
    const int dx = int(a.integer("dx", 0, 2)), dy = int(a.integer("dy", 0, 2));
    const int k = int(a.integer("ksize", 3, 7));
    // integer already limits ksize to 3..7, and this odd test removes 4 and 6, leaving 3, 5 and 7.
    if (k % 2 == 0) throw UsageError("option --ksize must be 3, 5 or 7.");
    if (dx + dy == 0) throw UsageError("options --dx and --dy must not both be 0.");
    const double scale = a.number("scale", 0, 1e6);
    const BorderType border = parseBorder(a);
    const Oru8u value = Oru8u(a.integer("border-value", 0, 255));
    const Image in = toGray8(loadInput(a.positional[0]));
    std::vector<Oru16s> row(static_cast<size_t>(k)), col(static_cast<size_t>(k));
    // The row kernel differentiates dx times and the column kernel dy times; dx=1, dy=0 gives a
    // derivative along x that is smoothed along y.
    checkStatus(oruiGenSobelKernel_16s(row.data(), k, dx, 1), "generating the Sobel kernel");
    checkStatus(oruiGenSobelKernel_16s(col.data(), k, dy, 1), "generating the Sobel kernel");
    const RoiSize roi = roiOf(in), ksz{k, k};
    int32_t specSize = 0, bufSize = 0;
    checkStatus(oruiFilterSeparableGetSpecSize(ksz, oruType16s, 1, &specSize), "sizing the filter spec");
    checkStatus(oruiFilterSeparableGetBufferSize(roi, ksz, oruType8u, oruType16s, 1, &bufSize), "sizing the filter buffer");
    auto spec = block(specSize), buf = block(bufSize);
    auto* s = reinterpret_cast<SeparableFilterSpec*>(spec.data());
    checkStatus(oruiFilterSeparableInit_16s(row.data(), col.data(), ksz, 1, 0, oruType8u, 1, s), "building the filter");
    // Holds one signed 16-bit result per pixel, with a row stride of width*2 bytes, as passed to
    // the filter.
    std::vector<Oru16s> d(size_t(in.width) * in.height);
    progress("filtering");
    checkStatus(oruiFilterSeparable_8u16s_C1R(in.data.data(), in.step(), d.data(), in.width * 2, roi, border, value,
                                              s, buf.data()),
                "the Sobel filter");
    Image out(in.width, in.height, 1, 8);
    for (size_t i = 0; i < d.size(); ++i)
      out.data[i] = uint8_t(std::min(255.0, std::nearbyint(std::abs(double(d[i])) * scale)));
    saveOutput(a.positional[1], out);
  };
  return c;
}

}  // namespace

std::vector<Command> filterCommands() { return {gaussian(), sobel()}; }

}  // namespace oruapp
