// Drawing the virtual screen: only the cells that changed since the last
// frame, with as few bytes as the terminal allows.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/internal/terminal_internal.h"

namespace {

// A gap of this many unchanged cells is cheaper to write again than to jump.
constexpr int kMaxRewrite = 4;

// Sends rmacs only when the alternate set is on, so repeated calls add no bytes.
void acs_off() {
    if (term.acs_on) term.out += term.s.rmacs;
    term.acs_on = false;
}

// Uses the same test pc_start_terminal uses to pick the monochrome video mode.
bool mono() { return term.caps.colors < TERM_COLOURS_MIN; }

void set_pen(int attr) {
    // A pen of -1, set by mark_all_unknown, never matches an attribute, so the next cell always
    // sends its attributes.
    if (attr == term.pen) return;
    acs_off();
    std::string& o = term.out;
    // Each pen starts from sgr0, so nothing from the previous pen carries over.
    o += term.s.sgr0;
    if (!mono()) {
        // Bits 0 to 3 are the foreground, bits 4 to 6 the background, and bit 7 is blink. For
        // example, 0x1E is bright colour 6 on colour 1: with 16 or more colours it sends
        // foreground 8 + PC_ANSI_COLOUR[6], otherwise bold plus PC_ANSI_COLOUR[6].
        int fg = attr & 0x0F, bg = (attr >> 4) & 7;
        if (fg & 8) {
            if (term.caps.colors >= 16) {
                o += term_color(true, 8 + PC_ANSI_COLOUR[fg & 7]);
            } else {
                o += term.s.bold;
                o += term_color(true, PC_ANSI_COLOUR[fg & 7]);
            }
        } else {
            o += term_color(true, PC_ANSI_COLOUR[fg]);
        }
        o += term_color(false, PC_ANSI_COLOUR[bg]);
    } else {
        // A monochrome screen knows normal, bright, underline and reverse.
        int fg = attr & 7, bg = (attr >> 4) & 7;
        // Any nonzero background means reverse, and foreground 1 on black means underline. So 0x70
        // sends rev, 0x01 sends smul, and 0x0F sends only bold.
        if (bg != 0)
            o += term.s.rev;
        else if (fg == 1)
            o += term.s.smul;
        if (attr & 8) o += term.s.bold;
    }
    if (attr & 0x80) o += term.s.blink;
    term.pen = attr;
}

// The terminal's character for a VT100 line-drawing letter, or 0.
char acs_char(char letter) {
    const std::string& a = term.s.acsc;
    if (term.s.smacs.empty()) return 0;
    // acsc is a string of pairs: a VT100 letter, then the terminal's character for it. Without
    // smacs there is no way to switch into that set, so the result is 0.
    for (size_t i = 0; i + 1 < a.size(); i += 2)
        if (a[i] == letter) return a[i + 1];
    return 0;
}

void put_char(uint8_t ch, int attr) {
    // Attribute 0x08 is also blanked, because bit 3 is masked out here.
    if (mono() && (attr & 0x77) == 0) ch = ' ';  // black on black: nothing to see
    // UTF-8 output needs no alternate set and no ASCII fallback.
    if (term.caps.utf8) {
        char buf[4];
        int n = cp437_utf8(ch, buf);
        term.out.append(buf, static_cast<size_t>(n));
        return;
    }
    // Tries line drawing first and falls back to cp437_ascii when the CP437 character has no VT100
    // letter or the terminal has no character for it.
    char letter = cp437_acs(ch);
    char a = letter ? acs_char(letter) : 0;
    if (a) {
        if (!term.acs_on) term.out += term.s.smacs;
        term.acs_on = true;
        term.out += a;
    } else {
        acs_off();
        term.out += cp437_ascii(ch);
    }
}

void move_to(int row, int col) {
    if (term.at_row == row && term.at_col == col) return;
    // A short run of unchanged cells in the current pen: write them again.
    if (term.at_row == row && col > term.at_col && col - term.at_col <= kMaxRewrite) {
        bool ok = true;
        for (int c = term.at_col; c < col && ok; ++c) {
            size_t i = static_cast<size_t>(row * term.frame_cols + c);
            uint16_t v = term.frame[i];
            // A cell qualifies only if it is already shown as it is, so writing it changes
            // nothing, and it is in the current pen, so no attributes are needed.
            ok = term.shown[i] == v && (v >> 8) == term.pen;
        }
        if (ok) {
            for (int c = term.at_col; c < col; ++c)
                put_char(static_cast<uint8_t>(term.frame[static_cast<size_t>(row * term.frame_cols + c)] & 0xFF), term.pen);
            term.at_col = col;
            return;
        }
    }
    term.out += term_cup(row, col);
    term.at_row = row;
    term.at_col = col;
}

void mark_all_unknown() {
    term.in_sync = false;
    // Filling shown with kUnknown makes draw_frame compare cells against it rather than against
    // what was last sent. Row and column -1 force a cup on the next move.
    term.shown.assign(static_cast<size_t>(term.frame_rows * term.frame_cols), kUnknown);
    term.pen = -1;
    term.at_row = term.at_col = -1;
}

// A hidden cursor waits at the top-left cell: xterm, shrunk while the cursor
// sits on a row it loses, scrolls the shell's saved screen too, and the text
// above the prompt is gone when the program ends.
void park_cursor() {
    if (term.at_row == 0 && term.at_col == 0) return;
    term.out += term.s.home.empty() ? term_cup(0, 0) : term.s.home;
    term.at_row = term.at_col = 0;
}

// Compares the terminal's size against the frame it must hold.
bool too_small() { return term.rows < term.frame_rows || term.cols < term.frame_cols; }

void draw_notice() {
    acs_off();
    term.out += term.s.sgr0;
    term.out += term.s.clear;
    char size_line[64];
    std::snprintf(size_line, sizeof size_line, "now %dx%d.", term.cols, term.rows);
    char need_line[64];
    std::snprintf(need_line, sizeof need_line, "Needs %dx%d,", term.frame_cols, term.frame_rows);
    const char* lines[] = {"Terminal too small.", need_line, size_line, "Please enlarge it.",
                           term.guard_small ? "Ctrl-C quits without saving." : nullptr};
    int row = 0;
    for (const char* l : lines) {
        if (row >= term.rows || l == nullptr) break;
        term.out += term_cup(row++, 0);
        // Each line is cut to the terminal's width.
        term.out.append(l, std::min(std::strlen(l), static_cast<size_t>(std::max(term.cols, 0))));
    }
    if (term.shown_cursor_kind != PC_CURSOR_HIDDEN) term.out += term.s.civis;
    term.shown_cursor_kind = PC_CURSOR_HIDDEN;
    // Everything is marked unknown so the whole frame is sent once the terminal is large enough
    // again.
    mark_all_unknown();
    park_cursor();
    // Keeps later presents from sending the notice again while the terminal stays small.
    term.notice_shown = true;
}

void set_cursor() {
    int kind = term.frame_cursor_kind;
    int row = term.frame_cursor_row, col = term.frame_cursor_col;
    // A cursor outside the frame is treated as hidden.
    if (row < 0 || col < 0 || row >= term.frame_rows || col >= term.frame_cols)
        kind = PC_CURSOR_HIDDEN;
    if (kind == PC_CURSOR_HIDDEN) {
        if (term.shown_cursor_kind != PC_CURSOR_HIDDEN) term.out += term.s.civis;
        term.shown_cursor_kind = PC_CURSOR_HIDDEN;
        park_cursor();
        return;
    }
    if (term.at_row != row || term.at_col != col) {
        term.out += term_cup(row, col);
        term.at_row = row;
        term.at_col = col;
    }
    // The cursor's look is sent only when its kind changes.
    if (term.shown_cursor_kind == kind) return;
    if (!term.s.ss.empty()) {
        // The style is set with DECSCUSR, and cnorm then makes the cursor visible. Without Ss, a
        // block uses cvvis where the terminal has one.
        term.out += term_cursor_style(kind == PC_CURSOR_UNDERLINE ? DECSCUSR_UNDERLINE
                                                                   : DECSCUSR_BLOCK);
        term.out += term.s.cnorm;
    } else {
        term.out += (kind == PC_CURSOR_BLOCK && !term.s.cvvis.empty()) ? term.s.cvvis : term.s.cnorm;
    }
    term.shown_cursor_kind = kind;
}

void draw_frame() {
    if (too_small()) {
        if (!term.notice_shown) draw_notice();
        return;
    }
    if (term.notice_shown) {
        // Clearing wipes the notice before the full redraw that mark_all_unknown forces.
        term.out += term.s.clear;
        mark_all_unknown();
        term.notice_shown = false;
    }
    int rows = term.frame_rows, cols = term.frame_cols;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            size_t i = static_cast<size_t>(r * cols + c);
            uint16_t v = term.frame[i];
            if (term.shown[i] == v) continue;
            // shown is updated before the skip below, so a skipped corner cell counts as shown and
            // is not tried again.
            term.shown[i] = v;
            // Writing the last cell of a terminal that wraps at once would
            // scroll the whole screen.
            if (term.s.auto_wrap_glitch && r == term.rows - 1 && c == term.cols - 1) continue;
            move_to(r, c);
            set_pen(v >> 8);
            put_char(static_cast<uint8_t>(v & 0xFF), v >> 8);
            // After the terminal's last column the cursor's position is not known, so the next
            // move must send cup.
            if (++term.at_col >= term.cols) term.at_row = term.at_col = -1;
        }
    }
    set_cursor();
    term.in_sync = true;
}

}  // namespace

long long term_now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void term_query_size() {
    struct winsize ws {};
    // A failed query or a zero size falls back to 24 by 80.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        term.rows = ws.ws_row;
        term.cols = ws.ws_col;
    } else {
        term.rows = 24;
        term.cols = 80;
    }
}

void term_present(const uint16_t* cells, int rows, int cols, int cursor_row, int cursor_col,
                  int cursor_kind) {
    if (!term.open || rows <= 0 || cols <= 0) return;
    // Resized (or continued after a stop) since the last wait: start afresh.
    if (term_take_wakeup()) term_forget_screen();
    // Most waits show the same frame again: nothing to compare cell by cell.
    if (term.in_sync && rows == term.frame_rows && cols == term.frame_cols &&
        cursor_row == term.frame_cursor_row && cursor_col == term.frame_cursor_col &&
        cursor_kind == term.frame_cursor_kind &&
        std::memcmp(term.frame.data(), cells, static_cast<size_t>(rows * cols) * sizeof(uint16_t)) == 0)
        return;
    if (rows != term.frame_rows || cols != term.frame_cols) {
        term.frame_rows = rows;
        term.frame_cols = cols;
        // A new frame size resets the buffers. notice_shown is cleared so a notice with the new
        // sizes is drawn if the terminal is still too small.
        term.frame.assign(static_cast<size_t>(rows * cols), 0);
        mark_all_unknown();
        term.notice_shown = false;
    }
    std::memcpy(term.frame.data(), cells, static_cast<size_t>(rows * cols) * sizeof(uint16_t));
    term.frame_cursor_row = cursor_row;
    term.frame_cursor_col = cursor_col;
    term.frame_cursor_kind = cursor_kind;
    draw_frame();
    term_flush();
}

bool term_take_wakeup() {
    // Signal handlers set term_woken. The pipe is non-blocking, so the loop below drains it and
    // ends.
    if (!term_woken) return false;  // the usual case costs no system call
    term_woken = 0;
    char buf[64];
    if (term.wake_pipe[0] >= 0)
        while (read(term.wake_pipe[0], buf, sizeof buf) > 0) {
        }
    return true;
}

void term_forget_screen() {
    term_query_size();
    // The way back is rebuilt because it places the cursor on the bottom row, which depends on the
    // new size.
    term_prepare_way_back();
    acs_off();
    term.out += term.s.sgr0;
    term.out += term.s.clear;
    mark_all_unknown();
    term.notice_shown = false;
    // -1 marks the cursor's look as unknown.
    term.shown_cursor_kind = -1;
}

void term_redraw_all() {
    if (!term.open) return;
    term_forget_screen();
    // Redraws the last frame kept in term.frame, if one has been presented.
    if (term.frame_rows > 0) draw_frame();
    term_flush();
}
