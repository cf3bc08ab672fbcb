// Typing into a setting dialog of quilcfg: the time from a key to its screen
// change (goal: below 5 ms) and the bytes sent for it (goal: below 100).
#include <algorithm>
#include <vector>

#include "bench/quilcfg_pty.h"

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    std::string dir = bench_enter_scratch_dir();
    PtyChild c;
    if (dir.empty() || !pty_start_quilcfg(&c)) return 1;
    if (!pty_step(&c, "s", "Enter Sysop Name:") || !pty_step(&c, "\x19", " ")) {  // Ctrl-Y blanks it
        pty_stop(&c, QUILCFG_QUIT);
        return 1;
    }
    // Letters that no escape sequence ends with, so each one is seen to arrive.
    const std::string letters = "abcdefgijknopqrstuvwxyz";
    std::vector<double> times;
    std::vector<size_t> sizes;
    for (int i = 0; i < rounds; ++i) {
        if (i % 60 == 0 && i > 0) {
            pty_send(&c, "\x1b[H");  // Home: type over the text from its start
            pty_drain(&c, 30);
        }
        char ch = letters[static_cast<size_t>(i + i / 60) % letters.size()];
        pty_drain(&c, 5);
        size_t from = c.seen.size();
        double t0 = bench_now_ms();
        pty_send(&c, std::string(1, ch));
        double t = pty_wait_text(&c, std::string(1, ch), from, 2000);
        times.push_back(t < 0 ? 2000 : t - t0);
        pty_drain(&c, 30);
        sizes.push_back(c.seen.size() - from);
    }
    pty_send(&c, "\r");
    pty_drain(&c, 100);
    pty_stop(&c, QUILCFG_QUIT);
    bench_remove_scratch_dir(dir);

    std::sort(times.begin(), times.end());
    size_t total = 0, most = 0;
    for (size_t s : sizes) {
        total += s;
        most = std::max(most, s);
    }
    std::printf("key to screen in a dialog: median %.2f ms, 95%% %.2f ms, worst %.2f ms over %d keys "
                "(goal < 5 ms)\n",
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(), rounds);
    std::printf("bytes sent per typed character: %.1f on average, %zu at most (goal < 100)\n",
                static_cast<double>(total) / static_cast<double>(sizes.size()), most);
    return 0;
}
