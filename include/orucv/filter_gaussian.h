/* orucv: Gaussian filter. Included by orucv.h. */
#ifndef ORUCV_FILTER_GAUSSIAN_H
#define ORUCV_FILTER_GAUSSIAN_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
