// CPU that termcheck uses while it waits for a key (goal: below 0.5 %).
#include <fstream>

#include "bench/terminal_pty.h"

namespace {

// CPU time of a process in ms: schedstat has nanoseconds, stat clock ticks.
double cpu_ms(pid_t pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    if (sched >> ns) return static_cast<double>(ns) / 1e6;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    unsigned long long ut = 0, st = 0;
    std::sscanf(all.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st);
    return static_cast<double>(ut + st) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU of pid over seconds, as a share of one CPU in percent.
double cpu_share(pid_t pid, double seconds, PtyChild* drain) {
    double cpu0 = cpu_ms(pid), t0 = bench_now_ms();
    while (bench_now_ms() - t0 < seconds * 1000) {
        if (drain)
            pty_read(drain, 100);
        else
            poll(nullptr, 0, 100);
    }
    return 100.0 * (cpu_ms(pid) - cpu0) / (bench_now_ms() - t0);
}

// For comparison: a process that does nothing but wake at the PC's timer
// rate (18.2 a second), as the idle wait does to keep ticks and clocks going.
double bare_tick_share(double seconds) {
    pid_t pid = fork();
    if (pid == 0) {
        for (;;) poll(nullptr, 0, 55);
    }
    double share = cpu_share(pid, seconds, nullptr);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return share;
}

}  // namespace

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
