// The block loop of the short-line scan, shared by the translation units that
// build it for different instruction sets (each gets its own copy).
#pragma once

#include <cstddef>
#include <cstdint>

#include "textfile/textscan.h"

namespace {

// Lines inside one 64-byte block are shorter than 64 bytes, so only the line
// that crosses into a block can be too long. `bits` gives one bit per byte of
// a block, set at the newlines. Returns false when it met a line longer than
// max_len; otherwise *i is where byte-by-byte scanning goes on.
template <typename Bits>
inline bool scan_blocks(Bits bits, const unsigned char* p, size_t n, size_t max_len, uint64_t budget,
                        size_t* i, size_t* run, ShortLineScan* s) {
    for (; *i + 64 <= n; *i += 64) {
        uint64_t m = bits(p + *i);
        if (m == 0) {
            *run += 64;
            if (*run > max_len) return false;
            continue;
        }
        uint64_t count = static_cast<uint64_t>(__builtin_popcountll(m));
        if (*run + static_cast<size_t>(__builtin_ctzll(m)) > max_len) return false;
        if (s->lines + count >= budget) break;   // finish this block byte by byte
        s->lines += count;
        size_t after = static_cast<size_t>(__builtin_clzll(m));   // bytes after the last newline
        s->consumed = *i + 64 - after;
        *run = after;
    }
    return true;
}

}  // namespace

// The same loop with 256-bit compares; only called where the processor has them.
bool scan_blocks_avx2(const unsigned char* p, size_t n, size_t max_len, uint64_t budget, size_t* i,
                      size_t* run, ShortLineScan* s);
