// The adaptive Esc wait: its start from ESCDELAY or the link, and its growth.
#include "platform/escwait.h"

#include <algorithm>

namespace {

constexpr unsigned char ESC = 0x1B;

// Would next have carried on the sequence that starts with the given-up
// bytes? After a lone Esc only a CSI or SS3 introducer does (a letter is
// as likely a key typed after Esc); after an introducer any parameter or
// final byte does. Esc Esc is rxvt's Alt before a key's sequence.
bool continues(const unsigned char* b, int n, unsigned char next) {
    if (n == 0 || b[0] != ESC) return false;
    int at = (n >= 2 && b[1] == ESC) ? 2 : 1;
    if (at == n) return next == '[' || next == 'O';
    if (b[at] == '[' || b[at] == 'O') return next >= 0x20 && next <= 0x7E;
    return false;
}

}  // namespace

long long escwait_from_escdelay(const char* escdelay) {
    if (escdelay == nullptr || *escdelay == 0) return 0;
    long long ms = 0;
    for (const char* p = escdelay; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        ms = std::min(ms * 10 + (*p - '0'), ESCWAIT_ESCDELAY_MOST_MS);
    }
    return ms;
}

void escwait_init(EscWait* w, const char* escdelay, bool ssh) {
    *w = EscWait{};
    long long given = escwait_from_escdelay(escdelay);
    w->fixed = given > 0;
    w->ms = given > 0 ? given : ssh ? ESCWAIT_SSH_MS : ESCWAIT_LOCAL_MS;
}

void escwait_gave_up(EscWait* w, const unsigned char* bytes, int n, long long last_byte_ms) {
    w->gave_up_len = std::min(n, ESCWAIT_KEEP);
    std::copy(bytes, bytes + w->gave_up_len, w->gave_up);
    w->gave_up_last_byte_ms = last_byte_ms;
}

void escwait_arrived(EscWait* w, const unsigned char* bytes, int n, long long now_ms) {
    if (n <= 0 || w->gave_up_len == 0) return;
    bool rest = continues(w->gave_up, w->gave_up_len, bytes[0]);
    w->gave_up_len = 0;  // only the first bytes after a give-up can be its rest
    long long gap = now_ms - w->gave_up_last_byte_ms;
    // Beyond the longest wait no growth would have helped: a key typed later.
    if (!rest || w->fixed || gap > ESCWAIT_MOST_MS) return;
    w->ms = std::min(ESCWAIT_MOST_MS, std::max(w->ms * 2, gap * 2));
}
