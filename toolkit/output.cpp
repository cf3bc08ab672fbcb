// Window-relative text output and the one-key choice of toolkit/output.h.
#include "toolkit/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "toolkit/datetime.h"
#include "toolkit/keys.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// The video BIOS functions (AH of interrupt 10h) that scroll a rectangle.
enum BiosScroll : uint8_t { BIOS_SCROLL_UP = 0x06, BIOS_SCROLL_DOWN = 0x07 };

// Interior rows run from 0 to this value; e.g. top 5, bottom 15 and border 1 give 15 - 5 - 2 = 8,
// so rows 0..8 between the border lines on screen rows 5 and 15.
int last_row(const WindowRec* w) { return w->bottom - w->top - 2 * w->border; }
int last_col(const WindowRec* w) { return w->right - w->left - 2 * w->border; }
// Turns a window-relative row into a screen row by skipping the top edge and the border;
// screen_col does the same for columns.
int screen_row(const WindowRec* w, int row) { return w->top + w->border + row; }
int screen_col(const WindowRec* w, int col) { return w->left + w->border + col; }

bool outside(const WindowRec* w, int row, int col) {
    return row < 0 || row > last_row(w) || col < 0 || col > last_col(w);
}

// The active window when the position lies inside it; otherwise null, with
// the error set.
WindowRec* window_at(int row, int col) {
    // With no active window, the null from win_require_active is passed on unchanged and no
    // coordinate error is set.
    WindowRec* w = win_require_active();
    if (w && outside(w, row, col)) return tk_set_error<WindowRec>(TKERR_BAD_COORDS, nullptr);
    return w;
}

void sync_hardware_cursor(const WindowRec* w) {
    video_set_cursor_pos(w->cur_row, w->cur_col);
}

// One character of stream output at the window cursor; ESC is not special
// here. The cursor wraps past the last column and the interior scrolls past
// the last row.
void stream_char(WindowRec* w, uint8_t ch) {
    // The window cursor is kept in screen coordinates, so it is made window-relative here and
    // turned back at the end.
    int row = w->cur_row - w->top - w->border;
    int col = w->cur_col - w->left - w->border;
    switch (ch) {
    case 7:
        video_dos_putc(7);
        break;
    // Backspace at column 0 goes to the last column of the row above; at row 0, column 0 it stays
    // put.
    case 8:
        if (col > 0) {
            --col;
        } else if (row > 0) {
            --row;
            col = last_col(w);
        }
        break;
    case 9:
        // A tab stop past the last column is caught by the wrap check below, which moves to column
        // 0 of the next row.
        col = text_next_multiple(s16(col), tk.tab_width);
        break;
    // LF also returns to column 0, so LF alone starts a fresh line.
    case 10:
        ++row;
        col = 0;
        break;
    case 13:
        col = 0;
        break;
    default:
        if (tk.video.use_bios) {
            // The BIOS writes at the hardware cursor.
            video_set_cursor_pos(w->cur_row, w->cur_col);
            video_bios_write_cell(ch, w->text_attr);
        } else {
            video_put_cell(w->cur_row, w->cur_col, w->text_attr, ch);
        }
        ++col;
        break;
    }
    if (col > last_col(w)) {
        col = 0;
        ++row;
    }
    // Past the last row the active window (w) scrolls up one line and the cursor stays on its last
    // row.
    if (row > last_row(w)) {
        win_scroll(1, 1);
        row = last_row(w);
    }
    // The new position is stored back in screen coordinates; sync_hardware_cursor is left to the
    // caller.
    w->cur_row = static_cast<uint8_t>(screen_row(w, row));
    w->cur_col = static_cast<uint8_t>(screen_col(w, col));
}

void set_attr(WindowRec* w, int attr) {
    // Only the low byte counts, and it goes through video_map_attr before it is stored.
    w->text_attr = static_cast<uint8_t>(video_map_attr(s16(attr & 0xFF)));
}

// Runs the ESC command whose letter p points at. Returns the position after
// the command, or null when the string ends before the command is complete
// (the command is then dropped). An unknown letter is left for the caller to
// write as text.
const uint8_t* esc_command(WindowRec* w, const uint8_t* p) {
    uint8_t cmd = *p;
    // Every command starts from the attribute in force before it.
    int attr = w->text_attr;
    // Argument bytes, counted before any is used so an unfinished command
    // has no effect.
    auto need = [&](int n) {
        for (int i = 1; i <= n; ++i)
            if (p[i] == 0) return false;
        return true;
    };
    switch (cmd) {
    // Plus and minus can carry into the background bits; e.g. 0x0F + 1 gives 0x10.
    case '+': set_attr(w, attr + 1); return p + 1;
    case '-': set_attr(w, attr - 1); return p + 1;
    case 'I': set_attr(w, attr ^ 0x08); return p + 1;
    case 'L': set_attr(w, attr ^ 0x80); return p + 1;
    case 'X': set_attr(w, video_reverse_attr(s16(attr))); return p + 1;
    case 'A':
        if (!need(1)) return nullptr;
        set_attr(w, p[1]);
        return p + 2;
    case 'B':
        if (!need(1)) return nullptr;
        // Blink and foreground (mask 0x8F) are kept, and b's low three bits go to bits 4..6; e.g.
        // 0x17 with b = 4 gives 0x47.
        set_attr(w, (attr & 0x8F) | ((p[1] & 0x07) << 4));
        return p + 2;
    case 'F':
        if (!need(1)) return nullptr;
        // Only the low three foreground bits change; e.g. 0x17 with f = 2 gives 0x12.
        set_attr(w, (attr & 0xF8) | (p[1] & 0x07));
        return p + 2;
    case 'R':
        if (!need(1)) return nullptr;
        // The argument byte is read as signed, so 255 becomes -1, which win_goto rejects as
        // outside the window. The column is kept.
        win_goto(static_cast<int8_t>(p[1]), s16(w->cur_col - w->left - w->border));
        return p + 2;
    case 'C':
        if (!need(1)) return nullptr;
        win_goto(s16(w->cur_row - w->top - w->border), static_cast<int8_t>(p[1]));
        return p + 2;
    case 'D':
        if (!need(2)) return nullptr;
        // The count byte is signed too: a byte above 127 gives a negative count, and nothing is
        // written.
        win_putc_repeat(p[1], static_cast<int8_t>(p[2]));
        return p + 3;
    case 'E':
        if (!need(1)) return nullptr;
        // Any other letter after E still takes up both bytes and does nothing.
        if (p[1] == 'L') win_clear_eol();
        else if (p[1] == 'S') win_clear_eow();
        else if (p[1] == 'W') win_clear(w->win_attr);
        return p + 2;
    default:
        // Returning p itself drops the ESC, and the caller then writes the letter as ordinary
        // text.
        return p;
    }
}

}  // namespace

int16_t win_goto(int16_t row, int16_t col) {
    WindowRec* w = window_at(row, col);
    if (!w) return tk.tk_error;
    w->cur_row = static_cast<uint8_t>(screen_row(w, row));
    w->cur_col = static_cast<uint8_t>(screen_col(w, col));
    sync_hardware_cursor(w);
    return tk_set_error(TKERR_OK);
}

// Reads the hardware cursor, which matches the window cursor once output has synced it. With no
// active window, row and col are left untouched.
void win_get_cursor(int16_t* row, int16_t* col) {
    WindowRec* w = win_require_active();
    if (!w) return;
    int16_t r = 0, c = 0;
    video_get_cursor_pos(&r, &c);
    *row = s16(r - w->top - w->border);
    *col = s16(c - w->left - w->border);
    tk_set_error(TKERR_OK);
}

// Reads tk.active directly instead of calling win_require_active, so no error code is set.
int16_t win_pos_invalid(int16_t row, int16_t col) {
    const WindowRec* w = tk.active;
    if (!w) return 1;
    return outside(w, row, col) ? 1 : 0;
}

int16_t win_put_char_at(int16_t row, int16_t col, int16_t attr, int16_t ch) {
    WindowRec* w = window_at(row, col);
    if (!w) return tk.tk_error;
    video_put_cell(s16(screen_row(w, row)), s16(screen_col(w, col)), attr, ch);
    return tk_set_error(TKERR_OK);
}

void win_print_at(int16_t row, int16_t col, int16_t attr, const char* text) {
    WindowRec* w = window_at(row, col);
    if (!w) return;
    size_t n = std::strlen(text);
    // Cells from col to the last column; e.g. last_col 9 and col 7 give room 3.
    size_t room = static_cast<size_t>(last_col(w) - col + 1);
    int16_t r = s16(screen_row(w, row));
    int16_t c = s16(screen_col(w, col));
    if (n <= room) {
        video_put_string(r, c, attr, text);
        tk_set_error(TKERR_OK);
        return;
    }
    // Writes only the part that fits, one cell at a time.
    for (size_t i = 0; i < room; ++i)
        video_put_cell(r, s16(c + static_cast<int>(i)), attr, static_cast<uint8_t>(text[i]));
    tk_set_error(TKERR_TOO_LONG);
}

void win_print_centered(int16_t row, int16_t attr, const char* text) {
    WindowRec* w = window_at(row, 0);
    if (!w) return;
    size_t n = std::strlen(text);
    int width = last_col(w) + 1;
    if (n > static_cast<size_t>(width)) {
        tk_set_error(TKERR_TOO_LONG);
        return;
    }
    // e.g. width 20 and a 5-character text give 10 - 2 = 8, so columns 8..12; odd leftovers put
    // the text one cell right of centre.
    int start = width / 2 - static_cast<int>(n) / 2;
    video_put_string(s16(screen_row(w, row)), s16(screen_col(w, start)), attr, text);
    tk_set_error(TKERR_OK);
}

void win_print_right(int16_t row, int16_t col, int16_t attr, const char* text) {
    WindowRec* w = window_at(row, col);
    if (!w) return;
    // The text ends at col; e.g. col 9 and "abc" give start 7, filling columns 7..9.
    long start = static_cast<long>(col) - static_cast<long>(std::strlen(text)) + 1;
    if (start < 0) {
        tk_set_error(TKERR_TOO_LONG);
        return;
    }
    video_put_string(s16(screen_row(w, row)), s16(screen_col(w, static_cast<int>(start))), attr,
                     text);
    tk_set_error(TKERR_OK);
}

void win_putc(int16_t ch) {
    WindowRec* w = win_require_active();
    if (!w) return;
    stream_char(w, static_cast<uint8_t>(ch));
    sync_hardware_cursor(w);
    tk_set_error(TKERR_OK);
}

void win_puts(const char* text) {
    WindowRec* w = win_require_active();
    if (!w) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        // ESC hands the following bytes to esc_command; p then moves past the command, or onto an
        // unknown letter so it is written as text.
        if (*p == 27) {
            const uint8_t* next = esc_command(w, p + 1);
            if (!next) break;  // ends inside the command: dropped
            p = next;
            continue;
        }
        stream_char(w, *p++);
    }
    // The hardware cursor is synced once, after the whole string.
    sync_hardware_cursor(w);
    tk_set_error(TKERR_OK);
}

int16_t win_printf(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at 255 characters and the NUL: longer output is cut.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    win_puts(buf);
    // The error code left by win_puts.
    return tk.tk_error;
}

int16_t win_putc_repeat(int16_t ch, int16_t count) {
    if (!win_require_active()) return tk.tk_error;
    // Gives the error code of the last win_putc; a count of 0 or less writes nothing and returns
    // TKERR_OK.
    tk_set_error(TKERR_OK);
    for (int16_t i = 0; i < count; ++i) win_putc(ch);
    return tk.tk_error;
}

void win_set_attr(int16_t attr) {
    WindowRec* w = win_require_active();
    if (!w) return;
    set_attr(w, attr);
    tk_set_error(TKERR_OK);
}

void win_clear(int16_t attr) {
    WindowRec* w = win_require_active();
    if (!w) return;
    // Fills the interior with tk.fill_char and then homes the cursor.
    video_fill(s16(screen_row(w, 0)), s16(screen_col(w, 0)), s16(screen_row(w, last_row(w))),
               s16(screen_col(w, last_col(w))), tk.fill_char, attr);
    win_goto(0, 0);
}

void win_clear_eol() {
    WindowRec* w = win_require_active();
    if (!w) return;
    // Clears from the window cursor to the last interior column in the text attribute, without
    // moving the cursor.
    for (int col = w->cur_col; col <= screen_col(w, last_col(w)); ++col)
        video_put_cell(w->cur_row, s16(col), w->text_attr, tk.fill_char);
    tk_set_error(TKERR_OK);
}

void win_clear_eow() {
    WindowRec* w = win_require_active();
    if (!w) return;
    // The position is saved because the loop below moves the cursor with win_goto; it is restored
    // at the end.
    int16_t row = s16(w->cur_row - w->top - w->border);
    int16_t col = s16(w->cur_col - w->left - w->border);
    win_clear_eol();
    for (int r = row + 1; r <= last_row(w); ++r) {
        win_goto(s16(r), 0);
        win_clear_eol();
    }
    win_goto(row, col);
}

void win_scroll(int16_t lines, int16_t up) {
    WindowRec* w = win_require_active();
    if (!w) return;
    int height = last_row(w) + 1;
    // A negative count or one past the height becomes the height. 0 passes through, which the BIOS
    // scroll functions also treat as blanking the whole rectangle.
    if (lines < 0 || lines > height) lines = s16(height);
    uint8_t function = up ? BIOS_SCROLL_UP : BIOS_SCROLL_DOWN;
    // Interrupt 10h register layout: AH function and AL lines, BH fill attribute, CH/CL top-left
    // corner, DH/DL bottom-right corner.
    pc_call(pc_int10, pc_word(function, static_cast<uint8_t>(lines)),
            pc_word(w->win_attr, 0),
            pc_word(static_cast<uint8_t>(screen_row(w, 0)), static_cast<uint8_t>(screen_col(w, 0))),
            pc_word(static_cast<uint8_t>(screen_row(w, last_row(w))),
                    static_cast<uint8_t>(screen_col(w, last_col(w)))));
    tk_set_error(TKERR_OK);
}

int16_t win_get_choice(const char* choices, int16_t dflt) {
    if (!win_require_active()) return 0;
    uint8_t answer = 0;
    for (;;) {
        // Only the key's low byte is compared, so extended keys whose low byte is 0 never match.
        uint8_t ch = upper(static_cast<uint8_t>(key_get() & 0xFF));
        if (ch == 27 && tk.esc_enabled) return tk_set_error(TKERR_ESCAPE, 0);
        // Enter gives dflt even when dflt is not among choices.
        if (ch == 13 && dflt) {
            answer = upper(static_cast<uint8_t>(dflt));
            break;
        }
        // A 0 (what key_get gives after a handler ran in a menu) is never
        // one of the choices, though it ends the string.
        if (ch != 0) {
            bool found = false;
            for (const char* c = choices; *c && !found; ++c)
                found = upper(static_cast<uint8_t>(*c)) == ch;
            if (found) {
                answer = ch;
                break;
            }
        }
    }
    // The answer is echoed at the window cursor like stream output.
    win_putc(answer);
    tk_set_error(TKERR_OK);
    // Answers above 127 come back negative through the int8_t cast.
    return static_cast<int8_t>(answer);
}
