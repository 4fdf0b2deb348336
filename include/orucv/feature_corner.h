/* orucv: corner measures and 3x3 peak finding. Included by orucv.h. */
#ifndef ORUCV_FEATURE_CORNER_H
#define ORUCV_FEATURE_CORNER_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
