// Calling the virtual PC's interrupts from tests: the registers in, the
// registers as the call left them out.
#pragma once

#include "platform/pc.h"

inline PcRegs pc_call(void (*interrupt)(PcRegs*), uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                      uint16_t dx = 0) {
    PcRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    interrupt(&r);
    return r;
}
