// The pick list of toolkit/picklist.h: layout, paging, keys and clicks.
#include "toolkit/picklist.h"

#include <algorithm>
#include <cstring>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// Ways of scrolling by a row: the caller draws the bar and it stays on its
// entry; the bar moves with the page; the entry moves with the page but
// the bar is not drawn (the mouse on an arrow).
enum ScrollMode { SCROLL_KEEP = 0, SCROLL_BAR = 2, SCROLL_MOUSE = 3 };

struct PickRec {
    const char* const* list;
    int count, last_index;
    int current, first_shown, last_shown;
    int columns, page_size, col_width;
    int inner_width, inner_rows, spare_width, gap, margin;
    int16_t normal_attr, bar_attr;
    bool arrows;
    int top, left, bottom, right, border;  // the pick window
};

int row_start(const PickRec& p, int i) { return i / p.columns * p.columns; }
int row_end(const PickRec& p, int i) {
    int end = (i / p.columns + 1) * p.columns - 1;
    return end < p.count ? end : p.last_index;
}
int page_end_from(const PickRec& p, int i) { return std::min(p.last_index, i + p.page_size - 1); }
// The first index of the page whose last row holds i.
int page_start_at_bottom(const PickRec& p, int i) {
    return std::max(0, row_start(p, i) + p.columns - p.page_size);
}

int entry_col(const PickRec& p, int c) { return c * p.col_width + p.gap * (c + 1) + p.margin; }

// col_width cells of entry i (blanks past its end, or only blanks past the
// list) at place `slot` of the page. A place off the page is not drawn.
void draw_cells(const PickRec& p, int i, int slot, int16_t attr) {
    if (slot < 0) return;
    const char* text = i < p.count ? p.list[i] : "";
    int row = slot / p.columns;
    int col = entry_col(p, slot % p.columns);
    bool ended = false;
    for (int k = 0; k < p.col_width; ++k) {
        if (!ended && text[k] == '\0') ended = true;
        uint8_t ch = ended ? ' ' : static_cast<uint8_t>(text[k]);
        win_put_char_at(s16(row), s16(col + k), attr, ch);
    }
}

void draw_current(const PickRec& p, bool bar) {
    int slot = p.current - p.first_shown;
    if (slot >= 0)
        win_goto(s16(slot / p.columns), s16(entry_col(p, slot % p.columns)));
    menu_pointer_hide();
    draw_cells(p, p.current, slot, bar ? p.bar_attr : p.normal_attr);
    menu_pointer_show();
}

void draw_row(const PickRec& p, int r, bool bar) {
    for (int j = 0; j < p.columns; ++j) {
        int i = p.first_shown + r * p.columns + j;
        bool on_bar = bar && i == p.current;
        draw_cells(p, i, i - p.first_shown, on_bar ? p.bar_attr : p.normal_attr);
    }
}

void draw_page(const PickRec& p) {
    menu_pointer_hide();
    for (int r = 0; r < p.inner_rows; ++r) draw_row(p, r, true);
    menu_pointer_show();
}

void move_bar(PickRec& p, int i) {
    draw_current(p, false);
    p.current = i;
    draw_current(p, true);
}

void go_to(PickRec& p, int i) {
    if (i < 0 || i > p.last_index) i = 0;
    if (p.first_shown <= i && i <= p.last_shown) {
        move_bar(p, i);
        return;
    }
    p.current = i;
    p.last_shown = page_end_from(p, row_start(p, i));
    p.first_shown = page_start_at_bottom(p, p.last_shown);
    draw_page(p);
}

bool several_rows(const PickRec& p) { return row_start(p, p.last_shown) != p.first_shown; }

void scroll_up(PickRec& p, ScrollMode mode) {
    if (p.first_shown == 0) return;
    menu_pointer_hide();
    if (mode != SCROLL_KEEP) draw_current(p, false);
    p.first_shown -= p.columns;
    p.last_shown = row_end(p, p.last_shown - p.columns);
    if (mode != SCROLL_KEEP) p.current -= p.columns;
    if (several_rows(p)) win_scroll(1, 0);
    draw_row(p, 0, mode == SCROLL_BAR);
    menu_pointer_show();
}

void scroll_down(PickRec& p, ScrollMode mode) {
    if (p.last_shown == p.last_index) return;
    menu_pointer_hide();
    if (mode != SCROLL_KEEP) draw_current(p, false);
    p.first_shown += p.columns;
    p.last_shown = row_end(p, p.last_shown + 1);
    if (mode != SCROLL_KEEP && p.current + p.columns <= p.last_shown) p.current += p.columns;
    if (several_rows(p)) win_scroll(1, 1);
    draw_row(p, p.inner_rows - 1, mode == SCROLL_BAR);
    menu_pointer_show();
}

void page_down(PickRec& p) {
    if (p.last_shown == p.last_index) return;
    int d = p.current - p.first_shown;
    p.last_shown = page_end_from(p, p.last_shown + 1);
    p.first_shown = page_start_at_bottom(p, p.last_shown);
    p.current = p.first_shown + d;
    if (p.current > p.last_index) p.current -= p.columns;
    // A page of one row has no row above its partial end to fall back to.
    if (p.current < p.first_shown) p.current = p.last_index;
    draw_page(p);
}

void page_up(PickRec& p) {
    if (p.first_shown == 0) return;
    int d = p.current - p.first_shown;
    p.first_shown = page_start_at_bottom(p, p.first_shown - 1);
    p.last_shown = page_end_from(p, p.first_shown);
    p.current = p.first_shown + d;
    draw_page(p);
}

void home(PickRec& p) {
    if (p.current == 0) return;
    if (p.first_shown == 0) {
        move_bar(p, 0);
        return;
    }
    p.current = p.first_shown = 0;
    p.last_shown = page_end_from(p, 0);
    draw_page(p);
}

void end(PickRec& p) {
    if (p.current == p.last_index) return;
    if (p.last_shown == p.last_index) {
        move_bar(p, p.last_index);
        return;
    }
    p.current = p.last_shown = p.last_index;
    p.first_shown = page_start_at_bottom(p, p.last_index);
    draw_page(p);
}

// The next entry after the bar, wrapping round, whose first letter is the
// key's (either letter case); the bar's own entry never counts.
void letter_search(PickRec& p, uint16_t key) {
    uint8_t ch = upper(static_cast<uint8_t>(key & 0xFF));
    if (ch == 0) return;  // also the 0 after a hot-key handler
    for (int n = 1; n < p.count; ++n) {
        int i = (p.current + n) % p.count;
        if (upper(static_cast<uint8_t>(p.list[i][0])) == ch) {
            go_to(p, i);
            return;
        }
    }
}

enum Target { NOTHING, ENTRY, ARROW_UP, ARROW_DOWN };

Target under_pointer(const PickRec& p, int row, int col, int* index) {
    for (int i = p.first_shown; i <= p.last_shown; ++i) {
        int start = p.left + p.border + p.margin + p.gap + i % p.columns * (p.col_width + p.gap);
        if (row == p.top + p.border + (i - p.first_shown) / p.columns && col >= start &&
            col < start + p.col_width) {
            *index = i;
            return ENTRY;
        }
    }
    if (p.arrows && col == p.right) {
        if (row == p.top + 1) return ARROW_UP;
        if (row == p.bottom - 1) return ARROW_DOWN;
    }
    return NOTHING;
}

struct PointerWait {
    PickRec* pick;
    uint16_t key;        // what a click stands for
    bool scrolled;       // by an arrow held down, this turn
};

IdleLook look_at_pointer(void* ctx) {
    auto* w = static_cast<PointerWait*>(ctx);
    PickRec& p = *w->pick;
    w->scrolled = false;
    int16_t buttons = 0, count = 0, row = 0, col = 0;
    mouse_button_release(1, &buttons, &count, &row, &col);
    if (count) {
        w->key = KEY_ESC;
        return {true};
    }
    mouse_get_state(&buttons, &row, &col);
    int index = 0;
    Target target = under_pointer(p, row, col, &index);
    if ((target == ARROW_UP || target == ARROW_DOWN) && buttons == 1) {
        if (target == ARROW_UP)
            scroll_up(p, SCROLL_MOUSE);
        else
            scroll_down(p, SCROLL_MOUSE);
        w->scrolled = true;
        // One row a tick; through the BIOS the idle wait gives the tick.
        if (!tk.video.use_bios) {
            timer_delay(1);
            return {false, REST_NONE};
        }
        return {false, tk.key_queue ? REST_NONE : REST_ONE_TICK};
    }
    if (target == NOTHING) {
        mouse_clear_buttons();
    } else if (target == ENTRY) {
        mouse_button_release(0, &buttons, &count, &row, &col);
        if (count) {
            p.current = index;
            w->key = KEY_ENTER;
            return {true};
        }
    }
    return {false, tk.key_queue ? REST_NONE : REST_AS_HOOK_SAYS};
}

// Waits for the mouse while no key is typed or queued: a click on an entry
// chooses it, the left button held on an arrow scrolls a row a tick, the
// right button is Esc. Returns the key it stands for, or 0.
uint16_t mouse_wait(PickRec& p) {
    if (!(tk.mouse_mode & MOUSE_POINTER)) return 0;
    PointerWait w{&p, 0, false};
    mouse_clear_buttons();
    while (!key_waiting() && !tk.key_queue) {
        if (idle_turn(look_at_pointer, &w)) return w.key;
        // Cleared after the tick, so that letting go on the arrow is no
        // click on the entry the pointer meets next.
        if (w.scrolled) mouse_clear_buttons();
    }
    return 0;
}

int16_t close_with(int16_t error, int16_t result) {
    menu_pointer_hide();
    win_close();
    tk_set_error(error);
    return result;
}

// Sets up columns, gap and margin for an interior inner_width wide.
void lay_out(PickRec& p) {
    p.columns = (p.inner_width - 2) / (p.col_width + 2);
    if (p.columns < 1) p.columns = 1;
    p.spare_width = p.inner_width - p.columns * p.col_width;
    p.gap = p.spare_width / (p.columns + 1);
    p.margin = p.spare_width % (p.columns + 1) / 2;
    p.page_size = p.columns * p.inner_rows;
    p.current = 0;
    p.first_shown = 0;
    p.last_shown = p.count < p.page_size ? p.count - 1 : p.page_size - 1;
}

// --- Operations of the key table -------------------------------------------

void bar_up(PickRec& p) {
    if (p.current - p.columns < p.first_shown)
        scroll_up(p, SCROLL_BAR);
    else
        move_bar(p, p.current - p.columns);
}

void bar_down(PickRec& p) {
    if (p.current + p.columns > p.last_shown) {
        scroll_down(p, p.current + p.columns > p.last_index ? SCROLL_KEEP : SCROLL_BAR);
        // A page of one row has scrolled the bar's entry away; left
        // there, the next Up or PgUp would take the bar before entry 0.
        if (p.current < p.first_shown) {
            p.current = p.last_index;
            draw_current(p, true);
        }
    } else {
        move_bar(p, p.current + p.columns);
    }
}

void bar_left(PickRec& p) {
    if (p.current == 0) return;
    draw_current(p, false);
    if (p.current == p.first_shown) scroll_up(p, SCROLL_KEEP);
    --p.current;
    draw_current(p, true);
}

void bar_right(PickRec& p) {
    if (p.current == p.last_index) return;
    draw_current(p, false);
    if (p.current == p.last_shown) scroll_down(p, SCROLL_KEEP);
    ++p.current;
    draw_current(p, true);
}

// Acts on one key; true when the pick list has ended with *result.
bool act(PickRec& p, uint16_t key, int16_t* result) {
    switch (key) {
    case KEY_ESC:
        if (!tk.esc_enabled) return false;
        *result = close_with(TKERR_ESCAPE, -1);
        return true;
    case KEY_ENTER:
        *result = close_with(TKERR_OK, s16(p.current));
        return true;
    case KEY_HOME: home(p); break;
    case KEY_END: end(p); break;
    case KEY_UP: bar_up(p); break;
    case KEY_DOWN: bar_down(p); break;
    case KEY_LEFT: bar_left(p); break;
    case KEY_RIGHT: bar_right(p); break;
    case KEY_PGUP: page_up(p); break;
    case KEY_PGDN: page_down(p); break;
    default: letter_search(p, key); break;
    }
    return false;
}

// Lays out the entries and opens the window with its arrows. False (the
// error set) when nothing is opened.
bool open_pick(PickRec& p, int16_t top, int16_t left, int16_t bottom, int16_t right,
               int16_t box_type, int16_t border_attr, int16_t win_attr, int16_t bar_attr,
               const char* const* list, Handler on_open) {
    p.list = list;
    size_t longest = 0;
    size_t count = 0;
    for (; list && list[count]; ++count) longest = std::max(longest, std::strlen(list[count]));
    p.normal_attr = win_attr;
    p.bar_attr = tk.video.map_mono ? video_reverse_attr(win_attr) : bar_attr;
    p.border = box_type == BOX_NONE ? 0 : 1;
    if (right == -1) right = s16(left + p.border + static_cast<int>(longest) + p.border - 1);
    p.inner_width = right - p.border - (left + p.border) + 1;
    p.inner_rows = bottom - p.border - (top + p.border) + 1;
    // Nothing to choose, no room to lay anything out, or more entries than
    // an index can name: nothing is opened.
    if (count == 0 || count > 0x7FFF || p.inner_width < 1 || p.inner_rows < 1 ||
        longest > static_cast<size_t>(p.inner_width)) {
        tk_set_error(TKERR_TOO_LONG);
        return false;
    }
    p.count = static_cast<int>(count);
    p.last_index = p.count - 1;
    p.col_width = static_cast<int>(longest);
    p.top = top;
    p.left = left;
    p.bottom = bottom;
    p.right = right;

    menu_pointer_hide();
    if (!win_open(top, left, bottom, right, box_type, border_attr, win_attr)) return false;
    p.arrows = (tk.mouse_mode & MOUSE_POINTER) && box_type != BOX_NONE && top + 2 < bottom;
    if (p.arrows) {
        video_put_cell(s16(top + 1), right, border_attr, 0x18);
        video_put_cell(s16(bottom - 1), right, border_attr, 0x19);
    }
    menu_pointer_show();
    if (on_open) on_open();
    menu_pointer_show();
    return true;
}

}  // namespace

int16_t pick_run(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t box_type,
                 int16_t border_attr, int16_t win_attr, int16_t bar_attr,
                 const char* const* list, int16_t initial, Handler on_open) {
    PickRec p{};
    if (!open_pick(p, top, left, bottom, right, box_type, border_attr, win_attr, bar_attr, list,
                   on_open))
        return -1;
    lay_out(p);
    go_to(p, initial);
    draw_page(p);

    for (;;) {
        tk.key_wait_in_menu = 1;
        uint16_t key = mouse_wait(p);
        if (!key) key = key_get();
        tk.key_wait_in_menu = 0;
        int16_t result = 0;
        if (act(p, key, &result)) return result;
    }
}
