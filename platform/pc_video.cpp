// The video BIOS (interrupt 10h), the equipment word and the frame shown on
// the terminal.
#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"

namespace {

uint16_t& cell_at(PcState& s, int row, int col) {
    long i = static_cast<long>(row) * s.cols + col;
    if (i < 0) i = 0;
    if (i >= PC_SCREEN_CELLS) i = PC_SCREEN_CELLS - 1;
    return s.screen[i];
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Functions 06h and 07h: scroll the rectangle up or down by lines (0, or more
// than its height: blank it all); new lines are blanks in attr.
void scroll(PcState& s, bool up, int lines, uint8_t attr, int top, int left, int bottom,
            int right) {
    int rows = pc_rows();
    bottom = clamp(bottom, 0, rows - 1);
    right = clamp(right, 0, s.cols - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = height;
    uint16_t blank = pc_word(attr, ' ');
    if (up) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                cell_at(s, r, c) = (r + lines <= bottom) ? cell_at(s, r + lines, c) : blank;
    } else {
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c)
                cell_at(s, r, c) = (r - lines >= top) ? cell_at(s, r - lines, c) : blank;
    }
}

}  // namespace

void pc_int10(PcRegs* r) {
    PcState& s = pc_state();
    switch (pc_hi(r->ax)) {
    case 0x01:
        s.cur_start = pc_hi(r->cx);
        s.cur_end = pc_lo(r->cx);
        break;
    case 0x02:
        s.cur_row = pc_hi(r->dx);
        s.cur_col = pc_lo(r->dx);
        break;
    case 0x03:
        r->dx = pc_word(static_cast<uint8_t>(s.cur_row), static_cast<uint8_t>(s.cur_col));
        r->cx = pc_word(s.cur_start, s.cur_end);
        break;
    case 0x06:
    case 0x07:
        scroll(s, pc_hi(r->ax) == 0x06, pc_lo(r->ax), pc_hi(r->bx), pc_hi(r->cx), pc_lo(r->cx),
               pc_hi(r->dx), pc_lo(r->dx));
        break;
    case 0x08:
        r->ax = cell_at(s, s.cur_row, s.cur_col);
        break;
    case 0x09: {
        // Cells run on in memory order past the end of the row, as the BIOS does.
        long at = static_cast<long>(s.cur_row) * s.cols + s.cur_col;
        uint16_t cell = pc_word(pc_lo(r->bx), pc_lo(r->ax));
        for (long i = 0; i < r->cx && at + i < PC_SCREEN_CELLS; ++i) s.screen[at + i] = cell;
        break;
    }
    case 0x0F:
        r->ax = pc_word(static_cast<uint8_t>(s.cols), s.mode);
        pc_set_hi(&r->bx, 0);
        break;
    case 0x12:
        if (pc_lo(r->bx) == 0x10 && s.ega >= 0) {
            r->bx = pc_word(static_cast<uint8_t>(s.ega ? 1 : 0), 3);  // 256 KB
            r->cx = 0x0009;
        }
        break;
    case 0x1A:
        if (pc_lo(r->ax) == 0x00 && s.display_code >= 0) {
            pc_set_lo(&r->ax, 0x1A);
            r->bx = static_cast<uint16_t>(s.display_code & 0xFF);
        }
        break;
    case 0xFE:
        // A multitasker hands out its shadow buffer; without one ES stays.
        if (s.multitasker_seg) r->es = s.multitasker_seg;
        break;
    default:
        break;
    }
}

uint16_t pc_int11() { return pc_state().equipment; }

// The frame for the terminal: the screen and the kind of cursor from its
// shape. The mouse pointer is left out: the terminal draws its own, and a
// second one in the cells would lag behind it and mark cells it has left.
void pc_compose_frame(uint16_t* out, int rows, int cols, int* cursor_kind) {
    PcState& s = pc_state();
    for (int i = 0; i < rows * cols && i < PC_SCREEN_CELLS; ++i) out[i] = s.screen[i];
    if (s.cur_start & 0x30)
        *cursor_kind = PC_CURSOR_HIDDEN;
    else if (s.cur_start <= 2)
        *cursor_kind = PC_CURSOR_BLOCK;
    else
        *cursor_kind = PC_CURSOR_UNDERLINE;
}
