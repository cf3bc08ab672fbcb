#include "toolkit/keys.h"

#include <new>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/menurecs.h"
#include "toolkit/video.h"

namespace {

uint16_t read_keyboard() { return pc_call(pc_int16, 0x0000).ax; }

uint16_t deliver_queued() {
    KeyQueueRec* rec = tk.key_queue;
    tk.key_source = KEY_FROM_QUEUE;
    tk.key_queue = rec->newer;
    if (tk.key_queue) tk.key_queue->older = nullptr;
    uint16_t key = rec->key;
    delete rec;
    return key;
}

// A key made by the mouse since the last look: a button released, or the
// pointer moved out of the band around the centre. 0 when there is none.
uint16_t mouse_key() {
    int16_t buttons = 0, count = 0, row = 0, col = 0;
    mouse_button_release(0, &buttons, &count, &row, &col);
    if (count) return KEY_ENTER;
    mouse_button_release(1, &buttons, &count, &row, &col);
    if (count) return KEY_ESC;
    mouse_get_state(&buttons, &row, &col);
    if (row < 11) return KEY_UP;
    if (row > 13) return KEY_DOWN;
    if (col < 37) return KEY_LEFT;
    if (col > 43) return KEY_RIGHT;
    return 0;
}

HotKeyRec* find_binding(uint16_t key) {
    for (HotKeyRec* h = tk.hot_keys; h; h = h->older)
        if (h->key == key) return h;
    return nullptr;
}

bool menu_waits_with_pointer() {
    return tk.key_wait_in_menu && (tk.mouse_mode & MOUSE_POINTER);
}

}  // namespace

bool key_waiting() { return pc_lo(pc_call(pc_int21, 0x0B00).ax) == 0xFF; }

uint16_t key_get() {
    // Taken at once, so that a question a hot key opens meanwhile (its own
    // key_get) does not count as the field.
    bool field_waits = tk.field_waits != 0;
    tk.field_waits = 0;
    if (tk.key_queue) return deliver_queued();
    if ((tk.mouse_mode & MOUSE_KEYS) && !key_waiting()) {
        mouse_move_to(MOUSE_KEYS_CENTRE_ROW, MOUSE_KEYS_CENTRE_COL);
        mouse_clear_buttons();
    }
    for (;;) {
        uint16_t key = 0;
        bool pasted = false;
        if ((tk.mouse_mode & MOUSE_KEYS) && !key_waiting()) {
            tk.key_source = KEY_FROM_MOUSE;
            for (;;) {
                if (tk.key_queue) return deliver_queued();
                if (tk.idle_hook) tk.idle_hook();
                if (key_waiting()) {
                    key = read_keyboard();
                    pasted = pc_key_was_pasted();
                    tk.key_source = KEY_FROM_KEYBOARD;
                    break;
                }
                if ((key = mouse_key()) != 0) break;
                // Rest until input or the next tick rather than spin.
                pc_idle_wait();
            }
        } else {
            if (tk.key_queue) return deliver_queued();
            while (!key_waiting()) {
                if (tk.idle_hook) tk.idle_hook();
                pc_idle_wait();
            }
            key = read_keyboard();
            pasted = pc_key_was_pasted();
            tk.key_source = KEY_FROM_KEYBOARD;
        }
        // Pasted text is typed into a waiting field and goes nowhere else:
        // no hot key, menu letter or answer comes from a paste.
        if (pasted) {
            if (field_waits) return key;
            continue;
        }

        if (HotKeyRec* h = find_binding(key)) {
            // The record may be unbound by its own handler; keep what we need.
            uint16_t return_key = h->return_key;
            key_call_handler(h->handler);
            if (menu_waits_with_pointer()) return 0;
            if (return_key) return return_key;
            continue;
        }
        if (tk.menu_root && key != 0) {
            if (MenuItemRec* item = menu_item_by_accel(tk.menu_root, key)) {
                key_call_handler(item->on_select);
                if (menu_waits_with_pointer()) return 0;
                continue;
            }
        }
        return key;
    }
}

int16_t key_wait_any() {
    while (key_waiting()) pc_call(pc_int21, 0x0700);
    uint16_t key;
    do {
        key = key_get();
    } while (tk.key_source == KEY_FROM_MOUSE && key != KEY_ENTER && key != KEY_ESC);
    return static_cast<int16_t>(key & 0xFF);
}

int16_t key_stuff(uint16_t key) {
    KeyQueueRec* rec = new (std::nothrow) KeyQueueRec{};
    if (!rec) return 1;
    rec->key = key;
    rec->newer = nullptr;
    if (!tk.key_queue) {
        rec->older = nullptr;
        tk.key_queue = rec;
        return 0;
    }
    KeyQueueRec* last = tk.key_queue;
    while (last->newer) last = last->newer;
    last->newer = rec;
    rec->older = last;
    return 0;
}

int16_t key_hotkey_set(uint16_t key, Handler handler, uint16_t return_key) {
    HotKeyRec* h = find_binding(key);
    if (!handler) {
        if (!h) return 2;
        if (h->older) h->older->newer = h->newer;
        if (h->newer) h->newer->older = h->older;
        if (tk.hot_keys == h) tk.hot_keys = h->older;
        delete h;
        return 0;
    }
    if (h) {
        h->handler = handler;
        return 0;
    }
    h = new (std::nothrow) HotKeyRec{};
    if (!h) return 1;
    h->older = tk.hot_keys;
    h->newer = nullptr;
    if (tk.hot_keys) tk.hot_keys->newer = h;
    tk.hot_keys = h;
    h->key = key;
    h->handler = handler;
    h->return_key = return_key;
    return 0;
}

HotKeyRec* key_hotkey_swap(HotKeyRec* list) {
    HotKeyRec* previous = tk.hot_keys;
    tk.hot_keys = list;
    return previous;
}

void key_call_handler(Handler handler) {
    int16_t start = 0, end = 0, row = 0, col = 0;
    video_get_cursor_shape(&start, &end);
    video_get_cursor_pos(&row, &col);
    MenuRec* menu = tk.menu_current;
    if (handler) handler();
    tk.menu_current = menu;
    video_set_cursor_pos(row, col);
    video_set_cursor_shape(start, end);
}
