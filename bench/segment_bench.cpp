// Segmentation beside OpenCV, single-threaded, 1920x1080: flood fill of a large region
// (8u, 4- and 8-connectivity), labeling of a binary image with many blobs (8u -> 32s)
// and speckle marking on a 16s disparity-like image.
#include <dlfcn.h>

#include <cmath>
#include <random>

#include "bench_common.hpp"

namespace {

using orubench::add;
using orubench::Image;
using orubench::kHeight;
using orubench::kWidth;

// A large region of 0 broken by rings and bars of 200 (the fill winds around them).
void obstacles(Image<Oru8u>& img) {
  std::mt19937 rng(11);
  std::fill(img.storage.begin(), img.storage.end(), Oru8u(0));
  for (int k = 0; k < 400; ++k) {
    const int cx = int(rng() % kWidth), cy = int(rng() % kHeight), r = 5 + int(rng() % 16);
    if ((cx - 5) * (cx - 5) + (cy - 5) * (cy - 5) <= (r + 3) * (r + 3)) continue;  // keep the seed outside
    for (int y = std::max(0, cy - r); y < std::min(kHeight, cy + r + 1); ++y)
      for (int x = std::max(0, cx - r); x < std::min(kWidth, cx + r + 1); ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 <= r * r && d2 >= (r - 2) * (r - 2)) img.data[size_t(y) * kWidth + x] = 200;
      }
  }
  for (int y = 0; y < kHeight; y += 61)
    for (int x = (y * 7) % 300; x < kWidth - 300; ++x) img.data[size_t(y) * kWidth + x] = 200;
}

// Many blobs: random disks of radius 2..10 on an empty image.
void blobs(Image<Oru8u>& img) {
  std::mt19937 rng(12);
  std::fill(img.storage.begin(), img.storage.end(), Oru8u(0));
  for (int k = 0; k < 12000; ++k) {
    const int cx = int(rng() % kWidth), cy = int(rng() % kHeight), r = 2 + int(rng() % 9);
    for (int y = std::max(0, cy - r); y < std::min(kHeight, cy + r + 1); ++y)
      for (int x = std::max(0, cx - r); x < std::min(kWidth, cx + r + 1); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.data[size_t(y) * kWidth + x] = 255;
  }
}

// Disparity-like: smooth surfaces in 1/16 pixel, noise, invalid (-16) holes and speckles.
void disparity(Image<Oru16s>& img) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double d = 40 + 20 * std::sin(x * 0.004) + 15 * std::cos(y * 0.006) + ((x / 240 + y / 180) % 3) * 12;
      int v = int(d * 16) + noise(rng);
      if (rng() % 50 == 0) v = int(rng() % 1200);   // outliers
      if (rng() % 97 == 0) v = -16;                 // invalid
      img.data[size_t(y) * kWidth + x] = Oru16s(v);
    }
}

const int reg = [] {
  orubench::singleThreaded();
  orubench::addMemcpyReference();

  // Flood fill: the region of 0 is filled with 1 and back, so every call does the same work.
  static Image<Oru8u> fillImg, fillCv;
  obstacles(fillImg);
  obstacles(fillCv);
  static std::vector<uint8_t> fillBuf;
  int32_t size = 0;
  oruiFloodFillGetSize(fillImg.roi(), &size);
  fillBuf.resize(size_t(size));
  const Point seed{5, 5};
  for (int eight = 0; eight < 2; ++eight) {
    const std::string op = eight ? "floodFill_8Con_8u" : "floodFill_4Con_8u";
    add(op, "orucv", [eight, seed] {
      static Oru8u next[2] = {1, 1};
      FloodFillComponent rec;
      Oru8u& nv = next[eight];
      (eight ? oruiFloodFill_8Con_8u_C1IR : oruiFloodFill_4Con_8u_C1IR)(fillImg.data, fillImg.step(), fillImg.roi(),
                                                                        seed, nv, &rec, fillBuf.data());
      nv ^= 1;
    });
#ifdef ORUCV_HAVE_OPENCV
    add(op, "opencv", [eight, seed] {
      static Oru8u next[2] = {1, 1};
      static cv::Mat m = fillCv.mat();
      Oru8u& nv = next[eight];
      cv::floodFill(m, cv::Point(seed.x, seed.y), cv::Scalar(nv), nullptr, cv::Scalar(), cv::Scalar(), eight ? 8 : 4);
      nv ^= 1;
    });
#endif
  }

  // Labeling of many blobs.
  static Image<Oru8u> marks;
  static Image<Oru32s> labels;
  blobs(marks);
  static std::vector<uint8_t> labelBuf;
  oruiLabelMarkersGetBufferSize_8u32s_C1R(marks.roi(), &size);
  labelBuf.resize(size_t(size));
  for (int norm = 0; norm < 2; ++norm) {
    const std::string op = norm == 0 ? "labelMarkers_8Con_8u32s" : "labelMarkers_4Con_8u32s";
    add(op, "orucv", [norm] {
      int32_t n = 0;
      oruiLabelMarkers_8u32s_C1R(marks.data, marks.step(), labels.data, labels.step(), marks.roi(), 1, 2147483646,
                                 norm, &n, labelBuf.data());
    });
#ifdef ORUCV_HAVE_OPENCV
    add(op, "opencv", [norm] {
      static cv::Mat l;
      cv::connectedComponents(marks.mat(), l, norm == 0 ? 8 : 4, CV_32S);
    });
#endif
  }

  // Speckle marking: each call starts from the same disparity image (the copy is timed
  // on both sides).
  static Image<Oru16s> disp, work;
  disparity(disp);
  static std::vector<uint8_t> speckleBuf;
  oruiMarkSpecklesGetBufferSize(disp.roi(), oruType16s, 1, &size);
  speckleBuf.resize(size_t(size));
  add("markSpeckles_16s", "orucv", [] {
    std::memcpy(work.data, disp.data, disp.bytes());
    oruiMarkSpeckles_16s_C1IR(work.data, work.step(), work.roi(), -16, 100, 32, oruNormInf, speckleBuf.data());
  });
#ifdef ORUCV_HAVE_OPENCV
  // cv::filterSpeckles is in the calib3d module, which the build does not link.
  using FilterSpecklesFn = void (*)(const cv::_InputOutputArray&, double, int, double, const cv::_InputOutputArray&);
  void* lib = dlopen("libopencv_calib3d.so." CVAUX_STR(CV_VERSION_MAJOR) CVAUX_STR(CV_VERSION_MINOR), RTLD_NOW);
  if (!lib) lib = dlopen("libopencv_calib3d.so", RTLD_NOW);
  static auto filterSpeckles = lib ? reinterpret_cast<FilterSpecklesFn>(
                                         dlsym(lib, "_ZN2cv14filterSpecklesERKNS_17_InputOutputArrayEdidS2_"))
                                   : nullptr;
  if (filterSpeckles)
    add("markSpeckles_16s", "opencv", [] {
      static cv::Mat buf;
      std::memcpy(work.data, disp.data, disp.bytes());
      cv::Mat m = work.mat();
      filterSpeckles(m, -16, 100, 32, buf);
    });
#endif
  return 0;
}();

}  // namespace
