// The mouse driver (interrupt 33h) and mouse input from the terminal or the
// test seam. Positions are driver units: a cell is 8 x 8.
#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"
#include "platform/keydecode.h"

namespace {

int max_x() { return pc_state().cols * 8 - 1; }
int max_y() { return pc_rows() * 8 - 1; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void reset_driver(PcMouse& m) {
    bool installed = m.installed;
    m = PcMouse{};
    m.installed = installed;
    m.x = (max_x() + 1) / 2;                  // column 40
    m.y = ((max_y() + 1) / 2) / 8 * 8;        // row 12
}

// Button changes count as presses and releases at the current position.
void set_buttons(PcMouse& m, int buttons) {
    for (int i = 0; i < 3; ++i) {
        int bit = 1 << i;
        bool was = (m.buttons & bit) != 0;
        bool is = (buttons & bit) != 0;
        if (is && !was) {
            ++m.press_count[i];
            m.press_x[i] = m.x;
            m.press_y[i] = m.y;
        } else if (was && !is) {
            ++m.release_count[i];
            m.release_x[i] = m.x;
            m.release_y[i] = m.y;
        }
    }
    m.buttons = buttons & 7;
}

}  // namespace

void pc_mouse_install() {
    PcMouse& m = pc_state().mouse;
    m.installed = true;
    reset_driver(m);
}

bool pc_mouse_installed() { return pc_state().mouse.installed; }

void pc_mouse_apply(int row, int col, int buttons) {
    PcState& s = pc_state();
    PcMouse& m = s.mouse;
    if (!m.installed) return;
    // The cell is clamped before it becomes units: a far-off report must not
    // overflow the product.
    m.x = clamp(col, 0, max_x() / 8) * 8;
    m.y = clamp(row, 0, max_y() / 8) * 8;
    set_buttons(m, buttons);
    s.fruitless_turns = 0;
    s.delay_ticks_in_a_row = 0;
}

void pc_mouse_event(int row, int col, int buttons) { pc_mouse_apply(row, col, buttons); }

// From the terminal: a press or release puts the pointer on the reported cell;
// a move shifts it by as many cells as the terminal pointer moved, since the
// toolkit re-centres the pointer and reads movement as direction.
void pc_input_mouse(int row, int col, int buttons, bool motion) {
    PcState& s = pc_state();
    PcMouse& m = s.mouse;
    if (!m.installed) return;
    row = clamp(row, 0, KEYDEC_CELL_MAX);  // before the differences below
    col = clamp(col, 0, KEYDEC_CELL_MAX);
    if (motion && m.term_row >= 0) {
        m.x = clamp(m.x + (col - m.term_col) * 8, 0, max_x());
        m.y = clamp(m.y + (row - m.term_row) * 8, 0, max_y());
        set_buttons(m, buttons);
    } else if (!motion) {
        pc_mouse_apply(row, col, buttons);
    }
    m.term_row = row;
    m.term_col = col;
    s.fruitless_turns = 0;
    s.delay_ticks_in_a_row = 0;
}

void pc_mouse_state(int* x, int* y, int* show_count) {
    const PcMouse& m = pc_state().mouse;
    if (x) *x = m.x;
    if (y) *y = m.y;
    if (show_count) *show_count = m.show_count;
}

void pc_mouse_pointer(int* type, uint16_t* screen_mask, uint16_t* pointer_mask) {
    const PcMouse& m = pc_state().mouse;
    if (type) *type = m.pointer_type;
    if (screen_mask) *screen_mask = m.screen_mask;
    if (pointer_mask) *pointer_mask = m.pointer_mask;
}

void pc_int33(PcRegs* r) {
    PcMouse& m = pc_state().mouse;
    if (!m.installed) return;
    switch (r->ax) {
    case 0x00:
        reset_driver(m);
        r->ax = 0xFFFF;
        r->bx = 2;
        break;
    case 0x01:
        if (m.show_count < 0) ++m.show_count;
        break;
    case 0x02:
        --m.show_count;
        break;
    case 0x03:
        r->bx = u16(m.buttons);
        r->cx = u16(m.x);
        r->dx = u16(m.y);
        break;
    case 0x04:
        m.x = clamp(static_cast<int16_t>(r->cx), 0, max_x());
        m.y = clamp(static_cast<int16_t>(r->dx), 0, max_y());
        break;
    case 0x05:
    case 0x06: {
        bool press = r->ax == 0x05;
        int b = r->bx <= 2 ? r->bx : 0;
        r->ax = u16(m.buttons);
        if (press) {
            r->bx = u16(m.press_count[b]);
            r->cx = u16(m.press_x[b]);
            r->dx = u16(m.press_y[b]);
            m.press_count[b] = 0;
        } else {
            r->bx = u16(m.release_count[b]);
            r->cx = u16(m.release_x[b]);
            r->dx = u16(m.release_y[b]);
            m.release_count[b] = 0;
        }
        break;
    }
    case 0x0A:
        m.pointer_type = r->bx;
        m.screen_mask = r->cx;
        m.pointer_mask = r->dx;
        break;
    default:
        break;
    }
}
