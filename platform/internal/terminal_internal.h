// Shared state of the terminal front end (terminal*.cpp); not for other callers.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/escwait.h"
#include "platform/internal/frontend.h"
#include "platform/keydecode.h"

// What the terminal description says, as plain strings (padding removed).
struct TermStrings {
    std::string smcup, rmcup, smkx, rmkx, civis, cnorm, cvvis, clear;
    std::string sgr0, bold, blink, rev, smul, smacs, rmacs, enacs, ss, se;
    std::string cup;          // the parameterised form, for term_cup
    std::string home;         // to the top-left cell; shorter than cup there
    std::string setaf, setab; // parameterised
    std::string acsc;         // pairs: VT100 letter, terminal's character
    bool auto_wrap_glitch = false;  // am without xenl: the last cell scrolls
};

struct TermState {
    bool open = false;
    TermCaps caps;
    bool xterm_keys = false;      // the xterm keyboard protocols were switched on
    TermStrings s;
    struct termios saved {};
    unsigned char erase = 0x7F;

    int rows = 0, cols = 0;      // size of the terminal
    bool notice_shown = false;   // the "too small" notice is up
    bool guard_small = false;    // input under the notice is dropped (term_guard_small)

    // Last frame handed to term_present, and what the terminal shows now.
    std::vector<uint16_t> frame;
    int frame_rows = 0, frame_cols = 0;
    int frame_cursor_row = 0, frame_cursor_col = 0, frame_cursor_kind = PC_CURSOR_HIDDEN;
    std::vector<uint32_t> shown;  // per frame cell; kUnknown when not known
    int shown_cursor_kind = -1;   // -1 unknown
    bool in_sync = false;         // the terminal shows frame exactly

    // Where the terminal's cursor is while we draw (-1: unknown) and the
    // attribute and character set in force.
    int at_row = -1, at_col = -1;
    int pen = -1;                 // PC attribute; -1 unknown
    bool acs_on = false;

    std::string out;              // bytes waiting for term_flush
    KeyDecoder dec;
    long long pending_since_ms = 0;  // when undecided input bytes arrived
    EscWait esc;                  // how long a lone Esc waits for the rest of a sequence
    int wake_pipe[2] = {-1, -1};  // SIGWINCH writes here to end a wait
    // Readable when the wall clock is set or the machine wakes from a
    // suspend: a wait timed for the next minute is then wrong. -1 when the
    // system has no such timer (long waits are then cut into short ones).
    int clock_fd = -1;
};

constexpr uint32_t kUnknown = 0xFFFFFFFFu;

// terminal.cpp: the state, taking the terminal over and giving it back.
extern TermState term;
// Set by the SIGWINCH and SIGCONT handlers (which also write to wake_pipe).
extern volatile sig_atomic_t term_woken;

// Whether a stop signal really stops the program: not when its process
// group is orphaned (the kernel then discards it), which is so when the
// parent is in the same group or outside the session. An id that could not be
// found (-1) counts as stopping, as before.
bool term_stop_takes_effect(pid_t parent_pgid, pid_t parent_sid, pid_t own_pgid, pid_t own_sid);

// The bytes that give the terminal back, written on every way out; prepared
// again when the size changes, since they place the cursor.
void term_prepare_way_back();
void term_flush();             // writes term.out to the terminal

// terminal_caps.cpp: the terminfo side.
bool term_load_strings(const char* prog);  // false after one line on stderr
int term_colors();
void term_load_keys(KeyDecoder* d);
// For tests: the key strings of terminal type name, loaded as term_open loads
// the current terminal's, leaving that one in place. False when the type is
// not known here.
bool term_load_keys_of(const char* name, KeyDecoder* d);
std::string term_cup(int row, int col);
std::string term_color(bool fg, int ansi);
// DECSCUSR's cursor styles: the user's own, a steady block, a steady underline.
constexpr int DECSCUSR_DEFAULT = 0, DECSCUSR_BLOCK = 2, DECSCUSR_UNDERLINE = 4;
std::string term_cursor_style(int style);  // style: a DECSCUSR_ value
// What puts the cursor's style back as the user had it: the default style
// where the terminal takes DECSCUSR, else its Se, else nothing.
std::string term_cursor_style_reset();

// terminal_draw.cpp
// Clears the terminal and forgets what it showed (cells, pen, cursor), after
// opening, a resize or a continue; the next frame is sent whole.
void term_forget_screen();
void term_redraw_all();        // forgets the screen and draws the last frame again
// True when SIGWINCH or SIGCONT came since last asked; drains wake_pipe.
bool term_take_wakeup();
void term_query_size();
long long term_now_ms();

// terminal_input.cpp
// Opens term.clock_fd once; arms it again after it fired.
void term_watch_clock();
// True when the wall clock was set or the machine resumed since last asked.
bool term_take_clock_change();
