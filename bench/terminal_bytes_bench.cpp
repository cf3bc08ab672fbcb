// Bytes sent to the terminal for the change one typed character makes on a
// full screen (goal: below 100; a full repaint is about 20 KB).
#include <vector>

#include "bench/terminal_pty.h"

int main() {
    PtyChild c;
    if (!pty_start_termcheck(&c)) return 1;
    size_t first = c.seen.size();

    const char keys[] = "abcdefghijklmnopqrstuvwxyz";
    std::vector<size_t> sizes;
    for (const char* k = keys; *k; ++k) {
        size_t from = c.seen.size();
        pty_send(&c, std::string(1, *k));
        pty_read(&c, 2000);  // the first of it
        pty_drain(&c, 60);   // and the rest
        sizes.push_back(c.seen.size() - from);
    }
    size_t total = 0, most = 0;
    for (size_t s : sizes) {
        total += s;
        most = s > most ? s : most;
    }
    pty_stop(&c);
    std::printf("first frame: %zu bytes (the whole screen)\n", first);
    std::printf("per typed key: %.1f bytes on average, %zu at most, over %zu keys (goal < 100)\n",
                static_cast<double>(total) / static_cast<double>(sizes.size()), most, sizes.size());
    return 0;
}
