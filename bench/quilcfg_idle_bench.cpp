// What quilcfg costs while nobody types: wake-ups a second (voluntary plus
// involuntary context switches), CPU, and how late the clock's minute turns
// on the screen, over a while in the main menu and in a text dialog. Where
// dialog and whiptail are installed, their input boxes wait beside it for
// comparison. Goals: below 0.1 wake-ups a second, 0.00 % CPU, the minute
// shown within 50 ms of the wall clock's.
//
// All of them wait at the same time, so the whole run takes one period
// (60 s unless given).
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/quilcfg_pty.h"

namespace {

double wall_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool installed(const char* prog) {
    std::string path = std::string("/usr/bin/") + prog;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

struct Waiter {
    const char* name = "";
    PtyChild child;
    bool up = false;
    bool has_clock = false;
    long long switches0 = 0;
    double cpu0 = 0;
    // Frames sent while waiting: when the first after each minute turn came.
    std::vector<double> late_ms;
    size_t frames_between = 0;  // frames sent with no minute turning
    double last_minute_seen = 0;
};

void begin(Waiter* w) {
    pty_drain(&w->child, 200);
    w->switches0 = context_switches(w->child.pid);
    w->cpu0 = cpu_ms(w->child.pid);
    w->last_minute_seen = std::floor(wall_ms() / 60000.0) * 60000.0;
}

// Reads what the waiters send for seconds; a frame of a clock is timed
// against the minute that turned last.
void watch(std::vector<Waiter*>& ws, double seconds) {
    double end = bench_now_ms() + seconds * 1000;
    while (bench_now_ms() < end) {
        std::vector<struct pollfd> fds;
        for (Waiter* w : ws) fds.push_back({w->child.fd, POLLIN, 0});
        int left = static_cast<int>(end - bench_now_ms()) + 1;
        if (poll(fds.data(), fds.size(), std::max(left, 1)) <= 0) continue;
        double now = wall_ms();
        double minute = std::floor(now / 60000.0) * 60000.0;
        for (size_t i = 0; i < ws.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            Waiter* w = ws[i];
            if (pty_read(&w->child, 0) == 0) continue;
            if (!w->has_clock) continue;
            if (minute > w->last_minute_seen && now - minute < 30000) {
                w->late_ms.push_back(now - minute);
                w->last_minute_seen = minute;
            } else if (now - minute > 1000) {
                ++w->frames_between;  // not the rest of the minute's own frame
            }
        }
    }
}

void report(const Waiter& w, double seconds) {
    double wakeups = static_cast<double>(context_switches(w.child.pid) - w.switches0) / seconds;
    double cpu = 100.0 * (cpu_ms(w.child.pid) - w.cpu0) / (seconds * 1000.0);
    std::printf("  %-26s %8.3f wake-ups/s  %6.3f %% CPU", w.name, wakeups, cpu);
    if (w.has_clock) {
        if (w.late_ms.empty()) {
            std::printf("  minute turn: not seen");
        } else {
            double worst = *std::max_element(w.late_ms.begin(), w.late_ms.end());
            std::printf("  minute shown %.1f ms late (worst of %zu)", worst, w.late_ms.size());
        }
        if (w.frames_between) std::printf(", %zu other frames", w.frames_between);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::string dir = bench_enter_scratch_dir();
    if (dir.empty()) return 1;

    Waiter menu, field;
    menu.name = "quilcfg, main menu";
    field.name = "quilcfg, text dialog";
    menu.has_clock = field.has_clock = true;
    if (!pty_start_quilcfg(&menu.child) || !pty_start_quilcfg(&field.child)) return 1;
    if (!pty_step(&field.child, "s", "Enter Sysop Name:")) return 1;
    menu.up = field.up = true;

    Waiter others[2];
    others[0].name = "dialog --inputbox";
    others[1].name = "whiptail --inputbox";
    const std::vector<const char*> commands[] = {
        {"dialog", "--inputbox", "Enter Sysop Name:", "8", "40", "Ada Quill"},
        {"whiptail", "--inputbox", "Enter Sysop Name:", "8", "40", "Ada Quill"},
    };
    for (int i = 0; i < 2; ++i) {
        if (!installed(commands[i][0])) continue;
        if (!pty_start_argv(&others[i].child, commands[i]) ||
            pty_wait_text(&others[i].child, "Sysop", 0, 5000) < 0) {
            std::fprintf(stderr, "%s did not come up\n", commands[i][0]);
            continue;
        }
        others[i].up = true;
    }

    std::vector<Waiter*> ws = {&menu, &field};
    for (Waiter& o : others)
        if (o.up) ws.push_back(&o);
    for (Waiter* w : ws) begin(w);
    watch(ws, seconds);

    std::printf("waiting for %.0f s with nothing typed (goals: < 0.1 wake-ups/s, 0.00 %% CPU, "
                "minute within 50 ms):\n", seconds);
    for (Waiter* w : ws) report(*w, seconds);
    for (int i = 0; i < 2; ++i)
        if (!others[i].up) std::printf("  %-26s not installed\n", commands[i][0]);

    pty_stop(&menu.child, QUILCFG_QUIT);
    pty_stop(&field.child, "\x1b");  // closes the dialog only: then it is killed
    for (Waiter& o : others)
        if (o.up) pty_stop(&o.child, "\x1b");
    bench_remove_scratch_dir(dir);
    return 0;
}
