// CPU and wake-ups of termcheck while it waits for a key: it has no clock,
// so it sleeps until input (goals: below 0.5 % CPU, no wake-ups).
#include "bench/terminal_pty.h"

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    PtyChild c;
    if (!pty_start_termcheck(&c)) return 1;
    size_t before = c.seen.size();
    long long switches = context_switches(c.pid);
    double share = cpu_share(c.pid, seconds, &c);
    double wakeups = static_cast<double>(context_switches(c.pid) - switches) / seconds;
    size_t bytes = c.seen.size() - before;
    pty_stop(&c);
    double floor = bare_tick_share(seconds);
    std::printf("idle wait: %.3f %% of a CPU and %.2f wake-ups a second over %.0f s (goal < 0.5 %%, "
                "none); %zu bytes sent meanwhile\n",
                share, wakeups, seconds, bytes);
    std::printf("  a bare process waking 18.2 times a second: %.3f %%\n", floor);
    return 0;
}
