// Terminal mode of the virtual PC. Kept in a source of its own so that
// headless programs and tests never link the terminal front end.
#include <unistd.h>

#include "platform/internal/frontend.h"
#include "platform/internal/pc_state.h"

namespace {

TermCaps opened_caps;

void ring_terminal_bell() {
    // The bell character moves nothing on the terminal, so it can go
    // straight out between frames.
    ssize_t n = write(STDOUT_FILENO, "\a", 1);
    (void)n;
}

}  // namespace

bool pc_start_terminal(const char* program, bool guard_small) {
    TermCaps& caps = opened_caps;
    if (!term_open(&caps, program)) return false;
    if (guard_small) term_guard_small();
    PcState& s = pc_state();
    if (caps.colors < TERM_COLOURS_MIN) pc_set_video_mode(PC_MODE_MONO);
    if (caps.mouse) pc_mouse_install();
    s.terminal = true;
    s.tick_origin_ns = pc_monotonic_ns();
    s.tick_base = s.ticks;
    pc_front.present = term_present;
    pc_front.poll = term_poll;
    pc_front.bell = ring_terminal_bell;
    pc_front.close = term_close;
    return true;
}

bool pc_terminal_info(PcTerminalInfo* info) {
    if (!pc_state().terminal) return false;
    term_size(&info->rows, &info->cols);
    info->colors = opened_caps.colors;
    info->utf8 = opened_caps.utf8;
    info->locale = opened_caps.locale.c_str();
    return true;
}
