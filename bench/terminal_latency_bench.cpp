// Time from a key arriving at the terminal to its screen change being sent
// (goal: below 5 ms; a lone Esc below 30 ms, since it waits ~25 ms to be
// told from the start of a sequence).
#include <algorithm>
#include <vector>

#include "bench/terminal_pty.h"

namespace {

struct Stats {
    double median, p95, worst;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 95 / 100], v.back()};
}

// Sends bytes, returns ms until the first byte of the screen change comes
// back. termcheck sends nothing while idle, and each key differs from the one
// before, so that first byte is the key's change.
double one(PtyChild* c, const std::string& bytes) {
    pty_drain(c, 5);
    double t0 = bench_now_ms();
    pty_send(c, bytes);
    if (pty_read(c, 2000) == 0) return 2000;
    return bench_now_ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    PtyChild c;
    if (!pty_start_termcheck(&c)) return 1;
    std::vector<double> plain, seq, esc;
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(one(&c, "a"));
        seq.push_back(one(&c, "\x1b[1;5C"));
        esc.push_back(one(&c, "\x1b"));
    }
    pty_stop(&c);
    const char* names[] = {"letter a", "Ctrl-Right (CSI 1;5C)", "lone Esc"};
    std::vector<double>* sets[] = {&plain, &seq, &esc};
    for (int i = 0; i < 3; ++i) {
        Stats s = stats(*sets[i]);
        std::printf("%-22s median %.2f ms, 95%% %.2f ms, worst %.2f ms over %d keys\n", names[i],
                    s.median, s.p95, s.worst, rounds);
    }
    std::printf("goals: keys < 5 ms, lone Esc < 30 ms\n");
    return 0;
}
