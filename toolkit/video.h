// Screen and video access: the lowest layer of the toolkit and the only code
// that touches screen memory, the video BIOS, the mouse driver, the timer and
// the speaker. Positions are absolute screen rows and columns from 0 at the
// top-left; nothing here checks them against the screen size.
//
// Every cell access takes one of three paths, chosen by tk.video:
// use_bios (through the video BIOS, moving the hardware cursor), snow_check
// (screen memory, one cell per display retrace) or neither (screen memory,
// block copies for rows).
#pragma once

#include <cstdint>

#include "toolkit/state.h"

// Adapter codes (tk.video.adapter).
constexpr int16_t ADAPTER_NONE = 0;
constexpr int16_t ADAPTER_MDA = 1;
constexpr int16_t ADAPTER_EGA_MONO = 2;
constexpr int16_t ADAPTER_MCGA_MONO = 3;
constexpr int16_t ADAPTER_VGA_MONO = 4;
constexpr int16_t ADAPTER_HERC = 5;
constexpr int16_t ADAPTER_HERC_PLUS = 6;
constexpr int16_t ADAPTER_HERC_INCOLOR = 7;
constexpr int16_t ADAPTER_CGA = 8;
constexpr int16_t ADAPTER_EGA_COLOR = 9;
constexpr int16_t ADAPTER_MCGA_COLOR = 10;
constexpr int16_t ADAPTER_VGA_COLOR = 11;

// Bits of tk.mouse_mode.
constexpr int16_t MOUSE_KEYS = 1;     // movement and buttons make keys
constexpr int16_t MOUSE_POINTER = 2;  // pointer shown, clicks used by menus and pick lists

// A saved screen rectangle: this header, then (bottom-top+1) x (right-left+1)
// cells row by row, in one heap block of (cells + 4) x 2 bytes.
struct ScreenRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The cells that follow the header.
inline uint16_t* screen_rect_cells(ScreenRect* rect) {
    return reinterpret_cast<uint16_t*>(rect + 1);
}

// Adapter and mode.
int16_t video_init();
int16_t video_detect_adapter();
int16_t video_get_mode();

// Attributes.
int16_t video_map_attr(int16_t attr);
int16_t video_reverse_attr(int16_t attr);

// A cell of attribute and character, as screen memory holds it.
uint16_t video_cell(int attr, int ch);

// One cell read or written as it stands, by the path tk.video selects: no
// attribute mapping on the memory paths; the BIOS path leaves the cursor on
// the cell and maps the attribute it writes.
uint16_t video_read_cell(int16_t row, int16_t col);
void video_write_cell(int16_t row, int16_t col, uint16_t cell);

// Cells, strings and rectangles.
void video_put_cell(int16_t row, int16_t col, int16_t attr, int16_t ch);
void video_put_string(int16_t row, int16_t col, int16_t attr, const char* s);
void video_fill(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t ch,
                int16_t attr);
ScreenRect* video_save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right);
void video_restore_rect(ScreenRect* rect);
// The whole screen, rows x cols cells with no header (rows x cols x 2 + 1 bytes).
uint16_t* video_save_screen();
void video_restore_screen(uint16_t* buffer);

// Cells through the BIOS at the hardware cursor.
uint16_t video_bios_read_cell();
void video_bios_write_cell(int16_t ch, int16_t attr);

// Retrace-synchronised access: each cell is moved during a display retrace
// with interrupts off. offset counts cells from the start of screen memory.
uint16_t video_snow_read(int16_t offset);
void video_snow_write(int16_t offset, uint16_t cell);
void video_snow_write_string(int16_t offset, int16_t attr, const char* s);
void video_snow_copy_from(int16_t offset, uint16_t* dest, int16_t count);
void video_snow_copy_to(int16_t offset, const uint16_t* src, int16_t count);

// Hardware cursor.
void video_set_cursor_pos(int16_t row, int16_t col);
void video_get_cursor_pos(int16_t* row, int16_t* col);
void video_set_cursor_shape(int16_t start, int16_t end);
void video_get_cursor_shape(int16_t* start, int16_t* end);
void video_cursor_hide();
void video_cursor_show();
void video_cursor_normal();
void video_cursor_block();

// DOS character output (7 rings the bell).
void video_dos_putc(int16_t ch);

// Mouse driver; positions in screen cells.
int16_t mouse_init();
void mouse_set_mode(int16_t mode);
void mouse_show();
void mouse_hide();
void mouse_move_to(int16_t row, int16_t col);
void mouse_get_state(int16_t* buttons, int16_t* row, int16_t* col);
void mouse_button_release(int16_t button, int16_t* buttons, int16_t* count, int16_t* row,
                          int16_t* col);
void mouse_clear_buttons();
void mouse_set_text_pointer(int16_t type, uint16_t screen_mask, uint16_t pointer_mask);

// The mouse pointer as menus and the pick list hide and show it; both do
// nothing unless mouse_mode has MOUSE_POINTER.
void menu_pointer_hide();
void menu_pointer_show();

// Timer and speaker.
uint32_t timer_ticks();
// Waits n ticks; the screen is shown and the CPU rests meanwhile. Ends early
// when the tick count falls below its start (midnight).
void timer_delay(int16_t n);
// A tone of 1193182 / divisor Hz for n ticks; port 61h is left as found.
void sound_tone(uint16_t divisor, int16_t n);
