// Private to the virtual PC's sources: its one state record and the hooks the
// terminal front end installs.
#pragma once

#include <cstdint>

#include "platform/pc.h"

constexpr int PC_KEY_BUFFER = 256;
constexpr int PC_SCHEDULED = 256;
constexpr uint32_t PC_TICKS_PER_DAY = 0x1800B0;
constexpr long PC_IDLE_GRACE = 1000;
constexpr long PC_DELAY_GRACE = 1000000;  // virtual ticks of delays in a row, about 15 hours

// What a scheduled event brings: a key code, or a mouse position and buttons.
enum class PcEventKind : int { KEY, MOUSE };

struct PcScheduled {
    long turn = 0;     // idle turn number on which it arrives
    bool by_ticks = false;
    long long due_tick = 0;  // or the virtual tick on which it arrives
    PcEventKind kind = PcEventKind::KEY;
    uint16_t code = 0;
    int row = 0, col = 0, buttons = 0;
};

struct PcMouse {
    bool installed = false;
    int x = 320, y = 96;        // driver units (cell x 8)
    int show_count = -1;        // shown when 0 or more
    int buttons = 0;
    int press_count[3] = {0, 0, 0};
    int release_count[3] = {0, 0, 0};
    int press_x[3] = {0, 0, 0}, press_y[3] = {0, 0, 0};
    int release_x[3] = {0, 0, 0}, release_y[3] = {0, 0, 0};
    int pointer_type = 0;
    uint16_t screen_mask = 0x77FF;
    uint16_t pointer_mask = 0x7700;
    int term_row = -1, term_col = -1;  // last terminal cell, for relative motion
};

struct PcState {
    uint16_t screen[PC_SCREEN_CELLS];
    uint8_t mode = PC_MODE_COLOUR;
    uint8_t rows_byte = 24;
    uint16_t cols = 80;
    uint16_t crtc_port = 0x3D4;
    uint8_t crtc_index = 0;
    int display_code = 8;
    int ega = -1;
    uint16_t equipment = 0x0020;
    int hercules = -1;
    int dos_major = 5;
    uint16_t multitasker_seg = 0;  // 0: none answers

    int cur_row = 0, cur_col = 0;
    uint8_t cur_start = 6, cur_end = 7;

    uint16_t keys[PC_KEY_BUFFER];
    bool key_pasted[PC_KEY_BUFFER];  // the key beside it came in a paste
    int key_head = 0, key_count = 0;
    bool last_key_pasted = false;    // of the key taken last
    int dos_pending_scan = -1;  // second byte of an extended key for DOS 07h
    PcScheduled scheduled[PC_SCHEDULED];
    int scheduled_count = 0;
    long idle_turns = 0;
    long fruitless_turns = 0;
    long long elapsed_ticks = 0;  // headless virtual ticks since reset, never wrapping
    long delay_ticks_in_a_row = 0;

    PcMouse mouse;

    bool terminal = false;
    uint32_t ticks = 0;         // headless: virtual count
    long long tick_origin_ns = 0;  // terminal: monotonic time of tick 0
    uint32_t tick_base = 0;

    bool clock_fixed = false;
    int year = 1993, month = 1, day = 1, hour = 0, minute = 0, second = 0, hundredths = 0;

    uint8_t port61 = 0x30;
    uint8_t timer_mode = 0;
    uint16_t divisor = 0;
    bool divisor_high = false;
    int tone_count = 0;
    int bell_count = 0;
    bool interrupts = true;
    uint32_t frozen_ticks = 0;  // the count while interrupts are off
    uint32_t status_reads = 0;
};

PcState& pc_state();

// Installed by pc_start_terminal; null when headless.
struct PcFrontHooks {
    void (*present)(const uint16_t* cells, int rows, int cols, int cursor_row,
                    int cursor_col, int cursor_kind) = nullptr;
    bool (*poll)(int timeout_ms) = nullptr;  // below 0: no time limit
    void (*bell)() = nullptr;
    void (*close)() = nullptr;
};
extern PcFrontHooks pc_front;

// Helpers shared between the sources.
int pc_rows();                       // rows shown: from the row byte, else 25
long long pc_monotonic_ns();
int pc_ms_to_next_tick();            // terminal: time until the next tick is due
// A pasted key that finds the buffer full is dropped without the beep: a
// long paste would ring on and on.
void pc_key_push(uint16_t code, bool pasted = false);
bool pc_key_pop(uint16_t* code);
bool pc_key_peek(uint16_t* code);
void pc_mouse_apply(int row, int col, int buttons);  // absolute position + buttons
void pc_compose_frame(uint16_t* out, int rows, int cols, int* cursor_kind);
// Headless blocking read: runs idle turns until a key arrives; aborts when
// none can.
void pc_wait_for_key_headless(const char* who);
[[noreturn]] void pc_fail(const char* message);
