// The nine frame styles around the tag line and the 78-column lines built
// from them.
#pragma once

#include <cstdint>

struct FrameStyle {
    unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

constexpr int FRAME_STYLE_COUNT = 9;
extern const FrameStyle FRAME_STYLES[FRAME_STYLE_COUNT];

constexpr int16_t FRAME_TOP = 0;
constexpr int16_t FRAME_SIDE = 1;
constexpr int16_t FRAME_BOTTOM = 2;

constexpr int FRAME_WIDTH = 78;

// A frame line of exactly 78 characters in the shared line buffer, valid
// until the next call of either function. Kinds other than top and bottom
// give a side line.
const char* gen_frame_line(int16_t style, int16_t kind);

// The side line with text centred between the two verticals (at most its
// first 76 characters; an odd blank goes to the left), in the same buffer.
const char* gen_tag_row(int16_t style, const char* text);
