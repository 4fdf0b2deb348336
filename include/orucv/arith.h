/* orucv: Pixel arithmetic: absolute differences and accumulators. Included by orucv.h. */
#ifndef ORUCV_ARITH_H
#define ORUCV_ARITH_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
