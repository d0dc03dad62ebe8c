#pragma once
// The kit's random sources alone (rng.h), for headers that need no more of it.

#include <math.h>    // NOLINT(modernize-deprecated-headers): before the kit's, which includes it
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers)

#include <cmath>
#include <cstdint>

// The kit's rng.h defines a global `lerp`, which C++'s <math.h> also declares (std::lerp):
// renamed while its headers are read.
#define lerp tervane_cubiomes_kit_lerp
#include <cubiomes/rng.h>
#undef lerp
