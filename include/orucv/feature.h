/* orucv: Edges and features: Canny edge detector. Included by orucv.h. */
#ifndef ORUCV_FEATURE_H
#define ORUCV_FEATURE_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
