// The key reader (toolkit/keys.h): queue, mouse keys, idle turns, hot keys.
#include "toolkit/keys.h"

#include <new>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/list.h"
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
    if (row < MOUSE_KEYS_CENTRE_ROW - MOUSE_KEYS_BAND_ROWS) return KEY_UP;
    if (row > MOUSE_KEYS_CENTRE_ROW + MOUSE_KEYS_BAND_ROWS) return KEY_DOWN;
    if (col < MOUSE_KEYS_CENTRE_COL - MOUSE_KEYS_BAND_COLS) return KEY_LEFT;
    if (col > MOUSE_KEYS_CENTRE_COL + MOUSE_KEYS_BAND_COLS) return KEY_RIGHT;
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

void key_flush() {
    while (key_waiting()) pc_call(pc_int21, 0x0700);
}

void key_idle_until(uint32_t ms) { tk.idle_rest_ms = ms; }

bool idle_turn(IdleLook (*look)(void* ctx), void* ctx) {
    tk.idle_rest_ms = 0;
    if (tk.idle_hook) tk.idle_hook();
    IdleLook found = look(ctx);
    if (found.done) return true;
    switch (found.rest) {
    case REST_NONE: break;
    case REST_ONE_TICK: pc_idle_wait(PC_REST_TICK); break;
    case REST_AS_HOOK_SAYS:
        if (!tk.idle_hook)
            pc_idle_wait(PC_REST_UNTIL_INPUT);
        else if (tk.idle_rest_ms == 0)
            pc_idle_wait(PC_REST_TICK);
        else
            pc_idle_wait(static_cast<long>(tk.idle_rest_ms));
        break;
    }
    return false;
}

namespace {

// A key as it came from the keyboard or the mouse, before dispatch.
struct RawKey {
    uint16_t key = 0;
    bool pasted = false;
};

void take_keyboard(RawKey* raw) {
    raw->key = read_keyboard();
    raw->pasted = pc_key_was_pasted();
    tk.key_source = KEY_FROM_KEYBOARD;
}

// Typed keys only: the keyboard is read once the wait is over.
IdleLook look_for_nothing(void*) { return {}; }

IdleLook look_keyboard_or_mouse(void* ctx) {
    auto* raw = static_cast<RawKey*>(ctx);
    if (key_waiting()) {
        take_keyboard(raw);
        return {true};
    }
    raw->key = mouse_key();
    if (raw->key != 0) return {true};
    // A key queued meanwhile is taken on the next turn, a tick on.
    return {false, tk.key_queue ? REST_ONE_TICK : REST_AS_HOOK_SAYS};
}

// The next raw key from the keyboard or, with mouse keys on while nothing is
// typed, the mouse; the idle hook runs while there is none. False when a key
// was queued meanwhile: the queue's key comes first.
bool fetch_key(RawKey* raw) {
    if ((tk.mouse_mode & MOUSE_KEYS) && !key_waiting()) {
        tk.key_source = KEY_FROM_MOUSE;
        for (;;) {
            if (tk.key_queue) return false;
            if (idle_turn(look_keyboard_or_mouse, raw)) return true;
        }
    }
    if (tk.key_queue) return false;
    while (!key_waiting()) idle_turn(look_for_nothing, nullptr);
    take_keyboard(raw);
    return true;
}

// Hot keys and menu accelerators run their handlers here. True when a key
// goes to the caller (*key: that key), false when reading goes on.
bool dispatch(const RawKey& raw, bool field_waits, uint16_t* key) {
    *key = raw.key;
    // Pasted text is typed into a waiting field and goes nowhere else:
    // no hot key, menu letter or answer comes from a paste.
    if (raw.pasted) return field_waits;

    if (HotKeyRec* h = find_binding(raw.key)) {
        // The record may be unbound by its own handler; keep what we need.
        uint16_t return_key = h->return_key;
        key_call_handler(h->handler);
        if (menu_waits_with_pointer()) {
            *key = 0;
            return true;
        }
        *key = return_key;
        return return_key != 0;
    }
    if (tk.menu_root && raw.key != 0) {
        if (MenuItemRec* item = menu_item_by_accel(tk.menu_root, raw.key)) {
            key_call_handler(item->on_select);
            *key = 0;
            return menu_waits_with_pointer();
        }
    }
    return true;
}

}  // namespace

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
        RawKey raw;
        if (!fetch_key(&raw)) return deliver_queued();
        uint16_t key = 0;
        if (dispatch(raw, field_waits, &key)) return key;
    }
}

int16_t key_wait_any() {
    key_flush();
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
    if (!tk.key_queue) {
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
        list_unlink(tk.hot_keys, h);
        delete h;
        return 0;
    }
    if (h) {
        h->handler = handler;
        return 0;
    }
    h = new (std::nothrow) HotKeyRec{};
    if (!h) return 1;
    list_push_newest(tk.hot_keys, h);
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

void key_hotkey_free(HotKeyRec* list) {
    while (list) {
        HotKeyRec* older = list->older;
        delete list;
        list = older;
    }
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
