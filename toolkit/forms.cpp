// Form and field definition, the mask language, validation, number
// formatting and the field display (toolkit/forms.h).
#include "toolkit/forms.h"

#include <cstring>
#include <new>

#include "platform/pc.h"
#include "toolkit/datetime.h"
#include "toolkit/list.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// Characters a file name cannot hold. '/' is missing on purpose: it is the
// path separator here, so paths can be typed. 'W' lets the first two, the
// wildcards, through.
constexpr char FILE_NAME_EXCLUDED[] = "*?;,=+<>|[]\"";
// The count leaves out the array's NUL, so memchr searches only the listed characters; 'W' starts
// two characters in and shortens the count by two to drop '*' and '?'.
constexpr size_t FILE_NAME_EXCLUDED_LEN = sizeof FILE_NAME_EXCLUDED - 1;

// Limits that keep a field's numbers in their record fields: point_pos is
// 8 bits and holds length + 1, the column of the field's last cell must fit
// the form cursor's 8-bit column.
constexpr int MAX_LENGTH = 254;
// parse_mask lets a width of up to MAX_LAST_COLUMN + 1 through, since a field on column 0 with 256
// columns ends on column 255; form_add_field then checks the real starting column.
constexpr int MAX_LAST_COLUMN = 255;

// Plain ASCII ranges, so the result does not depend on the locale or on whether char is signed.
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) {
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// memchr rather than strchr, which would find a NUL in any set.
bool one_of(char c, const char* set, size_t n) { return std::memchr(set, c, n) != nullptr; }
bool one_of(char c, const char* set) { return one_of(c, set, std::strlen(set)); }

// Last interior column, counted from 0; for left 0, right 79 and a border of 1 it is 77, giving 78
// usable columns.
int last_interior_col(const WindowRec* w) { return w->right - w->left - 2 * w->border; }

// Null when no window is open; no error is set here.
WindowRec* open_window() { return tk.window_count > 0 ? tk.active : nullptr; }

// Redisplays the fields of the active window's newest form that ask for it.
void redraw_marked() {
    WindowRec* w = open_window();
    if (!w || !w->form) return;
    FormRec* form = w->form;
    // form_show_field draws form->current, so each marked field is made current in turn and the
    // original is put back afterwards.
    FieldRec* keep = form->current;
    for (FieldRec* f = form->fields; f; f = f->older) {
        if (!f->redraw) continue;
        form->current = f;
        // Only the field that was current is drawn as active; the others take field_attr and have
        // their view reset to 0.
        form_show_field(form, nullptr, f == keep ? 1 : 0);
        f->redraw = 0;
    }
    form->current = keep;
}

// Walks a mask once: width, length and point position, or false when the
// mask is invalid.
bool parse_mask(const char* mask, int* width, int* length, int* point_pos, int* mask_len) {
    int w = 0, len = 0, point = 0;
    bool valid = true;
    MaskElement end = form_mask_walk(mask, [&](const MaskStep& s) {
        if (s.e.kind == MASK_POINT) {
            // The assignment both records the fault and returns false, which stops the walk.
            if (point) return valid = false;
            // Stored 1-based as the position after the point: in "##.##" the point comes after 2
            // inputs, so point is 3.
            point = s.input + 1;
        }
        // Rewritten at every element, so after the last visit len is the total count of input
        // positions.
        len = s.input + (mask_is_input(s.e) ? 1 : 0);
        w = s.column + s.e.columns;
        // Keep the counters from running away on a huge mask; such a mask
        // is refused below anyway.
        if (len > MAX_LENGTH || w > MAX_LAST_COLUMN + 1 || s.e.start + s.e.size - mask > INT16_MAX)
            return valid = false;
        return true;
    });
    if (!valid || end.kind == MASK_BAD) return false;
    *width = w;
    *length = len;
    *point_pos = point ? point : len + 1;
    *mask_len = static_cast<int>(end.start - mask);
    // A mask with only literals, blanks or a point has no input positions and is refused.
    return len > 0;
}

// Moves the non-blank characters of text[from, to) to one end, in order.
void pack(char* text, int from, int to, bool right) {
    // Traced: "1 2 " packed right over [0, 4) gives "  12"; dst trails i, so each character is
    // moved before it could be overwritten.
    if (right) {
        int dst = to - 1;
        for (int i = to - 1; i >= from; --i)
            if (text[i] != ' ') text[dst--] = text[i];
        while (dst >= from) text[dst--] = ' ';
    } else {
        int dst = from;
        for (int i = from; i < to; ++i)
            if (text[i] != ' ') text[dst++] = text[i];
        while (dst < to) text[dst++] = ' ';
    }
}

// from is clamped at 0, and from >= to blanks nothing, so a cut of length + 1 leaves the text
// alone.
void blank_from(char* text, int from, int to) {
    for (int i = from < 0 ? 0 : from; i < to; ++i) text[i] = ' ';
}

}  // namespace

// Copies stop at the caller's NUL or at length, whichever comes first; the rest is blanked.
void form_load_work(FieldRec* f) {
    int i = 0;
    for (; i < f->length && f->dest[i]; ++i) f->work[i] = f->dest[i];
    for (; i < f->length; ++i) f->work[i] = ' ';
    f->work[f->length] = '\0';
}

// A set or literal whose extent does not fit the element's 16-bit size is
// refused rather than wrapped.
MaskElement form_mask_element(const char* p) {
    // Default result for any refusal: a bad element of one character.
    MaskElement e{MASK_BAD, p, 1, 1};
    char c = *p;
    // MASK_END spans nothing, so a walk cannot step past the terminator.
    if (c == '\0') return {MASK_END, p, 0, 0};
    if (c == ' ') return {MASK_BLANK, p, 1, 0};
    if (c == '.') return {MASK_POINT, p, 1, 1};
    if (c == '<' || c == '[') {
        char close = c == '<' ? '>' : ']';
        const char* q = std::strchr(p + 1, close);
        if (!q || q - p >= INT16_MAX) return e;
        // Size counts both brackets: "<YN>" has size 4 and one column, and form_element_takes
        // searches the size - 2 characters between them.
        return {c == '<' ? MASK_ACCEPT : MASK_REJECT, p, s16(static_cast<int>(q - p) + 1), 1};
    }
    if (c == '"' || c == '\'') {
        const char* q = std::strchr(p + 1, c);
        if (!q || q - p >= INT16_MAX) return e;
        // For 'ab' the closing quote is 3 past the opening one, so inner is 2, size 4 and columns
        // 2.
        int inner = static_cast<int>(q - p) - 1;
        return {MASK_LITERAL, p, s16(inner + 2), s16(inner)};
    }
    // 'A' is only a probe: -1 from form_char_fits marks c as an unknown mask character.
    if (form_char_fits('A', c) < 0) return e;
    return {MASK_INPUT, p, 1, 1};
}

int16_t form_element_takes(const MaskElement& e, char ch) {
    // An empty set such as "<>" gives n = 0: accept then takes nothing and reject takes
    // everything.
    size_t n = e.size > 2 ? static_cast<size_t>(e.size - 2) : 0;
    switch (e.kind) {
    case MASK_ACCEPT: return one_of(ch, e.start + 1, n) ? 1 : 0;
    case MASK_REJECT: return one_of(ch, e.start + 1, n) ? 0 : 1;
    // form_char_fits can return -1, so only an exact 1 counts as taken.
    case MASK_INPUT: return form_char_fits(ch, *e.start) == 1 ? 1 : 0;
    default: return 0;
    }
}

int16_t form_char_fits(char ch, char m) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool letter = is_letter(c), digit = is_digit(c), blank = c == ' ';
    switch (m) {
    case '*': return c >= 32 && c <= 126;
    // '?' takes every character, control characters included.
    case '?': return 1;
    case 'A':
    case 'U':
    case 'L':
    case 'M': return letter || blank;
    case 'X':
    case 'P': return letter || digit || blank;
    case '#': return digit;
    case '%': return digit || blank;
    case '9': return digit || c == '+' || c == '-' || c == '.';
    case 'D': return digit || c == '-' || c == '/';
    case 'H': return is_hex(c);
    case 'T': return digit || blank || one_of(ch, "()-");
    case 'Y': return one_of(ch, "YNyn");
    case 'F': return !one_of(ch, FILE_NAME_EXCLUDED, FILE_NAME_EXCLUDED_LEN);
    // The offset of 2 skips the wildcards at the head of the excluded list.
    case 'W': return !one_of(ch, FILE_NAME_EXCLUDED + 2, FILE_NAME_EXCLUDED_LEN - 2);
    default: return -1;
    }
}

int16_t form_begin(int16_t field_attr, int16_t edit_attr) {
    WindowRec* w = win_require_active();
    if (!w) return tk.tk_error;
    // Value-initialised, so the hook, links, field list and flags all start at zero.
    FormRec* form = new (std::nothrow) FormRec{};
    if (!form) return tk_set_error(TKERR_NO_MEMORY);
    list_push_newest(w->form, form);
    int16_t edit = video_map_attr(s16(edit_attr & 0xFF));
    form->edit_attr = static_cast<uint8_t>(edit);
    // With monochrome mapping the field attribute is the reverse of the mapped edit attribute;
    // otherwise the caller's value is stored unmapped.
    form->field_attr = static_cast<uint8_t>(tk.video.map_mono ? video_reverse_attr(edit)
                                                              : field_attr);
    return tk_set_error(TKERR_OK);
}

int16_t form_add_field(int16_t row, int16_t col, char* dest, const char* mask, char field_type,
                       int16_t start_mode, FieldValidate validate, uint16_t help_id) {
    WindowRec* w = win_require_active();
    if (!w) return tk.tk_error;
    FormRec* form = w->form;
    if (!form) return tk_set_error(TKERR_NO_FORM_BEGIN);
    if (int16_t err = win_goto(row, col)) return err;
    int width = 0, length = 0, point_pos = 0, mask_len = 0;
    // point_pos < 2 means the point is the first input element, leaving a numeric field no integer
    // positions.
    if (!mask || !dest || !parse_mask(mask, &width, &length, &point_pos, &mask_len) ||
        col + width - 1 > MAX_LAST_COLUMN || (field_type == FIELD_NUMERIC && point_pos < 2))
        return tk_set_error(TKERR_BAD_FORMAT);

    // START_BLANK overwrites dest only further down, after both allocations succeeded; the other
    // modes pad dest here, before allocating.
    if (start_mode != START_BLANK) text_pad(dest, s16(length));
    char* work = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    // The record is only allocated once work exists; on failure delete[] of a null work does
    // nothing.
    FieldRec* f = work ? new (std::nothrow) FieldRec{} : nullptr;
    if (!f) {
        delete[] work;
        return tk_set_error(TKERR_NO_MEMORY);
    }
    list_push_newest(form->fields, f);
    // Made current because form_format_number and form_show_field below act on form->current.
    form->current = f;

    if (start_mode == START_BLANK) {
        std::memset(dest, ' ', static_cast<size_t>(length));
        dest[length] = '\0';
    }
    f->dest = dest;
    f->work = work;
    f->mask = mask;
    f->row = static_cast<uint8_t>(row);
    f->col = static_cast<uint8_t>(col);
    f->field_type = field_type;
    f->start_mode = static_cast<uint8_t>(start_mode);
    f->validate = validate;
    f->width = s16(width);
    f->mask_len = s16(mask_len);
    f->length = s16(length);
    f->point_pos = static_cast<uint8_t>(point_pos);
    f->help_id = help_id;
    form_load_work(f);

    // Formatting with cut length + 1 justifies the number without blanking any position.
    if (field_type == FIELD_NUMERIC) form_format_number(form, s16(length + 1));
    form_show_field(form, nullptr, 0);
    return tk_set_error(TKERR_OK);
}

void form_show_field(FormRec* form, const char* p, int16_t active) {
    FieldRec* f = form->current;
    if (!f) return;
    // An inactive field always shows from its first column.
    if (!active) f->view = 0;
    if (!p) p = f->work;
    int16_t attr = active ? form->edit_attr : form->field_attr;
    bool hidden = f->field_type == FIELD_HIDDEN;
    auto draw = [&](int logical, char ch) {
        // Columns scrolled out at the left, or beyond the interior, stay as
        // they are: they belong to whatever else the window shows there.
        int screen = logical - f->view;
        if (screen >= f->col)
            win_put_char_at(f->row, s16(screen), attr, static_cast<unsigned char>(ch));
    };
    form_mask_walk(f->mask, [&](const MaskStep& s) {
        const char* text = f->work + s.input;
        // Elements whose input index lies before p are skipped; literals and the point after
        // position p are redrawn with it.
        if (text < p) return true;
        const MaskElement& e = s.e;
        int column = f->col + s.column;
        if (mask_is_input(e)) {
            // Hidden fields and 'P' positions show a blank in place of the text.
            draw(column, hidden || (e.kind == MASK_INPUT && *e.start == 'P') ? ' ' : *text);
        } else if (e.kind == MASK_LITERAL) {
            for (int i = 0; i < e.columns; ++i) draw(column + i, e.start[1 + i]);
        } else if (e.kind == MASK_POINT) {
            draw(column, '.');
        }
        return true;
    });
}

int16_t form_validate_field(FormRec* form) {
    FieldRec* f = form->current;
    if (!f) return 0;
    // Formatting rewrites the working text before the check, which is why the caller redraws a
    // numeric field on a fault.
    if (f->field_type == FIELD_NUMERIC) form_format_number(form, s16(f->length + 1));
    // A blank field skips the mask check but still goes through the caller's validator.
    if (!text_is_blank(f->work)) {
        int fault = 0;
        form_mask_walk(f->mask, [&](const MaskStep& s) {
            if (s.input >= f->length) return false;
            if (!mask_is_input(s.e)) return true;
            char c = f->work[s.input];
            // Blanks left by justifying pass at plain mask-character positions of a numeric field,
            // but not at sets.
            bool numeric_blank =
                f->field_type == FIELD_NUMERIC && c == ' ' && s.e.kind == MASK_INPUT;
            if (numeric_blank || form_element_takes(s.e, c)) return true;
            fault = s.input + 1;
            return false;
        });
        if (fault) return s16(fault);
    }
    if (!f->validate) return 0;
    int16_t at = f->validate(f->work);
    // The validator may have marked fields for redisplay.
    redraw_marked();
    if (at == 0) return 0;
    // A position out of range is reported as 1: with length 6, either -5 or 10 gives 1.
    return (at < 1 || at > f->length) ? 1 : at;
}

void form_justify_integer(FormRec* form, int16_t s) {
    FieldRec* f = form->current;
    if (!f) return;
    // In "###.##" point_pos is 4, so end is 3 integer positions.
    int end = f->point_pos - 1;  // integer positions are indices 0 .. end-1
    if (end < 1) return;
    blank_from(f->work, s - 1, end);
    // Justifying right, stripping leading zeros but the last digit, and writing "0" when nothing
    // is left: "07 " becomes "  7", "   " becomes "  0".
    pack(f->work, 0, end, true);
    int i = 0;
    while (i < end && f->work[i] == ' ') ++i;
    for (; i < end - 1 && f->work[i] == '0'; ++i) f->work[i] = ' ';
    if (f->work[end - 1] == ' ') f->work[end - 1] = '0';
}

void form_format_number(FormRec* form, int16_t s) {
    FieldRec* f = form->current;
    if (!f) return;
    blank_from(f->work, s - 1, f->length);
    form_justify_integer(form, s);
    int from = f->point_pos - 1;
    // Fraction digits go left and blanks become zeros: "12 5 " in "###.##" ends as " 1250", shown
    // " 12.50".
    pack(f->work, from, f->length, false);
    for (int i = from; i < f->length; ++i)
        if (f->work[i] == ' ') f->work[i] = '0';
}

void form_call_hook(Handler hook) {
    if (hook) {
        // help_pop runs only when the push succeeded, keeping the pair matched.
        bool pushed = help_push_current() == TKERR_OK;
        hook();
        if (pushed) help_pop();
    }
    // Redisplay happens even when there is no hook.
    redraw_marked();
}

void form_free(FormRec* form) {
    if (!form) return;
    FieldRec* f = form->fields;
    while (f) {
        FieldRec* older = f->older;
        // Only the working text is owned here; dest and mask stay the caller's.
        delete[] f->work;
        delete f;
        f = older;
    }
    // The window whose newest form this is, if any, keeps the one before.
    FormRec* not_newest = nullptr;
    // Only a window whose head is this form has that head passed to list_unlink; otherwise a local
    // null head is passed.
    FormRec** head = &not_newest;
    for (WindowRec* w = tk.active; w; w = w->below) {
        if (w->form == form) {
            head = &w->form;
            break;
        }
    }
    list_unlink(*head, form);
    delete form;
}

int16_t form_view_for(const FieldRec* f, int16_t cursor_col) {
    WindowRec* w = open_window();
    if (!w) return 0;
    int last = last_interior_col(w);
    // No scroll while the cursor is inside the interior, nor for a field starting past it.
    if (cursor_col <= last || f->col > last) return 0;
    int space = last - f->col + 1;
    int step = space / 2 > 0 ? space / 2 : 1;
    int most = f->col + f->width - 1 - last;
    // Rounded up to a whole step: last 77, col 60, width 40 give step 9 and most 22; cursor 80
    // gives 9, cursor 95 gives 18, cursor 99 gives 27, capped to 22.
    int view = (cursor_col - last + step - 1) / step * step;
    return s16(view < most ? view : most);
}
