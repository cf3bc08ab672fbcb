// F2 in quilcfg: the time from the key to the preview's whole frame on the
// screen: the bulletin's last line, then the last byte before the output
// rests, as the rows below it are blanked (goal: below 10 ms). Each round
// closes the preview again and waits for the main screen.
#include <algorithm>
#include <vector>

#include "bench/quilcfg_pty.h"

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    std::string dir = bench_enter_scratch_dir();
    if (dir.empty()) return 1;
    FILE* tags = std::fopen("taglines.txt", "wb");
    if (tags == nullptr) return 1;
    for (int i = 0; i < 500; ++i) std::fprintf(tags, "Tag line number %d, drawn at random.\r\n", i);
    std::fclose(tags);
    PtyChild c;
    if (!pty_start_quilcfg(&c)) return 1;
    const std::string f2 = "\x1bOQ";
    // The footer is the bulletin's last line.
    const std::string last_line = "Call again!";
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        pty_drain(&c, 5);
        size_t from = c.seen.size();
        double t0 = bench_now_ms();
        pty_send(&c, f2);
        double t = pty_wait_text(&c, last_line, from, 2000);
        if (t < 0) {
            std::fprintf(stderr, "no preview after F2; came: %s\n", c.seen.substr(from, 600).c_str());
            pty_stop(&c, QUILCFG_QUIT);
            return 1;
        }
        // The rest of the frame: whatever comes before a 20 ms rest.
        double last = t;
        while (pty_read(&c, 20) > 0) last = bench_now_ms();
        times.push_back(last - t0);
        if (!pty_step(&c, "x", "Config Utility")) {
            pty_stop(&c, QUILCFG_QUIT);
            return 1;
        }
    }
    pty_stop(&c, QUILCFG_QUIT);
    bench_remove_scratch_dir(dir);

    std::sort(times.begin(), times.end());
    std::printf("F2 to the whole preview: median %.2f ms, 95%% %.2f ms, worst %.2f ms over %d rounds "
                "(goal < 10 ms)\n",
                times[times.size() / 2], times[times.size() * 95 / 100], times.back(), rounds);
    return 0;
}
