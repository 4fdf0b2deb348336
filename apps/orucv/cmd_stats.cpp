/*
 * Provides two report commands. stats loads a picture and builds an all-ones mask with one byte
 * per pixel. For each channel it chooses the 16-bit gray, 8-bit gray or 8-bit three-channel
 * library entries and sends them through channelStats, which writes one line of the report. The
 * report goes to standard output or to a file. normsOf and normsOfC3 capture the mask by
 * reference, so the mask vector must outlive the functions they return. integral converts the
 * input to 8-bit gray, builds sum and squared-sum integral tables, and writes the mean or standard
 * deviation of each window as an 8-bit picture.
 */
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "cmd_util.hpp"

namespace oruapp {
namespace {

// Mean, standard deviation, extrema with positions and the three norms of one channel.
template <class T>
using NormFn = std::function<OruStatus(const T*, int, RoiSize, int, Oru64f*)>;

// Wraps the Inf, L1 and L2 masked entries, in that order, into one NormFn signature. The wrapper
// drops the channel argument and passes the captured mask pointer and its row step.
template <class T, class M>
std::vector<NormFn<T>> normsOf(const std::vector<Oru8u>& mask, int maskStep, M inf, M l1, M l2) {
  std::vector<NormFn<T>> v;
  for (M f : {inf, l1, l2})
    v.push_back([&mask, maskStep, f](const T* p, int s, RoiSize r, int, Oru64f* out) {
      return f(p, s, mask.data(), maskStep, r, out);
    });
  return v;
}
template <class M>
std::vector<NormFn<Oru8u>> normsOfC3(const std::vector<Oru8u>& mask, int maskStep, M inf, M l1, M l2) {
  std::vector<NormFn<Oru8u>> v;
  for (M f : {inf, l1, l2})
    v.push_back([&mask, maskStep, f](const Oru8u* p, int s, RoiSize r, int coi, Oru64f* out) {
      return f(p, s, mask.data(), maskStep, r, coi, out);
    });
  return v;
}

template <class T, class MeanStd, class MinMax>
void channelStats(std::ostream& o, const Image& img, int coi, MeanStd meanStd, MinMax minMax,
                  const std::vector<NormFn<T>>& norms) {
  const T* p = img.ptr<T>();
  const RoiSize roi = roiOf(img);
  // n[k] follows the order of the norms vector (n[0] Inf, n[1] L1, n[2] L2), which is why the
  // format prints n[1], n[2], n[0].
  double mean = 0, sd = 0, n[3] = {0, 0, 0};
  float lo = 0, hi = 0;
  Point ilo{}, ihi{};
  checkStatus(meanStd(p, img.step(), roi, coi, &mean, &sd), "the mean and standard deviation");
  checkStatus(minMax(p, img.step(), roi, coi, &lo, &hi, &ilo, &ihi), "the extrema search");
  for (int k = 0; k < 3; ++k) checkStatus(norms[k](p, img.step(), roi, coi, &n[k]), "a norm");
  char line[512];
  std::snprintf(line, sizeof line,
                "mean %.6f  stddev %.6f  min %g at (%d,%d)  max %g at (%d,%d)  L1 %.0f  L2 %.3f  Inf %.0f\n", mean,
                sd, double(lo), ilo.x, ilo.y, double(hi), ihi.x, ihi.y, n[1], n[2], n[0]);
  o << line;
}

Command stats() {
  Command c;
  c.name = "stats";
  c.usage = "INPUT OUTPUT";
  c.summary = "print mean, standard deviation, extrema and norms per channel";
  c.details = "OUTPUT is a text file for the report, or - for standard output.";
  c.run = [](const Args& a) {
    const Image img = loadInput(a.positional[0]);
    // The mask is packed at width*height bytes, hence the mask step img.width below. It lives for
    // the whole run, so it outlives every norm function that references it.
    const std::vector<Oru8u> all(size_t(img.width) * img.height, 1);
    std::ostringstream o;
    o << a.positional[0] << ": " << img.describe() << "\n";
    for (int ch = 0; ch < img.channels; ++ch) {
      if (img.channels > 1) o << "channel " << ch << ": ";
      // The readers refuse 16-bit colour, so this branch and the next each run once with coi 0,
      // which their lambdas ignore. Three-channel pictures take the last branch with coi ch + 1,
      // so channel 0 is coi 1.
      if (img.depth == 16) {
        // The norms are masked entries; an all-ones mask selects every pixel.
        auto norms = normsOf<Oru16u>(all, img.width, oruiNorm_Inf_16u_C1MR, oruiNorm_L1_16u_C1MR, oruiNorm_L2_16u_C1MR);
        channelStats<Oru16u>(
            o, img, 0,
            [](const Oru16u* p, int s, RoiSize r, int, Oru64f* m, Oru64f* d) { return oruiMean_StdDev_16u_C1R(p, s, r, m, d); },
            [](const Oru16u* p, int s, RoiSize r, int, Oru32f* l, Oru32f* h, Point* il, Point* ih) {
              return oruiMinMaxIndx_16u_C1R(p, s, r, l, h, il, ih);
            },
            norms);
      } else if (img.channels == 1) {
        auto norms = normsOf<Oru8u>(all, img.width, oruiNorm_Inf_8u_C1MR, oruiNorm_L1_8u_C1MR, oruiNorm_L2_8u_C1MR);
        channelStats<Oru8u>(
            o, img, 0,
            [](const Oru8u* p, int s, RoiSize r, int, Oru64f* m, Oru64f* d) { return oruiMean_StdDev_8u_C1R(p, s, r, m, d); },
            [](const Oru8u* p, int s, RoiSize r, int, Oru32f* l, Oru32f* h, Point* il, Point* ih) {
              return oruiMinMaxIndx_8u_C1R(p, s, r, l, h, il, ih);
            },
            norms);
      } else {
        auto norms = normsOfC3(all, img.width, oruiNorm_Inf_8u_C3CMR, oruiNorm_L1_8u_C3CMR, oruiNorm_L2_8u_C3CMR);
        channelStats<Oru8u>(o, img, ch + 1, oruiMean_StdDev_8u_C3CR, oruiMinMaxIndx_8u_C3CR, norms);
      }
    }
    // Any name other than "-" is written to NAME.tmp, flushed, then renamed over NAME, so the
    // target changes only after the whole report is written. The temporary is removed if the
    // rename fails.
    if (a.positional[1] == "-") {
      std::fputs(o.str().c_str(), stdout);
    } else {
      const std::string tmp = a.positional[1] + ".tmp";
      {
        std::ofstream f(tmp);
        f << o.str();
        if (!f.flush()) throw ProcessingError("cannot write '" + a.positional[1] + "'.");
      }
      if (std::rename(tmp.c_str(), a.positional[1].c_str()) != 0) {
        std::remove(tmp.c_str());
        throw ProcessingError("cannot write '" + a.positional[1] + "'.");
      }
    }
  };
  return c;
}

Command integral() {
  Command c;
  c.name = "integral";
  c.usage = "INPUT OUTPUT [options]";
  c.summary = "local mean or standard deviation over a window, through integral images";
  c.details =
      "Computes the integral and squared integral images of an 8-bit gray picture (colour\n"
      "and 16-bit inputs are converted first) and writes, for every position where the\n"
      "N x N window fits, the window's mean or standard deviation rounded to 8 bits. The\n"
      "output is (W - N + 1) x (H - N + 1).";
  c.options = {{"window", "N", "window size", "15"}, {"measure", "M", "mean or stddev", "stddev"}};
  c.run = [](const Args& a) {
    const Image in = toGray8(loadInput(a.positional[0]));
    // The window is requested within 1 and the smaller side, which keeps both output sides at
    // least 1.
    const int n = int(a.integer("window", 1, std::min(in.width, in.height)));
    const bool sd = a.choice("measure", {"mean", "stddev"}) == 1;
    // The integral tables have one more row and column than the picture. The steps passed below
    // are in bytes: 4 per Oru32s entry and 8 per Oru64f entry.
    const int iw = in.width + 1, ih = in.height + 1;
    std::vector<Oru32s> sum(size_t(iw) * ih);
    std::vector<Oru64f> sqr(size_t(iw) * ih);
    progress("integrating");
    checkStatus(oruiSqrIntegral_8u32s64f_C1R(in.data.data(), in.step(), sum.data(), iw * 4, sqr.data(), iw * 8,
                                             roiOf(in), 0, 0.0),
                "the integral images");
    // For example, a 100x80 input with n 15 gives 86x66, one output pixel per window position.
    const RoiSize out{in.width - n + 1, in.height - n + 1};
    Image res(out.width, out.height, 1, 8);
    if (sd) {
      std::vector<Oru32f> dev(size_t(out.width) * out.height);
      checkStatus(oruiRectStdDev_32s32f_C1R(sum.data(), iw * 4, sqr.data(), iw * 8, dev.data(), out.width * 4, out,
                                            Rect{0, 0, n, n}),
                  "the window standard deviation");
      for (size_t i = 0; i < dev.size(); ++i) res.data[i] = uint8_t(std::min(255.0f, std::nearbyint(dev[i])));
    } else {
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
          // at(x,y) reads the summed-table entry at (x,y), widened to 64 bits before the four
          // terms are combined.
          const auto at = [&](int xx, int yy) { return int64_t(sum[size_t(yy) * iw + xx]); };
          // The window sum comes from four corners. For n 3 at (0,0) it is at(3,3) - at(0,3) -
          // at(3,0) + at(0,0).
          const int64_t s = at(x + n, y + n) - at(x, y + n) - at(x + n, y) + at(x, y);
          // The window sum divided by n*n is at most 255, since every pixel is, so the rounded
          // mean fits a byte.
          res.data[size_t(y) * out.width + x] = uint8_t(std::nearbyint(double(s) / (double(n) * n)));
        }
    }
    saveOutput(a.positional[1], res);
  };
  return c;
}

}  // namespace

std::vector<Command> statsCommands() { return {stats(), integral()}; }

}  // namespace oruapp
