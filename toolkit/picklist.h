// The pick list: a caller's strings in a window of their own, laid out in as
// many columns as fit, scrolled by rows; the user chooses one with the cursor
// keys, paging keys, a typed first letter or the mouse.
#pragma once

#include <cstdint>

#include "toolkit/state.h"

// Shows list (null-terminated; the strings stay the caller's) in the window
// top, left, bottom, right (right -1: just wide enough for the longest
// entry), the bar starting on entry initial (0 when out of range). on_open,
// when given, runs once the window is open, before the entries are drawn.
// Returns the index chosen with Enter or a click, or -1: tk_error 1 on Esc,
// 8 when the entries do not fit (or there is nothing to lay out), or the
// error of win_open.
int16_t pick_run(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t box_type,
                 int16_t border_attr, int16_t win_attr, int16_t bar_attr,
                 const char* const* list, int16_t initial, Handler on_open);
