// The window stack, error codes and help stack of toolkit/windows.h.
#include "toolkit/windows.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/pc.h"
#include "toolkit/borders.h"
#include "toolkit/list.h"

namespace {

const char* const error_messages[] = {
    "No error",
    "Escape key was pressed",
    "Memory allocation error",
    "Record not found",
    "No active window",
    "Invalid coordinates",
    "Invalid format string",
    "No input fields defined",
    "String is too long",
    "Invalid box type",
    "Window has no border",
    "No hidden windows",
    "Window is not hidden",
    "No selectable menu items",
    "No menu items defined",
    "No end of menu specified",
    "No menu defined",
    "No begin of menu specified",
    "No form defined",
    "No begin of form specified",
    "No help record defined",
    "Help stack overflow",
    "Help stack underflow",
    "DOS error",
    "No files matched filespec",
    "Invalid tag identifier",
    "Path invalid or not found",
};
constexpr int error_count = sizeof error_messages / sizeof error_messages[0];

int shadow_cell_count(const WindowRec* w) {
    return 2 * (w->bottom - w->top) + (w->right - w->left + 1);
}

bool in_rect(const WindowRec* w, int row, int col) {
    return row >= w->top && row <= w->bottom && col >= w->left && col <= w->right;
}

// Index of (row, col) in w's shadow buffer, or -1 when the cell is not under
// w's shadow (or w has none). Right strip first, then the bottom strip.
int shadow_index(const WindowRec* w, int row, int col) {
    if (!w->shadow_buf) return -1;
    if (row >= w->top + 1 && row <= w->bottom && (col == w->right + 1 || col == w->right + 2))
        return 2 * (row - w->top - 1) + (col - w->right - 1);
    if (row == w->bottom + 1 && col >= w->left + 2 && col <= w->right + 2)
        return 2 * (w->bottom - w->top) + (col - w->left - 2);
    return -1;
}

uint16_t* rect_slot(WindowRec* w, int row, int col) {
    int width = w->right - w->left + 1;
    return screen_rect_cells(w->save_buf) + (row - w->top) * width + (col - w->left);
}

// Where w keeps its copy of the cell: its saved rectangle when the rectangle
// holds it, else its shadow buffer; null when neither does.
uint16_t* stored_copy(WindowRec* w, int row, int col, bool* is_shadow) {
    if (in_rect(w, row, col)) {
        *is_shadow = false;
        return rect_slot(w, row, col);
    }
    int i = shadow_index(w, row, col);
    if (i < 0) return nullptr;
    *is_shadow = true;
    return w->shadow_buf + i;
}

// Brings w's copy of one cell to the screen from the buffer of the lowest
// window above w that covers it, keeping every buffer true to the save-under
// rule once w is at the top.
void exchange_cell(WindowRec* w, int row, int col, uint16_t* p, bool w_shadow) {
    WindowRec* u = w->above;
    uint16_t* q = nullptr;
    bool u_shadow = false;
    for (; u; u = u->above)
        if ((q = stored_copy(u, row, col, &u_shadow))) break;
    if (!u) return;  // already visible

    uint16_t s = video_read_cell(static_cast<int16_t>(row), static_cast<int16_t>(col));
    // w's shadow now darkens what covered it. The copy takes w's shadow
    // attribute afresh: a blink bit it kept from what lay there before
    // would outlive that cell.
    if (w_shadow) *q = video_cell(w->shadow_attr, s);
    // Under w's shadow the cell blinks when what it darkens does. Under u's
    // shadow q already holds w's cell as it is; the screen's blink bit may
    // belong to some window further up and is not copied.
    uint16_t shown = *q;
    if (w_shadow && (s & 0x8000)) shown |= 0x8000;
    video_write_cell(static_cast<int16_t>(row), static_cast<int16_t>(col), shown);
    uint16_t pv = *p;
    *q = pv;
    if (u_shadow) {
        // u's shadow falls on what lay under w, blinking where that did.
        uint16_t v = video_cell(u->shadow_attr | ((pv >> 8) & 0x80), pv);
        for (WindowRec* x = u->above; x; x = x->above) {
            if (in_rect(x, row, col)) {
                *rect_slot(x, row, col) = v;
                v = s;
                break;
            }
            // A further shadow over u's: it keeps v as its underlay, and w's
            // copy must show it darkening v in turn.
            int i = shadow_index(x, row, col);
            if (i >= 0) {
                x->shadow_buf[i] = v;
                v = video_cell(x->shadow_attr | ((v >> 8) & 0x80), v);
            }
        }
        *p = v;
    } else {
        *p = s;
    }
}

void free_window(WindowRec* w) {
    delete[] w->shadow_buf;
    delete w;
}

// The window stack links by below/above, the active window newest.
void push_window(WindowRec* w) {
    list_push_newest<WindowRec, &WindowRec::below, &WindowRec::above>(tk.active, w);
}
void unlink_window(WindowRec* w) {
    list_unlink<WindowRec, &WindowRec::below, &WindowRec::above>(tk.active, w);
}

}  // namespace

int16_t win_open(int16_t top, int16_t left, int16_t bottom, int16_t right,
                 int16_t box_type, int16_t border_attr, int16_t win_attr) {
    if (box_type < 0 || box_type > 7) return tk_set_error(TKERR_BAD_BOX, 0);
    int b = box_type == BOX_NONE ? 0 : 1;
    if (bottom - b < top || right - b < left) return tk_set_error(TKERR_BAD_COORDS, 0);
    int16_t battr = video_map_attr(border_attr);
    int16_t wattr = video_map_attr(win_attr);

    WindowRec* w = new (std::nothrow) WindowRec{};
    if (!w) return tk_set_error(TKERR_NO_MEMORY, 0);
    w->save_buf = video_save_rect(top, left, bottom, right);
    if (!w->save_buf) {
        delete w;
        return tk_set_error(TKERR_NO_MEMORY, 0);
    }

    push_window(w);

    if (b) win_draw_border(top, left, bottom, right, box_type, battr);
    video_fill(static_cast<int16_t>(top + b), static_cast<int16_t>(left + b),
               static_cast<int16_t>(bottom - b), static_cast<int16_t>(right - b), tk.fill_char,
               wattr);

    tk.last_handle = static_cast<int16_t>(tk.last_handle + 1);
    w->handle = tk.last_handle;
    w->top = static_cast<uint8_t>(top);
    w->left = static_cast<uint8_t>(left);
    w->bottom = static_cast<uint8_t>(bottom);
    w->right = static_cast<uint8_t>(right);
    w->box_type = static_cast<uint8_t>(box_type);
    w->win_attr = static_cast<uint8_t>(wattr);
    w->border_attr = static_cast<uint8_t>(battr);
    w->border = static_cast<uint8_t>(b);
    w->cur_row = static_cast<uint8_t>(top + b);
    w->cur_col = static_cast<uint8_t>(left + b);
    w->text_attr = static_cast<uint8_t>(wattr);
    w->shadow_attr = 0xFF;

    tk.window_count = static_cast<int16_t>(tk.window_count + 1);
    video_set_cursor_pos(w->cur_row, w->cur_col);
    return tk_set_error(TKERR_OK, w->handle);
}

int16_t win_close() {
    WindowRec* w = win_require_active();
    if (!w) return tk.tk_error;
    if (w->shadow_buf) win_shadow_remove();
    video_restore_rect(w->save_buf);
    w->save_buf = nullptr;
    tk.window_count = static_cast<int16_t>(tk.window_count - 1);
    unlink_window(w);
    free_window(w);
    if (WindowRec* now = tk.active) {
        video_set_cursor_pos(now->cur_row, now->cur_col);
        if (now->help_id) tk.current_help_id = static_cast<int16_t>(now->help_id);
    }
    return tk_set_error(TKERR_OK);
}

WindowRec* win_find(int16_t handle) {
    for (WindowRec* w = tk.active; w; w = w->below)
        if (w->handle == handle) return w;
    return nullptr;
}

int16_t win_handle() {
    WindowRec* w = win_require_active();
    if (!w) return 0;
    return tk_set_error(TKERR_OK, w->handle);
}

int16_t win_activate(int16_t handle) {
    if (!win_require_active()) return tk.tk_error;
    if (tk.active->handle == handle) return tk_set_error(TKERR_OK);
    WindowRec* w = win_find(handle);
    if (!w) return tk_set_error(TKERR_NOT_FOUND);

    for (int row = w->top; row <= w->bottom; ++row)
        for (int col = w->left; col <= w->right; ++col)
            exchange_cell(w, row, col, rect_slot(w, row, col), false);
    if (w->shadow_buf) {
        for (int row = w->top + 1; row <= w->bottom; ++row)
            for (int col = w->right + 1; col <= w->right + 2; ++col)
                exchange_cell(w, row, col, w->shadow_buf + shadow_index(w, row, col), true);
        for (int col = w->left + 2; col <= w->right + 2; ++col)
            exchange_cell(w, w->bottom + 1, col,
                          w->shadow_buf + shadow_index(w, w->bottom + 1, col), true);
    }

    unlink_window(w);
    push_window(w);

    if (w->help_id) tk.current_help_id = static_cast<int16_t>(w->help_id);
    video_set_cursor_pos(w->cur_row, w->cur_col);
    return tk_set_error(TKERR_OK);
}

int16_t win_shadow(int16_t attr) {
    WindowRec* w = win_require_active();
    if (!w) return tk.tk_error;
    if (w->shadow_buf) return tk_set_error(TKERR_OK);
    uint16_t* buf = new (std::nothrow) uint16_t[static_cast<size_t>(shadow_cell_count(w))];
    if (!buf) return tk_set_error(TKERR_NO_MEMORY);
    int16_t a = video_map_attr(attr);

    int i = 0;
    auto darken = [&](int row, int col) {
        uint16_t cell = video_read_cell(static_cast<int16_t>(row), static_cast<int16_t>(col));
        buf[i++] = cell;
        int shade = (cell & 0x8000) ? (a | 0x80) : a;
        video_put_cell(static_cast<int16_t>(row), static_cast<int16_t>(col),
                       static_cast<int16_t>(shade), static_cast<int16_t>(cell & 0xFF));
    };
    for (int row = w->top + 1; row <= w->bottom; ++row) {
        darken(row, w->right + 1);
        darken(row, w->right + 2);
    }
    for (int col = w->left + 2; col <= w->right + 2; ++col) darken(w->bottom + 1, col);

    w->shadow_buf = buf;
    w->shadow_attr = static_cast<uint8_t>(a);
    if (tk.video.use_bios) video_set_cursor_pos(w->cur_row, w->cur_col);
    return tk_set_error(TKERR_OK);
}

int16_t win_shadow_remove() {
    WindowRec* w = win_require_active();
    if (!w) return tk.tk_error;
    if (w->shadow_buf) {
        int i = 0;
        auto put_back = [&](int row, int col) {
            uint16_t cell = w->shadow_buf[i++];
            video_put_cell(static_cast<int16_t>(row), static_cast<int16_t>(col),
                           static_cast<int16_t>(cell >> 8), static_cast<int16_t>(cell & 0xFF));
        };
        for (int row = w->top + 1; row <= w->bottom; ++row) {
            put_back(row, w->right + 1);
            put_back(row, w->right + 2);
        }
        for (int col = w->left + 2; col <= w->right + 2; ++col) put_back(w->bottom + 1, col);
        delete[] w->shadow_buf;
        w->shadow_buf = nullptr;
        w->shadow_attr = 0xFF;
    }
    return tk_set_error(TKERR_OK);
}

int16_t win_explode(int16_t top, int16_t left, int16_t bottom, int16_t right,
                    int16_t box_type, int16_t border_attr, int16_t win_attr) {
    ExplodeRec* e = new (std::nothrow) ExplodeRec{};
    if (!e) return 0;
    list_push_newest(tk.explode_top, e);
    tk.explode_count = static_cast<uint8_t>(tk.explode_count + 1);

    int half = (bottom - top) / 2;
    uint16_t d = 500;
    // A window under three rows high has no room to grow from its middle
    // (and half would be 0 in the step's divisor): it opens at once with one
    // tone, below.
    if (half > 0) {
        int step = (right - left) / (2 * half);
        for (int n = half - 1; n >= 1; --n) {
            int16_t h = win_open(static_cast<int16_t>(top + n),
                                 static_cast<int16_t>(left + step * n),
                                 static_cast<int16_t>(bottom - n),
                                 static_cast<int16_t>(right - step * n), box_type,
                                 border_attr, win_attr);
            if (!h) tk_fatal(1);
            d = static_cast<uint16_t>(d + 100);
            sound_tone(d, 1);
            e->count = static_cast<uint8_t>(e->count + 1);
        }
    }
    int16_t handle = win_open(top, left, bottom, right, box_type, border_attr, win_attr);
    if (!handle) tk_fatal(1);
    e->count = static_cast<uint8_t>(e->count + 1);
    e->divisor = d;
    sound_tone(d, 1);
    return handle;
}

int16_t win_implode() {
    if (tk.explode_count == 0 || !tk.explode_top) return TKERR_NO_ACTIVE_WINDOW;
    ExplodeRec* e = tk.explode_top;
    for (int i = e->count; i > 0; --i) {
        win_close();
        sound_tone(e->divisor, 1);
        e->divisor = static_cast<uint16_t>(e->divisor - 100);
    }
    list_unlink(tk.explode_top, e);
    delete e;
    tk.explode_count = static_cast<uint8_t>(tk.explode_count - 1);
    return tk_set_error(TKERR_OK, 0);
}

int16_t tk_set_error(int16_t code) {
    tk.tk_error = code;
    return code;
}

WindowRec* win_require_active() {
    if (tk.window_count == 0 || !tk.active)
        return tk_set_error<WindowRec>(TKERR_NO_ACTIVE_WINDOW, nullptr);
    return tk.active;
}

const char* tk_error_message() {
    // A code outside the table cannot come from the toolkit; name it plainly
    // rather than read past the table.
    if (tk.tk_error < 0 || tk.tk_error >= error_count) return "Unknown error";
    return error_messages[tk.tk_error];
}

void tk_fatal(int16_t code) {
    if (code == 0) return;
    // On the terminal's own screen, where it stays to be read.
    pc_stop_terminal();
    std::printf("\n%s\n", tk_error_message());
    std::fflush(stdout);
    std::exit(1);
}

int16_t help_push(uint16_t id) {
    HelpRec* h = tk.help_rec;
    if (!h) return tk_set_error(TKERR_NO_HELP);
    if (h->top_index >= HELP_STACK_SIZE - 1) return tk_set_error(TKERR_HELP_OVERFLOW);
    h->top_index = static_cast<int16_t>(h->top_index + 1);
    h->ids[h->top_index] = id;
    return tk_set_error(TKERR_OK);
}

int16_t help_push_current() {
    if (!tk.help_rec) return tk_set_error(TKERR_NO_HELP);
    return help_push(static_cast<uint16_t>(tk.current_help_id));
}

int16_t help_pop() {
    HelpRec* h = tk.help_rec;
    if (!h) return tk_set_error(TKERR_NO_HELP);
    if (h->top_index < 0) return tk_set_error(TKERR_HELP_UNDERFLOW);
    tk.current_help_id = static_cast<int16_t>(h->ids[h->top_index]);
    h->top_index = static_cast<int16_t>(h->top_index - 1);
    return tk_set_error(TKERR_OK);
}
