// Absolute differences and accumulators at 1920x1080 beside their OpenCV equivalents.
// Bytes per iteration count every image read plus the image written.
#include <string>

#include "bench_common.hpp"

using orubench::add;
using orubench::Image;

using orubench::benchMask;

namespace {

// Two filled source images and one output image per element type and channel count.
template <class T, int C>
struct Images {
  // Each image has C channels at the default 1920x1080 size, so one 8u C1 image is 2073600 bytes.
  Image<T> a{C}, b{C}, out{C};
  // Different seeds give a and b different patterns, so the absolute difference is not uniformly
  // zero.
  Images() {
    orubench::fillNatural(a, 11);
    orubench::fillNatural(b, 12);
  }
  // A function-local static, so there is one set per <T, C>, built on first use. The absDiff C1,
  // absDiffC and accumulator cases of one type all read the same a and b.
  static Images* get() {
    static Images im;
    return &im;
  }
};

// Bytes per iteration are three images: a and b read, out written. For 8u C1 that is 3 * 2073600 =
// 6220800.
template <class T, int C>
void absDiffCase(const std::string& tn, OruStatus (*fn)(const T*, int, const T*, int, T*, int, RoiSize)) {
  auto* im = Images<T, C>::get();
  const std::string op = "absdiff_" + tn + "_C" + std::to_string(C);
  // The lambda copies the pointer; the images are static, so it stays valid for the benchmark's
  // lifetime.
  add(op, "orucv", [=] { fn(im->a.data, im->a.step(), im->b.data, im->b.step(), im->out.data, im->out.step(), im->a.roi()); },
      int64_t(3 * im->a.bytes()));
  // d wraps out's buffer, so OpenCV writes into the same memory as the orucv case and allocates
  // nothing.
  OPENCV_CASE(op, cv::Mat d = im->out.mat(); cv::absdiff(im->a.mat(), im->b.mat(), d));
}

// Only a is read and out written, hence 2 * bytes; the scalar costs no bandwidth.
template <class T, class V>
void absDiffCCase(const std::string& tn, OruStatus (*fn)(const T*, int, T*, int, RoiSize, V), V value) {
  auto* im = Images<T, 1>::get();
  const std::string op = "absdiffC_" + tn + "_C1";
  add(op, "orucv", [=] { fn(im->a.data, im->a.step(), im->out.data, im->out.step(), im->a.roi(), value); },
      int64_t(2 * im->a.bytes()));
  // The constant is converted to double because cv::Scalar holds doubles.
  OPENCV_CASE(op, cv::Mat d = im->out.mat(); cv::absdiff(im->a.mat(), cv::Scalar(double(value)), d));
}

// The accumulator entries of one source type; the 32f plain sum has no entry.
template <class T>
struct AccEntries {
  // The plain entries accumulate in place into a 32f image; the M entries take an extra 8u mask
  // with its step.
  OruStatus (*add)(const T*, int, Oru32f*, int, RoiSize);
  OruStatus (*addM)(const T*, int, const Oru8u*, int, Oru32f*, int, RoiSize);
  OruStatus (*sq)(const T*, int, Oru32f*, int, RoiSize);
  OruStatus (*sqM)(const T*, int, const Oru8u*, int, Oru32f*, int, RoiSize);
  OruStatus (*prod)(const T*, int, const T*, int, Oru32f*, int, RoiSize);
  OruStatus (*prodM)(const T*, int, const T*, int, const Oru8u*, int, Oru32f*, int, RoiSize);
  OruStatus (*w)(const T*, int, Oru32f*, int, RoiSize, Oru32f);
  OruStatus (*wM)(const T*, int, const Oru8u*, int, Oru32f*, int, RoiSize, Oru32f);
};

// accImage is static per instantiation, so each source type gets its own zero-filled float
// accumulator, shared by all eight of that type's cases and by the OpenCV cases.
template <class T>
void accumulatorCases(const std::string& tn, const AccEntries<T> e) {
  auto* im = Images<T, 1>::get();
  static Image<float> accImage;
  Image<float>* acc = &accImage;
  Image<Oru8u>* m = benchMask();
  const T *a = im->a.data, *b = im->b.data;
  const int sa = im->a.step(), sm = m->step(), sacc = acc->step();
  const RoiSize roi = im->a.roi();
  // The accumulator is read and written, hence twice its bytes. For 8u: src = 2073600, rw = 2 *
  // 8294400 = 16588800, mb = 2073600.
  const int64_t src = int64_t(im->a.bytes()), rw = int64_t(2 * acc->bytes()), mb = int64_t(m->bytes());
  const float alpha = 0.125f;
  const std::string sfx = "_" + tn + "32f";

  // A null add entry (the 32f case below) skips both the orucv and the OpenCV plain accumulate.
  if (e.add) {
    add("accumulate" + sfx, "orucv", [=] { e.add(a, sa, acc->data, sacc, roi); }, src + rw);
    OPENCV_CASE("accumulate" + sfx, cv::Mat d = acc->mat(); cv::accumulate(im->a.mat(), d));
  }
  add("accumulate" + sfx + "_mask", "orucv", [=] { e.addM(a, sa, m->data, sm, acc->data, sacc, roi); }, src + rw + mb);
  OPENCV_CASE("accumulate" + sfx + "_mask", cv::Mat d = acc->mat(); cv::accumulate(im->a.mat(), d, m->mat()));

  add("accumulateSquare" + sfx, "orucv", [=] { e.sq(a, sa, acc->data, sacc, roi); }, src + rw);
  OPENCV_CASE("accumulateSquare" + sfx, cv::Mat d = acc->mat(); cv::accumulateSquare(im->a.mat(), d));
  add("accumulateSquare" + sfx + "_mask", "orucv", [=] { e.sqM(a, sa, m->data, sm, acc->data, sacc, roi); },
      src + rw + mb);
  OPENCV_CASE("accumulateSquare" + sfx + "_mask", cv::Mat d = acc->mat();
              cv::accumulateSquare(im->a.mat(), d, m->mat()));

  // sa serves as b's step too; a and b come from the same Images instance and have equal
  // dimensions.
  add("accumulateProduct" + sfx, "orucv", [=] { e.prod(a, sa, b, sa, acc->data, sacc, roi); }, 2 * src + rw);
  OPENCV_CASE("accumulateProduct" + sfx, cv::Mat d = acc->mat(); cv::accumulateProduct(im->a.mat(), im->b.mat(), d));
  add("accumulateProduct" + sfx + "_mask", "orucv",
      [=] { e.prodM(a, sa, b, sa, m->data, sm, acc->data, sacc, roi); }, 2 * src + rw + mb);
  OPENCV_CASE("accumulateProduct" + sfx + "_mask", cv::Mat d = acc->mat();
              cv::accumulateProduct(im->a.mat(), im->b.mat(), d, m->mat()));

  add("accumulateWeighted" + sfx, "orucv", [=] { e.w(a, sa, acc->data, sacc, roi, alpha); }, src + rw);
  OPENCV_CASE("accumulateWeighted" + sfx, cv::Mat d = acc->mat(); cv::accumulateWeighted(im->a.mat(), d, alpha));
  add("accumulateWeighted" + sfx + "_mask", "orucv", [=] { e.wM(a, sa, m->data, sm, acc->data, sacc, roi, alpha); },
      src + rw + mb);
  OPENCV_CASE("accumulateWeighted" + sfx + "_mask", cv::Mat d = acc->mat();
              cv::accumulateWeighted(im->a.mat(), d, alpha, m->mat()));
}

}  // namespace

// Runs during static initialization, so every case is registered before the benchmark's main
// starts; the int result exists only to trigger the lambda.
static const int reg = [] {
  // Single-threaded OpenCV, so both libraries are compared on one thread.
  orubench::singleThreaded();
  orubench::addMemcpyReference();

  absDiffCase<Oru8u, 1>("8u", oruiAbsDiff_8u_C1R);
  absDiffCase<Oru8u, 3>("8u", oruiAbsDiff_8u_C3R);
  absDiffCase<Oru16u, 1>("16u", oruiAbsDiff_16u_C1R);
  absDiffCase<Oru32f, 1>("32f", oruiAbsDiff_32f_C1R);
  absDiffCCase<Oru8u, int>("8u", oruiAbsDiffC_8u_C1R, 100);
  absDiffCCase<Oru16u, int>("16u", oruiAbsDiffC_16u_C1R, 20000);
  absDiffCCase<Oru32f, Oru32f>("32f", oruiAbsDiffC_32f_C1R, 0.5f);

  accumulatorCases<Oru8u>("8u", {oruiAdd_8u32f_C1IR, oruiAdd_8u32f_C1IMR, oruiAddSquare_8u32f_C1IR,
                                 oruiAddSquare_8u32f_C1IMR, oruiAddProduct_8u32f_C1IR, oruiAddProduct_8u32f_C1IMR,
                                 oruiAddWeighted_8u32f_C1IR, oruiAddWeighted_8u32f_C1IMR});
  accumulatorCases<Oru16u>("16u", {oruiAdd_16u32f_C1IR, oruiAdd_16u32f_C1IMR, oruiAddSquare_16u32f_C1IR,
                                   oruiAddSquare_16u32f_C1IMR, oruiAddProduct_16u32f_C1IR,
                                   oruiAddProduct_16u32f_C1IMR, oruiAddWeighted_16u32f_C1IR,
                                   oruiAddWeighted_16u32f_C1IMR});
  // nullptr fills the plain add slot, so 32f gets no unmasked accumulate case.
  accumulatorCases<Oru32f>("32f", {nullptr, oruiAdd_32f_C1IMR, oruiAddSquare_32f_C1IR, oruiAddSquare_32f_C1IMR,
                                   oruiAddProduct_32f_C1IR, oruiAddProduct_32f_C1IMR, oruiAddWeighted_32f_C1IR,
                                   oruiAddWeighted_32f_C1IMR});

  // dst = src2 + alpha (src1 - src2); OpenCV's nearest is addWeighted with beta = 1 - alpha.
  auto* im = Images<Oru32f, 1>::get();
  add("addWeighted_32f", "orucv",
      [=] {
        oruiAddWeighted_32f_C1R(im->a.data, im->a.step(), im->b.data, im->b.step(), im->out.data, im->out.step(),
                                im->a.roi(), 0.25f);
      },
      int64_t(3 * im->a.bytes()));
  OPENCV_CASE("addWeighted_32f", cv::Mat d = im->out.mat(); cv::addWeighted(im->a.mat(), 0.25, im->b.mat(), 0.75, 0.0, d));
  return 0;
}();
