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

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    PtyChild c;
    if (!pty_start(&c, TERMCHECK_BIN)) {
        std::perror("forkpty");
        return 1;
    }
    if (pty_wait_text(&c, "KEY none", 0, 5000) < 0) {
        std::fprintf(stderr, "termcheck did not come up\n");
        return 1;
    }
    pty_drain(&c, 200);
    double cpu0 = cpu_ms(c.pid), t0 = bench_now_ms();
    size_t bytes = 0;
    while (bench_now_ms() - t0 < seconds * 1000) bytes += pty_read(&c, 100);
    double cpu1 = cpu_ms(c.pid), t1 = bench_now_ms();
    pty_stop(&c);
    double share = 100.0 * (cpu1 - cpu0) / (t1 - t0);
    std::printf("idle wait: %.2f ms CPU in %.1f s = %.3f %% (goal < 0.5 %%); %zu bytes sent meanwhile\n",
                cpu1 - cpu0, (t1 - t0) / 1000, share, bytes);
    return 0;
}
