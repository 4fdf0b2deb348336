/*
 * Provides the floodfill and labels commands plus helpers used elsewhere. floodfill edits the
 * loaded image in place, picking among plain, range and gradient library functions by mode,
 * connectivity and pixel format. It then reports the filled area and bounding rectangle. labels
 * thresholds an 8-bit gray copy into a 0/255 marker image, and runLabels numbers its connected
 * components into a 32-bit label map. The map is written as colours through labelImage and
 * labelColour, or as 16-bit label numbers.
 */
#include <cstdio>

#include "cmd_util.hpp"

namespace oruapp {
namespace {

Command floodfill() {
  Command c;
  c.name = "floodfill";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "fill the region connected to a seed pixel with a new value";
  c.details =
      "Modes: 'plain' fills the pixels equal to the seed value; 'range' fills pixels within\n"
      "[seed - low, seed + high]; 'grad' fills pixels within [neighbour - low, neighbour + high]\n"
      "of an already filled neighbour. Works on 8-bit gray and RGB and 16-bit gray images.\n"
      "Prints the filled area and bounding rectangle.";
  c.options = {{"seed", "X,Y", "seed pixel (required)", ""},
               {"value", "V", "new value (all channels)", "255"},
               {"mode", "M", "plain, range or grad", "plain"},
               {"low", "D", "lower tolerance of range and grad fills", "0"},
               {"high", "D", "upper tolerance of range and grad fills", "0"},
               {"connectivity", "N", "4 or 8", "4"}};
  c.run = [](const Args& a) {
    // The seed has an empty default, so empty text means it was not given. This check runs before
    // point(), which would otherwise report a malformed value.
    if (a.text("seed").empty()) throw UsageError("option --seed X,Y is required.");
    const int mode = a.choice("mode", {"plain", "range", "grad"});
    const bool eight = a.choice("connectivity", {"4", "8"}) == 1;
    Image img = loadInput(a.positional[0]);
    // The seed can only be checked after loading, because its bounds are the image size.
    const auto [sx, sy] = a.point("seed", img.width, img.height);
    const long maxv = img.depth == 16 ? 65535 : 255;
    // All three share the depth-dependent maximum, so a 16-bit image accepts tolerances up to
    // 65535.
    const long value = a.integer("value", 0, maxv), lo = a.integer("low", 0, maxv), hi = a.integer("high", 0, maxv);
    const RoiSize roi = roiOf(img);
    int32_t size = 0;
    // The gradient mode has its own buffer-size query; plain and range share the other one.
    checkStatus(mode == 2 ? oruiFloodFillGetSize_Grad(roi, &size) : oruiFloodFillGetSize(roi, &size),
                "sizing the flood-fill buffer");
    auto buf = block(size);
    // Starts zeroed; the fill writes the component's area and bounding rectangle into it.
    FloodFillComponent r{};
    const Point seed{sx, sy};
    OruStatus s = oruStatusOk;
    progress("filling");
    // Gray formats pass value and tolerances as scalars and RGB as three-element arrays, with the
    // same number for every channel; mode then selects the plain, range or gradient call.
    switch (formatOf(img)) {
      case Format::Gray8: {
        Oru8u* p = img.data.data();
        const Oru8u v = Oru8u(value), l = Oru8u(lo), h = Oru8u(hi);
        if (mode == 0) s = (eight ? oruiFloodFill_8Con_8u_C1IR : oruiFloodFill_4Con_8u_C1IR)(p, img.step(), roi, seed, v, &r, buf.data());
        if (mode == 1) s = (eight ? oruiFloodFill_Range8Con_8u_C1IR : oruiFloodFill_Range4Con_8u_C1IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        if (mode == 2) s = (eight ? oruiFloodFill_Grad8Con_8u_C1IR : oruiFloodFill_Grad4Con_8u_C1IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        break;
      }
      case Format::Rgb8: {
        Oru8u* p = img.data.data();
        const Oru8u v[3] = {Oru8u(value), Oru8u(value), Oru8u(value)};
        const Oru8u l[3] = {Oru8u(lo), Oru8u(lo), Oru8u(lo)}, h[3] = {Oru8u(hi), Oru8u(hi), Oru8u(hi)};
        if (mode == 0) s = (eight ? oruiFloodFill_8Con_8u_C3IR : oruiFloodFill_4Con_8u_C3IR)(p, img.step(), roi, seed, v, &r, buf.data());
        if (mode == 1) s = (eight ? oruiFloodFill_Range8Con_8u_C3IR : oruiFloodFill_Range4Con_8u_C3IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        if (mode == 2) s = (eight ? oruiFloodFill_Grad8Con_8u_C3IR : oruiFloodFill_Grad4Con_8u_C3IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        break;
      }
      case Format::Gray16: {
        Oru16u* p = img.ptr<Oru16u>();
        const Oru16u v = Oru16u(value), l = Oru16u(lo), h = Oru16u(hi);
        if (mode == 0) s = (eight ? oruiFloodFill_8Con_16u_C1IR : oruiFloodFill_4Con_16u_C1IR)(p, img.step(), roi, seed, v, &r, buf.data());
        if (mode == 1) s = (eight ? oruiFloodFill_Range8Con_16u_C1IR : oruiFloodFill_Range4Con_16u_C1IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        if (mode == 2) s = (eight ? oruiFloodFill_Grad8Con_16u_C1IR : oruiFloodFill_Grad4Con_16u_C1IR)(p, img.step(), roi, seed, v, l, h, &r, buf.data());
        break;
      }
    }
    // Checked once after the switch, so every format and mode shares the same error message.
    checkStatus(s, "the flood fill");
    std::printf("filled %.0f pixels in the rectangle x=%d y=%d width=%d height=%d\n", r.area, r.rect.x, r.rect.y,
                r.rect.width, r.rect.height);
    saveOutput(a.positional[1], img);
  };
  return c;
}

}  // namespace

// A distinct, stable colour per label (0 stays black).
void labelColour(int32_t label, uint8_t* rgb) {
  // Label 0 stays black. Other labels are multiplied by a fixed constant, and three bytes of the
  // product pick the channels, each in 64..255. Every nonzero label is thus visibly brighter than
  // the background and always gets the same colour.
  if (label == 0) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  uint32_t h = uint32_t(label) * 2654435761u;
  rgb[0] = uint8_t(64 + (h >> 24) % 192);
  rgb[1] = uint8_t(64 + (h >> 16) % 192);
  rgb[2] = uint8_t(64 + (h >> 8) % 192);
}

std::vector<Oru32s> runLabels(const Image& marker, int32_t norm, int32_t* count) {
  const RoiSize roi = roiOf(marker);
  int32_t size = 0;
  checkStatus(oruiLabelMarkersGetBufferSize_8u32s_C1R(roi, &size), "sizing the labeling buffer");
  auto buf = block(size);
  std::vector<Oru32s> lab(size_t(marker.width) * marker.height);
  // The label map has a row stride of width*4 bytes; norm selects the connectivity and count
  // receives the number of components found.
  checkStatus(oruiLabelMarkers_8u32s_C1R(marker.data.data(), marker.step(), lab.data(), marker.width * 4, roi, 1,
                                         0x7ffffffe, norm, count, buf.data()),
              "the marker labeling");
  return lab;
}

// Writes three bytes per label; lab must hold width x height entries in row order.
Image labelImage(const std::vector<Oru32s>& lab, int width, int height) {
  Image out(width, height, 3, 8);
  for (size_t i = 0; i < lab.size(); ++i) labelColour(lab[i], out.data.data() + 3 * i);
  return out;
}

namespace {

Command labels() {
  Command c;
  c.name = "labels";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "label the connected components of the pixels above a threshold";
  c.details =
      "Colour and 16-bit inputs are converted to 8-bit gray first. The output is an RGB\n"
      "image with one colour per component, or with --values a 16-bit gray image of the\n"
      "label numbers (1, 2, ... in raster order of the components' first pixels).\n"
      "Prints the number of components.";
  c.options = {{"threshold", "T", "marker pixels are those above T", "127"},
               {"connectivity", "N", "4 or 8", "8"},
               {"values", "", "write label numbers as 16-bit gray instead of colours", ""}};
  c.run = [](const Args& a) {
    // The limit of 254 lets at least value 255 be a marker. Pixels strictly above t become 255, so
    // t=127 keeps 128..255.
    const long t = a.integer("threshold", 0, 254);
    // The index doubles as the library norm code ('8' gives 0, '4' gives 1), so this word order
    // must not change.
    const int32_t norm = a.choice("connectivity", {"8", "4"});  // 0: infinity norm (8), 1: L1 (4)
    const Image in = toGray8(loadInput(a.positional[0]));
    Image marker(in.width, in.height, 1, 8);
    for (size_t i = 0; i < in.data.size(); ++i) marker.data[i] = in.data[i] > t ? 255 : 0;
    int32_t count = 0;
    progress("labeling");
    const std::vector<Oru32s> lab = runLabels(marker, norm, &count);
    std::printf("%d components\n", count);
    if (a.flag("values")) {
      // Label numbers are stored in 16 bits, so more than 65535 components cannot be written; the
      // count has already been printed when this check runs.
      if (count > 65535) throw ProcessingError("there are " + std::to_string(count) + " components, too many for --values.");
      Image out(in.width, in.height, 1, 16);
      for (size_t i = 0; i < lab.size(); ++i) out.ptr<uint16_t>()[i] = uint16_t(lab[i]);
      saveOutput(a.positional[1], out);
    } else {
      saveOutput(a.positional[1], labelImage(lab, in.width, in.height));
    }
  };
  return c;
}

}  // namespace

std::vector<Command> segmentCommands() { return {floodfill(), labels()}; }

}  // namespace oruapp
