// termcheck: shows what the terminal front end makes of this terminal. All
// 256 characters of code page 437, the 16 x 8 colour attributes, a blinking
// sample, and two live lines: the BIOS code of the last key read and the mouse
// driver's position and buttons. F10 ends it.
//
// It runs on the same virtual PC, toolkit video layer and idle wait as the
// editor, so what shows here is what the editor will show.
#include <cstdio>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/video.h"

namespace {

constexpr int16_t TEXT = 0x07;
constexpr int16_t HEAD = 0x0F;

void put(int row, int col, int16_t attr, const char* s) {
    video_put_string(static_cast<int16_t>(row), static_cast<int16_t>(col), attr, s);
}

void draw_static() {
    video_fill(0, 0, 24, 79, ' ', TEXT);
    put(0, 0, HEAD, "termcheck - what this terminal shows and sends");
    put(0, 66, TEXT, "F10 ends");

    // Code page 437: 8 rows of 32, each character after a blank.
    put(1, 0, HEAD, "Characters 00-FF");
    for (int code = 0; code < 256; ++code) {
        int row = 2 + code / 32, col = 4 + (code % 32) * 2;
        if (code % 32 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%02X", code);
            put(row, 0, TEXT, label);
        }
        video_put_cell(static_cast<int16_t>(row), static_cast<int16_t>(col), TEXT,
                       static_cast<int16_t>(code));
    }

    // Attributes: background down, foreground across, each shown by its value.
    put(11, 0, HEAD, "Attributes (background 0-7 down, foreground 0-F across)");
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            int attr = bg << 4 | fg;
            char cell[8];
            std::snprintf(cell, sizeof cell, " %02X ", attr);
            put(12 + bg, 4 + fg * 4, static_cast<int16_t>(attr), cell);
        }
    }
    put(20, 0, TEXT, "Blink:");
    put(20, 7, static_cast<int16_t>(0x8E), " blinking yellow ");
    put(20, 25, static_cast<int16_t>(0xF1), " blinking blue on grey ");

    put(24, 0, TEXT, "Type keys to see their codes, click or move the mouse. F10 ends.");
}

void draw_live(uint16_t last_key, bool any_key, bool mouse) {
    char line[80];
    if (any_key)
        std::snprintf(line, sizeof line, "KEY 0x%04X", last_key);
    else
        std::snprintf(line, sizeof line, "KEY none");
    video_fill(22, 0, 22, 79, ' ', TEXT);
    put(22, 0, HEAD, line);

    video_fill(23, 0, 23, 79, ' ', TEXT);
    if (mouse) {
        int16_t buttons = 0, row = 0, col = 0;
        mouse_get_state(&buttons, &row, &col);
        std::snprintf(line, sizeof line, "MOUSE ROW %d COL %d BUTTONS %d", row, col, buttons);
    } else {
        std::snprintf(line, sizeof line, "MOUSE none");
    }
    put(23, 0, HEAD, line);
}

// The next key code in the keyboard buffer, taken; 0 when none waits.
uint16_t take_key() {
    PcRegs r;
    r.ax = 0x0100;
    pc_int16(&r);
    if (r.ax == 0) return 0;
    r.ax = 0x0000;
    pc_int16(&r);
    return r.ax;
}

}  // namespace

int main() {
    if (!pc_start_terminal()) return 1;
    video_init();
    bool mouse = mouse_init() != 0;
    if (mouse) mouse_show();
    video_cursor_hide();
    draw_static();

    uint16_t last = 0;
    bool any = false;
    for (;;) {
        uint16_t key;
        while ((key = take_key()) != 0) {
            last = key;
            any = true;
            if (key == KEY_F10) break;
        }
        if (any && last == KEY_F10) break;
        if (mouse) mouse_hide();  // the pointer must not hide the line it sits on
        draw_live(last, any, mouse);
        if (mouse) mouse_show();
        pc_idle_wait();
    }
    if (mouse) mouse_hide();
    pc_stop_terminal();
    return 0;
}
