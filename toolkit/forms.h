// Input forms: fields bound to the caller's text buffers, each with an edit
// mask, shown in the active window. This module defines forms and fields,
// the mask language, validation, number formatting and the field display;
// toolkit/formrun.h runs a form.
//
// Mask elements:
//   a mask character (below)   one input position, one column
//   <chars>                    one input position that takes only these
//   [chars]                    one input position that takes all but these
//   "text" or 'text'           a literal shown in the field; no input
//   .                          the decimal point, one column; at most one
//   blank                      ignored, no column
// Mask characters: * printable, ? any, A letter, U L M letter made upper /
// lower / mixed case, X letter or digit, P the same shown as a blank,
// # digit, % digit or blank, 9 digit + - ., D digit - /, H hex digit,
// T digit blank ( ) -, Y Y N y n, F file-name character, W the same with
// the wildcards * and ?. Letters, digits and blanks are the ASCII ones.
//
// A field wider than the space left for it in the window scrolls while it
// is edited, so that the cursor always shows; see form_view_for.
#pragma once

#include <cstdint>

#include "toolkit/state.h"

using FieldValidate = int16_t (*)(const char* text);
// A key source in place of the keyboard; setting *done ends the form as
// Ctrl-Enter does.
using FormKeyHook = uint16_t (*)(int16_t* done);

// Field types (FieldRec::field_type); any other value means none.
constexpr char FIELD_NUMERIC = '9';
constexpr char FIELD_HIDDEN = 'P';
constexpr char FIELD_UPPER = 'U';
constexpr char FIELD_LOWER = 'L';
constexpr char FIELD_MIXED = 'M';

// Start modes (FieldRec::start_mode).
constexpr int16_t START_BLANK = 0;
constexpr int16_t START_KEEP = 1;
constexpr int16_t START_REPLACE = 2;

struct FieldRec {
    FieldRec* older;       // defined before; null for the first-defined field
    FieldRec* newer;       // defined after; null for the last-defined field
    char* dest;            // caller's buffer, length + 1 bytes
    char* work;            // working text: length characters and a NUL
    const char* mask;      // caller's mask, not copied
    FieldValidate validate;
    Handler on_enter;
    Handler on_leave;
    uint16_t help_id;
    int16_t length;        // input positions
    int16_t width;         // screen columns: input positions, literals, point
    int16_t mask_len;
    int16_t view;          // columns scrolled out at the left while edited
    uint8_t row, col;      // window-relative position of the first cell
    uint8_t start_mode;
    uint8_t point_pos;     // 1-based position after the point; length + 1 when none
    uint8_t redraw;        // redisplay after the next hook call
    char field_type;
};

struct FormRec {
    FormKeyHook key_hook;
    FormRec* older;        // the window's newest form when this one was begun
    FormRec* newer;
    FieldRec* fields;      // newest field first
    FieldRec* current;
    uint16_t* exit_key;    // receives the key that ended the form, when set
    const char* mask_pos;  // mask element under the cursor
    char* buf_pos;         // working-text character under the cursor
    uint8_t row, col;      // the form cursor, window-relative
    uint8_t past_point;    // the last step right crossed the point
    uint8_t insert_mode;
    uint8_t field_attr;
    uint8_t edit_attr;
};

// Begins a form on the active window, on top of the forms it already has.
int16_t form_begin(int16_t field_attr, int16_t edit_attr);

// Defines a field of the active window's newest form and makes it current.
// Besides an invalid mask, TKERR_BAD_FORMAT refuses a numeric field without
// an input position before its point, a field of more than 254 positions or
// one whose last column lies past column 255, and a null mask or buffer.
int16_t form_add_field(int16_t row, int16_t col, char* dest, const char* mask, char field_type,
                       int16_t start_mode, FieldValidate validate, uint16_t help_id);

// 1 when ch belongs to the class of mask character m, 0 when it does not,
// -1 when m is no mask character.
int16_t form_char_fits(char ch, char m);

// Draws the current field from the working-text position p (null: whole) in
// edit_attr when active, else in field_attr. An inactive field shows from
// its first column.
void form_show_field(FormRec* form, const char* p, int16_t active);

// 0 when the current field is valid, else the 1-based position at fault.
int16_t form_validate_field(FormRec* form);

// Number formatting of the current field with the 1-based cut position s,
// the first position to blank; length + 1 blanks nothing.
void form_justify_integer(FormRec* form, int16_t s);
void form_format_number(FormRec* form, int16_t s);

// Calls an on_enter or on_leave hook (none: nothing) with the help id saved,
// then redraws the fields of the newest form that ask for it.
void form_call_hook(Handler hook);

// Frees the form and its fields and takes it off its window's stack.
void form_free(FormRec* form);

// --- Shared with the editing loop -----------------------------------------

enum MaskElementKind : uint8_t {
    MASK_INPUT,    // a mask character
    MASK_ACCEPT,   // <...>
    MASK_REJECT,   // [...]
    MASK_LITERAL,  // quoted text
    MASK_POINT,
    MASK_BLANK,
    MASK_END,      // the mask's NUL
    MASK_BAD,      // unknown character, unterminated quote or set
};

struct MaskElement {
    MaskElementKind kind;
    const char* start;  // first mask character of the element
    int16_t size;       // mask characters it spans
    int16_t columns;    // screen columns it takes
};

// Copies the caller's buffer into the working text: length characters, the
// caller's text padded with blanks should it end early.
void form_load_work(FieldRec* f);

// The element that starts at p.
MaskElement form_mask_element(const char* p);

// True for an element that is an input position: a mask character or a set.
inline bool mask_is_input(const MaskElement& e) {
    return e.kind == MASK_INPUT || e.kind == MASK_ACCEPT || e.kind == MASK_REJECT;
}

// Where a walk over a mask stands: the element, the column it starts on
// (counted from the mask's first column) and the input positions before it.
struct MaskStep {
    MaskElement e;
    int column;
    int input;
};

// Calls visit(step) for each element of mask in order while it returns
// true, up to the mask's end or a bad element. Returns the element the walk
// ended on: the MASK_END or MASK_BAD one, or the one visit stopped at.
template <typename Visit>
MaskElement form_mask_walk(const char* mask, Visit visit) {
    MaskStep step{{}, 0, 0};
    for (const char* p = mask;;) {
        step.e = form_mask_element(p);
        if (step.e.kind == MASK_END || step.e.kind == MASK_BAD || !visit(step)) return step.e;
        if (mask_is_input(step.e)) ++step.input;
        step.column += step.e.columns;
        p += step.e.size;
    }
}

// 1 when an input element takes ch: a set by its list, a mask character by
// its class. Blanks get no special treatment here.
int16_t form_element_takes(const MaskElement& e, char ch);

// The columns scrolled out at the left of field f in the active window when
// the cursor is on logical column cursor_col: 0 while that column is inside
// the window, otherwise a multiple of half the field's visible space, no
// more than needed to show the field's last column.
int16_t form_view_for(const FieldRec* f, int16_t cursor_col);
