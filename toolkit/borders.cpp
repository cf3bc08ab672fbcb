// Box frames, window titles and border text (toolkit/borders.h).
#include "toolkit/borders.h"

#include <cstring>
#include <new>

#include "toolkit/video.h"
#include "toolkit/windows.h"

// Indexed [box type][BORDER_* position]. win_draw_border masks the type with 7, so only these
// eight rows are ever read.
const uint8_t box_chars[8][13] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC, 0xCE, 0xCC, 0xB9, 0xCB, 0xCA},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD, 0xD7, 0xC7, 0xB6, 0xD2, 0xD0},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE, 0xD8, 0xC6, 0xB5, 0xD1, 0xCF},
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
};

void win_draw_border(int16_t top, int16_t left, int16_t bottom, int16_t right,
                     int16_t box_type, int16_t attr) {
    int16_t a = video_map_attr(attr);
    const uint8_t* set = box_chars[box_type & 7];
    // Edges run between the corners. For top 2, left 5, bottom 6 and right 20, the top and bottom
    // rows fill columns 6..19 and the sides fill rows 3..5. When right is left + 1, this loop
    // draws nothing.
    for (int16_t col = static_cast<int16_t>(left + 1); col <= right - 1; ++col) {
        video_put_cell(top, col, a, set[BORDER_TOP]);
        video_put_cell(bottom, col, a, set[BORDER_BOTTOM]);
    }
    for (int16_t row = static_cast<int16_t>(top + 1); row <= bottom - 1; ++row) {
        video_put_cell(row, left, a, set[BORDER_LEFT]);
        video_put_cell(row, right, a, set[BORDER_RIGHT]);
    }
    // Corners go last, so a one-row or one-column frame ends with corner characters.
    video_put_cell(top, left, a, set[BORDER_TOP_LEFT]);
    video_put_cell(top, right, a, set[BORDER_TOP_RIGHT]);
    video_put_cell(bottom, left, a, set[BORDER_BOTTOM_LEFT]);
    video_put_cell(bottom, right, a, set[BORDER_BOTTOM_RIGHT]);
}

void win_title(const char* title, int16_t placement, int16_t attr) {
    WindowRec* w = win_require_active();
    if (!w) return;
    int16_t a = video_map_attr(attr);
    // A new title replaces the old one on a clean frame.
    if (w->border && (!title || w->title))
        win_draw_border(w->top, w->left, w->bottom, w->right, w->box_type, w->border_attr);

    if (title && w->border) {
        // avail is the interior width. For left 10 and right 31, avail is 20 and first is 11.
        int avail = w->right - w->left - 1;
        int len = static_cast<int>(std::strlen(title));
        int first = w->left + 1;
        int c;
        // With a 5-character title, left placement gives column 12 and centre gives 11 + 10 - 2 =
        // 19.
        if (placement == TITLE_LEFT) {
            c = avail - 3 >= len ? first + 1 : first;
        } else if (placement == TITLE_CENTRE) {
            c = avail - 2 >= len ? first + avail / 2 - len / 2 : first;
        } else {
            // Right placement gives spare 15, then 14, so column 25; the text ends at 29 and
            // leaves one blank before the corner.
            int spare = avail - len;
            if (spare > 2) spare = spare - 1;
            c = len <= avail ? first + spare : first;
        }
        // The buffer holds at least avail + 1 bytes, so cutting a longer title at copy[avail]
        // stays in bounds.
        size_t size = static_cast<size_t>(avail > len ? avail : len) + 1;
        char* copy = new (std::nothrow) char[size];
        if (!copy) {
            tk_set_error(TKERR_NO_MEMORY);
            return;
        }
        std::memcpy(copy, title, static_cast<size_t>(len) + 1);
        if (avail >= 0 && len > avail) copy[avail] = '\0';
        if (avail > 0) video_put_string(w->top, static_cast<int16_t>(c), a, copy);
        delete[] copy;
    }
    // The title is recorded even when nothing was drawn, including for a window without a border.
    w->title = title;
    w->title_pos = static_cast<uint8_t>(placement);
    w->title_attr = static_cast<uint8_t>(a);
    tk_set_error(TKERR_OK);
}

void win_border_text(const char* text, int16_t bottom, int16_t offset, int16_t attr) {
    WindowRec* w = win_require_active();
    if (!w) return;
    if (!w->border) {
        tk_set_error(TKERR_NO_BORDER);
        return;
    }
    // Compared unsigned: an offset that puts the end left of column 0 wraps
    // to a huge column and is refused as too long.
    uint16_t last = static_cast<uint16_t>(w->left + offset + static_cast<int>(std::strlen(text)) - 1);
    // last may equal right, so text can overwrite the right corner.
    if (last > w->right) {
        tk_set_error(TKERR_TOO_LONG);
        return;
    }
    // attr is passed on as given, without video_map_attr.
    video_put_string(bottom ? w->bottom : w->top, static_cast<int16_t>(w->left + offset), attr, text);
    tk_set_error(TKERR_OK);
}
