// The terminal front end: shows the virtual PC's screen in a real terminal and
// turns what the terminal sends into PC key codes and mouse events. The virtual
// PC (platform/pc.h) is its only caller; headless runs never touch it.
#pragma once

#include <cstdint>
#include <string>

// A terminal with fewer colours than the PC's eight is shown in monochrome.
constexpr int TERM_COLOURS_MIN = 8;

// The cursor a frame shows, from the PC's cursor shape.
enum PcCursorKind { PC_CURSOR_HIDDEN = 0, PC_CURSOR_UNDERLINE = 1, PC_CURSOR_BLOCK = 2 };

struct TermCaps {
    int colors = 0;       // colours the terminal offers; below TERM_COLOURS_MIN: monochrome
    bool utf8 = false;    // code page 437 glyphs as Unicode, else line drawing + ASCII stand-ins
    bool mouse = false;   // mouse reporting was switched on
    std::string locale;   // the character set's locale by name; empty when the
                          // one asked for is not installed (C is used then)
};

// Takes over the terminal: alternate screen, raw input, mouse reporting and the
// extended keyboard protocols, restored on every way out (term_close, exit,
// SIGTERM, SIGHUP, SIGINT, crash signals). Returns false, after one line on
// standard error, when standard input or output is not a terminal. The
// line names program (null: the name the program was started by).
bool term_open(TermCaps* caps, const char* program = nullptr);

// From now on, while the terminal is too small for the screen, every key and
// mouse report is dropped rather than acted on unseen, and Ctrl-C ends the
// program as SIGINT does (status 130); the notice says so.
void term_guard_small();

// Puts the terminal back as it was. Safe to call more than once.
void term_close();

// The terminal's size as last seen: when opened, and when a frame is shown
// after a resize.
void term_size(int* rows, int* cols);

// Shows the screen (rows x cols cells of character and PC attribute, the mouse
// pointer already drawn into them) and the cursor. cursor_kind: a
// PcCursorKind. Sends only what changed since the last call; a terminal
// smaller than rows x cols gets a notice instead, and the screen comes back
// when it is enlarged.
void term_present(const uint16_t* cells, int rows, int cols,
                  int cursor_row, int cursor_col, int cursor_kind);

// Waits at most timeout_ms for input (0: just look; below 0: no limit), or
// until the wall clock is set or the machine resumes from a suspend. Every key decoded goes to
// pc_input_key, every mouse report to pc_input_mouse. Returns true when
// anything arrived.
bool term_poll(int timeout_ms);

// Implemented by the virtual PC; called by term_poll.
void pc_input_key(uint16_t code);
// A printable character of a bracketed paste.
void pc_input_pasted(uint16_t code);
// row, col: the terminal cell of the report; buttons: bit 0 left, bit 1 right,
// bit 2 middle, as held after the event; motion: a move without a button change.
void pc_input_mouse(int row, int col, int buttons, bool motion);
