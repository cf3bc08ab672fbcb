// The key decoder on arbitrary terminal input. The first byte chooses the
// terminal's erase byte; the rest is the input, fed whole and again one byte
// per read, which must give the same events. Beyond what the sanitizers
// catch, every event must be well formed and nothing may be left waiting
// after the closing pause.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keydecode.h"

namespace {

struct Seen {
    int kind;
    uint16_t code;
    int row, col, buttons;
    bool motion;
    bool operator==(const Seen&) const = default;
};

void drain(KeyDecoder* d, std::vector<Seen>* out, bool timed_out) {
    KeyEvent ev;
    while (keydec_next(d, &ev, timed_out)) {
        if (ev.kind != KEYEV_KEY && ev.kind != KEYEV_MOUSE) std::abort();
        if (ev.kind == KEYEV_MOUSE && (ev.row < 0 || ev.col < 0 || (ev.buttons & ~7) != 0)) std::abort();
        out->push_back({ev.kind, ev.code, ev.row, ev.col, ev.buttons, ev.motion});
    }
}

// Feeds the input in reads of at most `chunk` bytes, taking the events each
// read completes, as the terminal layer does; then the pause that ends a
// lone Esc.
std::vector<Seen> decode(unsigned char erase, const uint8_t* data, size_t size, size_t chunk) {
    KeyDecoder* d = new KeyDecoder;
    keydec_init(d, erase);
    std::vector<Seen> events;
    size_t at = 0;
    while (at < size) {
        size_t room = static_cast<size_t>(keydec_room(d));
        size_t n = size - at < chunk ? size - at : chunk;
        if (n > room) n = room;
        if (n == 0) {
            // A full buffer with nothing complete: only a pause frees it.
            drain(d, &events, true);
            continue;
        }
        at += keydec_feed(d, data + at, n);
        drain(d, &events, false);
    }
    drain(d, &events, true);
    if (keydec_pending(d)) std::abort();
    delete d;
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    unsigned char erase = (data[0] & 1) != 0 ? 0x08 : 0x7F;
    // Where the terminal's reads split the input must not change the keys.
    if (decode(erase, data + 1, size - 1, KEYDEC_BUF) != decode(erase, data + 1, size - 1, 1))
        std::abort();
    return 0;
}
