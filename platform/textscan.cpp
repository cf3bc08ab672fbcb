#include "platform/textscan.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Byte by byte from p[i], with `run` bytes of the current line already seen.
ShortLineScan scan_bytes(const unsigned char* p, size_t n, size_t i, size_t run,
                         size_t max_len, uint64_t budget, ShortLineScan s) {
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
inline uint64_t newline_bits(const unsigned char* p) {
    const __m128i nl = _mm_set1_epi8('\n');
    uint64_t m0 = static_cast<uint16_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), nl)));
    uint64_t m1 = static_cast<uint16_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), nl)));
    uint64_t m2 = static_cast<uint16_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), nl)));
    uint64_t m3 = static_cast<uint16_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), nl)));
    return m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
}
#endif

}  // namespace

ShortLineScan scan_short_lines(const unsigned char* p, size_t n, size_t max_len, uint64_t budget) {
    ShortLineScan s;
    size_t i = 0;
    size_t run = 0;   // bytes of the current line before p[i]
#if defined(__x86_64__)
    // Lines inside one 64-byte block are shorter than 64 bytes, so only the
    // line that crosses into a block can be too long.
    if (max_len >= 63) {
        for (; i + 64 <= n; i += 64) {
            uint64_t m = newline_bits(p + i);
            if (m == 0) {
                run += 64;
                if (run > max_len) return s;
                continue;
            }
            uint64_t count = static_cast<uint64_t>(__builtin_popcountll(m));
            if (run + static_cast<size_t>(__builtin_ctzll(m)) > max_len) return s;
            if (s.lines + count >= budget) break;   // finish this block byte by byte
            s.lines += count;
            size_t after = static_cast<size_t>(__builtin_clzll(m));   // bytes after the last newline
            s.consumed = i + 64 - after;
            run = after;
        }
    }
#endif
    return scan_bytes(p, n, i, run, max_len, budget, s);
}
