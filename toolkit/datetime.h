// Date and time of day as display text, and the small string helpers that
// window output and input forms share.
#pragma once

#include <cstdint>

// Date of the DOS clock in one of six formats (0..4, anything else the last
// one). The text lives in a static buffer that the next call overwrites.
const char* date_string(int16_t format);

// Time of day of the DOS clock in one of six formats, likewise in a static
// buffer of its own.
const char* time_string(int16_t format);

// Milliseconds from the DOS clock's time now to the start of its next
// minute (1 to 60000); rounded up, so that the minute has turned by then.
uint32_t time_ms_to_next_minute();

// 1 when s holds nothing but blanks, tabs, LF, VT, FF and CR (or nothing).
int16_t text_is_blank(const char* s);

// Cuts s to n characters or pads it with blanks to n; s holds n + 1 bytes.
char* text_pad(char* s, int16_t n);

// Shift the characters of s n places left (right) within its length; the
// places freed are blanks.
char* text_shift_left(char* s, int16_t n);
char* text_shift_right(char* s, int16_t n);

// (v + step) - ((v + step) mod step): the next multiple of step above v.
int16_t text_next_multiple(int16_t v, int16_t step);

// The case that c takes at pos of a mixed-case field beginning at start:
// upper after the start or a blank , - . / _, lower elsewhere.
char text_mixed_case(const char* start, const char* pos, char c);
