// orucv demo: a small vision pipeline through the public API, every stage written as a
// PNG, a contact sheet of all stages, and a timing table (beside OpenCV when built with it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "cmd_util.hpp"

#ifdef ORUCV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace oruapp {

// The PNG bytes built into the tool, decoded when no --input is given.
extern const uint8_t kDefaultImagePng[];
extern const size_t kDefaultImagePngSize;

namespace {

// Best of a few runs, in milliseconds: single runs of sub-millisecond stages are noisy.
// Both libraries are timed for a complete call from scratch (objects, buffers and the
// output allocated inside the timed region), as an application making one call would.
double bestMs(const std::function<void()>& fn, int runs = 20) {
  // Starting very high lets the first run set the minimum.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

// One pipeline result, kept for the contact sheet, the stage files and the timing table. cvMs
// stays -1 when there is no OpenCV time, and the table prints "-" for it.
struct Stage {
  std::string name, file;
  Image image;
  double ms = 0, cvMs = -1;
};

// Area-averaged downscale (or nearest upscale) of an RGB or gray image to `w` x `h`, as RGB.
Image thumbnail(const Image& src, int w, int h) {
  Image out(w, h, 3, 8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each output pixel averages a source span of at least one pixel. For a 512 source scaled to
      // 256, x 0 covers 0..2. For a 100 source scaled to 256, x 1 gets x0 0 and x1 1, which is
      // nearest upscaling.
      const int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      const int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
      for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx)
            sum += src.data[(size_t(yy) * src.width + xx) * src.channels + (src.channels == 3 ? c : 0)];
        // Adding half the area before dividing rounds the average to nearest.
        out.data[(size_t(y) * w + x) * 3 + c] = uint8_t((sum + (x1 - x0) * (y1 - y0) / 2) / ((x1 - x0) * (y1 - y0)));
      }
    }
  return out;
}

// Stages side by side, four per row, on a dark background.
Image contactSheet(const std::vector<Stage>& stages, int cell) {
  const int cols = 4, gap = 8;
  const int rows = int((stages.size() + cols - 1) / cols);
  // The thumbnail height follows the first stage's aspect ratio and is used for every cell. For a
  // 512x384 picture with cell 256 it is 192.
  const int th = std::max(1, cell * stages[0].image.height / stages[0].image.width);
  // With 7 stages, four columns and gap 8, the sheet is 4*(256+8)+8 = 1064 wide and 2*(192+8)+8 =
  // 408 high.
  Image sheet(cols * (cell + gap) + gap, rows * (th + gap) + gap, 3, 8);
  std::fill(sheet.data.begin(), sheet.data.end(), uint8_t(32));
  for (size_t i = 0; i < stages.size(); ++i) {
    const Image t = thumbnail(stages[i].image, cell, th);
    // Stage i goes to column i % 4 and row i / 4, each cell offset by the gap.
    const int ox = gap + int(i % cols) * (cell + gap), oy = gap + int(i / cols) * (th + gap);
    for (int y = 0; y < th; ++y)
      std::copy_n(t.data.data() + size_t(y) * cell * 3, size_t(cell) * 3,
                  sheet.data.data() + (size_t(oy + y) * sheet.width + ox) * 3);
  }
  return sheet;
}

void runDemo(const Args& a) {
  Image input;
  std::string source = "the built-in picture (data/camera.png)";
  // An empty --input selects the built-in picture, whose bytes are decoded under the name
  // "built-in picture".
  if (a.text("input").empty()) {
    input = decodePng(kDefaultImagePng, kDefaultImagePngSize, "built-in picture");
  } else {
    source = a.text("input");
    input = readImage(source);
  }
  const Image gray = toGray8(input);
  const std::filesystem::path dir = a.text("output");
  std::error_code ec;
  // The error_code overload reports a failure through ec instead of throwing, so the message below
  // can name the folder.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw ProcessingError("cannot create the output folder '" + dir.string() + "': " + ec.message() + ".");
  std::printf("orucv demo on %s, %dx%d\n", source.c_str(), gray.width, gray.height);

  std::vector<Stage> stages;
  // total counts the seven stages plus the final writing step, matching the "[8/8]" progress
  // message near the end.
  const int total = 8;
  auto add = [&](const std::string& name, const std::string& file, Image img, double ms, double cvMs) {
    char step[32];
    std::snprintf(step, sizeof step, "[%zu/%d] ", stages.size() + 1, total);
    progress(step + name);
    stages.push_back({name, file, std::move(img), ms, cvMs});
  };
#ifdef ORUCV_HAVE_OPENCV
  cv::setNumThreads(1);
  // Wraps gray's pixels without copying, for use only as an input below, so gray must stay alive
  // for every OpenCV timing.
  cv::Mat cvGray(gray.height, gray.width, CV_8UC1, const_cast<uint8_t*>(gray.data.data()), size_t(gray.step()));
  auto cvTime = [](const std::function<void()>& fn) { return bestMs(fn); };
#else
  // Without OpenCV, every OpenCV time is -1, which the table shows as "-".
  auto cvTime = [](const std::function<void()>&) { return -1.0; };
#endif
  // The input stage has no timing; the table loop starts at index 1 and skips it.
  add("input (gray)", "01-input.png", gray, 0, -1);

  // 1. Gaussian smoothing, 5x5, sigma 1.4.
  Image smooth;
  // bestMs repeats the call (20 times by default) and keeps the fastest time. smooth holds the
  // result of the last run.
  const double tGauss = bestMs([&] { smooth = runGaussian(gray, 5, 1.4f, oruBorderReplicate, 0); });
  const double cvGauss = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat cvOut;
    cv::GaussianBlur(cvGray, cvOut, cv::Size(5, 5), 1.4, 1.4, cv::BORDER_REPLICATE);
#endif
  });
  add("Gaussian 5x5", "02-gaussian.png", smooth, tGauss, cvGauss);

  // 2. Canny edges of the smoothed picture, Sobel 3x3, L2 norm.
  Image edges;
  const double tCanny =
      bestMs([&] { edges = runCanny(smooth, 2, oruMaskSize3x3, oruNormL2, oruBorderReplicate, 0, 40.f, 100.f); });
  const double cvCanny = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat m(smooth.height, smooth.width, CV_8UC1, smooth.data.data(), size_t(smooth.step()));
    cv::Mat cvOut;
    cv::Canny(m, cvOut, 40, 100, 3, true);
#endif
  });
  add("Canny edges", "03-canny.png", edges, tCanny, cvCanny);

  // 3. Morphological gradient of the smoothed picture, 3x3.
  Image grad;
  // Shape 0 is the rectangle.
  const double tGrad = bestMs([&] { grad = runMorph(MorphOp::Gradient, smooth, 0, 3, 3, oruBorderReplicate, 0); });
  const double cvGrad = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat cvOut;
    cv::morphologyEx(cvGray, cvOut, cv::MORPH_GRADIENT, cv::Mat::ones(3, 3, CV_8U), cv::Point(-1, -1), 1,
                     cv::BORDER_REPLICATE);
#endif
  });
  add("morphological gradient", "04-gradient.png", grad, tGrad, cvGrad);

  // 4. Objects: pixels brighter than the mean, cleaned by an opening (7x7 ellipse).
  double mean = 0, sd = 0;
  // The threshold is the mean of the smoothed picture. It is computed outside any timed region.
  checkStatus(oruiMean_StdDev_8u_C1R(smooth.data.data(), smooth.step(), roiOf(smooth), &mean, &sd), "the mean");
  Image mask(gray.width, gray.height, 1, 8);
  // smooth and mask have the same size, so they share the linear index; only pixels strictly above
  // the mean become 255.
  for (size_t i = 0; i < mask.data.size(); ++i) mask.data[i] = smooth.data[i] > mean ? 255 : 0;
  Image opened;
  // Shape 2 is the ellipse. The opened mask is what the labeling stage works on.
  const double tOpen = bestMs([&] { opened = runMorph(MorphOp::Open, mask, 2, 7, 7, oruBorderReplicate, 0); });
  const double cvOpen = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat m(mask.height, mask.width, CV_8UC1, mask.data.data(), size_t(mask.step()));
    cv::Mat cvOut;
    cv::morphologyEx(m, cvOut, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
#endif
  });
  add("opened mask", "05-opened.png", opened, tOpen, cvOpen);

  // 5. Connected components of the opened mask (8-connectivity).
  int32_t count = 0;
  std::vector<Oru32s> labels;
  const double tLab = bestMs([&] { labels = runLabels(opened, 0, &count); });
  const double cvLab = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat m(opened.height, opened.width, CV_8UC1, opened.data.data(), size_t(opened.step()));
    cv::Mat cvOut;
    cv::connectedComponents(m, cvOut, 8, CV_32S);
#endif
  });
  add("labels (" + std::to_string(count) + ")", "06-labels.png", labelImage(labels, gray.width, gray.height), tLab,
      cvLab);

  // 6. Masked statistics of the largest components.
  std::vector<int64_t> area(size_t(count) + 1, 0);
  for (Oru32s l : labels) area[size_t(l)]++;
  std::vector<int32_t> order;
  for (int32_t l = 1; l <= count; ++l) order.push_back(l);
  // Stable sort by falling area, so equal areas stay in ascending label order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return area[size_t(x)] > area[size_t(y)]; });
  // At most the five largest labels are kept.
  order.resize(std::min<size_t>(order.size(), 5));
  struct Row { int32_t label; int64_t area; double mean, sd; };
  std::vector<Row> rows;
  Image labelMask(gray.width, gray.height, 1, 8);
  // One run only (the trailing 1). rows is cleared first so each call leaves exactly one row per
  // label. Rebuilding the 0/1 label mask counts as part of the timed work.
  const double tStats = bestMs([&] {
    rows.clear();
    for (int32_t l : order) {
      // The mask byte is 1 where the label matches and 0 elsewhere.
      for (size_t i = 0; i < labels.size(); ++i) labelMask.data[i] = labels[i] == l;
      Row r{l, area[size_t(l)], 0, 0};
      checkStatus(oruiMean_StdDev_8u_C1MR(gray.data.data(), gray.step(), labelMask.data.data(), labelMask.step(),
                                          roiOf(gray), &r.mean, &r.sd),
                  "the masked statistics");
      rows.push_back(r);
    }
  }, 1);
  // The OpenCV timing rebuilds the same masks and measures the same gray picture, so both timings
  // include building the mask.
  const double cvStats = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    for (int32_t l : order) {
      for (size_t i = 0; i < labels.size(); ++i) labelMask.data[i] = labels[i] == l;
      cv::Mat m(labelMask.height, labelMask.width, CV_8UC1, labelMask.data.data(), size_t(labelMask.step()));
      cv::Scalar mu, sigma;
      cv::meanStdDev(cvGray, mu, sigma, m);
    }
#endif
  });

  // 7. Harris corners with 3x3 peak picking, drawn on the picture.
  std::vector<Point> corners;
  const double tHarris = bestMs([&] { corners = harrisPeaks(gray, 5, 0.04f, 0.01f, 200, nullptr); });
  const double cvHarris = cvTime([&] {
#ifdef ORUCV_HAVE_OPENCV
    cv::Mat cvOut;
    cv::cornerHarris(cvGray, cvOut, 5, 3, 0.04, cv::BORDER_REPLICATE);
#endif
  });
  // The corners are drawn as red crosses on an RGB copy of the gray input, not on a filter output.
  Image drawn = grayToRgb(gray);
  const uint8_t red[3] = {255, 40, 40};
  drawCrosses(drawn, corners, red);
  add("Harris corners (" + std::to_string(corners.size()) + ")", "07-corners.png", drawn, tHarris, cvHarris);

  // Each contact-sheet cell is 256 pixels wide.
  const Image sheet = contactSheet(stages, 256);
  progress("[8/8] writing " + dir.string());
  for (const Stage& s : stages) writeImage((dir / s.file).string(), s.image);
  writeImage((dir / "contact-sheet.png").string(), sheet);

  std::printf("\n%-28s %10s %10s\n", "stage", "orucv ms", "OpenCV ms");
  auto line = [](const std::string& name, double ms, double cvMs) {
    char cv[32] = "-";
    if (cvMs >= 0) std::snprintf(cv, sizeof cv, "%.3f", cvMs);
    std::printf("%-28s %10.3f %10s\n", name.c_str(), ms, cv);
  };
  // Index 5 is the labels stage. The masked-statistics row is printed right after it because that
  // stage has no picture and so no entry in stages.
  for (size_t i = 1; i < stages.size(); ++i) {
    line(stages[i].name, stages[i].ms, stages[i].cvMs);
    if (i == 5) line("masked stats (5 labels)", tStats, cvStats);
  }
  std::printf("\nlargest components: label, area, mean and standard deviation of the gray picture\n");
  // The cast matches the %lld format whatever type int64_t is.
  for (const Row& r : rows) std::printf("  %6d %8lld %8.2f %8.2f\n", r.label, (long long)r.area, r.mean, r.sd);
  std::printf("\nwrote %zu stage images and contact-sheet.png to %s\n", stages.size(), dir.string().c_str());
}

}  // namespace

Command demoCommand() {
  Command c;
  c.name = "demo";
  c.usage = "[--input FILE] [--output DIR]";
  c.summary = "run a pipeline of library operations on a picture and write every stage";
  c.details =
      "Stages: Gaussian smoothing, Canny edges, morphological gradient, opening of the\n"
      "brighter-than-mean mask, marker labeling, masked statistics of the largest\n"
      "components, Harris corners with 3x3 peak picking. Writes one PNG per stage and\n"
      "contact-sheet.png, and prints the time of each stage (and OpenCV's, when the tool\n"
      "was built with OpenCV).";
  // The command takes no positional arguments; input and output come only from the two options.
  c.positionals = 0;
  c.options = {{"input", "FILE", "PNG or PGM/PPM picture to use instead of the built-in one", ""},
               {"output", "DIR", "folder for the stage images and the contact sheet", "orucv-demo"}};
  c.run = runDemo;
  return c;
}

}  // namespace oruapp
