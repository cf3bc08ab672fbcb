// Running a form (toolkit/formrun.h): the edit loop over its fields.
// Divisions: the run record and placing the cursor on an input position;
// moving between fields, after validation; the operations of the key
// table (editing, words, numbers, accept, cancel); the key table itself
// (act); and form_run, the loop.
#include "toolkit/formrun.h"

#include <cstdlib>
#include <cstring>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/datetime.h"
#include "toolkit/forms.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// One run of a form. Runs nest when a hot key runs a form of its own, so
// nothing of a run lives outside this record.
struct Run {
    FormRec* form;
    bool typed;          // the first-key flag: clear until a START_REPLACE field sees a key
    bool entry_decided;  // this key's entry check has set or cleared `typed`
};

enum class Step { MOVED, CHANGED, REFUSED };
enum class Toward { FIRST, LAST, PREVIOUS, NEXT, ABOVE, BELOW };

FieldRec* field(const Run& run) { return run.form->current; }
int position(const Run& run) { return static_cast<int>(run.form->buf_pos - field(run)->work); }
bool at_first(const Run& run) { return position(run) == 0; }
bool at_last(const Run& run) { return position(run) == field(run)->length - 1; }
bool on_blank(const Run& run) { return *run.form->buf_pos == ' '; }
bool numeric(const Run& run) { return field(run)->field_type == FIELD_NUMERIC; }

FieldRec* first_defined(FormRec* form) {
    FieldRec* f = form->fields;
    while (f->older) f = f->older;
    return f;
}

// Puts the cursor on input position k (from 0) of the current field.
// Returns whether the point lies between position k - 1 and k (for k = 0:
// before the first position).
bool place(const Run& run, int k) {
    FormRec* form = run.form;
    FieldRec* f = form->current;
    bool point = false, found = false;
    form_mask_walk(f->mask, [&](const MaskStep& s) {
        if (s.e.kind == MASK_POINT) point = true;
        if (!mask_is_input(s.e)) return true;
        if (s.input != k) {
            point = false;
            return true;
        }
        form->mask_pos = s.e.start;
        form->buf_pos = f->work + k;
        form->row = f->row;
        form->col = static_cast<uint8_t>(f->col + s.column);
        found = true;
        return false;
    });
    return found && point;
}

// The first input position at or right of column, else the last one.
void place_at_column(const Run& run, int column) {
    FieldRec* f = field(run);
    int k = f->length - 1;
    form_mask_walk(f->mask, [&](const MaskStep& s) {
        if (!mask_is_input(s.e) || f->col + s.column < column) return true;
        k = s.input;
        return false;
    });
    place(run, k);
}

void home(const Run& run) { run.form->past_point = place(run, 0) ? 1 : 0; }
void last_position(const Run& run) { place(run, field(run)->length - 1); }

// Draws the character under the cursor, in the field's current view.
void draw_cursor_cell(const Run& run, char ch) {
    FormRec* form = run.form;
    FieldRec* f = form->current;
    if (f->field_type == FIELD_HIDDEN || (*form->mask_pos == 'P')) ch = ' ';
    int screen = form->col - f->view;
    if (screen >= f->col)
        win_put_char_at(form->row, s16(screen), form->edit_attr, static_cast<unsigned char>(ch));
}

void leave_field(FormRec* form) {
    form_show_field(form, nullptr, 0);
    form_call_hook(form->current->on_leave);
    form->insert_mode = 0;
    video_cursor_normal();
}

// The cursor goes to a position reported by validation. A numeric field
// has been formatted on the way, so it is shown again.
void show_fault(const Run& run, int16_t at) {
    run.form->past_point = place(run, at - 1) ? 1 : 0;
    if (numeric(run)) form_show_field(run.form, nullptr, 1);
}

// The field above or below the cursor, choosing by row and then by the
// distance of its nearest column; the first met (newest) wins a tie.
FieldRec* vertical_neighbour(const Run& run, bool above, int* nearest) {
    int row = run.form->row, col = run.form->col;
    FieldRec* best = nullptr;
    int best_dist = 0;
    for (FieldRec* f = run.form->fields; f; f = f->older) {
        if (above ? f->row >= row : f->row <= row) continue;
        int right = f->col + f->width - 1;
        int near = col < f->col ? f->col : (col > right ? right : col);
        int dist = std::abs(near - col);
        if (!best || (above ? f->row > best->row : f->row < best->row) ||
            (f->row == best->row && dist < best_dist)) {
            best = f;
            best_dist = dist;
            *nearest = near;
        }
    }
    return best;
}

// Moves to another field after the current one passes validation. False
// when it does not: the cursor is then on the position at fault.
bool change_field(Run& run, Toward toward) {
    FormRec* form = run.form;
    if (int16_t at = form_validate_field(form)) {
        show_fault(run, at);
        return false;
    }
    leave_field(form);
    FieldRec* f = form->current;
    FieldRec* to = f;
    int nearest = 0;
    switch (toward) {
    case Toward::FIRST: to = first_defined(form); break;
    case Toward::LAST: to = form->fields; break;
    case Toward::PREVIOUS: to = f->older ? f->older : form->fields; break;
    case Toward::NEXT: to = f->newer ? f->newer : first_defined(form); break;
    case Toward::ABOVE:
    case Toward::BELOW:
        if (FieldRec* n = vertical_neighbour(run, toward == Toward::ABOVE, &nearest)) {
            form->current = n;
            place_at_column(run, nearest);
            to = n;
        }
        break;
    }
    form->current = to;
    tk.current_help_id = static_cast<int16_t>(to->help_id);
    form_show_field(form, nullptr, 1);
    form_call_hook(to->on_enter);
    return true;
}

Step step_right(Run& run) {
    if (!at_last(run)) {
        run.form->past_point = place(run, position(run) + 1) ? 1 : 0;
        return Step::MOVED;
    }
    if (!change_field(run, Toward::NEXT)) return Step::REFUSED;
    home(run);
    return Step::CHANGED;
}

Step step_left(Run& run) {
    if (!at_first(run)) {
        place(run, position(run) - 1);
        return Step::MOVED;
    }
    if (!change_field(run, Toward::PREVIOUS)) return Step::REFUSED;
    last_position(run);
    return Step::CHANGED;
}

// End: just after the text, or the last position when already there.
void end_of_text(const Run& run) {
    FieldRec* f = field(run);
    int before = position(run);
    int last = f->length - 1;
    if (text_is_blank(f->work) || f->work[last] != ' ') {
        place(run, last);
        return;
    }
    int i = last;
    while (i > 0 && f->work[i] == ' ') --i;
    place(run, i + 1 == before ? last : i + 1);
}

void entry_check(Run& run) {
    if (field(run)->start_mode == START_REPLACE) {
        if (!text_is_blank(run.form->buf_pos)) end_of_text(run);
        run.typed = false;
    } else {
        run.typed = true;
    }
    run.entry_decided = true;
}

void delete_at_cursor(const Run& run) {
    text_shift_left(run.form->buf_pos, 1);
    form_show_field(run.form, run.form->buf_pos, 1);
}

void blank_to_end(char* from) {
    for (; *from; ++from) *from = ' ';
}

// --- Operations of the key table -------------------------------------------

void backspace(Run& run) {
    FieldRec* f = field(run);
    if (at_first(run) && !f->older) return;
    if (at_first(run)) {
        if (!change_field(run, Toward::PREVIOUS)) return;
        last_position(run);
        end_of_text(run);
    } else {
        place(run, position(run) - 1);
    }
    if (run.form->insert_mode) {
        delete_at_cursor(run);
    } else {
        *run.form->buf_pos = ' ';
        draw_cursor_cell(run, ' ');
    }
}

void word_right(Run& run) {
    if (step_right(run) == Step::REFUSED) return;
    while (!on_blank(run) && !at_last(run)) step_right(run);
    while (on_blank(run) && !at_last(run)) step_right(run);
    if (at_last(run)) step_right(run);
}

void word_left(Run& run) {
    if (step_left(run) == Step::REFUSED) return;
    while (on_blank(run) && !at_first(run)) step_left(run);
    while (!on_blank(run) && !at_first(run)) step_left(run);
    if (!at_first(run)) step_right(run);
}

void delete_word_left(Run& run) {
    if (at_first(run)) {
        backspace(run);
        return;
    }
    char* text = field(run)->work;
    int old = position(run);
    int word = old;
    while (word > 0 && text[word - 1] == ' ') --word;
    while (word > 0 && text[word - 1] != ' ') --word;
    int to = word;
    while (to > 0 && text[to - 1] == ' ') --to;
    if (run.form->insert_mode) {
        text_shift_left(text + to, s16(old - to));
    } else {
        for (int i = word; i < old; ++i) text[i] = ' ';
    }
    place(run, to);
    form_show_field(run.form, text + to, 1);
}

void delete_word_right(const Run& run) {
    char* text = field(run)->work;
    int at = position(run), end = at, length = field(run)->length;
    while (end < length && text[end] != ' ') ++end;
    while (end < length && text[end] == ' ') ++end;
    text_shift_left(text + at, s16(end - at));
    form_show_field(run.form, run.form->buf_pos, 1);
}

// Ctrl-Y: this field from the cursor, and every field defined after it.
void clear_to_end_of_form(const Run& run) {
    FormRec* form = run.form;
    FieldRec* keep = form->current;
    blank_to_end(form->buf_pos);
    form_show_field(form, form->buf_pos, 1);
    for (FieldRec* f = keep->newer; f; f = f->newer) {
        blank_to_end(f->work);
        form->current = f;
        form_show_field(form, nullptr, 0);
    }
    form->current = keep;
}

void restore_field(const Run& run) {
    form_load_work(field(run));
    if (numeric(run)) form_format_number(run.form, s16(field(run)->length + 1));
    form_show_field(run.form, nullptr, 1);
}

void toggle_insert(const Run& run) {
    run.form->insert_mode = run.form->insert_mode ? 0 : 1;
    if (run.form->insert_mode) video_cursor_block();
    else video_cursor_normal();
}

// Tab, Shift-Tab and Enter in a field before the last.
void move_and_enter(Run& run, Toward toward) {
    if (!change_field(run, toward)) return;
    home(run);
    entry_check(run);
}

// '.' in a numeric field: the integer part is justified and the cursor goes
// to the first position after the point.
void decimal_point(Run& run) {
    form_justify_integer(run.form, s16(position(run) + 1));
    form_show_field(run.form, nullptr, 1);
    for (;;) {
        Step step = step_right(run);
        if (step != Step::MOVED || run.form->past_point) break;
    }
}

void type_character(Run& run, uint16_t key) {
    FormRec* form = run.form;
    FieldRec* f = form->current;
    if (f->start_mode == START_REPLACE && !run.typed) {
        home(run);
        blank_to_end(f->work);
        form_show_field(form, nullptr, 1);
    }
    auto c = static_cast<int8_t>(key & 0xFF);
    if (c < 32 || c > 126) return;
    char ch = static_cast<char>(c);
    MaskElement m = form_mask_element(form->mask_pos);
    char mc = *form->mask_pos;
    char type = f->field_type;
    if (mc == 'M' || type == FIELD_MIXED) ch = text_mixed_case(f->work, form->buf_pos, ch);
    else if ((mc == 'U' || type == FIELD_UPPER) && ch >= 'a' && ch <= 'z')
        ch = static_cast<char>(ch - 'a' + 'A');
    else if ((mc == 'L' || type == FIELD_LOWER) && ch >= 'A' && ch <= 'Z')
        ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != ' ' && !form_element_takes(m, ch)) return;

    bool stays = !f->newer && at_last(run);
    if (form->insert_mode) {
        text_shift_right(form->buf_pos, 1);
        form_show_field(form, form->buf_pos, 1);
    }
    *form->buf_pos = ch;
    draw_cursor_cell(run, ch);
    if (stays) {
        if (numeric(run)) home(run);
        return;
    }
    Step step = step_right(run);
    if (step == Step::CHANGED) {
        entry_check(run);
    } else if (step == Step::MOVED && form->past_point && numeric(run)) {
        form_justify_integer(form, f->point_pos);
        form_show_field(form, nullptr, 1);
    }
}

bool accept(Run& run, uint16_t key) {
    FormRec* form = run.form;
    if (form->exit_key) *form->exit_key = key;
    if (int16_t at = form_validate_field(form)) {
        show_fault(run, at);
        return false;
    }
    leave_field(form);
    for (FieldRec* f = form->fields; f; f = f->older) {
        std::memcpy(f->dest, f->work, static_cast<size_t>(f->length));
        f->dest[f->length] = '\0';
    }
    form_free(form);
    tk_set_error(TKERR_OK);
    return true;
}

void cancel(Run& run, uint16_t key) {
    FormRec* form = run.form;
    leave_field(form);
    for (FieldRec* f = form->fields; f; f = f->older) {
        form->current = f;
        form_load_work(f);
        if (f->field_type == FIELD_NUMERIC) form_format_number(form, s16(f->length + 1));
        form_show_field(form, nullptr, 0);
    }
    if (form->exit_key) *form->exit_key = key;
    form_free(form);
    tk_set_error(TKERR_ESCAPE);
}

// Acts on one key; true when the form has ended.
bool act(Run& run, uint16_t key) {
    FormRec* form = run.form;
    switch (key) {
    case KEY_ESC:
        if (!tk.esc_enabled) return false;
        cancel(run, key);
        return true;
    case KEY_BACKSPACE: backspace(run); break;
    case KEY_CTRL_BACKSPACE: delete_word_left(run); break;
    case KEY_SHIFT_TAB: move_and_enter(run, Toward::PREVIOUS); break;
    case KEY_TAB: move_and_enter(run, Toward::NEXT); break;
    case KEY_CTRL_R: restore_field(run); break;
    case KEY_CTRL_T: delete_word_right(run); break;
    case KEY_CTRL_Y: clear_to_end_of_form(run); break;
    case KEY_CTRL_U:
        blank_to_end(form->buf_pos);
        form_show_field(form, form->buf_pos, 1);
        break;
    case KEY_CTRL_ENTER: return accept(run, key);
    case KEY_ENTER:
        if (numeric(run))
            form_format_number(form, s16(at_first(run) ? field(run)->length + 1 : position(run) + 1));
        if (!field(run)->newer) return accept(run, key);
        move_and_enter(run, Toward::NEXT);
        break;
    case key_char('.'):
    case KEY_KP_DOT:
        if (numeric(run)) decimal_point(run);
        else type_character(run, key);
        break;
    case KEY_HOME: home(run); break;
    case KEY_UP: change_field(run, Toward::ABOVE); break;
    case KEY_LEFT: step_left(run); break;
    case KEY_RIGHT: step_right(run); break;
    case KEY_END: end_of_text(run); break;
    case KEY_DOWN: change_field(run, Toward::BELOW); break;
    case KEY_INS: toggle_insert(run); break;
    case KEY_DEL: delete_at_cursor(run); break;
    case KEY_CTRL_LEFT: word_left(run); break;
    case KEY_CTRL_RIGHT: word_right(run); break;
    case KEY_CTRL_END:
        if (change_field(run, Toward::LAST)) last_position(run);
        break;
    case KEY_CTRL_HOME:
        if (change_field(run, Toward::FIRST)) home(run);
        break;
    default: type_character(run, key); break;
    }
    return false;
}

// A field wider than its space scrolls so that the cursor shows.
void follow_cursor(const Run& run) {
    FieldRec* f = field(run);
    int16_t view = form_view_for(f, run.form->col);
    if (view == f->view) return;
    f->view = view;
    form_show_field(run.form, nullptr, 1);
}

}  // namespace

void form_run() {
    WindowRec* w = win_require_active();
    if (!w) return;
    FormRec* form = w->form;
    if (!form) {
        tk_set_error(TKERR_NO_FORM_BEGIN);
        return;
    }
    if (!form->fields) {
        tk_set_error(TKERR_NO_FIELDS);
        return;
    }
    Run run{form, true, false};
    form->current = first_defined(form);
    home(run);
    tk.current_help_id = static_cast<int16_t>(form->current->help_id);
    form_call_hook(form->current->on_enter);
    entry_check(run);
    form->insert_mode = 0;
    video_cursor_normal();
    form_show_field(form, nullptr, 1);

    for (;;) {
        follow_cursor(run);
        win_goto(form->row, s16(form->col - form->current->view));
        uint16_t key;
        if (form->key_hook) {
            int16_t done = 0;
            key = form->key_hook(&done);
            if (done) {
                if (accept(run, key)) return;
                continue;
            }
        } else {
            tk.field_waits = 1;
            key = key_get();
            // 0 only tells that a hot key ran while a menu waits.
            if (key == 0) continue;
        }
        run.entry_decided = false;
        if (act(run, key)) return;
        if (!run.entry_decided) run.typed = true;
    }
}
