/* orucv: image-processing and computer-vision primitives with a flat C interface.
 *
 * Images are passed as a pointer to the first ROI pixel, a row step in bytes and a
 * RoiSize shared by all images of the call. Every function returns an OruStatus:
 * 0 on success, a negative error (nothing written) or a positive warning.
 * The library never allocates, starts no threads and keeps no mutable global state. */
#ifndef ORUCV_H
#define ORUCV_H

#include "orucv/core.h"
#include "orucv/arith.h"
#include "orucv/stats.h"
#include "orucv/filter.h"
#include "orucv/filter_gaussian.h"
#include "orucv/morph.h"
#include "orucv/morph_gray.h"
#include "orucv/feature.h"
#include "orucv/feature_corner.h"
#include "orucv/segment.h"

#endif
