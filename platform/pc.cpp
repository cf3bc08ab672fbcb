// The virtual PC's core. Its divisions, in order: the state and events
// scheduled by the test seam; the tick count; reset, screen read-backs and the
// set-up calls of platform/pc.h; the keyboard buffer and the seam's typing;
// waiting (frames shown, idle turns, tick waits) and the bell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"

PcFrontHooks pc_front;

namespace {

void fill_initial(PcState& s) {
    s = PcState{};
    for (uint16_t& c : s.screen) c = 0x0720;
    for (uint16_t& k : s.keys) k = 0;
    for (bool& p : s.key_pasted) p = false;
}

PcState* make_state() {
    auto* s = new PcState;
    fill_initial(*s);
    return s;
}

// Headless time: ticks advance only here, wrapping at midnight.
void advance_virtual_tick(PcState& s) {
    s.ticks = (s.ticks + 1) % PC_TICKS_PER_DAY;
    ++s.elapsed_ticks;
}

void deliver(const PcScheduled& e) {
    if (e.kind == PcEventKind::KEY)
        pc_key_push(e.code);
    else
        pc_mouse_apply(e.row, e.col, e.buttons);
}

// Events whose turn has come arrive now.
bool deliver_scheduled(PcState& s) {
    int kept = 0;
    bool any = false;
    for (int i = 0; i < s.scheduled_count; ++i) {
        PcScheduled e = s.scheduled[i];
        if (e.by_ticks ? e.due_tick <= s.elapsed_ticks : e.turn <= s.idle_turns) {
            deliver(e);
            any = true;
            s.fruitless_turns = 0;
            s.delay_ticks_in_a_row = 0;
        } else {
            s.scheduled[kept++] = e;
        }
    }
    s.scheduled_count = kept;
    return any;
}

// An event arrives at once when there is nothing to wait for, else after
// `wait` idle turns or, by_ticks, virtual ticks.
void deliver_after(PcScheduled e, int wait, bool by_ticks) {
    if (wait <= 0) {
        deliver(e);
        return;
    }
    PcState& s = pc_state();
    if (s.scheduled_count >= PC_SCHEDULED) pc_fail("too many scheduled events");
    e.by_ticks = by_ticks;
    if (by_ticks)
        e.due_tick = s.elapsed_ticks + wait;
    else
        e.turn = s.idle_turns + wait;
    s.scheduled[s.scheduled_count++] = e;
}

}  // namespace

PcState& pc_state() {
    static PcState* state = make_state();
    return *state;
}

void pc_fail(const char* message) {
    std::fprintf(stderr, "virtual PC: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

long long pc_monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// 18.2065 ticks a second: one tick is 1e9 / 18.2065 ns.
static constexpr double NS_PER_TICK = 1e9 / 18.2065;

// With interrupts off the count stands still, so a two-word read of it can
// never be split by a tick.
uint32_t pc_ticks() {
    PcState& s = pc_state();
    if (!s.interrupts) return s.frozen_ticks;
    if (!s.terminal) return s.ticks;
    double elapsed = static_cast<double>(pc_monotonic_ns() - s.tick_origin_ns);
    return s.tick_base + static_cast<uint32_t>(elapsed / NS_PER_TICK);
}

void pc_set_ticks(uint32_t ticks) {
    PcState& s = pc_state();
    if (s.terminal) {
        s.tick_origin_ns = pc_monotonic_ns();
        s.tick_base = ticks;
    } else {
        s.ticks = ticks % PC_TICKS_PER_DAY;
    }
}

int pc_ms_to_next_tick() {
    PcState& s = pc_state();
    double elapsed = static_cast<double>(pc_monotonic_ns() - s.tick_origin_ns);
    double next = (static_cast<double>(static_cast<long long>(elapsed / NS_PER_TICK)) + 1.0) *
                  NS_PER_TICK;
    int ms = static_cast<int>((next - elapsed) / 1e6) + 1;
    return ms < 1 ? 1 : ms;
}

void pc_reset() {
    fill_initial(pc_state());
    pc_front = PcFrontHooks{};
}

int pc_rows() {
    int rows = pc_state().rows_byte + 1;
    if (rows != 25 && rows != 43 && rows != 50 && rows != 60) rows = 25;
    return rows;
}

uint16_t* pc_screen() { return pc_state().screen; }

uint16_t pc_cell(int row, int col) {
    PcState& s = pc_state();
    long i = static_cast<long>(row) * s.cols + col;
    if (row < 0 || col < 0 || col >= s.cols || i >= PC_SCREEN_CELLS) return 0;
    return s.screen[i];
}

void pc_cursor(int* row, int* col, int* start, int* end) {
    PcState& s = pc_state();
    if (row) *row = s.cur_row;
    if (col) *col = s.cur_col;
    if (start) *start = s.cur_start;
    if (end) *end = s.cur_end;
}

void pc_set_video_mode(int mode) {
    PcState& s = pc_state();
    if (mode == PC_MODE_MONO) {
        // A plain monochrome adapter: its BIOS knows neither the display
        // combination call nor the EGA one, so only the equipment word tells.
        s.mode = PC_MODE_MONO;
        s.display_code = -1;
        s.ega = -1;
        s.equipment = static_cast<uint16_t>((s.equipment & ~0x30u) | 0x30u);
        s.crtc_port = 0x3B4;
        s.cur_start = 11;
        s.cur_end = 12;
    } else {
        s.mode = PC_MODE_COLOUR;
        s.display_code = 8;
        s.equipment = static_cast<uint16_t>((s.equipment & ~0x30u) | 0x20u);
        s.crtc_port = 0x3D4;
        s.cur_start = 6;
        s.cur_end = 7;
    }
}

void pc_set_rows_byte(uint8_t b) { pc_state().rows_byte = b; }
void pc_set_display_code(int code) { pc_state().display_code = code; }
void pc_set_ega(int mono) { pc_state().ega = mono; }
void pc_set_equipment(uint16_t word) { pc_state().equipment = word; }
void pc_set_hercules(int id) { pc_state().hercules = id; }
void pc_set_dos_version(int major) { pc_state().dos_major = major; }
void pc_set_multitasker(uint16_t shadow_seg) { pc_state().multitasker_seg = shadow_seg; }

void pc_set_clock(int year, int month, int day, int hour, int minute, int second,
                  int hundredths) {
    PcState& s = pc_state();
    s.clock_fixed = true;
    s.year = year;
    s.month = month;
    s.day = day;
    s.hour = hour;
    s.minute = minute;
    s.second = second;
    s.hundredths = hundredths;
}

long pc_idle_turns() { return pc_state().idle_turns; }
int pc_bell_count() { return pc_state().bell_count; }
int pc_tone_count() { return pc_state().tone_count; }
uint16_t pc_tone_divisor() { return pc_state().divisor; }
bool pc_interrupts_enabled() { return pc_state().interrupts; }

void pc_cli() {
    PcState& s = pc_state();
    if (!s.interrupts) return;
    s.frozen_ticks = pc_ticks();
    s.interrupts = false;
}
void pc_sti() { pc_state().interrupts = true; }

// --- keyboard buffer -------------------------------------------------------

void pc_key_push(uint16_t code, bool pasted) {
    PcState& s = pc_state();
    if (s.key_count >= PC_KEY_BUFFER) {
        if (!pasted) pc_bell();  // a full BIOS buffer beeps and drops the key
        return;
    }
    int at = (s.key_head + s.key_count) % PC_KEY_BUFFER;
    s.keys[at] = code;
    s.key_pasted[at] = pasted;
    ++s.key_count;
    s.fruitless_turns = 0;
    s.delay_ticks_in_a_row = 0;
}

bool pc_key_peek(uint16_t* code) {
    PcState& s = pc_state();
    if (s.key_count == 0) return false;
    *code = s.keys[s.key_head];
    return true;
}

bool pc_key_pop(uint16_t* code) {
    PcState& s = pc_state();
    if (s.key_count == 0) return false;
    *code = s.keys[s.key_head];
    s.last_key_pasted = s.key_pasted[s.key_head];
    s.key_head = (s.key_head + 1) % PC_KEY_BUFFER;
    --s.key_count;
    s.delay_ticks_in_a_row = 0;
    return true;
}

void pc_type_key(uint16_t code) { pc_key_push(code); }

void pc_type_pasted(const char* text) {
    for (; *text; ++text) {
        auto c = static_cast<unsigned char>(*text);
        if (c >= 0x20 && c < 0x7F) pc_key_push(pc_key_code(*text), true);
    }
}

bool pc_key_was_pasted() { return pc_state().last_key_pasted; }

namespace {

PcScheduled key_event(uint16_t code) {
    PcScheduled e;
    e.kind = PcEventKind::KEY;
    e.code = code;
    return e;
}

PcScheduled mouse_event(int row, int col, int buttons) {
    PcScheduled e;
    e.kind = PcEventKind::MOUSE;
    e.row = row;
    e.col = col;
    e.buttons = buttons;
    return e;
}

}  // namespace

void pc_type_key_after(uint16_t code, int idle_turns) {
    deliver_after(key_event(code), idle_turns, false);
}

void pc_mouse_event_after(int row, int col, int buttons, int idle_turns) {
    deliver_after(mouse_event(row, col, buttons), idle_turns, false);
}

void pc_type_key_after_ticks(uint16_t code, int ticks) {
    deliver_after(key_event(code), ticks, true);
}

void pc_mouse_event_after_ticks(int row, int col, int buttons, int ticks) {
    deliver_after(mouse_event(row, col, buttons), ticks, true);
}

int pc_keys_waiting() { return pc_state().key_count; }

// --- waiting ---------------------------------------------------------------

void pc_present() {
    PcState& s = pc_state();
    if (!s.terminal || !pc_front.present) return;
    static uint16_t frame[PC_SCREEN_CELLS];
    int rows = pc_rows();
    int kind = PC_CURSOR_HIDDEN;
    pc_compose_frame(frame, rows, s.cols, &kind);
    pc_front.present(frame, rows, s.cols, s.cur_row, s.cur_col, kind);
}

// Here rather than beside pc_start_terminal: the toolkit's fatal path calls
// it, and headless programs must not link the terminal front end.
void pc_stop_terminal() {
    PcState& s = pc_state();
    if (!s.terminal) return;
    pc_present();
    s.ticks = pc_ticks();
    s.terminal = false;
    if (pc_front.close) pc_front.close();
    pc_front = PcFrontHooks{};
}

// Virtual ticks in a rest of ms milliseconds, rounded up: the rest is over
// only once that moment has come.
static long ticks_in(long ms) {
    auto ticks = static_cast<long>(static_cast<double>(ms) * 18.2065 / 1000.0);
    return static_cast<double>(ticks) * NS_PER_TICK < static_cast<double>(ms) * 1e6 ? ticks + 1 : ticks;
}

void pc_idle_wait(long rest_ms) {
    PcState& s = pc_state();
    ++s.idle_turns;
    if (s.terminal) {
        pc_present();
        if (s.key_count != 0 || !pc_front.poll) return;
        if (rest_ms == PC_REST_TICK)
            pc_front.poll(pc_ms_to_next_tick());
        else
            pc_front.poll(rest_ms < 0 ? -1 : static_cast<int>(std::min(rest_ms, 0x7FFFFFFFL)));
        return;
    }
    s.delay_ticks_in_a_row = 0;
    // Virtual time: the rest passes at once, cut short by what arrives.
    long ticks = rest_ms > 0 ? ticks_in(rest_ms) : 1;
    for (long i = 0; i < ticks; ++i) {
        advance_virtual_tick(s);
        if (deliver_scheduled(s)) break;
    }
    if (s.key_count == 0 && s.scheduled_count == 0) {
        if (++s.fruitless_turns > PC_IDLE_GRACE)
            pc_fail("idle loop waits for input, but no key or mouse event is left");
    }
}

void pc_tick_wait() {
    PcState& s = pc_state();
    if (!s.terminal) {
        advance_virtual_tick(s);
        deliver_scheduled(s);
        if (++s.delay_ticks_in_a_row > PC_DELAY_GRACE)
            pc_fail("delays run on for hours with no input and no idle turn");
        return;
    }
    pc_present();
    if (!s.interrupts) return;  // the count stands still: nothing to wait for
    uint32_t start = pc_ticks();
    while (pc_ticks() == start) {
        if (pc_front.poll)
            pc_front.poll(pc_ms_to_next_tick());
        else
            break;
    }
}

void pc_wait_for_key_headless(const char* who) {
    PcState& s = pc_state();
    while (s.key_count == 0) {
        if (s.scheduled_count == 0) {
            char msg[160];
            std::snprintf(msg, sizeof msg, "%s waits for a key, but no key is left", who);
            pc_fail(msg);
        }
        ++s.idle_turns;
        s.delay_ticks_in_a_row = 0;
        advance_virtual_tick(s);
        deliver_scheduled(s);
    }
}

void pc_bell() {
    PcState& s = pc_state();
    ++s.bell_count;
    if (pc_front.bell) pc_front.bell();
}
