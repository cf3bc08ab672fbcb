// Text output into the active window. Positions are window-relative: row 0,
// column 0 is the first cell inside the border.
//
// Positioned writes (win_put_char_at, win_print_*) take their attribute in
// the call and never move the window cursor. Stream output (win_putc,
// win_puts, win_printf) writes at the window cursor in the window's text
// attribute, obeys BEL BS HT LF CR, wraps at the right edge and scrolls at
// the bottom; win_puts also obeys ESC commands:
//   ESC + / ESC -        attribute plus / minus one
//   ESC A a              attribute a
//   ESC B b, ESC F f     background b, foreground f (colours 0..7)
//   ESC I, ESC L, ESC X  toggle intensity, toggle blink, swap colours
//   ESC R r, ESC C c     cursor to row r / column c
//   ESC D ch n           ch written n times
//   ESC E L|S|W          clear to end of line / of window / whole window
// Arguments are raw byte values. A string that ends inside a command drops
// the unfinished command.
#pragma once

#include <cstdint>

int16_t win_goto(int16_t row, int16_t col);
void win_get_cursor(int16_t* row, int16_t* col);
// 1 when (row, col) lies outside the interior; sets no error code.
int16_t win_pos_invalid(int16_t row, int16_t col);

int16_t win_put_char_at(int16_t row, int16_t col, int16_t attr, int16_t ch);
// Cut at the last column (TKERR_TOO_LONG, the part that fits is written).
void win_print_at(int16_t row, int16_t col, int16_t attr, const char* text);
// Nothing written when the text is wider than the interior.
void win_print_centered(int16_t row, int16_t attr, const char* text);
// The last character lands in column col; nothing written when the text
// would start left of column 0.
void win_print_right(int16_t row, int16_t col, int16_t attr, const char* text);

void win_putc(int16_t ch);
void win_puts(const char* text);
// At most 255 characters are formatted; longer output is cut.
int16_t win_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int16_t win_putc_repeat(int16_t ch, int16_t count);

void win_set_attr(int16_t attr);
void win_clear(int16_t attr);
void win_clear_eol();
void win_clear_eow();
// Scrolls the interior up (up nonzero) or down; new lines are blank in the
// window attribute. 0 lines, or more than the interior holds, blank it all.
void win_scroll(int16_t lines, int16_t up);

// Waits for a key among choices (case ignored) or, when dflt is nonzero,
// Enter meaning dflt; echoes the answer and returns it in upper case. Esc
// gives 0 with TKERR_ESCAPE.
int16_t win_get_choice(const char* choices, int16_t dflt);
