// The virtual PC's keyboard: buffer order, the BIOS and DOS reads, keys
// scheduled for later idle turns, and the headless refusal to wait forever.
#include <gtest/gtest.h>

#include "platform/internal/frontend.h"
#include "platform/keycodes.h"
#include "platform/pc.h"

namespace {

class PcKeyboard : public ::testing::Test {
protected:
    void SetUp() override { pc_reset(); }
};

uint16_t bios_read() { return pc_call(pc_int16, 0x0000).ax; }

uint8_t dos_status() { return pc_lo(pc_call(pc_int21, 0x0B00).ax); }

uint8_t dos_read() { return pc_lo(pc_call(pc_int21, 0x0700).ax); }

TEST_F(PcKeyboard, KeysComeOutInTheOrderTyped) {
    pc_type_key(0x1E61);
    pc_type_key(0x3B00);
    pc_input_key(0x011B);
    EXPECT_EQ(pc_keys_waiting(), 3);
    EXPECT_EQ(bios_read(), 0x1E61);
    EXPECT_EQ(bios_read(), 0x3B00);
    EXPECT_EQ(bios_read(), 0x011B);
    EXPECT_EQ(pc_keys_waiting(), 0);
}

TEST_F(PcKeyboard, PeekLeavesTheKeyAndReportsZeroWhenEmpty) {
    EXPECT_EQ(pc_call(pc_int16, 0x0100).ax, 0);
    pc_type_key(0x1C0D);
    EXPECT_EQ(pc_call(pc_int16, 0x0100).ax, 0x1C0D);
    EXPECT_EQ(pc_keys_waiting(), 1);
}

TEST_F(PcKeyboard, DosStatusAndCharacterInput) {
    EXPECT_EQ(dos_status(), 0x00);
    pc_type_key(0x1E61);
    EXPECT_EQ(dos_status(), 0xFF);
    EXPECT_EQ(dos_read(), 'a');
    EXPECT_EQ(dos_status(), 0x00);
}

TEST_F(PcKeyboard, DosReadGivesAnExtendedKeyAsZeroThenItsScanCode) {
    pc_type_key(0x3B00);  // F1
    pc_type_key(0x1E61);
    EXPECT_EQ(dos_read(), 0x00);
    EXPECT_EQ(dos_status(), 0xFF);  // the scan code still waits
    EXPECT_EQ(dos_read(), 0x3B);
    EXPECT_EQ(dos_read(), 'a');
    EXPECT_EQ(dos_status(), 0x00);
}

TEST_F(PcKeyboard, UsLayoutKeyCodes) {
    struct Case {
        char c;
        uint16_t code;
    } cases[] = {{'a', 0x1E61}, {'A', 0x1E41}, {'.', 0x342E}, {'x', 0x2D78}, {'1', 0x0231},
                 {'!', 0x0221}, {' ', 0x3920}, {'\r', 0x1C0D}, {'z', 0x2C7A}, {'/', 0x352F}};
    for (const Case& c : cases) EXPECT_EQ(pc_key_code(c.c), c.code) << c.c;
    pc_type_text("Hi");
    EXPECT_EQ(bios_read(), 0x2348);
    EXPECT_EQ(bios_read(), 0x1769);
}

TEST_F(PcKeyboard, FullBufferDropsTheKeyAndBeeps) {
    for (int i = 0; i < 256; ++i) pc_type_key(static_cast<uint16_t>(0x1E61));
    EXPECT_EQ(pc_bell_count(), 0);
    pc_type_key(0x011B);
    EXPECT_EQ(pc_keys_waiting(), 256);
    EXPECT_EQ(pc_bell_count(), 1);
}

// The buffer is a ring. After some 255 keys typed and read, keys typed ahead
// cross its end (first, second or third of them): they still come out in order.
TEST_F(PcKeyboard, TypeAheadAcrossTheBufferEndStaysInOrder) {
    const uint16_t ahead[] = {KEY_F1, key_char('b'), KEY_ESC};
    for (int read_before : {253, 254, 255, 256}) {
        SCOPED_TRACE(read_before);
        pc_reset();
        for (int i = 0; i < read_before; ++i) {
            pc_type_key(key_char('a'));
            ASSERT_EQ(bios_read(), key_char('a'));
        }
        for (uint16_t k : ahead) pc_type_key(k);
        EXPECT_EQ(pc_keys_waiting(), 3);
        for (uint16_t k : ahead) EXPECT_EQ(bios_read(), k);
        EXPECT_EQ(pc_keys_waiting(), 0);
    }
}

// An idle loop as the key reader runs it: hook, then one idle wait, until a
// key is waiting.
TEST_F(PcKeyboard, ScheduledKeyArrivesOnItsIdleTurn) {
    pc_type_key_after(0x1C0D, 3);
    EXPECT_EQ(dos_status(), 0x00);
    int hook_calls = 0;
    while (dos_status() == 0) {
        ++hook_calls;
        pc_idle_wait();
    }
    EXPECT_EQ(hook_calls, 3);
    EXPECT_EQ(pc_idle_turns(), 3);
    EXPECT_EQ(pc_ticks(), 3u);  // each idle turn is one virtual tick
    EXPECT_EQ(bios_read(), 0x1C0D);
}

TEST_F(PcKeyboard, ScheduledKeysKeepTheirOrderAfterTypedOnes) {
    pc_type_key_after(0x3C00, 2);
    pc_type_key_after(0x3B00, 1);
    pc_type_key_after(0x1E61, 0);  // at once
    EXPECT_EQ(pc_keys_waiting(), 1);
    EXPECT_EQ(bios_read(), 0x1E61);
    // A blocking read runs idle turns until the next key has come.
    EXPECT_EQ(bios_read(), 0x3B00);
    EXPECT_EQ(pc_idle_turns(), 1);
    EXPECT_EQ(bios_read(), 0x3C00);
    EXPECT_EQ(pc_idle_turns(), 2);
}

TEST_F(PcKeyboard, KeyScheduledByTicksArrivesDuringDelays) {
    pc_set_ticks(500);
    pc_type_key_after_ticks(0x011B, 4);
    int waits = 0;
    while (dos_status() == 0) {
        pc_tick_wait();
        ++waits;
    }
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(pc_ticks(), 504u);
    EXPECT_EQ(pc_idle_turns(), 0);
    EXPECT_EQ(bios_read(), 0x011B);
}

TEST_F(PcKeyboard, KeyScheduledByTicksCountsFromNowAcrossMidnight) {
    pc_set_ticks(0x1800B0 - 1);
    pc_type_key_after_ticks(0x1C0D, 3);
    pc_tick_wait();
    pc_tick_wait();
    EXPECT_EQ(dos_status(), 0x00);
    pc_tick_wait();
    EXPECT_EQ(dos_status(), 0xFF);
    EXPECT_EQ(pc_ticks(), 2u);
}

// Virtual time in an idle turn: a tick, or straight to the end of the rest
// asked for (never short of it), unless input scheduled by ticks comes first.
TEST_F(PcKeyboard, IdleTurnRestsInVirtualTime) {
    const struct { long rest_ms; int key_after_ticks; uint32_t ticks; } cases[] = {
        {PC_REST_TICK, 0, 1},   {PC_REST_UNTIL_INPUT, 0, 1}, {54, 0, 1},  // 54 ms: 0.98 of a tick
        {55, 0, 2},             {1000, 0, 19},               {60000, 0, 1093},
        {60000, 100, 100},      {60000, 1093, 1093},         {PC_REST_TICK, 5, 1},
    };
    for (const auto& c : cases) {
        pc_reset();
        if (c.key_after_ticks) pc_type_key_after_ticks(0x1E61, c.key_after_ticks);
        else pc_type_key_after(0x1E61, 2);  // so the loop has input to wait for
        pc_idle_wait(c.rest_ms);
        EXPECT_EQ(pc_ticks(), c.ticks) << c.rest_ms << " ms, key after " << c.key_after_ticks;
        EXPECT_EQ(pc_idle_turns(), 1);
    }
}

TEST_F(PcKeyboard, ResetEmptiesBufferAndSchedule) {
    pc_type_key(0x1E61);
    pc_type_key_after(0x1E61, 5);
    pc_idle_wait();
    pc_reset();
    EXPECT_EQ(pc_keys_waiting(), 0);
    EXPECT_EQ(pc_idle_turns(), 0);
    EXPECT_EQ(pc_ticks(), 0u);
    for (int i = 0; i < 10; ++i) pc_idle_wait();
    EXPECT_EQ(pc_keys_waiting(), 0);
}

using PcKeyboardDeathTest = PcKeyboard;

TEST_F(PcKeyboardDeathTest, BlockingReadsWithNoKeyLeftAbort) {
    EXPECT_DEATH(bios_read(), "keyboard read waits for a key, but no key is left");
    EXPECT_DEATH(dos_read(), "character input waits for a key, but no key is left");
}

TEST_F(PcKeyboardDeathTest, EndlessIdleLoopAborts) {
    EXPECT_DEATH(
        {
            while (dos_status() == 0) pc_idle_wait();
        },
        "idle loop waits for input, but no key or mouse event is left");
}

TEST_F(PcKeyboardDeathTest, EndlessDelaysAbort) {
    EXPECT_DEATH(
        {
            for (;;) pc_tick_wait();
        },
        "delays run on for hours with no input and no idle turn");
}

TEST_F(PcKeyboard, IdleHookMayTypeTheKeyItself) {
    // A test's idle hook types a key on its fifth call; the idle loop must
    // not give up before then.
    int calls = 0;
    while (dos_status() == 0) {
        if (++calls == 5) pc_type_key(0x011B);
        else pc_idle_wait();
    }
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(bios_read(), 0x011B);
}

}  // namespace
