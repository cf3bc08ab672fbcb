// The scan for whole short lines, with its SSE2 path and the choice of AVX2.
#include "textfile/textscan.h"

#include "textfile/textscan_blocks.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Byte by byte from p[i], with `run` bytes of the current line already seen.
ShortLineScan scan_bytes(const unsigned char* p, size_t n, size_t i, size_t run, size_t max_len,
                         uint64_t budget, ShortLineScan s) {
    for (; i < n && s.lines < budget; ++i) {
        if (p[i] != '\n') {
            if (++run > max_len) break;
            continue;
        }
        ++s.lines;
        s.consumed = i + 1;
        run = 0;
    }
    return s;
}

#if defined(__x86_64__)
// One bit per byte of the 64 at p: set where the byte is a newline.
inline uint64_t newline_bits_sse2(const unsigned char* p) {
    const __m128i nl = _mm_set1_epi8('\n');
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)))) << (16 * k);
    }
    return m;
}

bool sse2_forced = false;

bool have_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !sse2_forced;
}
#endif

}  // namespace

void scan_force_sse2([[maybe_unused]] bool on) {
#if defined(__x86_64__)
    sse2_forced = on;
#endif
}

ShortLineScan scan_short_lines(const unsigned char* p, size_t n, size_t max_len, uint64_t budget) {
    ShortLineScan s;
    size_t i = 0;
    size_t run = 0;   // bytes of the current line before p[i]
#if defined(__x86_64__)
    if (max_len >= 63) {
        bool whole = have_avx2() ? scan_blocks_avx2(p, n, max_len, budget, &i, &run, &s)
                                 : scan_blocks(newline_bits_sse2, p, n, max_len, budget, &i, &run, &s);
        if (!whole) return s;
    }
#endif
    return scan_bytes(p, n, i, run, max_len, budget, s);
}
