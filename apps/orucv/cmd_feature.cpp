/*
 * Provides the edge and corner commands. runCanny and harrisPeaks follow one pattern: query a
 * buffer size, allocate it with block, then call the processing function, with checkStatus turning
 * any error into a ProcessingError. The canny and harris commands check their options before
 * loading the input, convert it to 8-bit gray, run the detector and save the result. harris also
 * draws its peaks as crosses on an RGB copy made by grayToRgb, and featureCommands returns both
 * commands.
 */
#include <algorithm>
#include <cstdio>

#include "cmd_util.hpp"

namespace oruapp {

// The buffer size depends on the ROI, kernel and mask, so the query uses the same values that the
// detector receives. The output is a new one-channel 8-bit image of the input's size.
Image runCanny(const Image& gray, int kernel, MaskSize mask, NormType norm, BorderType border, Oru8u value, float low,
               float high) {
  int32_t size = 0;
  checkStatus(oruiCannyBorderGetSize(roiOf(gray), kernel, mask, oruType8u, &size), "sizing the Canny buffer");
  auto buf = block(size);
  Image out(gray.width, gray.height, 1, 8);
  checkStatus(oruiCannyBorder_8u_C1R(gray.data.data(), gray.step(), out.data.data(), out.step(), roiOf(gray), kernel,
                                     mask, border, value, low, high, norm, buf.data()),
              "the Canny detector");
  return out;
}

namespace {

Command canny() {
  Command c;
  c.name = "canny";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "Canny edge map (255 on edges, 0 elsewhere) of a gray image";
  c.details = "Colour and 16-bit inputs are converted to 8-bit gray first.";
  c.options = {{"low", "T", "low hysteresis threshold on the gradient magnitude", "50"},
               {"high", "T", "high hysteresis threshold (at least --low)", "150"},
               {"kernel", "K", "derivative kernel: sobel or scharr (3x3 only)", "sobel"},
               {"mask", "N", "derivative aperture: 3 or 5", "3"},
               {"norm", "N", "gradient magnitude: l1 or l2", "l2"},
               borderOption("replicate|constant"), borderValueOption()};
  c.run = [](const Args& a) {
    // All options are parsed and checked before the input is read, so a bad option fails without
    // touching the file.
    const double low = a.number("low", 0, 1e9), high = a.number("high", 0, 1e9);
    if (high < low) throw UsageError("option --high must not be below --low.");
    // The kernel code passed on is 2 for sobel and 5 for scharr; the mask check below relies on 5
    // meaning scharr.
    const int kernel = a.choice("kernel", {"sobel", "scharr"}) == 0 ? 2 : 5;
    const MaskSize mask = a.choice("mask", {"3", "5"}) == 0 ? oruMaskSize3x3 : oruMaskSize5x5;
    if (kernel == 5 && mask == oruMaskSize5x5) throw UsageError("option --kernel scharr needs --mask 3.");
    const NormType norm = a.choice("norm", {"l1", "l2"}) == 0 ? oruNormL1 : oruNormL2;
    const BorderType border = parseBorder(a, {"replicate", "constant"});
    // Read for every border choice; the 0 to 255 range matches the 8-bit gray input.
    const Oru8u value = Oru8u(a.integer("border-value", 0, 255));
    const Image in = toGray8(loadInput(a.positional[0]));
    progress("detecting edges");
    saveOutput(a.positional[1], runCanny(in, kernel, mask, norm, border, value, float(low), float(high)));
  };
  return c;
}

}  // namespace

// Harris response of a gray image and its peaks; shared with the demo.
std::vector<Point> harrisPeaks(const Image& gray, int window, float k, float quality, int maxPeaks,
                               std::vector<Oru32f>* response) {
  const RoiSize roi = roiOf(gray);
  int32_t size = 0, peakSize = 0;
  checkStatus(oruiHarrisCornerGetBufferSize(roi, oruMaskSize3x3, uint32_t(window), oruType8u, 1, &size),
              "sizing the Harris buffer");
  auto buf = block(size);
  // The response map holds width x height floats with a row stride of width*4 bytes, which is why
  // every call reading r passes that stride.
  std::vector<Oru32f> r(size_t(gray.width) * gray.height);
  // The scale normalises the 8-bit Sobel derivatives (up to 4 x 255) so that k and the
  // threshold read as for unit-range images.
  const float scale = 1.0f / (4.0f * 255.0f);
  checkStatus(oruiHarrisCorner_8u32f_C1R(gray.data.data(), gray.step(), r.data(), gray.width * 4, roi, 2,
                                         oruMaskSize3x3, uint32_t(window), k, scale, oruBorderReplicate, 0,
                                         buf.data()),
              "the Harris response");
  checkStatus(oruiFindPeaks3x3GetBufferSize_32f_C1R(gray.width, &peakSize), "sizing the peak buffer");
  auto pbuf = block(peakSize);
  // Threshold relative to the strongest response; keep the strongest maxPeaks peaks.
  Oru32f lo = 0, hi = 0;
  checkStatus(oruiMinMaxIndx_32f_C1R(r.data(), gray.width * 4, roi, &lo, &hi, nullptr, nullptr), "the response range");
  // Room for 65536 peaks. The search writes at most capacity points and reports their number in
  // count, after which the vector is shrunk to that count.
  const int capacity = 1 << 16;
  std::vector<Point> peaks(capacity);
  int32_t count = 0;
  // border is 1 unless the image is narrower or shorter than 2 pixels, where it becomes 0 and the
  // search is skipped; for example, a 1x100 image yields no peaks.
  const int border = std::min({1, gray.width / 2, gray.height / 2});
  // A non-positive maximum response leaves count at 0, so a flat image gives no corners instead of
  // thresholding at a non-positive level.
  if (border >= 1 && hi > 0) {
    checkStatus(oruiFindPeaks3x3_32f_C1R(r.data(), gray.width * 4, roi, quality * hi, peaks.data(), capacity, &count,
                                         0, border, pbuf.data()),
                "the peak search");
  }
  peaks.resize(size_t(count));
  auto strength = [&](const Point& p) { return r[size_t(p.y) * gray.width + p.x]; };
  // Orders peaks by descending response. stable_sort keeps the search order among equal strengths,
  // so the truncation to maxPeaks gives the same result on every run.
  std::stable_sort(peaks.begin(), peaks.end(), [&](const Point& a, const Point& b) { return strength(a) > strength(b); });
  if (int(peaks.size()) > maxPeaks) peaks.resize(size_t(maxPeaks));
  // The response map is moved out only after sorting, because the strength lambda reads r.
  if (response) *response = std::move(r);
  return peaks;
}

// Draws a small cross of the given colour at each point of an RGB image.
void drawCrosses(Image& rgb, const std::vector<Point>& pts, const uint8_t colour[3]) {
  // Each cross spans 7 pixels along each axis through the point. Pixels outside the image are
  // skipped, so points near an edge get partial crosses. rgb must have 3 channels of 8 bits.
  for (const Point& p : pts)
    for (int d = -3; d <= 3; ++d)
      for (auto [x, y] : {std::pair{p.x + d, p.y}, std::pair{p.x, p.y + d}})
        if (x >= 0 && y >= 0 && x < rgb.width && y < rgb.height)
          for (int c = 0; c < 3; ++c) rgb.data[(size_t(y) * rgb.width + x) * 3 + c] = colour[c];
}

Image grayToRgb(const Image& gray) {
  Image rgb(gray.width, gray.height, 3, 8);
  // Copies each gray byte into all three channels; the input must be 8-bit one-channel so that
  // data.size() equals the pixel count.
  for (size_t i = 0; i < gray.data.size(); ++i) rgb.data[3 * i] = rgb.data[3 * i + 1] = rgb.data[3 * i + 2] = gray.data[i];
  return rgb;
}

namespace {

Command harris() {
  Command c;
  c.name = "harris";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "Harris corners drawn as red crosses on the picture";
  c.details =
      "Computes the Harris response (3x3 Sobel derivatives, products averaged over a window)\n"
      "of the 8-bit gray picture (colour and 16-bit inputs are converted first), keeps the\n"
      "3x3 local maxima above the quality level, prints their count and draws them.";
  c.options = {{"window", "N", "averaging window of the derivative products", "5"},
               {"k", "K", "Harris sensitivity", "0.04"},
               {"quality", "Q", "minimum response as a fraction of the strongest", "0.01"},
               {"max", "N", "keep at most the N strongest corners", "200"}};
  c.run = [](const Args& a) {
    const int window = int(a.integer("window", 1, 31));
    const float k = float(a.number("k", 0, 0.25)), q = float(a.number("quality", 0, 1));
    const int maxPeaks = int(a.integer("max", 1, 1000000));
    const Image gray = toGray8(loadInput(a.positional[0]));
    progress("finding corners");
    // nullptr discards the response map; only the sorted and truncated peak list is needed here.
    const auto peaks = harrisPeaks(gray, window, k, q, maxPeaks, nullptr);
    // The printed count is taken after truncation to --max, so it never exceeds that option.
    std::printf("%zu corners\n", peaks.size());
    Image out = grayToRgb(gray);
    const uint8_t red[3] = {255, 0, 0};
    drawCrosses(out, peaks, red);
    saveOutput(a.positional[1], out);
  };
  return c;
}

}  // namespace

// Returns the two commands, canny first, for registration.
std::vector<Command> featureCommands() { return {canny(), harris()}; }

}  // namespace oruapp
