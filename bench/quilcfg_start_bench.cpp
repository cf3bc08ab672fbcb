// quilcfg from its start to its first full frame (goal: below 20 ms), and
// its peak memory after a tour of every dialog (goal: below 8 MB).
#include <algorithm>
#include <fstream>
#include <vector>

#include "bench/quilcfg_pty.h"

namespace {

// The peak resident size of a process in kB (VmHWM), or -1.
long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Every dialog opened and used once, the settings written, the quit
// confirmation answered no.
bool tour(PtyChild* c) {
    const struct {
        const char* keys;
        const char* shows;
    } steps[] = {
        // After each dialog the bar moves on, redrawing the next item; the
        // start of its text is enough to know it is there.
        {"s", "Enter Sysop Name:"}, {"Grace\r", "     Header"},
        {"h", "Enter the header line:"}, {"\r", "     Footer"},
        {"f", "Enter the footer line:"}, {"\r", "     ANSI F"},
        {"n", "ANSI file:"}, {"\r", "     ASCII "},
        {"a", "ASCII file:"}, {"\r", "     Tag Li"},
        {"t", "Tag Line file:"}, {"\r", "     Clear "},
        {"c", "displaying The ANSI file?"}, {"\x1b[B\r", "     Inform"},
        {"i", "press any key"}, {"x", "     Write "},
        {"s", "Enter Sysop Name:"}, {"\x1bOP", "press any key"}, {"x", "Enter Sysop Name:"},
        {"\r", "     Header"}, {"w", "     Quit"},
        {"\x1bx", "are you sure"}, {"n", "SI File"},
    };
    for (const auto& s : steps)
        if (!pty_step(c, s.keys, s.shows)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    std::string dir = bench_enter_scratch_dir();
    if (dir.empty()) {
        std::perror("scratch directory");
        return 1;
    }
    std::vector<double> times;
    long peak = -1;
    for (int i = 0; i < rounds; ++i) {
        PtyChild c;
        double t0 = bench_now_ms();
        if (!pty_start(&c, QUILCFG_BIN)) return 1;
        double t = quilcfg_wait_main_screen(&c, 5000);
        if (t < 0) {
            std::fprintf(stderr, "quilcfg did not come up\n");
            pty_stop(&c, QUILCFG_QUIT);
            return 1;
        }
        times.push_back(t - t0);
        if (i == 0) {
            pty_drain(&c, 200);
            if (!tour(&c)) {
                pty_stop(&c, QUILCFG_QUIT);
                return 1;
            }
            peak = peak_kb(c.pid);
        }
        pty_stop(&c, QUILCFG_QUIT);
    }
    bench_remove_scratch_dir(dir);
    std::sort(times.begin(), times.end());
    std::printf("start to first full frame: median %.2f ms, best %.2f ms, worst %.2f ms over %d starts "
                "(goal < 20 ms)\n",
                times[times.size() / 2], times.front(), times.back(), rounds);
    std::printf("peak memory after every dialog: %.2f MB resident (goal < 8 MB)\n",
                static_cast<double>(peak) / 1024.0);
    return 0;
}
