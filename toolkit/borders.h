// Frames in eight box types, the window title on the top border, and other
// text written on the top or bottom border of the active window.
#pragma once

#include <cstdint>

constexpr int16_t BOX_SINGLE = 0;
constexpr int16_t BOX_DOUBLE = 1;
constexpr int16_t BOX_DOUBLE_SIDES = 2;
constexpr int16_t BOX_DOUBLE_TOP = 3;
constexpr int16_t BOX_HALF_BLOCKS = 4;
constexpr int16_t BOX_NONE = 5;
constexpr int16_t BOX_SQUARES = 6;
constexpr int16_t BOX_SOLID = 7;

// Positions within a box set.
constexpr int BORDER_TOP_LEFT = 0;
constexpr int BORDER_TOP = 1;
constexpr int BORDER_TOP_RIGHT = 2;
constexpr int BORDER_LEFT = 3;
constexpr int BORDER_RIGHT = 4;
constexpr int BORDER_BOTTOM_LEFT = 5;
constexpr int BORDER_BOTTOM = 6;
constexpr int BORDER_BOTTOM_RIGHT = 7;
constexpr int BORDER_CROSS = 8;
constexpr int BORDER_JOIN_LEFT = 9;
constexpr int BORDER_JOIN_RIGHT = 10;
constexpr int BORDER_JOIN_TOP = 11;
constexpr int BORDER_JOIN_BOTTOM = 12;

// Title placements; every value but 1 and 2 places the title at the right.
constexpr int16_t TITLE_RIGHT = 0;
constexpr int16_t TITLE_LEFT = 1;
constexpr int16_t TITLE_CENTRE = 2;

// The 13 code page 437 characters of each box type 0..7.
extern const uint8_t box_chars[8][13];

// Draws the frame of box type box_type (not checked: 0..7) around the
// rectangle; the interior is left alone.
void win_draw_border(int16_t top, int16_t left, int16_t bottom, int16_t right,
                     int16_t box_type, int16_t attr);

// Sets (or with title null removes) the active window's title. The string is
// kept by reference and must outlive the window's title. Sets tk_error.
void win_title(const char* title, int16_t placement, int16_t attr);

// Writes text on the active window's top border, or its bottom one when
// bottom is nonzero, from column left + offset. Nothing is remembered.
void win_border_text(const char* text, int16_t bottom, int16_t offset, int16_t attr);
