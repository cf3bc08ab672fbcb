// DOS services (interrupt 21h), the keyboard BIOS (interrupt 16h) and keys
// coming from the terminal or the test seam.
#include <ctime>

#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"
#include "platform/keycodes.h"

namespace {

// Terminal mode: fetch what the terminal has sent, without waiting.
void poll_terminal() {
    if (pc_state().terminal && pc_front.poll) pc_front.poll(0);
}

// Blocks until a key is in the buffer, showing the screen first.
void wait_for_key(const char* who) {
    PcState& s = pc_state();
    if (s.key_count > 0) return;
    if (!s.terminal) {
        pc_wait_for_key_headless(who);
        return;
    }
    pc_present();
    while (s.key_count == 0) {
        if (!pc_front.poll) pc_fail("no terminal to read keys from");
        pc_front.poll(1000);
    }
}

struct DateTime {
    int year, month, day, weekday, hour, minute, second, hundredths;
};

int weekday_of(int y, int m, int d) {
    // Sakamoto's method: 0 is Sunday, as DOS gives it.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 1 || m > 12) return 0;
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

DateTime now() {
    PcState& s = pc_state();
    DateTime dt{};
    if (s.clock_fixed) {
        dt = {s.year, s.month, s.day, weekday_of(s.year, s.month, s.day),
              s.hour, s.minute, s.second, s.hundredths};
        return dt;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    dt.year = local.tm_year + 1900;
    dt.month = local.tm_mon + 1;
    dt.day = local.tm_mday;
    dt.weekday = local.tm_wday;
    dt.hour = local.tm_hour;
    dt.minute = local.tm_min;
    dt.second = local.tm_sec;
    dt.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return dt;
}

uint8_t b(int v) { return static_cast<uint8_t>(v); }

// DOS 02h: the bell rings; other characters go to the screen like a teletype.
void dos_char_out(PcState& s, uint8_t ch) {
    int rows = pc_rows();
    switch (ch) {
    case 7:
        pc_bell();
        return;
    case 8:
        if (s.cur_col > 0) --s.cur_col;
        return;
    case 13:
        s.cur_col = 0;
        return;
    case 10:
        ++s.cur_row;
        break;
    default: {
        // A cursor put off the screen writes nowhere (rows up to 255 would
        // reach past screen memory).
        if (s.cur_row < rows && s.cur_col < s.cols) {
            uint16_t& cell = s.screen[s.cur_row * s.cols + s.cur_col];
            cell = pc_word(pc_hi(cell), ch);
        }
        if (++s.cur_col >= s.cols) {
            s.cur_col = 0;
            ++s.cur_row;
        }
        break;
    }
    }
    if (s.cur_row >= rows) {
        pc_call(pc_int10, 0x0601, 0x0700, 0, pc_word(b(rows - 1), b(s.cols - 1)));
        s.cur_row = rows - 1;
    }
}

}  // namespace

uint16_t pc_key_code(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u == '\r' || u == '\n') return KEY_ENTER;
    if (u == '\t') return KEY_TAB;
    if (u == 0x1B) return KEY_ESC;
    if (u == 0x08) return KEY_BACKSPACE;
    if (key_scan_code(u)) return key_char(u);
    return u;
}

void pc_type_text(const char* text) {
    for (; *text; ++text) pc_type_key(pc_key_code(*text));
}

void pc_input_key(uint16_t code) { pc_key_push(code); }
void pc_input_pasted(uint16_t code) { pc_key_push(code, true); }

void pc_int16(PcRegs* r) {
    uint16_t code = 0;
    switch (pc_hi(r->ax)) {
    case 0x00:
        wait_for_key("keyboard read");
        pc_key_pop(&code);
        r->ax = code;
        break;
    case 0x01:
        poll_terminal();
        r->ax = pc_key_peek(&code) ? code : 0;
        break;
    case 0x02:
        pc_set_lo(&r->ax, 0);
        break;
    default:
        break;
    }
}

void pc_int21(PcRegs* r) {
    PcState& s = pc_state();
    switch (pc_hi(r->ax)) {
    case 0x02:
        dos_char_out(s, pc_lo(r->dx));
        pc_set_lo(&r->ax, pc_lo(r->dx));
        break;
    case 0x07: {
        if (s.dos_pending_scan >= 0) {
            pc_set_lo(&r->ax, b(s.dos_pending_scan));
            s.dos_pending_scan = -1;
            break;
        }
        wait_for_key("character input");
        uint16_t code = 0;
        pc_key_pop(&code);
        // An extended key gives 0 now and its scan code on the next call.
        if (pc_lo(code) == 0) s.dos_pending_scan = pc_hi(code);
        pc_set_lo(&r->ax, pc_lo(code));
        break;
    }
    case 0x0B:
        poll_terminal();
        pc_set_lo(&r->ax, (s.key_count > 0 || s.dos_pending_scan >= 0) ? 0xFF : 0x00);
        break;
    case 0x2A: {
        DateTime dt = now();
        r->cx = static_cast<uint16_t>(dt.year);
        r->dx = pc_word(b(dt.month), b(dt.day));
        pc_set_lo(&r->ax, b(dt.weekday));
        break;
    }
    case 0x2B:
        // The system date is never changed from here; every request is
        // refused, which is also what the multitasker check expects of DOS.
        // A multitasker set up by a test answers its check with its version.
        if (s.multitasker_seg && pc_lo(r->ax) == 0x01 && r->cx == 0x4445 && r->dx == 0x5351)
            r->ax = 0x0202;
        else
            pc_set_lo(&r->ax, 0xFF);
        break;
    case 0x2C: {
        DateTime dt = now();
        r->cx = pc_word(b(dt.hour), b(dt.minute));
        r->dx = pc_word(b(dt.second), b(dt.hundredths));
        break;
    }
    case 0x30:
        r->ax = pc_word(0, b(s.dos_major));
        r->bx = 0;
        r->cx = 0;
        break;
    case 0x35:
        if (pc_lo(r->ax) == 0x33 && s.mouse.installed) {
            r->es = 0xC800;
            r->bx = 0x0010;
        } else {
            r->es = 0;
            r->bx = 0;
        }
        break;
    default:
        break;
    }
}
