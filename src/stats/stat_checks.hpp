// Checks shared by the masked-statistics entries, after their pointer checks:
// ROI, image steps, their element multiples, the mask step, then the channel of interest.
#pragma once

#include <orucv/core.h>

#include <initializer_list>

#include "core/check.hpp"

namespace oru::stats {

template <class T, int C>
OruStatus checkStatsArgs(RoiSize roi, std::initializer_list<int> imageSteps, bool masked, int maskStep,
                         int coi) {
  ORU_CHECK(checkRoi(roi));
  for (int s : imageSteps) ORU_CHECK((checkStepFor<T, C>(roi.width, s)));
  if constexpr (sizeof(T) > 1)
    for (int s : imageSteps) ORU_CHECK(checkStepMultipleFor<T>(s));
  if (masked) ORU_CHECK(checkStepFor<Oru8u>(roi.width, maskStep));
  if (C == 3 && (coi < 1 || coi > 3)) return oruStatusBadCoi;
  return oruStatusOk;
}

// The first element of the channel of interest (coi is 1 for single-channel images).
template <class T>
const T* channel(const T* p, int coi) {
  return p + (coi - 1);
}

}  // namespace oru::stats
