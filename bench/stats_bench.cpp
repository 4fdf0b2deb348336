// Image statistics at 1920x1080 beside their OpenCV equivalents. Bytes per iteration
// count every image read (and written, for integrals).
#include <string>

#include "bench_common.hpp"

using orubench::add;
using orubench::Image;

using orubench::benchMask;

namespace {

// One static image exists per T, filled on the first call. Later calls for the same T return that
// image and ignore their seed.
template <class T>
Image<T>* source(unsigned seed) {
  static Image<T> a = [seed] {
    Image<T> img;
    orubench::fillNatural(img, seed);
    return img;
  }();
  return &a;
}
// Seed 12 gives content that differs from source<Oru8u>(11), so normDiff compares two different
// images.
Image<Oru8u>* second8u() {
  static Image<Oru8u> b = [] {
    Image<Oru8u> img;
    orubench::fillNatural(img, 12);
    return img;
  }();
  return &b;
}

// Results go to a volatile sink so the compiler cannot drop the timed calls as unused.
volatile double sink;

void reductions() {
  auto* a8 = source<Oru8u>(11);
  auto* a32 = source<Oru32f>(13);
  auto* b8 = second8u();
  auto* m = benchMask();
  // n8 and n32 are the byte sizes of one source image. The byte counts below multiply them by the
  // number of images each call reads.
  const int64_t n8 = int64_t(a8->bytes()), n32 = int64_t(a32->bytes());

  // The count is 2 * n8 because the 8u image and the 8u mask are both read.
  add("mean_8u_C1MR", "orucv", [=] {
    double v;
    oruiMean_8u_C1MR(a8->data, a8->step(), m->data, m->step(), a8->roi(), &v);
    sink = v;
  }, 2 * n8);
  OPENCV_CASE("mean_8u_C1MR", sink = cv::mean(a8->mat(), m->mat())[0]);

  add("meanStdDev_8u_C1R", "orucv", [=] {
    double v, s;
    oruiMean_StdDev_8u_C1R(a8->data, a8->step(), a8->roi(), &v, &s);
    sink = v + s;
  }, n8);
  OPENCV_CASE("meanStdDev_8u_C1R", cv::Scalar mu, sd; cv::meanStdDev(a8->mat(), mu, sd); sink = mu[0] + sd[0]);

  add("meanStdDev_32f_C1R", "orucv", [=] {
    double v, s;
    oruiMean_StdDev_32f_C1R(a32->data, a32->step(), a32->roi(), &v, &s);
    sink = v + s;
  }, n32);
  OPENCV_CASE("meanStdDev_32f_C1R", cv::Scalar mu, sd; cv::meanStdDev(a32->mat(), mu, sd); sink = mu[0] + sd[0]);

  add("minMaxIndx_8u_C1R", "orucv", [=] {
    float mn, mx;
    Point p, q;
    oruiMinMaxIndx_8u_C1R(a8->data, a8->step(), a8->roi(), &mn, &mx, &p, &q);
    sink = mn + mx + p.x + q.x;
  }, n8);
  OPENCV_CASE("minMaxIndx_8u_C1R", double mn, mx; cv::Point p, q; cv::minMaxLoc(a8->mat(), &mn, &mx, &p, &q);
              sink = mn + mx + p.x + q.x);

  add("minMaxIndx_32f_C1R", "orucv", [=] {
    float mn, mx;
    Point p, q;
    oruiMinMaxIndx_32f_C1R(a32->data, a32->step(), a32->roi(), &mn, &mx, &p, &q);
    sink = mn + mx + p.x + q.x;
  }, n32);
  OPENCV_CASE("minMaxIndx_32f_C1R", double mn, mx; cv::Point p, q; cv::minMaxLoc(a32->mat(), &mn, &mx, &p, &q);
              sink = mn + mx + p.x + q.x);

  add("norm_L2_8u_C1MR", "orucv", [=] {
    double v;
    oruiNorm_L2_8u_C1MR(a8->data, a8->step(), m->data, m->step(), a8->roi(), &v);
    sink = v;
  }, 2 * n8);
  OPENCV_CASE("norm_L2_8u_C1MR", sink = cv::norm(a8->mat(), cv::NORM_L2, m->mat()));

  // The count is 3 * n8 because two 8u images and the mask are read.
  add("normDiff_L1_8u_C1MR", "orucv", [=] {
    double v;
    oruiNormDiff_L1_8u_C1MR(a8->data, a8->step(), b8->data, b8->step(), m->data, m->step(), a8->roi(), &v);
    sink = v;
  }, 3 * n8);
  OPENCV_CASE("normDiff_L1_8u_C1MR", sink = cv::norm(a8->mat(), b8->mat(), cv::NORM_L1, m->mat()));
}

void integrals() {
  auto* a8 = source<Oru8u>(11);
  const int w = a8->width, h = a8->height;
  // The statics are used directly by the closures rather than captured. Sum and square images are
  // one larger in each dimension and tilted ones two larger: 1920x1080 gives 1921x1081 and
  // 1922x1082.
  static Image<Oru32s> sum(1, w + 1, h + 1), tilt(1, w + 2, h + 2);
  static Image<Oru64f> sq(1, w + 1, h + 1), tsq(1, w + 2, h + 2);
  const int64_t px = int64_t(w) * h;

  add("integral_8u32s", "orucv", [=] {
    oruiIntegral_8u32s_C1R(a8->data, a8->step(), sum.data, sum.step(), a8->roi(), 0);
  }, px * 5);
  add("sqrIntegral_8u32s64f", "orucv", [=] {
    oruiSqrIntegral_8u32s64f_C1R(a8->data, a8->step(), sum.data, sum.step(), sq.data, sq.step(), a8->roi(), 0, 0.0);
  }, px * 13);
  // OpenCV computes the tilted integral only together with the sum and squared sum: the
  // orucv case does the same work with two calls.
  add("tiltedIntegral_8u32s+sqr64f", "orucv", [=] {
    oruiSqrIntegral_8u32s64f_C1R(a8->data, a8->step(), sum.data, sum.step(), sq.data, sq.step(), a8->roi(), 0, 0.0);
    oruiTiltedIntegral_8u32s_C1R(a8->data, a8->step(), tilt.data, tilt.step(), a8->roi(), 0);
  }, px * 18);
#ifdef ORUCV_HAVE_OPENCV
  // The output matrices are static so they are allocated once rather than in every timed run.
  static cv::Mat cs(h + 1, w + 1, CV_32S), cq(h + 1, w + 1, CV_64F), ct(h + 1, w + 1, CV_32S);
  OPENCV_CASE("integral_8u32s", cv::integral(a8->mat(), cs, CV_32S));
  OPENCV_CASE("sqrIntegral_8u32s64f", cv::integral(a8->mat(), cs, cq, CV_32S, CV_64F));
  OPENCV_CASE("tiltedIntegral_8u32s+sqr64f", cv::integral(a8->mat(), cs, cq, ct, CV_32S, CV_64F));
#endif
}

// Runs during static initialisation: it limits the run to one thread, then registers the memcpy
// reference and all statistics cases.
const int reg = [] {
  orubench::singleThreaded();
  orubench::addMemcpyReference();
  reductions();
  integrals();
  return 0;
}();

}  // namespace
