// The one key reader of the toolkit: keys pushed back into a queue, keys made
// by the mouse, the idle hook while nothing is typed, global hot keys and
// menu accelerators, all before the caller sees a key.
#pragma once

#include <cstdint>

// Keys are named by their codes, as the callers of key_get compare them.
#include "platform/keycodes.h"
#include "toolkit/state.h"

struct HotKeyRec {
    HotKeyRec* older;    // bound before this one
    HotKeyRec* newer;    // bound after; null for the newest
    uint16_t key;
    Handler handler;
    uint16_t return_key; // what key_get returns after the handler; 0 = read on
};

struct KeyQueueRec {
    KeyQueueRec* older;  // queued before; null for the oldest
    KeyQueueRec* newer;  // queued after; null for the newest
    uint16_t key;
};

// Where the last key of key_get came from (tk.key_source).
constexpr int16_t KEY_FROM_KEYBOARD = 0;
constexpr int16_t KEY_FROM_QUEUE = 1;
constexpr int16_t KEY_FROM_MOUSE = 2;

// With mouse keys on, the pointer is parked at the middle of an 80x25
// screen; leaving the band around it makes cursor keys. The band reaches
// so many rows above and below the centre, and so many columns to each side.
constexpr int16_t MOUSE_KEYS_CENTRE_ROW = 12;
constexpr int16_t MOUSE_KEYS_CENTRE_COL = 40;
constexpr int16_t MOUSE_KEYS_BAND_ROWS = 1;
constexpr int16_t MOUSE_KEYS_BAND_COLS = 3;

// The next key: queued keys first (undispatched), then mouse-made keys or the
// keyboard with the idle hook running while nothing is there; hot keys and
// menu accelerators run their handlers here. Returns 0 after a handler when
// a menu or pick list waits with the mouse pointer on. Characters of a paste
// are returned only when the caller set tk.field_waits (a field takes them as
// typed); otherwise they are dropped.
uint16_t key_get();

// True when a typed key waits in the keyboard buffer (the queue aside).
bool key_waiting();

// Drops every key typed and not yet read (the queue aside), so that a
// question is not answered by keys typed before it was asked.
void key_flush();

// Drops what was typed before, then waits for a key (mouse movement does not
// count) and returns its character byte, 0 for an extended key.
int16_t key_wait_any();

// Queues a key for the next key_get. 1 when memory is short.
int16_t key_stuff(uint16_t key);

// Binds key to handler (rebinding keeps the old return key), or removes the
// binding when handler is null. 0; 1 when memory is short; 2 when a binding
// to remove does not exist.
int16_t key_hotkey_set(uint16_t key, Handler handler, uint16_t return_key);

// Installs another list of bindings and returns the previous one.
HotKeyRec* key_hotkey_swap(HotKeyRec* list);

// Frees a list of bindings, given by its newest, that is not installed.
void key_hotkey_free(HotKeyRec* list);

// Calls handler; the cursor shape and position and the current menu survive.
void key_call_handler(Handler handler);

// Said by the idle hook each time it runs: nothing it draws can change for
// the next ms milliseconds, so a wait may rest that long. A hook that says
// nothing runs again on the next tick.
void key_idle_until(uint32_t ms);

// How a wait rests after a turn that found nothing.
enum IdleRest : uint8_t {
    REST_AS_HOOK_SAYS,  // until input, or the time the idle hook allows
    REST_ONE_TICK,      // until input or the next tick: something moves by itself
    REST_NONE,          // not at all: the wait looks again at once
};

// What a wait found after the idle hook ran.
struct IdleLook {
    bool done = false;  // the wait is over
    IdleRest rest = REST_AS_HOOK_SAYS;
};

// One turn of every wait for input: the idle hook runs, then look(ctx) looks
// for what the wait waits for; when it found nothing the PC rests as it says.
// Without an idle hook nothing changes by itself, so the rest lasts until
// input; with one that said nothing, a tick. Returns look's done.
bool idle_turn(IdleLook (*look)(void* ctx), void* ctx);
