// Edges and corners at 1920x1080 beside OpenCV, single-threaded: Canny from 16s
// derivatives (L1, L2) and from the image (3x3 Sobel), the corner measures with aperture
// 3 and window 3, Harris 3x3 with window 3, and 3x3 peak picking on a Harris response.
#include <cstring>
#include <vector>

#include "bench_common.hpp"

namespace {

using orubench::Image;

// Inputs and outputs for every case, built once. vecs has 6 float channels per pixel, the layout
// cornerEigenValsAndVecs writes. peaks holds up to 200000 points.
struct Data {
  Image<uint8_t> src{1}, edges{1};
  Image<int16_t> dx{1}, dy{1};
  Image<float> resp{1}, out{1}, vecs{6};
  std::vector<uint8_t> buf;
  std::vector<Point> peaks = std::vector<Point>(200000);
  Data() {
    orubench::fillNatural(src, 5);
    const int w = src.width, h = src.height;
    // Clamping coordinates replicates the border pixels for the derivative stencils below.
    auto at = [&](int x, int y) {
      x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
      return int(src.data[size_t(y) * w + x]);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A 3x3 Sobel x: the right column minus the left with weights 1, 2, 1. On 8-bit input the
        // magnitude is at most 4 * 255 = 1020, which fits int16; dy is the same pattern over rows.
        dx.data[size_t(y) * w + x] = int16_t(at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                                             2 * at(x - 1, y) - at(x - 1, y + 1));
        dy.data[size_t(y) * w + x] = int16_t(at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                                             2 * at(x, y - 1) - at(x + 1, y - 1));
      }
    // Every size query goes into one maximum, so the single buf serves every case. s5 is 64-bit
    // because the _L query reports a 64-bit size.
    int32_t s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    int64_t s5 = 0;
    oruiCannyBorderGetSize(src.roi(), 2, oruMaskSize3x3, oruType8u, &s1);
    oruiMinEigenValGetBufferSize_8u32f_C1R(src.roi(), 3, 3, &s2);
    oruiHarrisCornerGetBufferSize(src.roi(), oruMaskSize3x3, 3, oruType8u, 1, &s3);
    oruiFindPeaks3x3GetBufferSize_32f_C1R(w, &s4);
    oruiCannyGetSize_L(RoiSizeL{w, h}, &s5);
    buf.resize(size_t(std::max({int64_t(s1), int64_t(s2), int64_t(s3), int64_t(s4), s5})));
    // resp is computed once here with a small scale factor and is only the input of FindPeaks3x3;
    // kPeakThreshold is set for this scaled response.
    oruiHarrisCorner_8u32f_C1R(src.data, src.step(), resp.data, resp.step(), src.roi(), 2, oruMaskSize3x3, 3, 0.04f,
                               1.0f / (12.0f * 255 * 12 * 255 * 12 * 255 * 12 * 255), oruBorderReplicate, 0,
                               buf.data());
  }
};

// Lazily built on first call; each case lambda reaches the shared inputs through here.
Data& data() {
  static Data d;
  return d;
}

constexpr float kLow = 40, kHigh = 120;  // about 1 % of the pixels become edges
constexpr float kPeakThreshold = 1e-6f;  // about 16000 peaks on this response

const int reg = [] {
  orubench::singleThreaded();
  orubench::addMemcpyReference();
  data();  // build the inputs before any case is timed
  // Bytes per pixel per case: Canny16s reads two int16 and writes 8u (5), CannyBorder reads and
  // writes 8u (2), MinEigenVal and Harris read 8u and write a float (5), EigenValsVecs writes six
  // floats (1 + 24 = 25), FindPeaks reads one float (4).
  const int64_t px = int64_t(orubench::kWidth) * orubench::kHeight;
  // OpenCV's L2gradient flag is true exactly when the norm is L2, so each pair uses the same norm.
  for (int norm : {oruNormL1, oruNormL2}) {
    const std::string op = norm == oruNormL1 ? "Canny16sL1" : "Canny16sL2";
    orubench::add(op, "orucv", [norm] {
      Data& d = data();
      oruiCanny_16s8u_C1R_L(d.dx.data, d.dx.step(), d.dy.data, d.dy.step(), d.edges.data, d.edges.step(),
                            RoiSizeL{d.src.width, d.src.height}, kLow, kHigh, norm, d.buf.data());
    }, px * 5);
#ifdef ORUCV_HAVE_OPENCV
    orubench::add(op, "opencv", [norm] {
      Data& d = data();
      cv::Mat e = d.edges.mat();
      cv::Canny(d.dx.mat(), d.dy.mat(), e, kLow, kHigh, norm == oruNormL2);
    }, px * 5);
#endif
  }
  // Derivatives are computed inside from the 8u image with 3x3 Sobel; the OpenCV side uses
  // aperture 3 and the L1 norm to match.
  orubench::add("CannyBorderSobel3", "orucv", [] {
    Data& d = data();
    oruiCannyBorder_8u_C1R(d.src.data, d.src.step(), d.edges.data, d.edges.step(), d.src.roi(), 2, oruMaskSize3x3,
                           oruBorderReplicate, 0, kLow, kHigh, oruNormL1, d.buf.data());
  }, px * 2);
#ifdef ORUCV_HAVE_OPENCV
  orubench::add("CannyBorderSobel3", "opencv", [] {
    Data& d = data();
    cv::Mat e = d.edges.mat();
    cv::Canny(d.src.mat(), e, kLow, kHigh, 3, false);
  }, px * 2);
#endif
  orubench::add("MinEigenVal3x3", "orucv", [] {
    Data& d = data();
    oruiMinEigenVal_8u32f_C1R(d.src.data, d.src.step(), d.out.data, d.out.step(), d.src.roi(), 0, 3, 3, d.buf.data());
  }, px * 5);
  orubench::add("EigenValsVecs3x3", "orucv", [] {
    Data& d = data();
    oruiEigenValsVecs_8u32f_C1R(d.src.data, d.src.step(), d.vecs.data, d.vecs.step(), d.src.roi(), 0, 3, 3,
                                d.buf.data());
  }, px * 25);
  orubench::add("Harris3x3", "orucv", [] {
    Data& d = data();
    // The scale here is 1.0, unlike the scaled response built for peak picking.
    oruiHarrisCorner_8u32f_C1R(d.src.data, d.src.step(), d.out.data, d.out.step(), d.src.roi(), 2, oruMaskSize3x3, 3,
                               0.04f, 1.0f, oruBorderReplicate, 0, d.buf.data());
  }, px * 5);
  orubench::add("FindPeaks3x3", "orucv", [] {
    Data& d = data();
    int32_t n = 0;
    oruiFindPeaks3x3_32f_C1R(d.resp.data, d.resp.step(), d.src.roi(), kPeakThreshold, d.peaks.data(),
                             int32_t(d.peaks.size()), &n, 0, 1, d.buf.data());
  }, px * 4);
#ifdef ORUCV_HAVE_OPENCV
  orubench::add("MinEigenVal3x3", "opencv", [] {
    Data& d = data();
    cv::Mat o = d.out.mat();
    cv::cornerMinEigenVal(d.src.mat(), o, 3, 3, cv::BORDER_REPLICATE);
  }, px * 5);
  orubench::add("EigenValsVecs3x3", "opencv", [] {
    Data& d = data();
    cv::Mat o = d.vecs.mat();
    cv::cornerEigenValsAndVecs(d.src.mat(), o, 3, 3, cv::BORDER_REPLICATE);
  }, px * 25);
  orubench::add("Harris3x3", "opencv", [] {
    Data& d = data();
    cv::Mat o = d.out.mat();
    cv::cornerHarris(d.src.mat(), o, 3, 3, 0.04, cv::BORDER_REPLICATE);
  }, px * 5);
  // The nearest OpenCV composition: 3x3 dilation and erosion, comparison, threshold mask,
  // and the list of nonzero positions.
  orubench::add("FindPeaks3x3", "opencv", [] {
    Data& d = data();
    // Static mats allocate on the first iteration and are reused after, so later iterations time
    // no allocation.
    static cv::Mat dil, ero, isMax, isMin, strong, pos, neg, peaks, pts;
    const cv::Mat r = d.resp.mat();
    cv::dilate(r, dil, cv::Mat());
    cv::erode(r, ero, cv::Mat());
    cv::compare(r, dil, isMax, cv::CMP_EQ);
    cv::compare(r, ero, isMin, cv::CMP_EQ);
    // A peak is a positive local maximum or a non-positive local minimum whose magnitude exceeds
    // the threshold. The masks below combine these in that order before the nonzero positions are
    // listed.
    cv::compare(cv::abs(r), kPeakThreshold, strong, cv::CMP_GT);
    cv::compare(r, 0, pos, cv::CMP_GT);
    cv::bitwise_and(isMax, pos, isMax);
    cv::bitwise_not(pos, neg);
    cv::bitwise_and(isMin, neg, isMin);
    cv::bitwise_or(isMax, isMin, peaks);
    cv::bitwise_and(peaks, strong, peaks);
    cv::findNonZero(peaks, pts);
  }, px * 4);
#endif
  return 0;
}();

}  // namespace
