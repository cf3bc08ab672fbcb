// The virtual PC's I/O ports and BIOS data area.
#include "platform/internal/pc_state.h"

// --- ports -----------------------------------------------------------------

uint8_t pc_inb(uint16_t port) {
    PcState& s = pc_state();
    switch (port) {
    // Reads of this port and of 0x3BA share status_reads, so reading both ports in turn shifts the
    // phase of each.
    case 0x3DA: {
        // Cycle: display, horizontal retrace, display, horizontal retrace,
        // ..., with a vertical retrace every eighth read.
        uint32_t n = s.status_reads++;
        // Reads 0 to 7 give 00 01 00 01 00 01 00 09, and the cycle then repeats, so n = 7, 15, 23
        // and so on give 0x09 instead of 0x01.
        if (n % 8 == 7) return 0x09;
        return (n & 1) ? 0x01 : 0x00;
    }
    case 0x3BA: {
        // A negative hercules makes this port always read 0.
        if (s.hercules < 0) return 0x00;
        uint32_t n = s.status_reads++;
        // Bit 7 flips with each read, and bits 4 to 6 come from hercules. For example, hercules
        // 0x50 at n = 3 gives 0x80 | 0x50 = 0xD0.
        return static_cast<uint8_t>(((n & 1) ? 0x80 : 0x00) | (s.hercules & 0x70));
    }
    case 0x61:
        return s.port61;
    case 0x43:
        return s.timer_mode;
    case 0x42:
        // A read returns only the low byte and leaves divisor_high alone; only writes flip it.
        return static_cast<uint8_t>(s.divisor & 0xFF);
    default:
        // crtc_port is set at run time, so it cannot be a case label. If it ever equalled one of
        // the fixed ports above, that case would win.
        if (port == s.crtc_port) return s.crtc_index;
        if (port == s.crtc_port + 1) {
            if (s.crtc_index == 0x0A) return s.cur_start;
            if (s.crtc_index == 0x0B) return s.cur_end;
            // The position is row * cols + col. Row 24, column 79 with 80 columns gives 1999 =
            // 0x07CF, so register 0x0E reads 0x07 and 0x0F reads 0xCF.
            if (s.crtc_index == 0x0E)
                return static_cast<uint8_t>((s.cur_row * s.cols + s.cur_col) >> 8);
            if (s.crtc_index == 0x0F)
                return static_cast<uint8_t>((s.cur_row * s.cols + s.cur_col) & 0xFF);
        }
        // Unknown ports, and CRTC registers other than 0A, 0B, 0E and 0F, read 0xFF.
        return 0xFF;
    }
}

void pc_outb(uint16_t port, uint8_t value) {
    PcState& s = pc_state();
    switch (port) {
    case 0x43:
        s.timer_mode = value;
        // A mode write resets the byte order, so the next write to 0x42 lands in the low byte.
        s.divisor_high = false;
        return;
    case 0x42:
        // Writes alternate low byte, then high byte. After a mode write, 0x9C then 0x2E gives a
        // divisor of 0x2E9C.
        if (s.divisor_high)
            s.divisor = static_cast<uint16_t>((s.divisor & 0x00FF) | (value << 8));
        else
            s.divisor = static_cast<uint16_t>((s.divisor & 0xFF00) | value);
        s.divisor_high = !s.divisor_high;
        return;
    case 0x61:
        // A tone starts when both gate bits come on.
        if ((value & 3) == 3 && (s.port61 & 3) != 3) ++s.tone_count;
        s.port61 = value;
        return;
    default:
        if (port == s.crtc_port) {
            s.crtc_index = value;
        } else if (port == s.crtc_port + 1) {
            if (s.crtc_index == 0x0A) s.cur_start = value;
            if (s.crtc_index == 0x0B) s.cur_end = value;
        }
        return;
    }
}

void pc_outw(uint16_t port, uint16_t value) {
    // The pc_lo byte goes to port and the pc_hi byte to port + 1. On crtc_port this selects the
    // index and writes its data in one call.
    pc_outb(port, pc_lo(value));
    pc_outb(static_cast<uint16_t>(port + 1), pc_hi(value));
}

// --- BIOS data area --------------------------------------------------------

uint8_t pc_bios_data_byte(uint16_t offset) {
    PcState& s = pc_state();
    switch (offset) {
    case 0x49: return s.mode;
    case 0x4A: return pc_lo(s.cols);
    case 0x4B: return pc_hi(s.cols);
    case 0x63: return pc_lo(s.crtc_port);
    case 0x64: return pc_hi(s.crtc_port);
    case 0x84: return s.rows_byte;
    case 0x6C: case 0x6D: case 0x6E: case 0x6F:
        // Bytes 0x6C to 0x6F hold the tick count, least significant first, so 0x6D gives bits 8 to
        // 15. pc_ticks is called once per byte, so a multi-byte read can mix two tick values.
        return static_cast<uint8_t>(pc_ticks() >> (8 * (offset - 0x6C)));
    default: return 0;
    }
}

uint16_t pc_bios_data_word(uint16_t offset) {
    // The byte at offset + 1 is the high half. With 80 columns, offset 0x4A reads 0x0050.
    return pc_word(pc_bios_data_byte(static_cast<uint16_t>(offset + 1)),
                   pc_bios_data_byte(offset));
}
