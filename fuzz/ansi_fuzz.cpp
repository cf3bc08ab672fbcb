// The preview's ANSI interpreter on arbitrary bytes, drawing into a window on
// the headless PC. The first byte chooses the window (the whole 80x25 screen
// or a small one) and where the input is cut in two; fed whole and fed in
// those two calls, the screen and the interpreter's state must come out the
// same, and the cursor must stay inside the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/ansi.h"
#include "platform/pc.h"
#include "toolkit/borders.h"
#include "toolkit/state.h"
#include "toolkit/video.h"
#include "toolkit/windows.h"

namespace {

struct Outcome {
    std::vector<uint16_t> cells;
    AnsiScreen screen;
};

Outcome draw(bool small, const char* bytes, size_t n, size_t cut) {
    pc_reset();
    tk_reset();
    video_init();
    int16_t rows = small ? 4 : 25, cols = small ? 7 : 80;
    int16_t top = small ? 3 : 0, left = small ? 5 : 0;
    if (!win_open(top, left, static_cast<int16_t>(top + rows - 1), static_cast<int16_t>(left + cols - 1), BOX_NONE,
                  0x07, 0x07)) {
        std::abort();
    }
    Outcome o;
    ansi_start(&o.screen, rows, cols);
    ansi_feed(&o.screen, bytes, cut);
    ansi_feed(&o.screen, bytes + cut, n - cut);
    if (o.screen.row < 0 || o.screen.row >= rows || o.screen.col < 0 || o.screen.col >= cols) std::abort();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) o.cells.push_back(pc_cell(r, c));
    while (tk.window_count) win_close();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    bool small = (data[0] & 0x80) != 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    size_t n = size - 1;
    size_t cut = n == 0 ? 0 : (data[0] & 0x7F) % (n + 1);
    Outcome whole = draw(small, bytes, n, n);
    Outcome split = draw(small, bytes, n, cut);
    if (whole.cells != split.cells) std::abort();
    if (std::memcmp(&whole.screen, &split.screen, sizeof whole.screen) != 0) std::abort();
    return 0;
}
