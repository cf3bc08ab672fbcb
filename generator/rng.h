// The generator's pseudo-random numbers: a 32-bit linear congruential
// generator seeded from the clock. Its sequence decides which tag line and
// which frame a caller sees, so it must not change.
#pragma once

#include <cstdint>

void rng_seed(uint16_t seed);

// The next value, 0 to 32767.
int16_t rng_next();
