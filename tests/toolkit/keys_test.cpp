#include <gtest/gtest.h>

#include <vector>

#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/toolkit/headless_fixture.h"
#include "toolkit/keys.h"
#include "toolkit/menurecs.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {


int calls_1, calls_2, hook_calls;
void handler_1() { ++calls_1; }
void handler_2() { ++calls_2; }
void idle_counter() { ++hook_calls; }
void stuff_c() {
    ++calls_1;
    key_stuff(key_char('c'));
}
void unbind_self() {
    ++calls_1;
    key_hotkey_set(KEY_F2, nullptr, 0);
}
MenuRec* handler_menu;
void wander() {
    ++calls_1;
    video_set_cursor_pos(20, 70);
    video_set_cursor_shape(0x30, 0);
    tk.menu_current = handler_menu;
}

class Keys : public HeadlessToolkit {
protected:
    void SetUp() override {
        HeadlessToolkit::SetUp();
        calls_1 = calls_2 = hook_calls = 0;
    }
    void mouse_keys_on() {
        pc_mouse_install();
        ASSERT_NE(mouse_init(), 0);
        ASSERT_EQ(tk.mouse_mode, MOUSE_KEYS);
    }
};

TEST_F(Keys, TypedKeyComesFromTheKeyboard) {
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
}

TEST_F(Keys, QueuedKeysComeFirstInOrderAndUndispatched) {
    key_hotkey_set(KEY_ESC, handler_1, 0);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_stuff(KEY_ESC), 0);
    EXPECT_EQ(key_stuff(key_char('b')), 0);
    EXPECT_EQ(key_get(), KEY_ESC);
    EXPECT_EQ(tk.key_source, KEY_FROM_QUEUE);
    EXPECT_EQ(calls_1, 0);
    ASSERT_NE(tk.key_queue, nullptr);
    EXPECT_EQ(tk.key_queue->older, nullptr);
    EXPECT_EQ(key_get(), key_char('b'));
    EXPECT_EQ(tk.key_source, KEY_FROM_QUEUE);
    EXPECT_EQ(tk.key_queue, nullptr);
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
}

TEST_F(Keys, HotKeyWithoutReturnKeyRunsAndReadsOn) {
    key_hotkey_set(KEY_ESC, handler_1, 0);
    pc_type_key(KEY_ESC);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(calls_1, 1);
}

TEST_F(Keys, HotKeyWithReturnKeyReturnsItAfterTheHandler) {
    key_hotkey_set(KEY_ESC, handler_1, KEY_ESC);
    key_hotkey_set(KEY_ALT_X, handler_2, KEY_F1);
    pc_type_key(KEY_ESC);
    pc_type_key(KEY_ALT_X);
    EXPECT_EQ(key_get(), KEY_ESC);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(key_get(), KEY_F1);
    EXPECT_EQ(calls_2, 1);
}

TEST_F(Keys, HandlerMayQueueTheNextKey) {
    key_hotkey_set(KEY_F1, stuff_c, 0);
    pc_type_key(KEY_F1);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('c'));
    EXPECT_EQ(tk.key_source, KEY_FROM_QUEUE);
    EXPECT_EQ(key_get(), key_char('a'));
}

TEST_F(Keys, RebindingKeepsTheFirstReturnKey) {
    EXPECT_EQ(key_hotkey_set(KEY_F1, handler_1, KEY_F1), 0);
    EXPECT_EQ(key_hotkey_set(KEY_F1, handler_2, 0), 0);
    EXPECT_EQ(tk.hot_keys->older, nullptr);  // still one binding
    pc_type_key(KEY_F1);
    EXPECT_EQ(key_get(), KEY_F1);
    EXPECT_EQ(calls_1, 0);
    EXPECT_EQ(calls_2, 1);
}

TEST_F(Keys, RemovingBindings) {
    EXPECT_EQ(key_hotkey_set(KEY_F1, nullptr, 0), 2);
    key_hotkey_set(KEY_F1, handler_1, 0);
    key_hotkey_set(KEY_ESC, handler_1, 0);
    key_hotkey_set(KEY_ALT_X, handler_2, 0);
    // The middle one: its neighbours are linked to each other.
    EXPECT_EQ(key_hotkey_set(KEY_ESC, nullptr, 0), 0);
    HotKeyRec* newest = tk.hot_keys;
    ASSERT_EQ(newest->key, KEY_ALT_X);
    ASSERT_EQ(newest->older->key, KEY_F1);
    EXPECT_EQ(newest->older->newer, newest);
    EXPECT_EQ(newest->older->older, nullptr);
    // The newest: the list starts at the next older.
    EXPECT_EQ(key_hotkey_set(KEY_ALT_X, nullptr, 0), 0);
    EXPECT_EQ(tk.hot_keys->key, KEY_F1);
    EXPECT_EQ(tk.hot_keys->newer, nullptr);
    EXPECT_EQ(key_hotkey_set(KEY_ALT_X, nullptr, 0), 2);

    pc_type_key(KEY_ESC);
    pc_type_key(KEY_F1);
    pc_type_key(KEY_ALT_X);
    EXPECT_EQ(key_get(), KEY_ESC);
    EXPECT_EQ(key_get(), KEY_ALT_X);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(calls_2, 0);
}

TEST_F(Keys, HandlerMayRemoveItsOwnBinding) {
    key_hotkey_set(KEY_F2, unbind_self, KEY_F2);
    pc_type_key(KEY_F2);
    EXPECT_EQ(key_get(), KEY_F2);
    EXPECT_EQ(tk.hot_keys, nullptr);
    pc_type_key(KEY_F2);
    EXPECT_EQ(key_get(), KEY_F2);
    EXPECT_EQ(calls_1, 1);
}

TEST_F(Keys, SwappedOutBindingsDoNotFire) {
    key_hotkey_set(KEY_F1, handler_1, 0);
    HotKeyRec* saved = key_hotkey_swap(nullptr);
    ASSERT_NE(saved, nullptr);
    pc_type_key(KEY_F1);
    EXPECT_EQ(key_get(), KEY_F1);
    EXPECT_EQ(calls_1, 0);
    EXPECT_EQ(key_hotkey_swap(saved), nullptr);
    pc_type_key(KEY_F1);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(calls_1, 1);
}

TEST_F(Keys, AcceleratorsAreFoundThroughTheMenuRecords) {
    MenuRec root{};
    MenuItemRec save{}, off{};
    save.accel_key = KEY_ALT_S;
    save.on_select = handler_1;
    off.accel_key = KEY_F2;
    off.on_select = handler_2;
    off.item_flags = ITEM_DISABLED;
    save.older = &off;
    off.newer = &save;
    root.items = &save;

    // No menu yet: the key goes to the caller.
    pc_type_key(KEY_ALT_S);
    EXPECT_EQ(key_get(), KEY_ALT_S);

    tk.menu_root = &root;
    pc_type_key(KEY_ALT_S);
    pc_type_key(KEY_F2);  // disabled: returned
    EXPECT_EQ(key_get(), KEY_F2);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(calls_2, 0);

    // A hot key wins over an accelerator of the same key.
    key_hotkey_set(KEY_ALT_S, handler_2, KEY_ALT_S);
    pc_type_key(KEY_ALT_S);
    EXPECT_EQ(key_get(), KEY_ALT_S);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(calls_2, 1);
    tk.menu_root = nullptr;
}

TEST_F(Keys, WaitingMenuWithPointerGetsZeroAfterAHandler) {
    tk.mouse_mode = MOUSE_POINTER;
    tk.key_wait_in_menu = 1;
    key_hotkey_set(KEY_F1, handler_1, KEY_F1);
    pc_type_key(KEY_F1);
    EXPECT_EQ(key_get(), 0);
    EXPECT_EQ(calls_1, 1);

    MenuRec root{};
    MenuItemRec item{};
    item.accel_key = KEY_ALT_S;
    item.on_select = handler_2;
    root.items = &item;
    tk.menu_root = &root;
    pc_type_key(KEY_ALT_S);
    EXPECT_EQ(key_get(), 0);
    EXPECT_EQ(calls_2, 1);

    // Without the pointer bit the wait goes on as usual.
    tk.mouse_mode = 0;
    pc_type_key(KEY_ALT_S);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(calls_2, 2);
    tk.menu_root = nullptr;
}

TEST_F(Keys, HandlerKeepsCursorAndCurrentMenu) {
    MenuRec mine{}, theirs{};
    handler_menu = &theirs;
    tk.menu_current = &mine;
    video_set_cursor_pos(3, 4);
    video_set_cursor_shape(6, 7);
    key_call_handler(wander);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(tk.menu_current, &mine);
    int row, col, start, end;
    pc_cursor(&row, &col, &start, &end);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    tk.menu_current = nullptr;
}

TEST_F(Keys, IdleHookRunsOncePerRestingTurn) {
    tk.idle_hook = idle_counter;
    pc_type_key_after(key_char('a'), 4);
    long turns = pc_idle_turns();
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(hook_calls, 4);
    EXPECT_EQ(pc_idle_turns() - turns, 4);

    // Without a hook the loop still rests each turn.
    tk.idle_hook = nullptr;
    pc_type_key_after(key_char('b'), 3);
    turns = pc_idle_turns();
    EXPECT_EQ(key_get(), key_char('b'));
    EXPECT_EQ(pc_idle_turns() - turns, 3);
}

// A hook that asks for a rest each time it runs and notes when it ran.
uint32_t asked_ms;
std::vector<uint32_t> hook_ticks;
void asking_hook() {
    hook_ticks.push_back(pc_ticks());
    if (asked_ms) key_idle_until(asked_ms);
}

constexpr long MINUTE_TICKS = 1093;  // 60 s at 18.2065 ticks a second, rounded up

struct RestCase {
    const char* what;
    uint32_t asked_ms;
    bool mouse_keys;   // key_get waits for the mouse too
    bool by_mouse;     // what ends the wait is the pointer moving, not a key
    long arrives;      // virtual ticks from now
    size_t hook_runs;
};

TEST_F(Keys, IdleHookRunsAgainWhenTheRestItAskedForIsOver) {
    const RestCase cases[] = {
        {"a minute's rest", 60000, false, false, 3 * MINUTE_TICKS + 5, 4},
        // The mouse wait looks once more after the hook in the turn that
        // finds the key.
        {"a minute's rest, mouse keys", 60000, true, false, 3 * MINUTE_TICKS + 5, 5},
        {"no word: every tick", 0, false, false, 50, 50},
        {"no word: every tick, mouse keys", 0, true, false, 50, 51},
        {"a key in the middle of the minute", 60000, false, false, 100, 1},
        {"the pointer in the middle of the minute", 60000, true, true, 100, 2},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.what);
        pc_reset();
        tk_reset();
        video_init();
        if (c.mouse_keys) mouse_keys_on();
        asked_ms = c.asked_ms;
        hook_ticks.clear();
        tk.idle_hook = asking_hook;
        if (c.by_mouse)
            pc_mouse_event_after_ticks(2, 40, 0, static_cast<int>(c.arrives));
        else
            pc_type_key_after_ticks(key_char('a'), static_cast<int>(c.arrives));
        uint32_t start = pc_ticks();
        EXPECT_EQ(key_get(), c.by_mouse ? KEY_UP : key_char('a'));
        // Whatever the rest asked, the input is there the moment it arrives.
        EXPECT_EQ(pc_ticks() - start, static_cast<uint32_t>(c.arrives));
        EXPECT_EQ(hook_ticks.size(), c.hook_runs);
        long step = c.asked_ms ? MINUTE_TICKS : 1;
        for (size_t i = 1; i + 1 < hook_ticks.size(); ++i)
            EXPECT_EQ(static_cast<long>(hook_ticks[i] - hook_ticks[i - 1]), step) << "run " << i;
    }
}

TEST_F(Keys, MouseMovementMakesCursorKeys) {
    mouse_keys_on();
    tk.idle_hook = idle_counter;
    const struct { int row, col; uint16_t key; } cases[] = {
        {9, 40, KEY_UP},  {10, 60, KEY_UP},   {14, 40, KEY_DOWN}, {24, 0, KEY_DOWN},
        {12, 36, KEY_LEFT}, {11, 0, KEY_LEFT}, {12, 44, KEY_RIGHT}, {13, 79, KEY_RIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        pc_mouse_event(0, 0, 0);  // wherever it was, key_get re-centres it
        pc_mouse_event_after(c.row, c.col, 0, 2);
        EXPECT_EQ(key_get(), c.key);
        EXPECT_EQ(tk.key_source, KEY_FROM_MOUSE);
    }
    EXPECT_GT(hook_calls, 0);
}

TEST_F(Keys, PointerInsideTheBandMakesNothing) {
    mouse_keys_on();
    pc_mouse_event_after(11, 37, 0, 1);
    pc_mouse_event_after(13, 43, 0, 2);
    pc_mouse_event_after(12, 40, 0, 3);
    pc_type_key_after(key_char('a'), 5);
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
    int x, y;
    pc_mouse_state(&x, &y, nullptr);
    EXPECT_EQ(y, 12 * 8);
    EXPECT_EQ(x, 40 * 8);
}

TEST_F(Keys, ButtonReleasesMakeEnterAndEsc) {
    mouse_keys_on();
    // A press and release before the call is forgotten: the counters are
    // cleared on entry.
    pc_mouse_event(12, 40, 1);
    pc_mouse_event(12, 40, 0);
    pc_mouse_event_after(12, 40, 1, 1);
    pc_mouse_event_after(12, 40, 0, 2);
    EXPECT_EQ(key_get(), KEY_ENTER);
    EXPECT_EQ(tk.key_source, KEY_FROM_MOUSE);

    pc_mouse_event_after(12, 40, 2, 1);
    pc_mouse_event_after(12, 40, 0, 2);
    EXPECT_EQ(key_get(), KEY_ESC);
}

TEST_F(Keys, RightButtonRunsTheEscHotKey) {
    mouse_keys_on();
    key_hotkey_set(KEY_ESC, handler_1, 0);
    pc_mouse_event_after(12, 40, 2, 1);
    pc_mouse_event_after(12, 40, 0, 2);
    pc_type_key_after(key_char('a'), 4);
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(calls_1, 1);
}

TEST_F(Keys, MouseWaitRunsTheHookThenRestsEachTurn) {
    mouse_keys_on();
    tk.idle_hook = idle_counter;
    pc_type_key_after(key_char('a'), 3);
    long turns = pc_idle_turns();
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
    // The hook runs at the top of every turn, so once more in the turn that
    // finds the key; each turn without a key rests once.
    EXPECT_EQ(hook_calls, 4);
    EXPECT_EQ(pc_idle_turns() - turns, 3);
}

void stuff_on_second_call() {
    if (++hook_calls == 2) key_stuff(key_char('c'));
}

TEST_F(Keys, MouseWaitDeliversAKeyQueuedWhileWaiting) {
    mouse_keys_on();
    tk.idle_hook = stuff_on_second_call;
    EXPECT_EQ(key_get(), key_char('c'));
    EXPECT_EQ(tk.key_source, KEY_FROM_QUEUE);
    EXPECT_EQ(hook_calls, 2);
}

TEST_F(Keys, TypedKeyWinsOverAMouseKeyOfTheSameTurn) {
    mouse_keys_on();
    pc_mouse_event_after(12, 40, 1, 1);
    pc_mouse_event_after(3, 40, 0, 2);  // released away from the centre
    pc_type_key_after(key_char('a'), 2);
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
}

TEST_F(Keys, HotKeyHandlerDoesNotRecentreThePointer) {
    mouse_keys_on();
    key_hotkey_set(KEY_ESC, handler_1, 0);
    // Right button released with the pointer far above the centre: Esc runs
    // its handler, then the wait goes on with the pointer where it is.
    pc_mouse_event_after(12, 40, 2, 1);
    pc_mouse_event_after(2, 40, 0, 2);
    EXPECT_EQ(key_get(), KEY_UP);
    EXPECT_EQ(calls_1, 1);
    EXPECT_EQ(tk.key_source, KEY_FROM_MOUSE);
}

TEST_F(Keys, TypedKeyInMouseModeLeavesThePointerAlone) {
    mouse_keys_on();
    pc_mouse_event(3, 5, 0);
    pc_type_key(key_char('a'));
    EXPECT_EQ(key_get(), key_char('a'));
    EXPECT_EQ(tk.key_source, KEY_FROM_KEYBOARD);
    int x, y;
    pc_mouse_state(&x, &y, nullptr);
    EXPECT_EQ(y, 3 * 8);
    EXPECT_EQ(x, 5 * 8);
}

TEST_F(Keys, WaitAnyDropsEarlierKeysAndIgnoresMovement) {
    pc_type_key(key_char('a'));
    pc_type_key(KEY_F1);
    pc_type_key_after(key_char('b'), 1);
    EXPECT_EQ(key_wait_any(), 'b');
    EXPECT_EQ(pc_keys_waiting(), 0);

    pc_type_key(KEY_F1);
    pc_type_key_after(KEY_F1, 1);
    EXPECT_EQ(key_wait_any(), 0);  // extended key

    mouse_keys_on();
    pc_mouse_event_after(5, 40, 0, 1);   // Up: ignored
    pc_mouse_event_after(12, 40, 1, 3);  // then a left click
    pc_mouse_event_after(12, 40, 0, 4);
    EXPECT_EQ(key_wait_any(), 0x0D);
    EXPECT_EQ(tk.key_source, KEY_FROM_MOUSE);
}

}  // namespace

namespace {

uint16_t asked_inside = 0;
// A question a hot key opens over the field: its own key_get.
void ask_inside() { asked_inside = key_get(); }

// Pasted characters go to a field waiting right there and nowhere else: no
// hot key, accelerator or question takes them, with or without the mouse.
TEST_F(Keys, PastedTextReachesOnlyAWaitingField) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse keys" : "keyboard");
        TearDown();
        SetUp();
        if (mouse) mouse_keys_on();
        calls_1 = 0;
        key_hotkey_set(key_char('q'), handler_1, 0);
        pc_type_pasted("q");
        pc_type_key(key_char('x'));
        EXPECT_EQ(key_get(), key_char('x'));  // no field: the paste is dropped
        pc_type_pasted("q\r");
        tk.field_waits = 1;
        EXPECT_EQ(key_get(), key_char('q'));
        EXPECT_EQ(calls_1, 0);
        // A question opened by a hot key over the field gets no paste.
        key_hotkey_set(KEY_F2, ask_inside, 0);
        pc_type_key(KEY_F2);
        pc_type_pasted("n");
        pc_type_key(key_char('y'));
        pc_type_key(key_char('z'));
        tk.field_waits = 1;
        EXPECT_EQ(key_get(), key_char('z'));
        EXPECT_EQ(asked_inside, key_char('y'));
        EXPECT_EQ(tk.field_waits, 0);
        key_hotkey_set(key_char('q'), nullptr, 0);
        key_hotkey_set(KEY_F2, nullptr, 0);
    }
}

}  // namespace
