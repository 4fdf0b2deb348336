// Separable filter and colour-to-gray gradient beside OpenCV, 1920x1080, one thread.
#include <memory>

#include "bench_common.hpp"

using namespace orubench;

namespace {

// A spec and work buffer for one kernel pair, kept alive for the benchmark's lifetime.
struct SepSetup {
  std::vector<uint8_t> spec, buffer;
  SeparableFilterSpec* ptr() { return reinterpret_cast<SeparableFilterSpec*>(spec.data()); }
  // An integer kernel selects 16s coefficients and a float kernel 32f. The work buffer is sized
  // for the full 1920x1080 ROI that every case uses.
  SepSetup(const int16_t* ki, const float* kf, int k, int divisor, DataType dt) {
    const DataType kt = ki ? oruType16s : oruType32f;
    int32_t s = 0, b = 0;
    oruiFilterSeparableGetSpecSize(RoiSize{k, k}, kt, 1, &s);
    oruiFilterSeparableGetBufferSize(RoiSize{kWidth, kHeight}, RoiSize{k, k}, dt, kt, 1, &b);
    spec.resize(size_t(s));
    buffer.resize(size_t(b));
    // The binomial taps sum to 16, and the divisor 16 normalizes the integer kernel the same way
    // the float kernel is pre-divided.
    if (ki) oruiFilterSeparableInit_16s(ki, ki, RoiSize{k, k}, divisor, 0, dt, 1, ptr());
    else oruiFilterSeparableInit_32f(kf, kf, RoiSize{k, k}, dt, 1, ptr());
  }
};

const int16_t kBinom5[5] = {1, 4, 6, 4, 1};
// The taps sum to 1, so the float filter keeps the image's brightness.
const float kBinom5f[5] = {1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};

template <class T>
void addSeparable(const std::string& op, int cvDepth, bool integer,
                  OruStatus (*fn)(const T*, int32_t, T*, int32_t, RoiSize, BorderType, T, const SeparableFilterSpec*,
                                  Oru8u*)) {
  // shared_ptr lets the lambdas keep the images alive after this function returns.
  auto src = std::make_shared<Image<T>>(), dst = std::make_shared<Image<T>>();
  fillNatural(*src);
  DataType dt = std::is_same_v<T, uint8_t> ? oruType8u : std::is_same_v<T, int16_t> ? oruType16s : oruType32f;
  // For non-integer cases ki is nullptr, so the float taps are used; kBinom5f is also the OpenCV
  // kernel in every case.
  auto setup = std::make_shared<SepSetup>(integer ? kBinom5 : nullptr, kBinom5f, 5, 16, dt);
  // Source read plus destination written, both of type T: 2 * bytes.
  const int64_t bytes = int64_t(2 * src->bytes());
  add(op, "orucv", [=] {
    // oruBorderMirror is paired with cv::BORDER_REFLECT_101 in the OpenCV case.
    fn(src->data, src->step(), dst->data, dst->step(), src->roi(), oruBorderMirror, T(0), setup->ptr(),
       setup->buffer.data());
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  add(op, "opencv", [=] {
    cv::Mat s = src->mat(), d = dst->mat();
    // The const_cast only satisfies the cv::Mat constructor; the kernel data is not written.
    const cv::Mat k(1, 5, CV_32F, const_cast<float*>(kBinom5f));
    cv::sepFilter2D(s, d, cvDepth, k, k, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
  }, bytes);
#else
  (void)cvDepth;
#endif
}

// The source has three 8u channels and the destination one, so the bytes are 3 + 1 per pixel.
void addGradient(const std::string& op, NormIndex norm, bool withOpenCV) {
  auto src = std::make_shared<Image<uint8_t>>(3), dst = std::make_shared<Image<uint8_t>>(1);
  fillNatural(*src);
  const int64_t bytes = int64_t(src->bytes() + dst->bytes());
  add(op, "orucv", [=] {
    oruiGradientColorToGray_8u_C3C1R(src->data, src->step(), dst->data, dst->step(), src->roi(), norm);
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  // The L1 norm of the 8u entry is the rounded channel mean: cv::transform with 1/3 weights.
  if (withOpenCV)
    add(op, "opencv", [=] {
      cv::Mat s = src->mat(), d = dst->mat();
      cv::transform(s, d, cv::Matx13f(1 / 3.0f, 1 / 3.0f, 1 / 3.0f));
    }, bytes);
#else
  (void)withOpenCV;
#endif
}

// Only the L1 gradient gets an OpenCV counterpart, the channel-mean transform; L2 and Inf are
// timed for orucv alone.
const int reg = [] {
  singleThreaded();
  addMemcpyReference();
  addSeparable<uint8_t>("filterSeparable_8u_C1R_5x5_int", CV_8U, true, oruiFilterSeparable_8u_C1R);
  addSeparable<int16_t>("filterSeparable_16s_C1R_5x5_int", CV_16S, true, oruiFilterSeparable_16s_C1R);
  addSeparable<float>("filterSeparable_32f_C1R_5x5", CV_32F, false, oruiFilterSeparable_32f_C1R);
  addGradient("gradientColorToGray_8u_L1", oruNormIndexL1, true);
  addGradient("gradientColorToGray_8u_L2", oruNormIndexL2, false);
  addGradient("gradientColorToGray_8u_Inf", oruNormIndexInf, false);
  return 0;
}();

}  // namespace
