/* orucv: Segmentation: flood fill, marker labeling, speckle marking. Included by orucv.h. */
#ifndef ORUCV_SEGMENT_H
#define ORUCV_SEGMENT_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
