// Valued erosion/dilation (beside OpenCV's flat erosion/dilation with the same window, for
// scale) and reconstruction by dilation (beside iterated cv::dilate + cv::min until stable),
// 1920x1080, single-threaded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench_common.hpp"

namespace {

using orubench::Image;

// One benchmark case: the registered name, whether it erodes (true) or dilates (false), and the
// structuring-element window width mw and height mh.
struct GrayCase {
  const char* name;
  bool erode;
  int mw, mh;
};

// Registers one valued erosion or dilation case. T is the pixel type and E the element type. It
// sizes a state with the GetSize query, fills and initialises that state once, and then registers
// closures that only run the timed call on the shared src, dst and st.
template <class T, class E>
void addValued(const GrayCase& c) {
  // Each inner vector's heap buffer stays at the same address when the outer vector grows, because
  // the inner vectors are moved. This keeps each st pointer captured by earlier closures valid.
  static std::vector<std::vector<uint8_t>> states;  // kept alive for the registered lambdas
  // The images are allocated with new and never deleted, so the raw pointers copied into the
  // closures stay valid for the whole run.
  auto* src = new Image<T>(1);
  auto* dst = new Image<T>(1);
  orubench::fillNatural(*src);
  std::vector<E> elem(size_t(c.mw) * c.mh);
  // Element values cycle through -3..3. For example, a 3x3 window gets -3,-2,-1,0,1,2,3,-3,-2.
  for (size_t i = 0; i < elem.size(); ++i) elem[i] = E(int(i % 7) - 3);
  int32_t size = 0;
  oruiMorphGrayGetSize_8u_C1R(src->roi(), elem.data(), RoiSize{c.mw, c.mh}, &size);
  states.emplace_back(size_t(size));
  auto* st = reinterpret_cast<MorphGrayState*>(states.back().data());
  // The anchor is the window centre: (1,1) for 3x3 and (2,2) for 5x5.
  const Point anchor{c.mw / 2, c.mh / 2};
  // The pixel size chooses the initialiser. Only 8u and 32f are instantiated here.
  if constexpr (sizeof(T) == 1)
    oruiMorphGrayInit_8u_C1R(st, src->roi(), elem.data(), RoiSize{c.mw, c.mh}, anchor);
  else
    oruiMorphGrayInit_32f_C1R(st, src->roi(), elem.data(), RoiSize{c.mw, c.mh}, anchor);
  // Each call reads src once and writes dst once.
  const int64_t bytes = int64_t(2 * src->bytes());
  orubench::add(c.name, "orucv", [=] {
    if constexpr (sizeof(T) == 1)
      (c.erode ? oruiGrayErodeBorder_8u_C1R : oruiGrayDilateBorder_8u_C1R)(
          src->data, src->step(), dst->data, dst->step(), src->roi(), oruBorderReplicate, st);
    else
      (c.erode ? oruiGrayErodeBorder_32f_C1R : oruiGrayDilateBorder_32f_C1R)(
          src->data, src->step(), dst->data, dst->step(), src->roi(), oruBorderReplicate, st);
  }, bytes);
#ifdef ORUCV_HAVE_OPENCV
  orubench::add(c.name, "opencv", [=] {
    const cv::Mat s = src->mat();
    cv::Mat d = dst->mat();
    // The all-ones kernel makes OpenCV's operation flat, so it does not use the valued elements.
    const cv::Mat k = cv::Mat::ones(c.mh, c.mw, CV_8U);
    if (c.erode)
      cv::erode(s, d, k, cv::Point(anchor.x, anchor.y), 1, cv::BORDER_REPLICATE);
    else
      cv::dilate(s, d, k, cv::Point(anchor.x, anchor.y), 1, cv::BORDER_REPLICATE);
  }, bytes);
#endif
}

// Reconstruction of the natural image lowered by 40 under itself (regional maxima of
// height 40 grow back): every run starts from a fresh copy of the marker.
void addReconstruction(int norm, const char* name) {
  auto* mask = new Image<uint8_t>(1);
  auto* marker = new Image<uint8_t>(1);
  auto* work = new Image<uint8_t>(1);
  orubench::fillNatural(*mask);
  // The marker is the mask lowered by 40 and floored at 0. For example, 30 becomes 0 and 100
  // becomes 60.
  for (size_t i = 0; i < mask->bytes(); ++i) marker->data[i] = uint8_t(std::max(0, mask->data[i] - 40));
  int32_t size = 0;
  oruiMorphReconstructGetBufferSize(mask->roi(), oruType8u, 1, &size);
  auto* buffer = new std::vector<uint8_t>(size_t(size));
  orubench::add(name, "orucv", [=] {
    // The reconstruction works in place on work, so every run first restores the marker into it.
    std::memcpy(work->data, marker->data, marker->bytes());
    oruiMorphReconstructDilate_8u_C1IR(mask->data, mask->step(), work->data, work->step(), mask->roi(),
                                       buffer->data(), norm);
  });
#ifdef ORUCV_HAVE_OPENCV
  orubench::add(name, "opencv", [=] {
    const cv::Mat m = mask->mat();
    cv::Mat j = marker->mat().clone(), grown, diff;
    // norm 0 gives a 3x3 rectangle (8-connectivity) and norm 1 gives a 3x3 cross (4-connectivity).
    const cv::Mat k = cv::getStructuringElement(norm == 0 ? cv::MORPH_RECT : cv::MORPH_CROSS, cv::Size(3, 3));
    for (;;) {
      cv::dilate(j, grown, k, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
      cv::min(grown, m, grown);
      cv::compare(grown, j, diff, cv::CMP_NE);
      const bool stable = cv::countNonZero(diff) == 0;
      // The swap comes before the stability check so that j holds the latest result when the loop
      // exits.
      cv::swap(j, grown);
      if (stable) break;
    }
  });
#endif
}

// Runs during static initialisation and registers every case before the benchmark starts.
const int reg = [] {
  orubench::singleThreaded();
  orubench::addMemcpyReference();
  addValued<uint8_t, int32_t>({"GrayErode_8u_3x3", true, 3, 3});
  addValued<uint8_t, int32_t>({"GrayDilate_8u_5x5", false, 5, 5});
  addValued<float, float>({"GrayErode_32f_3x3", true, 3, 3});
  addReconstruction(0, "ReconstructDilate_8u_8con");
  addReconstruction(1, "ReconstructDilate_8u_4con");
  return 0;
}();

}  // namespace
