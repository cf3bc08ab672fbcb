// A caller's 80x25 ANSI terminal in miniature, drawn into the active window
// through the toolkit's positioned output: code page 437 characters, SGR
// colours and attributes, ESC[2J, CR, LF, BS and tab; a line wraps at the
// window's right edge and the bottom line scrolls the window up. Any other
// sequence is read to its end and ignored.
#pragma once

#include <cstddef>
#include <cstdint>

struct AnsiScreen {
    int16_t rows = 25, cols = 80;  // the window's interior
    int16_t row = 0, col = 0;      // where the next character goes
    uint8_t attr = 0x07;           // the PC attribute being drawn in
    // A sequence being read: its parameters so far. Those past the sixteenth
    // all land in the last slot, which is never acted on.
    uint8_t state = 0;
    int16_t params[17] = {};
    int16_t param_count = 0;
};

// A clear screen in light grey on black, the cursor in the top left corner.
void ansi_start(AnsiScreen* s, int16_t rows, int16_t cols);
// Draws the bytes; a sequence may continue in the next call.
void ansi_feed(AnsiScreen* s, const char* bytes, size_t n);
