// The generator's pseudo-random numbers: a 32-bit linear congruential
// generator seeded from the clock. Its sequence decides which tag line and
// which frame a caller sees, so it must not change.
#pragma once

#include <cstdint>

void rng_seed(uint16_t seed);

// Seeds with a whole 32-bit value; only the draw for very large tag line
// files uses it, so that every piece of such a file can come up.
void rng_seed_wide(uint32_t seed);

// The next value, 0 to 32767.
int16_t rng_next();
