// Built with 256-bit vector instructions enabled; see platform/CMakeLists.txt.
#include "textfile/textscan_blocks.h"

#if defined(__x86_64__)
#include <immintrin.h>

// Keeps the contract of scan_blocks: false on a line longer than max_len, otherwise *i and *run
// tell the byte loop where to go on.
bool scan_blocks_avx2(const unsigned char* p, size_t n, size_t max_len, uint64_t budget, size_t* i,
                      size_t* run, ShortLineScan* s) {
    // Two 32-byte compares cover one 64-byte block; the first half's bits fill the low 32 bits of
    // the mask.
    auto bits = [](const unsigned char* q) {
        const __m256i nl = _mm256_set1_epi8('\n');
        // The cast to uint32_t keeps movemask's sign bit from spreading into the upper half when
        // widened.
        uint64_t lo = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), nl)));
        uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32)), nl)));
        return lo | (hi << 32);
    };
    return scan_blocks(bits, p, n, max_len, budget, i, run, s);
}
#endif
