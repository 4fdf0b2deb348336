/* orucv: Linear filtering: separable filter, Sobel kernels, colour gradients. Included by orucv.h. */
#ifndef ORUCV_FILTER_H
#define ORUCV_FILTER_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
