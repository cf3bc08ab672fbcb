// CPU that termcheck uses while it waits for a key (goal: below 0.5 %).
#include "bench/terminal_pty.h"

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    PtyChild c;
    if (!pty_start_termcheck(&c)) return 1;
    size_t before = c.seen.size();
    double share = cpu_share(c.pid, seconds, &c);
    size_t bytes = c.seen.size() - before;
    pty_stop(&c);
    double floor = bare_tick_share(seconds);
    std::printf("idle wait: %.3f %% of a CPU over %.0f s (goal < 0.5 %%); %zu bytes sent meanwhile\n",
                share, seconds, bytes);
    std::printf("  a bare process waking 18.2 times a second: %.3f %%\n", floor);
    return 0;
}
