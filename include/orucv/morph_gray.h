/* orucv: gray-scale (valued) morphology and morphological reconstruction. Included by orucv.h. */
#ifndef ORUCV_MORPH_GRAY_H
#define ORUCV_MORPH_GRAY_H

#include "core.h"

ORUCV_EXTERN_C_BEGIN

ORUCV_EXTERN_C_END

#endif
