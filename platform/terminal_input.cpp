// Reading the terminal: raw bytes through the key decoder to the virtual PC.
#include <poll.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>

#include "platform/internal/terminal_internal.h"
#include "platform/keycodes.h"

namespace {

// Ctrl-C while the screen cannot be seen: the program ends as an interrupt
// ends it (terminal put back, status 130), saving nothing.
void interrupt_unseen() {
    raise(SIGINT);
}

bool deliver(bool timed_out) {
    bool any = false;
    KeyEvent ev;
    while (keydec_next(&term.dec, &ev, timed_out)) {
        any = true;
        // Under the "too small" notice nothing may act unseen.
        if (term.guard_small && term.notice_shown) {
            if (ev.kind == KEYEV_KEY && !ev.pasted && ev.code == KEY_CTRL_C) interrupt_unseen();
            continue;
        }
        if (ev.kind == KEYEV_KEY && ev.pasted)
            pc_input_pasted(ev.code);
        else if (ev.kind == KEYEV_KEY)
            pc_input_key(ev.code);
        else
            pc_input_mouse(ev.row, ev.col, ev.buttons, ev.motion);
    }
    return any;
}

// Without a timer that notices the clock being set, a wait of more than this
// could show the wrong time for that long.
constexpr int kLongestBlindWaitMs = 10000;

// Armed for a moment that never comes (the kernel takes it as its farthest
// time): the timer only matters for being cancelled when the clock jumps.
void arm_clock_watch() {
    struct itimerspec never {};
    never.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    if (timerfd_settime(term.clock_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &never, nullptr) != 0) {
        close(term.clock_fd);
        term.clock_fd = -1;
    }
}

}  // namespace

void term_watch_clock() {
    if (term.clock_fd >= 0) return;
    term.clock_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (term.clock_fd >= 0) arm_clock_watch();
}

bool term_take_clock_change() {
    uint64_t expirations = 0;
    ssize_t n = read(term.clock_fd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN) return false;
    // Cancelled (ECANCELED): the clock jumped. The timer stays cancelled
    // until armed again.
    arm_clock_watch();
    return true;
}

bool term_poll(int timeout_ms) {
    if (!term.open) return false;
    bool forever = timeout_ms < 0;
    if (term.clock_fd < 0 && !forever && timeout_ms > kLongestBlindWaitMs)
        timeout_ms = kLongestBlindWaitMs;
    long long deadline = term_now_ms() + std::max(timeout_ms, 0);
    for (;;) {
        long long now = term_now_ms();
        // Under the notice a lone Esc is decided (and dropped) at once,
        // rather than once the screen may be back.
        bool unseen = term.guard_small && term.notice_shown;
        bool give_up = keydec_pending(&term.dec) && (unseen || now - term.pending_since_ms >= term.esc.ms);
        if (give_up && !unseen && term.dec.len > 0)
            escwait_gave_up(&term.esc, term.dec.buf, term.dec.len, term.pending_since_ms);
        if (deliver(give_up)) return true;
        bool pending = keydec_pending(&term.dec);
        long long wait = forever ? -1 : deadline - now;
        if (pending) {
            long long esc_left = term.pending_since_ms + term.esc.ms - now;
            wait = forever ? esc_left : std::min(wait, esc_left);
        }
        if (!forever || pending) wait = std::max(wait, 0LL);
        // The kernel may end a poll late by a thousandth of its timeout (up
        // to 100 ms) to save wake-ups: a long wait stops short by that much,
        // and the rest, a short wait, ends on time.
        if (wait > 1000) wait -= std::min(wait / 1000 + 1, 100LL);

        struct pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                                {term.wake_pipe[0], POLLIN, 0},
                                {term.clock_fd, POLLIN, 0}};
        int r = poll(fds, 3, static_cast<int>(std::min(wait, 0x7FFFFFFFLL)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r > 0 && (fds[2].revents & POLLIN) && term_take_clock_change()) return false;
        // Input first: what was typed before a resize is taken at the old
        // size, so keys typed under the "too small" notice never act once
        // the screen is back.
        bool input = r > 0 && fds[0].revents && keydec_room(&term.dec) > 0;
        if (!input && r > 0 && (fds[1].revents & POLLIN)) {
            term_woken = 1;  // the pipe says so; drain it whatever the flag said
            term_take_wakeup();
            term_redraw_all();  // resized, or continued after a stop
            // What is drawn may depend on the size: the wait ends here.
            if (!pending) return false;
        }
        if (input) {
            unsigned char buf[KEYDEC_BUF];
            ssize_t n = read(STDIN_FILENO, buf, static_cast<size_t>(keydec_room(&term.dec)));
            if (n > 0) {
                term.pending_since_ms = term_now_ms();
                escwait_arrived(&term.esc, buf, static_cast<int>(n), term.pending_since_ms);
                keydec_feed(&term.dec, buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal is gone: end as a hang-up would.
                raise(SIGHUP);
                return false;
            }
            continue;
        }
        if (r == 0) {
            now = term_now_ms();
            if (keydec_pending(&term.dec) && now - term.pending_since_ms >= term.esc.ms) continue;
            if (!forever && now >= deadline) return false;
        }
    }
}
