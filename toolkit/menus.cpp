// Menus (toolkit/menus.h): defining, drawing and running menu trees.
// Divisions: item helpers and freeing; drawing an item and calling its
// handlers; moves (where each cursor key takes the bar); running (the menu
// window, clicks, selecting an item, the key loop); then the public calls
// that define, run and free menus.
#include "toolkit/menus.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/borders.h"
#include "toolkit/keys.h"
#include "toolkit/list.h"
#include "toolkit/output.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

// A null text is drawn and measured as an empty one.
const char* text_of(const MenuItemRec* item) { return item->text ? item->text : ""; }
int text_len(const MenuItemRec* item) { return static_cast<int>(std::strlen(text_of(item))); }
bool disabled(const MenuItemRec* item) { return item->item_flags & ITEM_DISABLED; }
int border_of(const MenuRec* m) { return m->box_type == BOX_NONE ? 0 : 1; }
int bar_width_of(const MenuRec* m, const MenuItemRec* item) {
    return m->bar_width ? m->bar_width : text_len(item);
}

MenuItemRec* oldest_item(const MenuRec* m) {
    MenuItemRec* item = m->items;
    while (item && item->older) item = item->older;
    return item;
}

bool owns(const MenuRec* m, const MenuItemRec* target) {
    for (const MenuItemRec* item = m->items; item; item = item->older)
        if (item == target) return true;
    return false;
}

int item_count(const MenuRec* m) {
    int n = 0;
    for (const MenuItemRec* item = m->items; item; item = item->older) ++n;
    return n;
}

MenuItemRec* first_enabled(const MenuRec* m) {
    for (MenuItemRec* item = oldest_item(m); item; item = item->newer)
        if (!disabled(item)) return item;
    return nullptr;
}

void free_tree(MenuRec* m) {
    MenuItemRec* item = m->items;
    while (item) {
        MenuItemRec* older = item->older;
        if (item->submenu) free_tree(item->submenu);
        delete item;
        item = older;
    }
    delete m;
}

// Takes a top-level menu off the list of top-level menus and frees its tree.
void free_top_level(MenuRec* m) {
    list_unlink(tk.menu_root, m);
    free_tree(m);
    tk.menu_current = tk.menu_root;
}

// Handlers run with the current menu, the active window and the help id
// saved and put back, so a handler may open dialogs and run menus of its own.
void call_handler(Handler handler) {
    if (!handler) return;
    menu_pointer_hide();
    MenuRec* menu = tk.menu_current;
    int16_t window = win_handle();
    bool pushed = help_push_current() == TKERR_OK;
    handler();
    win_activate(window);
    if (pushed) help_pop();
    tk.menu_current = menu;
    menu_pointer_show();
}

void draw_item(const MenuRec* m, const MenuItemRec* item, bool bar) {
    menu_pointer_hide();
    const char* text = text_of(item);
    int len = text_len(item);
    int width = bar_width_of(m, item);
    win_goto(item->row, item->col);
    bool hot_shown = false;
    for (int pos = 0; pos < width; ++pos) {
        int k = pos - m->text_indent;
        uint8_t ch = (k >= 0 && k < len) ? static_cast<uint8_t>(text[k]) : ' ';
        int attr = m->text_attr;
        if (bar) {
            attr = m->bar_attr;
        } else if (disabled(item)) {
            attr = m->disabled_attr;
        } else if (!hot_shown && ch == static_cast<uint8_t>(item->hotkey)) {
            attr = m->hotkey_attr;
            hot_shown = true;
        }
        win_put_char_at(item->row, s16(item->col + pos), s16(attr), ch);
    }
    if (item->description && tk.menu_show_descriptions) {
        win_goto(item->desc_row, item->desc_col);
        win_set_attr(item->desc_attr);
        win_puts(item->description);
        win_clear_eol();
    }
    menu_pointer_show();
}

void highlight(MenuRec* m, MenuItemRec* item) {
    m->current = item;
    tk.current_help_id = s16(item->help_id);
    draw_item(m, item, true);
    call_handler(item->on_highlight);
}

void leave(MenuRec* m, MenuItemRec* item) {
    draw_item(m, item, false);
    call_handler(item->on_leave);
}

// --- moves -----------------------------------------------------------------
// Each raw step finds one item by its rule; items are examined newest first
// and a later one wins only when strictly better.

int linear(const MenuRec* m, const MenuItemRec* item) {
    return item->col + (m->right - m->left + 1) * item->row;
}
int centre(const MenuItemRec* item) { return item->col + text_len(item) / 2; }

MenuItemRec* raw_first(const MenuRec* m) {
    MenuItemRec* best = nullptr;
    for (MenuItemRec* it = m->items; it; it = it->older)
        if (!best || it->row < best->row || (it->row == best->row && it->col < best->col))
            best = it;
    return best;
}

MenuItemRec* raw_last(const MenuRec* m) {
    MenuItemRec* best = nullptr;
    for (MenuItemRec* it = m->items; it; it = it->older)
        if (!best || it->row > best->row || (it->row == best->row && it->col > best->col))
            best = it;
    return best;
}

MenuItemRec* raw_next(const MenuRec* m, const MenuItemRec* from) {
    MenuItemRec* best = nullptr;
    for (MenuItemRec* it = m->items; it; it = it->older)
        if (linear(m, it) > linear(m, from) && (!best || linear(m, it) < linear(m, best)))
            best = it;
    return best ? best : raw_first(m);
}

MenuItemRec* raw_previous(const MenuRec* m, const MenuItemRec* from) {
    MenuItemRec* best = nullptr;
    for (MenuItemRec* it = m->items; it; it = it->older)
        if (linear(m, it) < linear(m, from) && (!best || linear(m, it) > linear(m, best)))
            best = it;
    return best ? best : raw_last(m);
}

// The nearest row beyond `row` in direction dir (+1 down, -1 up), and on it
// the item whose centre is nearest `mid`.
MenuItemRec* nearest_on_row(const MenuRec* m, int row, int mid, int dir) {
    MenuItemRec* best = nullptr;
    for (MenuItemRec* it = m->items; it; it = it->older) {
        if ((it->row - row) * dir <= 0) continue;
        if (!best || (it->row - best->row) * dir < 0 ||
            (it->row == best->row && std::abs(centre(it) - mid) < std::abs(centre(best) - mid)))
            best = it;
    }
    return best;
}

MenuItemRec* raw_down(const MenuRec* m, const MenuItemRec* from) {
    MenuItemRec* found = nearest_on_row(m, from->row, centre(from), 1);
    return found ? found : nearest_on_row(m, -1, centre(from), 1);
}

MenuItemRec* raw_up(const MenuRec* m, const MenuItemRec* from) {
    MenuItemRec* found = nearest_on_row(m, from->row, centre(from), -1);
    return found ? found : nearest_on_row(m, 255, centre(from), -1);
}

using Step = MenuItemRec* (*)(const MenuRec*, const MenuItemRec*);

// From a disabled result the same step is taken again. After as many steps
// as there are items the chain can only repeat itself: every item it reaches
// is disabled, and the bar stays where it was.
MenuItemRec* settle(const MenuRec* m, MenuItemRec* found, Step step, MenuItemRec* stay) {
    for (int n = item_count(m); found && disabled(found) && n > 0; --n) found = step(m, found);
    return (found && !disabled(found)) ? found : stay;
}

MenuItemRec* move_first(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_first(m), raw_next, bar);
}
MenuItemRec* move_last(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_last(m), raw_previous, bar);
}
MenuItemRec* move_next(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_next(m, bar), raw_next, bar);
}
MenuItemRec* move_previous(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_previous(m, bar), raw_previous, bar);
}
MenuItemRec* move_down(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_down(m, bar), raw_down, bar);
}
MenuItemRec* move_up(const MenuRec* m, MenuItemRec* bar) {
    return settle(m, raw_up(m, bar), raw_up, bar);
}

void move_bar(MenuRec* m, MenuItemRec* bar, MenuItemRec* to) {
    if (!to || to == bar) return;
    leave(m, bar);
    highlight(m, to);
}

// --- running ---------------------------------------------------------------

struct Run {
    MenuRec* menu;
    int16_t back_window;   // active before the menu window opened
    bool pulldown_pending;
};

void close_menu_window(const Run& run) {
    if (run.menu->use_active_window) return;
    menu_pointer_hide();
    win_close();
    win_activate(run.back_window);
    menu_pointer_show();
}

// The end of a run: the pointer stays hidden until the next drawing shows it.
// A top-level run takes its tree with it, on every way out.
int16_t finish(const Run& run, bool close, int16_t error, int16_t result) {
    menu_pointer_hide();
    if (close) close_menu_window(run);
    if (!run.menu->parent) free_top_level(run.menu);
    tk_set_error(error);
    return result;
}

// The item of m under the screen cell (row, col), or null.
MenuItemRec* item_at(const MenuRec* m, int row, int col) {
    int b = border_of(m);
    for (MenuItemRec* it = m->items; it; it = it->older) {
        int start = m->left + b + it->col;
        if (row == m->top + b + it->row && col >= start && col < start + bar_width_of(m, it))
            return it;
    }
    return nullptr;
}

struct ClickWait {
    MenuRec* menu;
    uint16_t key;  // what the click stands for
};

IdleLook look_for_click(void* ctx) {
    auto* w = static_cast<ClickWait*>(ctx);
    MenuRec* m = w->menu;
    int16_t buttons = 0, count = 0, row = 0, col = 0;
    mouse_button_release(0, &buttons, &count, &row, &col);
    if (count) {
        MenuItemRec* it = item_at(m, row, col);
        if (it && !disabled(it)) {
            move_bar(m, m->current, it);
            w->key = KEY_ENTER;
            return {true};
        }
        // A click on the bar above a pull-down goes to that bar menu:
        // its item's hot key is queued for it once the pull-down ends.
        if (!it && (m->menu_type & MENU_PULLDOWN) && m->parent) {
            MenuItemRec* above = item_at(m->parent, row, col);
            if (above && !disabled(above)) {
                key_stuff(static_cast<uint8_t>(above->hotkey));
                w->key = KEY_ESC;
                return {true};
            }
        }
    }
    mouse_button_release(1, &buttons, &count, &row, &col);
    if (count) {
        w->key = KEY_ESC;
        return {true};
    }
    return {false, tk.key_queue ? REST_NONE : REST_AS_HOOK_SAYS};
}

// Waits for a click while no key is typed or queued. Returns the key a click
// stands for, or 0 when a key is there to be read.
uint16_t mouse_wait(const Run& run) {
    if (!(tk.mouse_mode & MOUSE_POINTER)) return 0;
    ClickWait w{run.menu, 0};
    mouse_clear_buttons();
    while (!key_waiting() && !tk.key_queue)
        if (idle_turn(look_for_click, &w)) return w.key;
    return 0;
}

void redraw_marked(const MenuRec* m, const MenuItemRec* selected) {
    for (MenuItemRec* it = oldest_item(m); it; it = it->newer) {
        if (!it->redraw) continue;
        draw_item(m, it, it == selected);
        it->redraw = 0;
    }
}

// Runs the submenu of s. Returns its result; *error gets its error code.
int16_t run_submenu(MenuItemRec* s, int16_t* error) {
    MenuRec* sub = s->submenu;
    tk.menu_current = sub;
    menu_pointer_hide();
    bool pushed = help_push_current() == TKERR_OK;
    int16_t r = menu_run();
    *error = tk.tk_error;
    if (pushed) help_pop();
    menu_pointer_show();
    tk.menu_current = sub->parent;
    return r;
}

// Selects s. True when the run ends, with *result set.
bool select_item(Run& run, MenuItemRec* s, int16_t* result) {
    MenuRec* m = run.menu;
    for (;;) {
        if (s->item_flags & ITEM_PULLDOWN) run.pulldown_pending = true;
        draw_item(m, s, true);
        int16_t r = 0;
        if (s->submenu) {
            int16_t e = TKERR_OK;
            r = run_submenu(s, &e);
            if (r == -1 && e != TKERR_ESCAPE) {
                call_handler(s->on_leave);
                *result = finish(run, true, e, -1);
                return true;
            }
        }
        bool close_first = s->item_flags & ITEM_CLOSE_FIRST;
        if (close_first) close_menu_window(run);
        m->next_tag = -1;
        call_handler(s->on_select);
        if (close_first) {
            call_handler(s->on_leave);
            *result = finish(run, false, TKERR_OK, s->tag);
            return true;
        }
        redraw_marked(m, s);
        if (m->next_tag != -1) {
            // Only an enabled item of this menu can take the bar.
            MenuItemRec* next = menu_find_item(m->next_tag);
            if (next && owns(m, next) && !disabled(next)) {
                leave(m, s);
                highlight(m, next);
                return false;
            }
        }
        if ((s->item_flags & ITEM_PULLDOWN) &&
            (r == MENU_RESULT_LEFT || r == MENU_RESULT_RIGHT)) {
            move_bar(m, s, r == MENU_RESULT_LEFT ? move_previous(m, s) : move_next(m, s));
            s = m->current;
            if (s->item_flags & ITEM_PULLDOWN) continue;
            return false;
        }
        run.pulldown_pending = false;
        if (r == MENU_RESULT_CLOSE_ALL || (s->item_flags & ITEM_CLOSE_ALL)) {
            draw_item(m, s, true);
            call_handler(s->on_leave);
            *result = finish(run, true, TKERR_OK, MENU_RESULT_CLOSE_ALL);
            return true;
        }
        if ((!s->submenu && !s->on_select) || r == MENU_RESULT_PARENT ||
            (s->item_flags & ITEM_RETURN)) {
            call_handler(s->on_leave);
            *result = finish(run, true, TKERR_OK, s->tag);
            return true;
        }
        return false;
    }
}

// Hot-key search: from the item after the bar in addition order, wrapping
// round, the bar item last.
MenuItemRec* hotkey_item(const MenuRec* m, MenuItemRec* bar, uint8_t ch) {
    MenuItemRec* it = bar;
    do {
        it = it->newer ? it->newer : oldest_item(m);
        if (!disabled(it) && upper(static_cast<uint8_t>(it->hotkey)) == upper(ch)) return it;
    } while (it != bar);
    return nullptr;
}

// Left or Right: a pull-down ends with result; a bar menu moves its bar and
// drops the next pull-down when one is open.
bool sideways(Run& run, MenuItemRec* bar, bool left, int16_t* result) {
    MenuRec* m = run.menu;
    if (m->menu_type & MENU_PULLDOWN) {
        leave(m, bar);
        *result = finish(run, true, TKERR_OK, left ? MENU_RESULT_LEFT : MENU_RESULT_RIGHT);
        return true;
    }
    if (!(m->menu_type & MENU_HORIZONTAL)) return false;
    move_bar(m, bar, left ? move_previous(m, bar) : move_next(m, bar));
    if (run.pulldown_pending && m->current->submenu)
        return select_item(run, m->current, result);
    return false;
}

// Acts on one key. True when the run ends, with *result set.
bool act(Run& run, uint16_t key, int16_t* result) {
    MenuRec* m = run.menu;
    MenuItemRec* bar = m->current;
    bool vertical = m->menu_type & (MENU_VERTICAL | MENU_PULLDOWN);
    switch (key) {
    case KEY_ESC:
        if (!tk.esc_enabled && !m->parent) return false;
        leave(m, bar);
        *result = finish(run, true, TKERR_ESCAPE, -1);
        return true;
    case KEY_ENTER:
        return select_item(run, bar, result);
    case KEY_HOME:
        move_bar(m, bar, move_first(m, bar));
        return false;
    case KEY_END:
        move_bar(m, bar, move_last(m, bar));
        return false;
    case KEY_UP:
        if (vertical) move_bar(m, bar, move_up(m, bar));
        return false;
    case KEY_DOWN:
        if (bar->item_flags & ITEM_PULLDOWN) return select_item(run, bar, result);
        if (vertical) move_bar(m, bar, move_down(m, bar));
        return false;
    case KEY_LEFT:
        return sideways(run, bar, true, result);
    case KEY_RIGHT:
        return sideways(run, bar, false, result);
    default:
        break;
    }
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    if (ch == 0) return false;  // also the 0 after a hot-key handler
    MenuItemRec* found = hotkey_item(m, bar, ch);
    if (!found) return false;
    move_bar(m, bar, found);
    if (m->menu_type & MENU_HOTKEY_MOVES) return false;
    return select_item(run, found, result);
}

MenuItemRec* starting_item(MenuRec* m) {
    if ((m->menu_type & MENU_KEEP_POSITION) && m->current && owns(m, m->current) &&
        !disabled(m->current))
        return m->current;
    if (m->next_tag != -1) {
        MenuItemRec* named = menu_find_item(m->next_tag);
        if (named && owns(m, named) && !disabled(named)) return named;
    }
    if (MenuItemRec* first = move_first(m, nullptr)) return first;
    // Items stacked on one place can hide an enabled one from the moves.
    return first_enabled(m);
}

}  // namespace

int16_t menu_begin(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t box_type,
                   int16_t border_attr, int16_t win_attr, Handler on_open) {
    if (tk.menu_begin_depth > tk.menu_item_depth) return tk_set_error(TKERR_NO_ITEMS);
    if (tk.menu_begin_depth > 0 && (!tk.menu_current || !tk.menu_current->items))
        return tk_set_error(TKERR_NO_ITEMS);
    MenuRec* m = new (std::nothrow) MenuRec{};
    if (!m) return tk_set_error(TKERR_NO_MEMORY);
    if (tk.menu_begin_depth == 0) {
        list_push_newest(tk.menu_root, m);
    } else {
        MenuItemRec* owner = tk.menu_current->items;
        m->parent = tk.menu_current;
        // A submenu begun again for the same item replaces the first one,
        // which nothing else refers to.
        if (owner->submenu) free_tree(owner->submenu);
        owner->submenu = m;
    }
    tk.menu_current = m;
    m->top = u8(top);
    m->left = u8(left);
    m->bottom = u8(bottom);
    m->right = u8(right);
    m->box_type = u8(box_type);
    m->on_open = on_open;
    m->border_attr = u8(video_map_attr(border_attr));
    m->win_attr = u8(video_map_attr(win_attr));
    m->next_tag = -1;
    tk.menu_begin_depth = s16(tk.menu_begin_depth + 1);
    return tk_set_error(TKERR_OK);
}

int16_t menu_add_item(int16_t row, int16_t col, const char* text, char hotkey, int16_t tag,
                      int16_t item_flags, Handler on_select, uint16_t accel_key,
                      uint16_t help_id) {
    if (tk.menu_begin_depth == 0) return tk_set_error(TKERR_NO_MENU_BEGIN);
    MenuItemRec* item = new (std::nothrow) MenuItemRec{};
    if (!item) return tk_set_error(TKERR_NO_MEMORY);
    MenuRec* m = tk.menu_current;
    list_push_newest(m->items, item);
    item->row = row;
    item->col = u8(col);
    item->text = text;
    item->hotkey = hotkey;
    item->tag = tag;
    item->item_flags = u8(item_flags);
    item->on_select = on_select;
    item->accel_key = accel_key;
    item->help_id = help_id;
    tk.menu_item_depth = tk.menu_begin_depth;
    return tk_set_error(TKERR_OK);
}

int16_t menu_end(int16_t initial_tag, int16_t menu_type, int16_t bar_width, int16_t text_indent,
                 int16_t text_attr, int16_t hotkey_attr, int16_t disabled_attr,
                 int16_t bar_attr) {
    if (tk.menu_begin_depth == 0 || tk.menu_begin_depth > tk.menu_item_depth)
        return tk_set_error(TKERR_NO_ITEMS);
    MenuRec* m = tk.menu_current;
    bool known = false;
    for (const MenuItemRec* it = m->items; it && !known; it = it->older)
        known = it->tag == initial_tag;
    if (!known) return tk_set_error(TKERR_BAD_TAG);

    int b = border_of(m);
    int interior = (m->right - b) - (m->left + b) + 1;
    // The whole width is measured against the interior before the field
    // keeps its low byte (256 must not become 0); a negative one, whose
    // low byte is wider than any window, is cut too.
    int width = bar_width & 0xFF;
    if (bar_width > interior || width > interior) width = interior > 0 ? interior : 0;
    m->current = nullptr;
    m->next_tag = initial_tag;
    m->menu_type = u8(menu_type);
    m->bar_width = u8(width);
    m->text_indent = width ? u8(text_indent) : 0;
    m->text_attr = u8(video_map_attr(text_attr));
    m->hotkey_attr = u8(video_map_attr(hotkey_attr));
    m->disabled_attr = u8(video_map_attr(disabled_attr));
    m->bar_attr = tk.video.map_mono ? u8(video_reverse_attr(m->text_attr)) : u8(bar_attr);

    tk.menu_current = m->parent ? m->parent : tk.menu_root;
    tk.menu_begin_depth = s16(tk.menu_begin_depth - 1);
    tk.menu_item_depth = s16(tk.menu_item_depth - 1);
    return tk_set_error(TKERR_OK);
}

int16_t menu_run() {
    MenuRec* m = tk.menu_current;
    if (!m) {
        tk_set_error(TKERR_NO_MENU);
        return -1;
    }
    if (tk.menu_begin_depth != 0 || tk.menu_item_depth != 0) {
        tk_set_error(TKERR_NO_MENU_END);
        return -1;
    }
    Run run{m, 0, false};
    if (!m->use_active_window) {
        run.back_window = win_handle();
        menu_pointer_hide();
        if (!win_open(m->top, m->left, m->bottom, m->right, m->box_type, m->border_attr,
                      m->win_attr))
            return -1;
        menu_pointer_show();
        call_handler(m->on_open);
    }
    menu_pointer_show();
    tk.menu_show_descriptions = 0;
    for (MenuItemRec* it = oldest_item(m); it; it = it->newer) draw_item(m, it, false);
    tk.menu_show_descriptions = 1;
    if (!first_enabled(m)) return finish(run, true, TKERR_NO_SELECTABLE, -1);
    highlight(m, starting_item(m));

    for (;;) {
        tk.current_help_id = s16(m->current->help_id);
        tk.key_wait_in_menu = 1;
        uint16_t key = mouse_wait(run);
        if (!key) key = key_get();
        tk.key_wait_in_menu = 0;
        int16_t result = -1;
        if (act(run, key, &result)) return result;
    }
}

void menu_free_all() {
    while (MenuRec* m = tk.menu_root) {
        tk.menu_root = m->older;
        free_tree(m);
    }
    tk.menu_current = nullptr;
    tk.menu_begin_depth = tk.menu_item_depth = 0;
}
