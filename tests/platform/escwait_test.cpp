// The lone-Esc wait: where it starts, and how it grows when a slow link
// splits a key's sequence. Time is a fake clock in milliseconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/escwait.h"
#include "platform/keycodes.h"
#include "platform/keydecode.h"

namespace {

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// ESCDELAY gives a slow link longer for the rest of a sequence; anything that
// is not a positive number of milliseconds keeps the usual wait.
TEST(EscWait, FromEscdelay) {
    const struct {
        const char* value;
        long long ms;
    } cases[] = {
        {nullptr, 25}, {"", 25},   {"0", 25},       {"abc", 25},         {"-5", 25},
        {"12x", 25},   {"1", 1},   {"500", 500},    {"10000", 10000},    {"10001", 10000},
        {"99999999999999999999999", 10000},
    };
    for (const auto& c : cases) {
        EscWait w;
        escwait_init(&w, c.value, false);
        EXPECT_EQ(w.ms, c.ms) << (c.value ? c.value : "(unset)");
    }
}

TEST(EscWait, LongerOverSshUnlessEscdelaySaysOtherwise) {
    EscWait w;
    escwait_init(&w, nullptr, true);
    EXPECT_EQ(w.ms, 100);
    escwait_init(&w, "30", true);
    EXPECT_EQ(w.ms, 30);
}

// An Esc-led start was given up on (its last byte arrived at 0), then the
// next bytes came at gap: the wait that follows.
TEST(EscWait, GrowsOnlyForTheRestOfAGivenUpSequence) {
    const struct {
        const char* what;
        const char* escdelay;
        bool ssh;
        std::string given_up, next;
        long long gap, ms;
    } cases[] = {
        {"CSI after a lone Esc", nullptr, false, "\x1b", "[B", 40, 80},
        {"SS3 after a lone Esc", nullptr, false, "\x1b", "OB", 40, 80},
        {"the final byte of a cut CSI", nullptr, false, "\x1b[1;5", "C", 40, 80},
        {"a key's sequence after Esc Esc", nullptr, false, "\x1b\x1b", "[A", 40, 80},
        {"over ssh", nullptr, true, "\x1b", "[B", 150, 300},
        {"never beyond 400 ms", nullptr, true, "\x1b", "[B", 390, 400},
        {"a letter typed after Esc", nullptr, false, "\x1b", "x", 40, 25},
        {"Esc typed after Esc", nullptr, false, "\x1b", "\x1b", 40, 25},
        {"a CSI long after", nullptr, false, "\x1b", "[B", 401, 25},
        {"a given-up Alt-letter", nullptr, false, "\x1bx", "[", 40, 25},
        {"ESCDELAY fixes it", "30", false, "\x1b", "[B", 40, 30},
    };
    for (const auto& c : cases) {
        EscWait w;
        escwait_init(&w, c.escdelay, c.ssh);
        escwait_gave_up(&w, bytes(c.given_up), static_cast<int>(c.given_up.size()), 0);
        escwait_arrived(&w, bytes(c.next), static_cast<int>(c.next.size()), c.gap);
        EXPECT_EQ(w.ms, c.ms) << c.what;
    }
}

TEST(EscWait, OnlyTheFirstBytesAfterAGiveUpCount) {
    EscWait w;
    escwait_init(&w, nullptr, false);
    escwait_arrived(&w, bytes("[B"), 2, 40);  // nothing given up
    EXPECT_EQ(w.ms, 25);
    escwait_gave_up(&w, bytes("\x1b"), 1, 0);
    escwait_arrived(&w, bytes("x"), 1, 30);
    escwait_arrived(&w, bytes("[B"), 2, 40);  // a key after the one that followed
    EXPECT_EQ(w.ms, 25);
}

// A link that lets gap_ms pass between bytes, read by a loop that gives up
// as the terminal's does: once no byte has come for the wait.
std::vector<uint16_t> over_slow_link(EscWait* w, const std::string& typed, long long gap_ms) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    std::vector<uint16_t> keys;
    KeyEvent ev;
    long long last = 0;
    auto take = [&](bool timed_out) {
        while (keydec_next(&d, &ev, timed_out))
            if (ev.kind == KEYEV_KEY) keys.push_back(ev.code);
    };
    for (size_t i = 0; i <= typed.size(); ++i) {
        long long at = static_cast<long long>(i) * gap_ms;
        // The waits that run out before the next byte (or after the last).
        while (keydec_pending(&d) && (i == typed.size() || last + w->ms <= at)) {
            escwait_gave_up(w, d.buf, d.len, last);
            take(true);
        }
        if (i == typed.size()) break;
        escwait_arrived(w, bytes(typed.substr(i, 1)), 1, at);
        keydec_feed(&d, bytes(typed.substr(i, 1)), 1);
        last = at;
        take(false);
    }
    return keys;
}

TEST(EscWait, OneMisreadKeyIsTheMostASlowLinkCosts) {
    const std::string down = "\x1bOB";
    EscWait w;
    escwait_init(&w, nullptr, false);
    std::vector<uint16_t> keys = over_slow_link(&w, down + down + "\r" + down, 40);
    std::vector<uint16_t> want = {KEY_ESC, key_char('O'), key_char('B'), KEY_DOWN, KEY_ENTER, KEY_DOWN};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(w.ms, 80);
}

TEST(EscWait, OverSshNoKeyIsMisread) {
    const std::string down = "\x1bOB", up = "\x1b[A";
    EscWait w;
    escwait_init(&w, nullptr, true);
    std::vector<uint16_t> keys = over_slow_link(&w, down + up + "\r", 40);
    std::vector<uint16_t> want = {KEY_DOWN, KEY_UP, KEY_ENTER};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(w.ms, 100);
}

TEST(EscWait, ALoneEscStaysAKeyAndGrowsNothing) {
    EscWait w;
    escwait_init(&w, nullptr, false);
    std::vector<uint16_t> keys = over_slow_link(&w, "\x1bq", 300);
    std::vector<uint16_t> want = {KEY_ESC, key_char('q')};
    EXPECT_EQ(keys, want);
    EXPECT_EQ(w.ms, 25);
}

}  // namespace
