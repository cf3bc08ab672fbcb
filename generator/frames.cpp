// The frame lines, built from each style's corner and edge characters.
#include "generator/frames.h"

#include <cstring>

const FrameStyle FRAME_STYLES[FRAME_STYLE_COUNT] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},  // double sides, single top and bottom
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},  // single sides, double top and bottom
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},  // light shade
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},  // medium shade
    {0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},  // dark shade
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},  // full block
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDF, 0xDF},  // full-block sides, upper halves top and bottom
};

namespace {

constexpr int kInner = FRAME_WIDTH - 2;
char line_buf[FRAME_WIDTH + 1];

char* build(unsigned char first, unsigned char fill, unsigned char last) {
    line_buf[0] = static_cast<char>(first);
    std::memset(line_buf + 1, fill, kInner);
    line_buf[FRAME_WIDTH - 1] = static_cast<char>(last);
    line_buf[FRAME_WIDTH] = '\0';
    return line_buf;
}

}  // namespace

const char* gen_frame_line(int16_t style, int16_t kind) {
    const FrameStyle& f = FRAME_STYLES[style];
    switch (kind) {
        case FRAME_TOP: return build(f.top_left, f.horizontal, f.top_right);
        case FRAME_BOTTOM: return build(f.bottom_left, f.horizontal, f.bottom_right);
        default: return build(f.vertical, ' ', f.vertical);
    }
}

const char* gen_tag_row(int16_t style, const char* text) {
    char* row = build(FRAME_STYLES[style].vertical, ' ', FRAME_STYLES[style].vertical);
    size_t shown = std::strlen(text);
    if (shown > kInner) shown = kInner;
    size_t free_cols = kInner - shown;
    std::memcpy(row + 1 + (free_cols - free_cols / 2), text, shown);
    return row;
}
