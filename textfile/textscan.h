// The inner loop of tag line counting: whole short lines in a buffer, found a
// machine word of newline bits at a time rather than a byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct ShortLineScan {
    uint64_t lines = 0;     // complete lines counted
    size_t consumed = 0;    // bytes up to and including the last counted newline
};

// Counts the lines at the start of p[0..n) that end with a newline and hold at
// most max_len bytes before it. Stops before the first longer line, before an
// unfinished last line, or after `budget` lines.
ShortLineScan scan_short_lines(const unsigned char* p, size_t n, size_t max_len, uint64_t budget);

// Tests only: true makes the scan take its SSE2 path even on a processor with
// AVX2, so that one machine checks both; false goes back to the processor's best.
void scan_force_sse2(bool on);
