// The window stack: overlapping framed windows that save what they cover,
// with shadows, exploding openings, bringing a buried window to the top, the
// toolkit's error code with its messages, and the help id stack.
#pragma once

#include <cstdint>

#include "toolkit/state.h"
#include "toolkit/video.h"

struct FormRec;

// Toolkit error codes, kept in tk.tk_error.
constexpr int16_t TKERR_OK = 0;
constexpr int16_t TKERR_ESCAPE = 1;
constexpr int16_t TKERR_NO_MEMORY = 2;
constexpr int16_t TKERR_NOT_FOUND = 3;
constexpr int16_t TKERR_NO_ACTIVE_WINDOW = 4;
constexpr int16_t TKERR_BAD_COORDS = 5;
constexpr int16_t TKERR_BAD_FORMAT = 6;
constexpr int16_t TKERR_NO_FIELDS = 7;
constexpr int16_t TKERR_TOO_LONG = 8;
constexpr int16_t TKERR_BAD_BOX = 9;
constexpr int16_t TKERR_NO_BORDER = 10;
constexpr int16_t TKERR_NO_HIDDEN = 11;
constexpr int16_t TKERR_NOT_HIDDEN = 12;
constexpr int16_t TKERR_NO_SELECTABLE = 13;
constexpr int16_t TKERR_NO_ITEMS = 14;
constexpr int16_t TKERR_NO_MENU_END = 15;
constexpr int16_t TKERR_NO_MENU = 16;
constexpr int16_t TKERR_NO_MENU_BEGIN = 17;
constexpr int16_t TKERR_NO_FORM = 18;
constexpr int16_t TKERR_NO_FORM_BEGIN = 19;
constexpr int16_t TKERR_NO_HELP = 20;
constexpr int16_t TKERR_HELP_OVERFLOW = 21;
constexpr int16_t TKERR_HELP_UNDERFLOW = 22;
constexpr int16_t TKERR_DOS = 23;
constexpr int16_t TKERR_NO_FILES = 24;
constexpr int16_t TKERR_BAD_TAG = 25;
constexpr int16_t TKERR_BAD_PATH = 26;

struct WindowRec {
    WindowRec* below;      // opened earlier; null for the bottom window
    WindowRec* above;      // null for the active window
    FormRec* form;
    ScreenRect* save_buf;  // what the rectangle, border included, covers
    uint16_t* shadow_buf;  // cells under the shadow; null without one
    const char* title;     // caller's string, not copied
    int16_t handle;
    uint16_t help_id;
    uint8_t top, left, bottom, right;
    uint8_t box_type;
    uint8_t win_attr;
    uint8_t border_attr;
    uint8_t border;        // 1, or 0 for BOX_NONE
    uint8_t cur_row, cur_col;
    uint8_t text_attr;
    uint8_t title_pos;
    uint8_t title_attr;
    uint8_t shadow_attr;
};

struct ExplodeRec {
    ExplodeRec* older;
    ExplodeRec* newer;
    uint8_t count;      // windows this explosion opened
    uint16_t divisor;   // tone divisor of its last tone
};

constexpr int HELP_STACK_SIZE = 20;

struct HelpRec {
    uint16_t ids[HELP_STACK_SIZE];
    int16_t top_index = -1;  // -1 when empty
};

// Opens a window on top of the stack; returns its handle, or 0 with tk_error.
int16_t win_open(int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t box_type, int16_t border_attr, int16_t win_attr);
// Closes the active window, putting back what it covered.
int16_t win_close();
// Brings the window with this handle to the top of the stack.
int16_t win_activate(int16_t handle);
// The open window with this handle, or null. Leaves tk_error alone.
WindowRec* win_find(int16_t handle);
// Handle of the active window, or 0.
int16_t win_handle();
// Gives the active window a shadow (right two columns, bottom row).
int16_t win_shadow(int16_t attr);
int16_t win_shadow_remove();
// Opens a window growing from its middle, one tone per step. Stops the
// program when a window cannot be opened.
int16_t win_explode(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    int16_t box_type, int16_t border_attr, int16_t win_attr);
// Closes the windows of the newest explosion; 4 when there is none.
int16_t win_implode();

// Sets tk_error to code, TKERR_OK included, and returns code.
int16_t tk_set_error(int16_t code);
// Sets tk_error to code and returns result, for a function whose result is
// not the code: a handle, or a record (tk_set_error<Rec>(code, nullptr)).
inline int16_t tk_set_error(int16_t code, int16_t result) {
    tk.tk_error = code;
    return result;
}
template <typename T>
T* tk_set_error(int16_t code, T* result) {
    tk.tk_error = code;
    return result;
}
// The active window; null, with TKERR_NO_ACTIVE_WINDOW set, when none is open.
WindowRec* win_require_active();

const char* tk_error_message();
// Code 1: prints the current error's message and exits with status 1.
void tk_fatal(int16_t code);

int16_t help_push(uint16_t id);
int16_t help_push_current();
int16_t help_pop();
