// Screen and video access over the virtual PC: the three access paths, adapter
// detection, attributes, cursor, mouse driver, timer and speaker.
#include "toolkit/video.h"

#include <cstdlib>
#include <cstring>

#include "platform/pc.h"

namespace {

// Screen memory of tk.video.video_seg. The virtual PC has one text screen for
// both segments and no multitasker shadow buffer.
uint16_t* screen() { return pc_screen(); }

// Index in cells, not bytes, in row-major order: row 2, column 5 on an 80-column screen gives 165.
// Nothing checks it against the screen size.
int cell_offset(int row, int col) { return row * tk.video.cols + col; }

// Function 02h on page 0, with the row in the high byte and the column in the low byte, the layout
// video_get_cursor_pos reads back from DX.
void bios_goto(int row, int col) { pc_call(pc_int10, 0x0200, 0, 0, pc_word(u8(row), u8(col))); }

// One function 09h call: count cells from the cursor on, cursor not moved.
void bios_write(int ch, int attr, int count) {
    // AH holds 09h and AL the character, BL the attribute and CX the repeat count, so one call can
    // fill a whole row segment.
    pc_call(pc_int10, pc_word(0x09, u8(ch)), pc_word(0, u8(attr)), u16(count));
}

// Screen memory is copied a row at a time only when neither the BIOS nor
// the retrace wait stands between the toolkit and the cells.
bool direct_access() { return !tk.video.use_bios && !tk.video.snow_check; }

// Waits for the start of a display retrace, or goes at once during a vertical
// one. Interrupts must already be off.
void wait_retrace() {
    // Bit 3 of port 3DAh is the vertical retrace and bit 0 the display-disabled phase. The first
    // loop waits out a retrace already under way, so the access starts at the beginning of a fresh
    // one instead of its tail.
    uint8_t status = pc_inb(0x3DA);
    // A vertical retrace lasts long enough for the access; test it first.
    if (status & 0x08) return;
    while (status & 0x01) status = pc_inb(0x3DA);
    while (!(status & 0x09)) status = pc_inb(0x3DA);
}

// Copies one row of a rectangle between screen and memory on the current path.
void save_cells(int row, int left, int width, uint16_t* dest) {
    // Each cell is two bytes, hence width * 2. The other paths go cell by cell through
    // video_read_cell, so the BIOS and retrace rules still apply.
    if (direct_access()) {
        std::memcpy(dest, screen() + cell_offset(row, left), static_cast<size_t>(width) * 2);
        return;
    }
    for (int c = 0; c < width; ++c)
        dest[c] = video_read_cell(static_cast<int16_t>(row), static_cast<int16_t>(left + c));
}

// The mirror of save_cells: one memcpy per row on the direct path, else one video_write_cell per
// cell.
void restore_cells(int row, int left, int width, const uint16_t* src) {
    if (direct_access()) {
        std::memcpy(screen() + cell_offset(row, left), src, static_cast<size_t>(width) * 2);
        return;
    }
    for (int c = 0; c < width; ++c)
        video_write_cell(static_cast<int16_t>(row), static_cast<int16_t>(left + c), src[c]);
}

// The CRTC index port comes from BIOS data word 63h. One word write sends the register number in
// the low byte and its value in the high byte.
void set_crtc(uint8_t reg, uint8_t value) {
    pc_outw(pc_bios_data_word(0x63), pc_word(value, reg));
}

}  // namespace

// --- adapter and mode ------------------------------------------------------

int16_t video_get_mode() { return pc_lo(pc_call(pc_int10, 0x0F00).ax); }

// Function 1Ah answers with AL = 1Ah only where it is supported, and BL then codes the active
// display. Codes not listed count as CGA.
int16_t video_detect_adapter() {
    PcRegs r = pc_call(pc_int10, 0x1A00);
    int16_t result;
    if (pc_lo(r.ax) == 0x1A) {
        switch (pc_lo(r.bx)) {
        case 0: result = ADAPTER_NONE; break;
        case 1: result = ADAPTER_MDA; break;
        case 4: result = ADAPTER_EGA_COLOR; break;
        case 5: result = ADAPTER_EGA_MONO; break;
        case 7: result = ADAPTER_VGA_MONO; break;
        case 8: result = ADAPTER_VGA_COLOR; break;
        case 10: case 12: result = ADAPTER_MCGA_COLOR; break;
        case 11: result = ADAPTER_MCGA_MONO; break;
        default: result = ADAPTER_CGA; break;
        }
    } else {
        // If function 12h leaves BX as 0010h, no EGA answered. Bits 4 and 5 of the equipment word
        // then choose: 1 or 2 is colour, 3 monochrome, 0 none.
        r = pc_call(pc_int10, 0x1200, 0x0010);
        if (r.bx == 0x0010) {
            switch ((pc_int11() >> 4) & 3) {
            case 1: case 2: result = ADAPTER_CGA; break;
            case 3: result = ADAPTER_MDA; break;
            default: result = ADAPTER_NONE; break;
            }
        } else {
            // Asked twice on purpose, as the DOS toolkit did: BH of this answer decides.
            r = pc_call(pc_int10, 0x1200, 0x0010);
            result = pc_hi(r.bx) ? ADAPTER_EGA_MONO : ADAPTER_EGA_COLOR;
        }
    }
    // A monochrome answer is tested further. If bit 7 of port 3BAh changes within 32767 reads,
    // bits 4 to 6 pick one of the three Hercules codes; if it never changes, the result stays MDA.
    if (result == ADAPTER_MDA) {
        uint8_t sample = pc_inb(0x3BA) & 0x80;
        for (int i = 0; i < 32767; ++i) {
            if ((pc_inb(0x3BA) & 0x80) != sample) {
                switch (pc_inb(0x3BA) & 0x70) {
                case 0x00: return ADAPTER_HERC;
                case 0x10: return ADAPTER_HERC_PLUS;
                default: return ADAPTER_HERC_INCOLOR;
                }
            }
        }
    }
    return result;
}

// Mode 7 means monochrome text: screen segment B000h and attribute mapping on. BIOS byte 84h holds
// the row count minus one and 4Ah the column count. Both access flags are cleared, so writes go
// straight to memory. Returns the adapter code.
int16_t video_init() {
    VideoInfo& v = tk.video;
    v.adapter = u8(video_detect_adapter());
    int16_t mode = video_get_mode();
    v.video_seg = mode == 7 ? 0xB000 : 0xB800;
    v.rows = u8(pc_bios_data_byte(0x84) + 1);
    v.cols = pc_bios_data_byte(0x4A);
    v.map_mono = mode == 7 ? 1 : 0;
    v.use_bios = 0;
    v.snow_check = 0;
    // Any row count other than 25, 43, 50 or 60 is taken as 25.
    if (v.rows != 25 && v.rows != 43 && v.rows != 50 && v.rows != 60) v.rows = 25;
    // When query_multitasker is set and the int 21h call returns AL other than FFh, video_seg
    // becomes the ES that int 10h function FEh returns when given the current segment.
    if (v.query_multitasker && pc_lo(pc_call(pc_int21, 0x2B01, 0, 0x4445, 0x5351).ax) != 0xFF)
        v.video_seg = pc_call(pc_int10, 0xFE00, 0, 0, 0, v.video_seg).es;
    return v.adapter;
}

// --- attributes ------------------------------------------------------------

int16_t video_map_attr(int16_t attr) {
    // Only monochrome mapping changes anything. Backgrounds 2, 3, 6 and 7 become black on white
    // with blink kept: 3Fh gives 70h. Other values get a white foreground and a black background
    // with intensity kept: 1Eh gives 0Fh. Plain 08h first loses its intensity bit, so it gives
    // 07h.
    int a = attr & 0xFF;
    if (!tk.video.map_mono) return attr;
    int bg = a & 0x70;
    if (bg == 0x20 || bg == 0x30 || bg == 0x60 || bg == 0x70)
        return static_cast<int16_t>((a & 0xF0) | 0x70);
    if ((a & 0x0F) == 8) a &= ~0x08;
    return static_cast<int16_t>((a | 0x07) & 0x8F);
}

int16_t video_reverse_attr(int16_t attr) {
    int a = attr & 0xFF;
    // Swaps the three foreground colour bits with the background bits, keeping blink and
    // intensity: 1Eh gives 69h.
    return static_cast<int16_t>(((a >> 4) & 0x07) | ((a << 4) & 0x70) | (a & 0x80) | (a & 0x08));
}

// --- retrace path ----------------------------------------------------------

uint16_t video_snow_read(int16_t offset) {
    // Interrupts stay off from detecting the retrace to touching the cell, so both fall in the
    // same retrace.
    pc_cli();
    wait_retrace();
    uint16_t cell = screen()[offset];
    pc_sti();
    return cell;
}

void video_snow_write(int16_t offset, uint16_t cell) {
    pc_cli();
    wait_retrace();
    screen()[offset] = cell;
    pc_sti();
}

// The attribute is used as given, with no mapping, so callers map it first. Writing stops at the
// terminating NUL, one cell per character.
void video_snow_write_string(int16_t offset, int16_t attr, const char* s) {
    for (int i = 0; s[i]; ++i)
        video_snow_write(static_cast<int16_t>(offset + i),
                         video_cell(attr, static_cast<unsigned char>(s[i])));
}

// One retrace wait per cell, so copying count cells costs count retraces.
void video_snow_copy_from(int16_t offset, uint16_t* dest, int16_t count) {
    for (int i = 0; i < count; ++i) dest[i] = video_snow_read(static_cast<int16_t>(offset + i));
}

void video_snow_copy_to(int16_t offset, const uint16_t* src, int16_t count) {
    for (int i = 0; i < count; ++i) video_snow_write(static_cast<int16_t>(offset + i), src[i]);
}

// --- cells and strings -----------------------------------------------------

uint16_t video_cell(int attr, int ch) { return pc_word(u8(attr), u8(ch)); }

uint16_t video_read_cell(int16_t row, int16_t col) {
    // Function 08h at the moved cursor returns the attribute in AH and the character in AL, the
    // same layout as a screen cell. The cursor is left on that cell.
    if (tk.video.use_bios) {
        bios_goto(row, col);
        return video_bios_read_cell();
    }
    int offset = cell_offset(row, col);
    if (tk.video.snow_check) return video_snow_read(static_cast<int16_t>(offset));
    return screen()[offset];
}

void video_write_cell(int16_t row, int16_t col, uint16_t cell) {
    if (tk.video.use_bios) {
        bios_goto(row, col);
        // The low byte of a cell is the character and the high byte the attribute.
        // video_bios_write_cell maps the attribute on the way out.
        video_bios_write_cell(static_cast<int16_t>(pc_lo(cell)), static_cast<int16_t>(pc_hi(cell)));
        return;
    }
    int offset = cell_offset(row, col);
    if (tk.video.snow_check) video_snow_write(static_cast<int16_t>(offset), cell);
    else screen()[offset] = cell;
}

// Unlike video_write_cell, the BIOS path here saves and puts back the cursor position around the
// write.
void video_put_cell(int16_t row, int16_t col, int16_t attr, int16_t ch) {
    int16_t a = video_map_attr(attr);
    if (tk.video.use_bios) {
        int16_t old_row, old_col;
        video_get_cursor_pos(&old_row, &old_col);
        video_set_cursor_pos(row, col);
        video_bios_write_cell(ch, a);
        video_set_cursor_pos(old_row, old_col);
    } else if (tk.video.snow_check) {
        video_snow_write(static_cast<int16_t>(cell_offset(row, col)), video_cell(a, ch));
    } else {
        screen()[cell_offset(row, col)] = video_cell(a, ch);
    }
}

// Here the retrace path is tested before the BIOS path, so when both flags are set the retrace
// path is used.
void video_put_string(int16_t row, int16_t col, int16_t attr, const char* s) {
    int16_t a = video_map_attr(attr);
    if (tk.video.snow_check) {
        video_snow_write_string(static_cast<int16_t>(cell_offset(row, col)), a, s);
    } else if (tk.video.use_bios) {
        int16_t old_row, old_col;
        video_get_cursor_pos(&old_row, &old_col);
        for (int i = 0; s[i]; ++i) {
            video_set_cursor_pos(row, static_cast<int16_t>(col + i));
            video_bios_write_cell(static_cast<unsigned char>(s[i]), a);
        }
        video_set_cursor_pos(old_row, old_col);
    } else {
        uint16_t* p = screen() + cell_offset(row, col);
        for (int i = 0; s[i]; ++i) p[i] = video_cell(a, static_cast<unsigned char>(s[i]));
    }
}

// Bounds are inclusive: 0, 0, 24, 79 fills 25 rows of 80 cells. The BIOS path uses one
// repeat-count call per row and leaves the cursor at the start of the last row.
void video_fill(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t ch,
                int16_t attr) {
    int16_t a = video_map_attr(attr);
    int width = right - left + 1;
    uint16_t cell = video_cell(a, ch);
    for (int r = top; r <= bottom; ++r) {
        if (tk.video.use_bios) {
            bios_goto(r, left);
            bios_write(ch, a, width);
        } else if (tk.video.snow_check) {
            for (int c = 0; c < width; ++c)
                video_snow_write(static_cast<int16_t>(cell_offset(r, left + c)), cell);
        } else {
            uint16_t* p = screen() + cell_offset(r, left);
            for (int c = 0; c < width; ++c) p[c] = cell;
        }
    }
}

// --- saving and restoring --------------------------------------------------

ScreenRect* video_save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    // Bounds are inclusive. The 4 extra cells hold the 8-byte header, so a 10 by 20 rectangle
    // takes (200 + 4) * 2 = 412 bytes. Returns null when allocation fails. The block belongs to
    // the caller until video_restore_rect frees it.
    int height = bottom - top + 1;
    int width = right - left + 1;
    size_t bytes = (static_cast<size_t>(height) * static_cast<size_t>(width) + 4) * 2;
    auto* rect = static_cast<ScreenRect*>(std::malloc(bytes));
    if (!rect) return nullptr;
    rect->top = top;
    rect->left = left;
    rect->bottom = bottom;
    rect->right = right;
    uint16_t* cells = screen_rect_cells(rect);
    for (int r = 0; r < height; ++r) save_cells(top + r, left, width, cells + r * width);
    return rect;
}

// A null rectangle is ignored. Otherwise the cells go back where they were taken from and the
// block is freed, so the pointer must not be used again.
void video_restore_rect(ScreenRect* rect) {
    if (!rect) return;
    int height = rect->bottom - rect->top + 1;
    int width = rect->right - rect->left + 1;
    const uint16_t* cells = screen_rect_cells(rect);
    for (int r = 0; r < height; ++r) restore_cells(rect->top + r, rect->left, width, cells + r * width);
    std::free(rect);
}

uint16_t* video_save_screen() {
    int rows = tk.video.rows, cols = tk.video.cols;
    // On 25 by 80 this is 4001 bytes. Restoring uses the row and column counts current at that
    // time, so they must not change between saving and restoring.
    auto* buffer = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(rows * cols) * 2 + 1));
    if (!buffer) return nullptr;
    for (int r = 0; r < rows; ++r) save_cells(r, 0, cols, buffer + r * cols);
    return buffer;
}

void video_restore_screen(uint16_t* buffer) {
    if (!buffer) return;
    int rows = tk.video.rows, cols = tk.video.cols;
    for (int r = 0; r < rows; ++r) restore_cells(r, 0, cols, buffer + r * cols);
    std::free(buffer);
}

// --- BIOS cells ------------------------------------------------------------

uint16_t video_bios_read_cell() { return pc_call(pc_int10, 0x0800).ax; }

void video_bios_write_cell(int16_t ch, int16_t attr) {
    bios_write(ch, video_map_attr(attr), 1);
}

// --- cursor ----------------------------------------------------------------

void video_set_cursor_pos(int16_t row, int16_t col) { bios_goto(row, col); }

void video_get_cursor_pos(int16_t* row, int16_t* col) {
    PcRegs r = pc_call(pc_int10, 0x0300);
    *row = pc_hi(r.dx);
    *col = pc_lo(r.dx);
}

void video_set_cursor_shape(int16_t start, int16_t end) {
    pc_call(pc_int10, 0x0100, 0, pc_word(u8(start), u8(end)));
}

void video_get_cursor_shape(int16_t* start, int16_t* end) {
    PcRegs r = pc_call(pc_int10, 0x0300);
    *start = pc_hi(r.cx);
    *end = pc_lo(r.cx);
}

// A start line with bit 4 or 5 set counts as already hidden. Returning early keeps a second hide
// from overwriting the saved shape with the hidden one.
void video_cursor_hide() {
    int16_t start, end;
    video_get_cursor_shape(&start, &end);
    if (start & 0x30) return;
    tk.saved_cursor_start = start;
    tk.saved_cursor_end = end;
    bool herc = tk.video.adapter >= ADAPTER_HERC && tk.video.adapter <= ADAPTER_HERC_INCOLOR;
    video_set_cursor_shape(herc ? 0x3F : 0x30, 0);
}

// The saved shape is put back only while the cursor is hidden, so showing a visible cursor changes
// nothing.
void video_cursor_show() {
    int16_t start, end;
    video_get_cursor_shape(&start, &end);
    if (start & 0x30) video_set_cursor_shape(tk.saved_cursor_start, tk.saved_cursor_end);
}

namespace {

enum class CursorKind { Normal, Block };

void set_cursor_kind(CursorKind kind) {
    video_cursor_show();
    uint8_t a = tk.video.adapter;
    bool block = kind == CursorKind::Block;
    if (a == ADAPTER_CGA || a == ADAPTER_VGA_COLOR || (a == ADAPTER_EGA_COLOR && tk.video.rows == 25)) {
        video_set_cursor_shape(block ? 1 : 6, 7);
    } else if (a == ADAPTER_EGA_COLOR) {
        set_crtc(0x0A, block ? 0 : 6);
        set_crtc(0x0B, block ? 10 : 0);
    } else {
        video_set_cursor_shape(block ? 1 : 11, 12);
    }
}

}  // namespace

void video_cursor_normal() { set_cursor_kind(CursorKind::Normal); }
void video_cursor_block() { set_cursor_kind(CursorKind::Block); }

void video_dos_putc(int16_t ch) { pc_call(pc_int21, 0x0200, 0, 0, u8(ch)); }

// --- mouse -----------------------------------------------------------------

namespace {

// A unit size of 0 would divide by zero; it counts as 1.
int16_t to_row(uint16_t y) {
    // Pixel to cell: y = 96 at 8 pixels per row gives row 12.
    return static_cast<int16_t>(y / (tk.video.mouse_row_px ? tk.video.mouse_row_px : 1));
}
int16_t to_col(uint16_t x) {
    return static_cast<int16_t>(x / (tk.video.mouse_col_px ? tk.video.mouse_col_px : 1));
}

}  // namespace

// The DOS major version comes from function 30h, and versions below 2 get no mouse. On DOS 2 a
// null int 33h vector also means none. Reset function 0 returns nonzero AX when a driver answers;
// only then is mouse_mode set to MOUSE_KEYS. Returns that answer.
int16_t mouse_init() {
    int major = pc_lo(pc_call(pc_int21, 0x3000).ax);
    if (major < 2) return 0;
    if (major == 2) {
        PcRegs vector = pc_call(pc_int21, 0x3533);
        if (vector.es == 0 && vector.bx == 0) return 0;
    }
    uint16_t answer = pc_call(pc_int33, 0).ax;
    if (answer != 0) tk.mouse_mode = MOUSE_KEYS;
    return static_cast<int16_t>(answer);
}

void mouse_set_mode(int16_t mode) {
    // The mode is clamped to 0 through 3, so 5 gives 3, keys and pointer. It is never set while
    // mouse_mode is still 0, as it stays when mouse_init found no driver.
    if (mode < 0) mode = 0;
    if (mode > 3) mode = 3;
    if (tk.mouse_mode != 0) tk.mouse_mode = mode;
}

void mouse_show() { pc_call(pc_int33, 1); }

void mouse_hide() { pc_call(pc_int33, 2); }

// Cells to pixels: row 12, column 40 at 8 pixels each gives y = 96, x = 320.
void mouse_move_to(int16_t row, int16_t col) {
    pc_call(pc_int33, 4, 0, u16(col * tk.video.mouse_col_px), u16(row * tk.video.mouse_row_px));
}

void mouse_get_state(int16_t* buttons, int16_t* row, int16_t* col) {
    PcRegs r = pc_call(pc_int33, 3);
    *buttons = static_cast<int16_t>(r.bx);
    *row = to_row(r.dx);
    *col = to_col(r.cx);
}

void mouse_button_release(int16_t button, int16_t* buttons, int16_t* count, int16_t* row,
                          int16_t* col) {
    // Function 06h returns the button state in AX, the releases counted since the last call in BX
    // and the last release position in CX and DX.
    PcRegs r = pc_call(pc_int33, 6, u16(button));
    *buttons = static_cast<int16_t>(r.ax);
    *count = static_cast<int16_t>(r.bx);
    *row = to_row(r.dx);
    *col = to_col(r.cx);
}

void mouse_clear_buttons() {
    // Functions 05h and 06h for buttons 0 and 1. Each call clears that button's press or release
    // count, so earlier clicks are not seen later.
    static const uint16_t calls[4][2] = {{5, 0}, {5, 1}, {6, 0}, {6, 1}};
    for (const auto& call : calls) pc_call(pc_int33, call[0], call[1]);
}

void mouse_set_text_pointer(int16_t type, uint16_t screen_mask, uint16_t pointer_mask) {
    pc_call(pc_int33, 0x0A, u16(type), screen_mask, pointer_mask);
}

void menu_pointer_hide() {
    if (tk.mouse_mode & MOUSE_POINTER) mouse_hide();
}

void menu_pointer_show() {
    if (!(tk.mouse_mode & MOUSE_POINTER)) return;
    mouse_show();
    // Software pointer: the screen mask FFFFh keeps the cell, and the pointer mask 7700h is XORed
    // in, flipping the colour bits of the attribute and leaving the character as it is.
    mouse_set_text_pointer(0, 0xFFFF, 0x7700);
}

// --- timer and speaker -----------------------------------------------------

uint32_t timer_ticks() {
    // The tick count is two words at 6Ch and 6Eh. With interrupts off, a tick cannot update them
    // between the two reads.
    pc_cli();
    uint32_t low = pc_bios_data_word(0x6C);
    uint32_t high = pc_bios_data_word(0x6E);
    pc_sti();
    return (high << 16) | low;
}

void timer_delay(int16_t n) {
    if (n <= 0) return;
    uint32_t start = timer_ticks();
    // Starting at 1000, n = 18 gives a target of 1018.
    uint32_t target = start + static_cast<uint32_t>(n);
    for (;;) {
        uint32_t now = timer_ticks();
        // The count goes back to 0 at midnight: a wait that would end beyond
        // it ends there instead of never.
        if (now >= target || now < start) return;
        pc_tick_wait();
    }
}

// 0B6h sets timer channel 2 to square waves, taking the divisor low byte then high byte. Bits 0
// and 1 of port 61h open that channel's gate and the speaker. A divisor of 1193 gives about 1000
// Hz.
void sound_tone(uint16_t divisor, int16_t n) {
    pc_outb(0x43, 0xB6);
    pc_outb(0x42, pc_lo(divisor));
    pc_outb(0x42, pc_hi(divisor));
    uint8_t gate = pc_inb(0x61);
    pc_outb(0x61, static_cast<uint8_t>(gate | 0x03));
    timer_delay(n);
    pc_outb(0x61, gate);
}
