/* orucv: Morphology: erosion, dilation and composite morphology. Included by orucv.h. */
#ifndef ORUCV_MORPH_H
#define ORUCV_MORPH_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
