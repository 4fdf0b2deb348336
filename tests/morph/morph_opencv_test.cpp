// Second opinion: OpenCV's erode, dilate and morphologyEx where the semantics coincide
// (odd symmetric elements, replicated or reflected borders, or the neutral border that
// OpenCV uses by default). Results must be identical.
#ifdef ORUCV_HAVE_OPENCV
#include <gtest/gtest.h>
#include <orucv.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "morph_api.hpp"

using morphref::Op;
using morphtest::Api;

namespace {

// Pairs a library border code with the OpenCV border flag that gives the same values outside the
// image.
struct CvBorder {
  uint32_t ours;
  int cv;
};
// Mirror maps to REFLECT_101, where the edge pixel is not repeated. The neutral rule maps to
// BORDER_CONSTANT, whose default value in morphologyEx is the extreme that leaves the minimum or
// maximum unchanged.
const CvBorder kBorders[] = {{oruBorderReplicate, cv::BORDER_REPLICATE},
                             {oruBorderMirror, cv::BORDER_REFLECT_101},
                             {oruBorderNeutral, cv::BORDER_CONSTANT}};

// Every element has odd sides, so both libraries anchor it at its centre. The 7x5 and 1x9 elements
// give unequal horizontal and vertical reach, and the ellipse and cross have unset positions.
std::vector<cv::Mat> elements() {
  return {cv::getStructuringElement(cv::MORPH_RECT, {3, 3}), cv::getStructuringElement(cv::MORPH_RECT, {7, 5}),
          cv::getStructuringElement(cv::MORPH_RECT, {15, 15}), cv::getStructuringElement(cv::MORPH_CROSS, {5, 5}),
          cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}), cv::getStructuringElement(cv::MORPH_RECT, {1, 9})};
}

// Builds one random image and compares every element, border and operation combination on it for
// exact equality.
template <class T, int C>
void compare(int W, int H, unsigned seed) {
  using A = Api<T, C>;
  std::mt19937 rng(seed);
  cv::Mat src(H, W, CV_MAKETYPE(cv::DataType<T>::depth, C));
  // Integer images cover the whole range of the type. The upper bound is max + 1 because randu
  // excludes its upper bound.
  if constexpr (std::is_floating_point_v<T>) cv::randu(src, -100.0, 100.0);
  else cv::randu(src, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()) + 1);
  const int ops[] = {cv::MORPH_ERODE, cv::MORPH_DILATE, cv::MORPH_OPEN, cv::MORPH_CLOSE,
                     cv::MORPH_TOPHAT, cv::MORPH_BLACKHAT, cv::MORPH_GRADIENT};
  for (const cv::Mat& k : elements())
    for (const CvBorder& b : kBorders)
      for (int op : ops) {
        // The library's gradient returns an error for the neutral border, so that pairing is
        // skipped.
        if (op == cv::MORPH_GRADIENT && b.ours == oruBorderNeutral) continue;  // refused by the gradient
        SCOPED_TRACE(testing::Message() << "element " << k.cols << "x" << k.rows << " border " << b.ours << " op " << op);
        // got is allocated at full size because the library writes into existing memory, while
        // morphologyEx allocates want itself.
        cv::Mat want, got(H, W, src.type());
        // Anchor (-1, -1) selects the element centre, with one iteration.
        cv::morphologyEx(src, want, op, k, cv::Point(-1, -1), 1, b.cv);
        const RoiSize roi{W, H}, mask{k.cols, k.rows};
        // The element's bytes in row-major order become the library mask, rows by cols.
        std::vector<uint8_t> bytes(k.data, k.data + k.total());
        int32_t s = 0, n = 0;
        std::vector<uint8_t> spec, buf;
        OruStatus st;
        // Erosion and dilation use the basic entry with a dilate flag. The composites use the
        // advanced entry, whose spec and buffer sizes come from their own query.
        if (op == cv::MORPH_ERODE || op == cv::MORPH_DILATE) {
          ASSERT_EQ(A::getSize(roi, mask, &s, &n), oruStatusOk);
          spec.resize(s);
          buf.resize(n);
          ASSERT_EQ(A::init(roi, bytes.data(), mask, spec.data(), buf.data()), oruStatusOk);
          // Steps are passed in bytes, as cv::Mat::step is.
          st = A::run32(op == cv::MORPH_DILATE, src.ptr<T>(), int(src.step), got.ptr<T>(), int(got.step), roi, b.ours,
                        nullptr, spec.data(), buf.data());
        } else {
          ASSERT_EQ(A::advGetSize(roi, mask, &s, &n), oruStatusOk);
          spec.resize(s);
          buf.resize(n);
          ASSERT_EQ(A::advInit(roi, bytes.data(), mask, spec.data(), buf.data()), oruStatusOk);
          const Op o = op == cv::MORPH_OPEN    ? Op::Open
                       : op == cv::MORPH_CLOSE ? Op::Close
                       : op == cv::MORPH_TOPHAT ? Op::Tophat
                       : op == cv::MORPH_BLACKHAT ? Op::Blackhat
                                                  : Op::Gradient;
          st = A::adv32(o, src.ptr<T>(), int(src.step), got.ptr<T>(), int(got.step), roi, b.ours, nullptr,
                        spec.data(), buf.data());
        }
        ASSERT_EQ(st, oruStatusOk);
        // NORM_INF is the largest absolute difference, so 0 means every pixel and channel matches.
        EXPECT_EQ(cv::norm(want, got, cv::NORM_INF), 0.0);
      }
}

}  // namespace

// Covers 8u with one and three channels, 16u, 16s, and 32f with one and four channels, each at its
// own size and seed.
TEST(MorphOpenCV, SameResults) {
  compare<Oru8u, 1>(97, 43, 1);
  compare<Oru8u, 3>(41, 22, 2);
  compare<Oru16u, 1>(53, 31, 3);
  compare<Oru16s, 1>(37, 29, 4);
  compare<Oru32f, 1>(61, 27, 5);
  compare<Oru32f, 4>(19, 17, 6);
}
#endif
