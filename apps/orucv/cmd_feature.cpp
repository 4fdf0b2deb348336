#include "cmd_util.hpp"

namespace oruapp {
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
    const double low = a.number("low", 0, 1e9), high = a.number("high", 0, 1e9);
    if (high < low) throw UsageError("option --high must not be below --low.");
    const int kernel = a.choice("kernel", {"sobel", "scharr"}) == 0 ? 2 : 5;
    const MaskSize mask = a.choice("mask", {"3", "5"}) == 0 ? oruMaskSize3x3 : oruMaskSize5x5;
    if (kernel == 5 && mask == oruMaskSize5x5) throw UsageError("option --kernel scharr needs --mask 3.");
    const NormType norm = a.choice("norm", {"l1", "l2"}) == 0 ? oruNormL1 : oruNormL2;
    const BorderType border = parseBorder(a, {"replicate", "constant"});
    const Oru8u value = Oru8u(a.integer("border-value", 0, 255));
    const Image in = toGray8(loadInput(a.positional[0]));
    int32_t size = 0;
    checkStatus(oruiCannyBorderGetSize(roiOf(in), kernel, mask, oruType8u, &size), "sizing the Canny buffer");
    auto buf = block(size);
    Image out(in.width, in.height, 1, 8);
    progress("detecting edges");
    checkStatus(oruiCannyBorder_8u_C1R(in.data.data(), in.step(), out.data.data(), out.step(), roiOf(in), kernel,
                                       mask, border, value, float(low), float(high), norm, buf.data()),
                "the Canny detector");
    saveOutput(a.positional[1], out);
  };
  return c;
}

}  // namespace

std::vector<Command> featureCommands() { return {canny()}; }

}  // namespace oruapp
