/* orucv: Image statistics: masked statistics, integral images, rectangle standard deviation. Included by orucv.h. */
#ifndef ORUCV_STATS_H
#define ORUCV_STATS_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
