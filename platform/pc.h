// The virtual PC: the machine the toolkit talks to, in place of DOS, the BIOS
// and the display, keyboard, mouse, timer and speaker hardware.
//
// It holds one screen memory (cells of code page 437 character + PC attribute,
// row by row, 80 columns), a video BIOS in text mode 3 (colour) or 7
// (monochrome), the BIOS data area, a keyboard buffer of BIOS key codes, a
// mouse driver, the timer tick count, a silent speaker and the date and time.
//
// Two ways of running:
//  - headless (the default, used by tests): nothing is shown, time is
//    virtual. A delay, a tone or an idle turn advances the tick count at once;
//    keys and mouse events come only from the test seam below. A blocking key
//    read with no key left aborts with a message instead of hanging.
//  - terminal (after pc_start_terminal, see the end of this file): the screen
//    is shown in the terminal, keys and mouse reports come from it, ticks come
//    from a monotonic clock, and waits sleep instead of spinning.
//
// Emulated adapter: in mode 3 a VGA with a colour display (display code 8);
// in mode 7 a monochrome display adapter (no display combination or EGA
// answer, equipment word 3, steady status port), so the toolkit finds
// ADAPTER_MDA and maps attributes for monochrome. No EGA-only or Hercules
// card unless a test sets one up. No multitasker answers.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Registers for the emulated interrupt calls. Only what the calls use.
struct PcRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0;
};

inline uint8_t pc_hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
inline uint8_t pc_lo(uint16_t w) { return static_cast<uint8_t>(w & 0xFF); }
inline uint16_t pc_word(uint8_t hi, uint8_t lo) {
    return static_cast<uint16_t>((hi << 8) | lo);
}
inline void pc_set_hi(uint16_t* w, uint8_t v) { *w = pc_word(v, pc_lo(*w)); }
inline void pc_set_lo(uint16_t* w, uint8_t v) { *w = pc_word(pc_hi(*w), v); }

// Narrowing to the 8- and 16-bit fields of registers and records, and the
// ASCII upper case of a byte; the toolkit uses them too.
inline int16_t s16(int v) { return static_cast<int16_t>(v); }
inline uint8_t u8(int v) { return static_cast<uint8_t>(v); }
inline uint16_t u16(int v) { return static_cast<uint16_t>(v); }
inline uint8_t upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// ---------------------------------------------------------------------------
// Interrupts.

// Video BIOS, function in AH:
//  01h set cursor shape (CH start, CL end, raw)   02h set cursor (DH row, DL col)
//  03h get cursor (DH DL position, CH CL shape)   06h/07h scroll up/down
//  08h read cell at cursor (AL char, AH attr)     09h write AL/BL CX times from
//      the cursor on, cursor not moved            0Fh mode in AL, columns in AH
//  12h with BL=10h EGA information (BX unchanged: no EGA)
//  1Ah with AL=00h display combination (AL=1Ah, BL active display code)
//  FEh multitasker shadow buffer (none unless a test sets one: ES unchanged)
// Other functions leave the registers as they were.
void pc_int10(PcRegs* r);

// BIOS equipment word; bits 4-5: initial video mode (2 colour 80, 3 mono).
uint16_t pc_int11();

// Keyboard BIOS: 00h waits for a key and returns it in AX; 01h returns the next
// code in AX without taking it (0 when none); 02h shift flags (always 0).
void pc_int16(PcRegs* r);
// Whether the key taken last from the keyboard buffer was a character of a
// paste rather than typed: a paste is text for a field, never a command.
bool pc_key_was_pasted();

// DOS, function in AH:
//  02h character out (DL; 7 rings the bell, others go to the screen at the cursor)
//  07h next typed character without echo (extended keys give 0, then the scan code)
//  0Bh input status: AL=FFh when a character waits, else 0
//  2Ah date: CX year, DH month, DL day, AL weekday
//  2Bh set date: refused (AL=FFh); so the multitasker check finds none
//  2Ch time: CH hour, CL minute, DH second, DL hundredths
//  30h version: AL major, AH minor          35h interrupt vector of AL in ES:BX
void pc_int21(PcRegs* r);

// Mouse driver: 0 reset (AX=FFFFh, BX=2 when installed), 1 show, 2 hide,
// 3 state (BX buttons, CX x, DX y), 4 move (CX x, DX y), 5 press data and
// 6 release data of button BX (AX buttons, BX count since last call, CX DX
// position of the last such event; the count is cleared), 0Ah text pointer
// (BX type, CX screen mask, DX pointer mask). Positions are in driver units:
// a cell is 8 x 8. Without a driver every call leaves the registers alone.
// The driver keeps the pointer's position, show counter and text pointer
// masks, but never draws it: on a terminal the emulator shows its own.
void pc_int33(PcRegs* r);

// Ports: 3DAh colour status (retrace bits come and go, so waits end), 3BAh
// monochrome status (bit 7 steady: no Hercules), 42h/43h timer channel 2,
// 61h speaker gate, the CRT controller index/data ports (3D4h/3D5h or
// 3B4h/3B5h; a 16-bit write to the index port is value*256 + register).
uint8_t pc_inb(uint16_t port);
void pc_outb(uint16_t port, uint8_t value);
void pc_outw(uint16_t port, uint16_t value);

// One interrupt call: the registers in, the registers as the call left them
// out (pc_call(pc_int10, 0x0300).dx is the cursor position).
inline PcRegs pc_call(void (*interrupt)(PcRegs*), uint16_t ax, uint16_t bx = 0,
                      uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0) {
    PcRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    interrupt(&r);
    return r;
}

// Interrupt flag. Kept for the shape of the code; nothing preempts the toolkit.
void pc_cli();
void pc_sti();

// Screen memory: the text screen, row by row, 80 cells a row, 0x4000 cells
// (the whole 32 KB window, so 43, 50 and 60 rows fit). Every segment (B000h,
// B800h, a multitasker's shadow buffer) leads here.
uint16_t* pc_screen();
constexpr int PC_SCREEN_CELLS = 0x4000;

// BIOS data area at 0040:offset: 49h mode, 4Ah columns (word), 63h CRT
// controller port (word), 6Ch tick count (dword), 84h rows - 1.
uint8_t pc_bios_data_byte(uint16_t offset);
uint16_t pc_bios_data_word(uint16_t offset);

// ---------------------------------------------------------------------------
// Waiting. These are the only places where the PC shows its screen (terminal
// mode) and where time passes in headless mode.

// How long one idle turn may rest when no input comes: until the next tick
// (what a loop that polls, as on a PC, needs), until input only (nothing
// shown can change by itself), or a number of milliseconds.
constexpr long PC_REST_TICK = 0;
constexpr long PC_REST_UNTIL_INPUT = -1;

// One turn of an idle loop: show the screen, then wait until input arrives or
// the rest is over. On a terminal a resize or a continue (which redraw) and
// the wall clock being set or the machine waking from a suspend end the wait
// early too, so that whoever asked for a time can look at the clock again. Headless: the tick count advances by one, or for a rest in
// milliseconds straight to its end, unless an event scheduled by ticks
// arrives sooner (then the count stops there); events scheduled for this turn
// arrive. A headless loop that keeps idling with no input typed or scheduled
// aborts after a while (1000 turns).
void pc_idle_wait(long rest_ms = PC_REST_TICK);

// Waits for the next tick (input that arrives meanwhile is kept). Headless:
// the tick count advances by one at once, and events scheduled by ticks
// arrive. A headless program that only delays, for about 15 hours of virtual
// time with no input, idle turn or key read, aborts.
void pc_tick_wait();

// Rings the bell (headless: counts it).
void pc_bell();

// ---------------------------------------------------------------------------
// Setting up the machine: used by the terminal mode as well as by tests.

// Video mode 3 (VGA colour, B800h, CRTC 3D4h) or 7 (MDA, B000h, CRTC 3B4h,
// cursor 11-12); the adapter answers, equipment word and BIOS data follow.
constexpr int PC_MODE_COLOUR = 3, PC_MODE_MONO = 7;
void pc_set_video_mode(int mode);

// Installs the mouse driver (pointer hidden, at row 12, column 40, no buttons).
void pc_mouse_install();
bool pc_mouse_installed();

// Tick count now. Headless ticks run from 0 to 0x1800AF and then start again
// at 0, as a BIOS's do at midnight; terminal ticks never wrap.
uint32_t pc_ticks();

// ---------------------------------------------------------------------------
// Test seam (headless): input and read-backs. Rows and columns are screen
// cells.

// A fresh headless PC: screen all 0x0720, mode 3, cursor at 0,0 with shape
// 6-7, empty keyboard, nothing scheduled, no mouse driver, tick count 0,
// speaker off, live date and time, DOS 5, VGA colour adapter, no
// multitasker, no terminal attached.
void pc_reset();

uint16_t pc_cell(int row, int col);

// Puts a key code at the end of the keyboard buffer.
void pc_type_key(uint16_t code);
// Types each character of text as its US-layout key code.
void pc_type_text(const char* text);
// The printable characters of text as a terminal's paste delivers them
// (control characters give no key).
void pc_type_pasted(const char* text);
// The key arrives during the idle_turns-th idle turn (pc_idle_wait, or a
// headless blocking read) from now; 0 types it at once. With an idle hook
// called once per turn, the hook has run idle_turns times when the key is seen.
void pc_type_key_after(uint16_t code, int idle_turns);
// Keys still in the buffer (not scheduled ones).
int pc_keys_waiting();
// US-layout BIOS key code of an ASCII character ('a' gives 0x1E61).
uint16_t pc_key_code(char c);

// Mouse at (row, col) with buttons held (bit 0 left, bit 1 right, bit 2
// middle); press and release counters follow the button changes.
void pc_mouse_event(int row, int col, int buttons);
// The same, arriving during the idle_turns-th idle turn from now.
void pc_mouse_event_after(int row, int col, int buttons, int idle_turns);
// Key or mouse event arriving once the headless clock has moved on by ticks
// (through delays, tones, idle turns or blocking reads): for loops that wait
// with timer_delay rather than idle turns, e.g. a button held for a while.
void pc_type_key_after_ticks(uint16_t code, int ticks);
void pc_mouse_event_after_ticks(int row, int col, int buttons, int ticks);
// Driver position in units, show counter (0 or more: shown), text pointer.
void pc_mouse_state(int* x, int* y, int* show_count);
void pc_mouse_pointer(int* type, uint16_t* screen_mask, uint16_t* pointer_mask);

// Hardware cursor read-back; any pointer may be null.
void pc_cursor(int* row, int* col, int* start, int* end);

// Idle turns taken since reset.
long pc_idle_turns();
// Bells rung, and tones started (speaker gate opened), since reset.
int pc_bell_count();
int pc_tone_count();
// Last divisor written to the timer channel 2.
uint16_t pc_tone_divisor();
// Interrupt flag: false between pc_cli and pc_sti.
bool pc_interrupts_enabled();

// ---------------------------------------------------------------------------
// Test-only setters: they stage a machine for a test; no program calls them.

// Date and time of day stand still at these values until set again.
void pc_set_clock(int year, int month, int day, int hour, int minute, int second,
                  int hundredths);
// The tick count, so that a test can start near midnight.
void pc_set_ticks(uint32_t ticks);
// The BIOS row byte at 0040:0084 (rows - 1).
void pc_set_rows_byte(uint8_t b);
// Adapter answers for detection tests:
// display code for 10h/1Ah (-1: function not supported);
void pc_set_display_code(int code);
// EGA for 10h/12h: -1 none (BX unchanged), 0 colour display, 1 mono display;
void pc_set_ega(int mono);
// the equipment word;
void pc_set_equipment(uint16_t word);
// Hercules: -1 none (3BAh bit 7 steady), else bit 7 toggles and bits 4-6 of
// 3BAh read as id (0x00, 0x10, 0x50).
void pc_set_hercules(int id);
// DOS major version (function 30h).
void pc_set_dos_version(int major);
// A multitasker that answers the 2Bh check and gives shadow_seg from video
// function FEh (0: none). The shadow segment leads to the same screen memory.
void pc_set_multitasker(uint16_t shadow_seg);

// ---------------------------------------------------------------------------
// Terminal mode (platform/pc_terminal.cpp; only programs that call these link
// the terminal front end).

// Opens the terminal (term_open). Picks mode 7 when it has fewer than 8
// colours and installs the mouse driver when it reports the mouse. Returns
// false when standard input or output is not a terminal (a line on standard
// error, naming program, or the name the program was started by when null,
// has said so). With guard_small, input that arrives while the terminal is
// too small to show the screen is dropped, and Ctrl-C then ends the program
// (term_guard_small).
bool pc_start_terminal(const char* program = nullptr, bool guard_small = false);

// What the front end found out about the terminal.
struct PcTerminalInfo {
    int rows = 0, cols = 0;  // its size, as of the last frame shown
    int colors = 0;          // fewer than 8: the monochrome screen
    bool utf8 = false;       // characters as Unicode, else line drawing and ASCII
    const char* locale = ""; // the character set's locale; empty when not installed
};
// False when no terminal is attached (headless).
bool pc_terminal_info(PcTerminalInfo* info);
// Shows the last frame and gives the terminal back, so that what is printed
// next stays on the terminal's own screen. Nothing when headless.
void pc_stop_terminal();
// Shows the screen now (terminal mode; nothing headless).
void pc_present();
