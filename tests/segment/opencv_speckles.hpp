// cv::filterSpeckles lives in OpenCV's calib3d module, which the build does not link;
// it is looked up at run time so the tests can still use it as a second opinion.
#pragma once

#ifdef ORUCV_HAVE_OPENCV
#include <dlfcn.h>

#include <opencv2/core.hpp>

namespace orutest {

using FilterSpecklesFn = void (*)(const cv::_InputOutputArray&, double, int, double, const cv::_InputOutputArray&);

// nullptr when the module is not installed.
inline FilterSpecklesFn openCvFilterSpeckles() {
  static FilterSpecklesFn fn = [] {
    void* lib = dlopen("libopencv_calib3d.so." CVAUX_STR(CV_VERSION_MAJOR) CVAUX_STR(CV_VERSION_MINOR), RTLD_NOW);
    if (!lib) lib = dlopen("libopencv_calib3d.so", RTLD_NOW);
    return lib ? reinterpret_cast<FilterSpecklesFn>(dlsym(lib, "_ZN2cv14filterSpecklesERKNS_17_InputOutputArrayEdidS2_"))
               : nullptr;
  }();
  return fn;
}

}  // namespace orutest
#endif
