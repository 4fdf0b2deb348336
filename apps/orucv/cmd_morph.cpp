/*
 * Implements erosion, dilation, opening, closing, top-hat and gradient. element builds a flat 0/1
 * structuring element, and MorphEntries gathers one pixel format's library functions into a table.
 * morph uses such a table to size, initialise and run either the basic erode/dilate path or the
 * advanced path for the other operations. runMorph picks the table and border-value type from the
 * image format. morphCommand builds one command per operation that parses the shape, size and
 * border before loading the input.
 */
#include <cmath>

#include "cmd_util.hpp"

namespace oruapp {
namespace {

using Op = MorphOp;

// Flat structuring element: rectangle, cross or ellipse inscribed in width x height.
std::vector<Oru8u> element(int shape, int w, int h) {
  std::vector<Oru8u> m(size_t(w) * h, 0);
  // Shape 0 is a full rectangle, 1 a cross through the middle row and column, 2 an ellipse. For
  // the ellipse, offsets are divided by half the size: with w=5, cx=2 and x=0 gives dx=-0.8. The
  // epsilon keeps points exactly on the boundary inside.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool on = true;
      // For even sizes the cross runs through column w/2, right of the geometric centre; w=4 gives
      // column 2 while cx is 1.5.
      if (shape == 1) on = x == w / 2 || y == h / 2;
      if (shape == 2) {
        const double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
        on = dx * dx + dy * dy <= 1.0 + 1e-9;
      }
      m[size_t(y) * w + x] = on ? 1 : 0;
    }
  return m;
}

// The entries of one pixel format, in one place so each command is a table lookup.
template <class T, class V>
struct MorphEntries {
  OruStatus (*borderGetSize)(RoiSize, RoiSize, int32_t*, int32_t*);
  OruStatus (*borderInit)(RoiSize, const Oru8u*, RoiSize, MorphBorderSpec*, Oru8u*);
  OruStatus (*erode)(const T*, int32_t, T*, int32_t, RoiSize, BorderType, V, const MorphBorderSpec*, Oru8u*);
  OruStatus (*dilate)(const T*, int32_t, T*, int32_t, RoiSize, BorderType, V, const MorphBorderSpec*, Oru8u*);
  OruStatus (*advGetSize)(RoiSize, RoiSize, int32_t*, int32_t*);
  OruStatus (*advInit)(RoiSize, const Oru8u*, RoiSize, MorphAdvSpec*, Oru8u*);
  // adv is indexed by op minus Op::Open, so its entries must stay in open, close, tophat, gradient
  // order, matching MorphOp from Open onward.
  OruStatus (*adv[4])(const T*, int32_t, T*, int32_t, RoiSize, BorderType, V, const MorphAdvSpec*, Oru8u*);
};

const MorphEntries<Oru8u, Oru8u> k8uC1 = {
    oruiMorphologyBorderGetSize_8u_C1R, oruiMorphologyBorderInit_8u_C1R, oruiErodeBorder_8u_C1R,
    oruiDilateBorder_8u_C1R, oruiMorphAdvGetSize_8u_C1R, oruiMorphAdvInit_8u_C1R,
    {oruiMorphOpenBorder_8u_C1R, oruiMorphCloseBorder_8u_C1R, oruiMorphTophatBorder_8u_C1R,
     oruiMorphGradientBorder_8u_C1R}};
// The three-channel table takes the border value as a pointer to per-channel values, not as a
// scalar.
const MorphEntries<Oru8u, const Oru8u*> k8uC3 = {
    oruiMorphologyBorderGetSize_8u_C3R, oruiMorphologyBorderInit_8u_C3R, oruiErodeBorder_8u_C3R,
    oruiDilateBorder_8u_C3R, oruiMorphAdvGetSize_8u_C3R, oruiMorphAdvInit_8u_C3R,
    {oruiMorphOpenBorder_8u_C3R, oruiMorphCloseBorder_8u_C3R, oruiMorphTophatBorder_8u_C3R,
     oruiMorphGradientBorder_8u_C3R}};
const MorphEntries<Oru16u, Oru16u> k16uC1 = {
    oruiMorphologyBorderGetSize_16u_C1R, oruiMorphologyBorderInit_16u_C1R, oruiErodeBorder_16u_C1R,
    oruiDilateBorder_16u_C1R, oruiMorphAdvGetSize_16u_C1R, oruiMorphAdvInit_16u_C1R,
    {oruiMorphOpenBorder_16u_C1R, oruiMorphCloseBorder_16u_C1R, oruiMorphTophatBorder_16u_C1R,
     oruiMorphGradientBorder_16u_C1R}};

template <class T, class V>
Image morph(const MorphEntries<T, V>& e, Op op, const Image& in, const std::vector<Oru8u>& mask, RoiSize msize,
            BorderType border, V value) {
  const RoiSize roi = roiOf(in);
  Image out(in.width, in.height, in.channels, in.depth);
  int32_t specSize = 0, bufSize = 0;
  // Erode and dilate use the border spec; every other operation uses the advanced spec. In both
  // branches spec and buf stay alive through the processing call that receives them after init.
  if (op == Op::Erode || op == Op::Dilate) {
    checkStatus(e.borderGetSize(roi, msize, &specSize, &bufSize), "sizing the morphology spec");
    auto spec = block(specSize), buf = block(bufSize);
    auto* s = reinterpret_cast<MorphBorderSpec*>(spec.data());
    checkStatus(e.borderInit(roi, mask.data(), msize, s, buf.data()), "building the structuring element");
    checkStatus((op == Op::Erode ? e.erode : e.dilate)(in.ptr<T>(), in.step(), out.ptr<T>(), out.step(), roi, border,
                                                       value, s, buf.data()),
                op == Op::Erode ? "the erosion" : "the dilation");
  } else {
    checkStatus(e.advGetSize(roi, msize, &specSize, &bufSize), "sizing the morphology spec");
    auto spec = block(specSize), buf = block(bufSize);
    auto* s = reinterpret_cast<MorphAdvSpec*>(spec.data());
    checkStatus(e.advInit(roi, mask.data(), msize, s, buf.data()), "building the structuring element");
    checkStatus(e.adv[int(op) - int(Op::Open)](in.ptr<T>(), in.step(), out.ptr<T>(), out.step(), roi, border, value, s,
                                               buf.data()),
                "the morphological operation");
  }
  return out;
}

}  // namespace

Image runMorph(MorphOp op, const Image& in, int shape, int w, int h, BorderType border, long value) {
  // The value is narrowed to the pixel type without further checks; the command bounds it by depth
  // to 0..255 or 0..65535 beforehand.
  const auto mask = element(shape, w, h);
  const RoiSize msize{w, h};
  switch (formatOf(in)) {
    case Format::Gray8: return morph(k8uC1, op, in, mask, msize, border, Oru8u(value));
    case Format::Rgb8: {
      // The per-channel array is a local that lives until morph returns, and it gives all three
      // channels the same value.
      const Oru8u v[3] = {Oru8u(value), Oru8u(value), Oru8u(value)};
      return morph(k8uC3, op, in, mask, msize, border, static_cast<const Oru8u*>(v));
    }
    default: return morph(k16uC1, op, in, mask, msize, border, Oru16u(value));
  }
}

namespace {

Command morphCommand(const std::string& name, Op op, const std::string& summary) {
  Command c;
  c.name = name;
  c.usage = "INPUT OUTPUT [options]";
  c.summary = summary;
  c.details =
      "Works on 8-bit gray and RGB and on 16-bit gray images with a flat structuring element\n"
      "anchored at its centre. Border 'neutral' takes the value that cannot change the result.";
  c.options = {{"shape", "S", "structuring element: rect, cross or ellipse", "rect"},
               {"size", "WxH", "element width and height (or one number for a square)", "3"},
               borderOption("replicate|mirror|constant|neutral"), borderValueOption()};
  // op is captured by value, so each of the six commands keeps its own operation.
  c.run = [op](const Args& a) {
    const int shape = a.choice("shape", {"rect", "cross", "ellipse"});
    int w = 0, h = 0;
    char tail = 0;
    const std::string sz = a.text("size");
    // sscanf returns 1 for 'N', which is taken as a square, 2 for 'WxH', and 3 when characters
    // follow, as in '5x3a', which is rejected.
    const int n = std::sscanf(sz.c_str(), "%dx%d%c", &w, &h, &tail);
    if (n == 1) h = w;
    if ((n != 1 && n != 2) || w < 1 || h < 1 || w > 255 || h > 255)
      throw UsageError("option --size must be N or WxH with sides from 1 to 255, not '" + sz + "'.");
    const std::vector<std::string> words = {"replicate", "mirror", "constant", "neutral"};
    const int bw = a.choice("border", words);
    const BorderType border = bw == 0 ? oruBorderReplicate : bw == 1 ? oruBorderMirror
                              : bw == 2 ? oruBorderConstant : oruBorderNeutral;
    if (op == Op::Gradient && border == oruBorderNeutral)
      throw UsageError("option --border neutral is not available for the gradient.");
    const Image in = loadInput(a.positional[0]);
    // Read after loading so that the upper bound follows the image depth.
    const long value = a.integer("border-value", 0, in.depth == 16 ? 65535 : 255);
    progress("applying the structuring element");
    saveOutput(a.positional[1], runMorph(op, in, shape, w, h, border, value));
  };
  return c;
}

}  // namespace

std::vector<Command> morphCommands() {
  // All six commands share morphCommand and differ only in name, operation and summary.
  return {morphCommand("erode", Op::Erode, "erosion: minimum under a structuring element"),
          morphCommand("dilate", Op::Dilate, "dilation: maximum under a structuring element"),
          morphCommand("open", Op::Open, "opening: erosion, then dilation"),
          morphCommand("close", Op::Close, "closing: dilation, then erosion"),
          morphCommand("tophat", Op::Tophat, "top-hat: the image minus its opening"),
          morphCommand("gradient", Op::Gradient, "morphological gradient: dilation minus erosion")};
}

}  // namespace oruapp
