// How long a lone Esc waits for the rest of a key's sequence. Pure: the
// caller passes the times (in milliseconds, from any steady clock) and the
// bytes, so the adaptation can be tested without a terminal.
//
// The usual wait is short (25 ms) so that Esc answers at once. Over ssh the
// bytes of a key may come apart, so there it starts at 100 ms. In any session,
// when the rest of a sequence arrives just after its Esc was taken as a key
// on its own, the wait grows for the rest of the run (at least doubling, and
// to twice the gap seen, up to 400 ms): one misread key is the most a slow
// link costs. ESCDELAY, as for curses programs, sets the wait outright; it
// then never grows.
#pragma once

constexpr long long ESCWAIT_LOCAL_MS = 25;
constexpr long long ESCWAIT_SSH_MS = 100;
constexpr long long ESCWAIT_MOST_MS = 400;
constexpr long long ESCWAIT_ESCDELAY_MOST_MS = 10000;
constexpr int ESCWAIT_KEEP = 3;  // enough of a given-up start to tell what may follow

struct EscWait {
    long long ms = ESCWAIT_LOCAL_MS;  // the wait now
    bool fixed = false;               // set by ESCDELAY
    unsigned char gave_up[ESCWAIT_KEEP] = {};  // the start last taken as keys
    int gave_up_len = 0;              // 0: nothing watched for
    long long gave_up_last_byte_ms = 0;  // when its last byte had arrived
};

// ESCDELAY's wait: a positive number of milliseconds (at most 10 seconds),
// else 0 (unset, empty or not a number).
long long escwait_from_escdelay(const char* escdelay);

// The wait at start: ESCDELAY's when it gives one, else 100 ms in an ssh
// session, else 25 ms.
void escwait_init(EscWait* w, const char* escdelay, bool ssh);

// The wait ran out with bytes (n of them, the last arrived at last_byte_ms)
// still undecided: they are about to be taken as typed keys.
void escwait_gave_up(EscWait* w, const unsigned char* bytes, int n, long long last_byte_ms);

// Bytes read at now_ms. When they continue what was just given up, the wait
// grows.
void escwait_arrived(EscWait* w, const unsigned char* bytes, int n, long long now_ms);
