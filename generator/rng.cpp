// The linear congruential generator whose draws pick the tag line and the frame.
#include "generator/rng.h"

namespace {
uint32_t rng_state = 0;
}

void rng_seed(uint16_t seed) { rng_state = seed; }

void rng_seed_wide(uint32_t seed) { rng_state = seed; }

int16_t rng_next() {
    rng_state = rng_state * 22695477u + 1u;
    return static_cast<int16_t>((rng_state >> 16) & 0x7FFF);
}
