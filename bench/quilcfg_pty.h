// quilcfg on a pseudo-terminal for the editor's benchmarks: a scratch
// directory holding the settings it edits, the program started there, and its
// main screen awaited.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/terminal_pty.h"

// The menu's Quit item, by its hot key.
inline const std::string QUILCFG_QUIT = "q";

// Makes a scratch directory with a QUILLET.CFG and moves into it, so that the
// program started next edits that file. Returns its path, empty on failure.
inline std::string bench_enter_scratch_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/quilcfg-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) return "";
    FILE* f = std::fopen("QUILLET.CFG", "wb");
    if (f == nullptr) return "";
    std::fputs("Ada Quill\r\nWelcome to The Inkwell BBS\r\nCall again!\r\nbulletin.ans\r\n"
               "bulletin.txt\r\ntaglines.txt\r\nYES\r\n", f);
    std::fclose(f);
    return dir;
}

inline void bench_remove_scratch_dir(const std::string& dir) {
    if (chdir("/") != 0) return;
    std::string cmd = "rm -rf '" + dir + "'";
    int ignored = std::system(cmd.c_str());
    (void)ignored;
}

// Reads until the whole main screen has come (the clock, the menu's bar and
// the status line), or timeout_ms passes. Returns the time the last of
// them was seen (ms), or -1.
inline double quilcfg_wait_main_screen(PtyChild* c, int timeout_ms) {
    double end = bench_now_ms() + timeout_ms;
    for (;;) {
        const std::string& s = c->seen;
        bool clock = s.find(" AM") != std::string::npos || s.find(" PM") != std::string::npos;
        // The status line is the last row of the frame.
        if (clock && s.find("SysOp Name") != std::string::npos && s.find("Config Utility") != std::string::npos)
            return bench_now_ms();
        double left = end - bench_now_ms();
        if (left <= 0) return -1;
        pty_read(c, static_cast<int>(left) + 1);
    }
}

// Starts quilcfg in the current directory and reads its first screen.
// False, after a message, when it does not come up.
inline bool pty_start_quilcfg(PtyChild* c) {
    if (!pty_start(c, QUILCFG_BIN)) {
        std::perror("forkpty");
        return false;
    }
    if (quilcfg_wait_main_screen(c, 5000) < 0) {
        std::fprintf(stderr, "quilcfg did not come up\n");
        return false;
    }
    pty_drain(c, 200);
    return true;
}

// Sends keys and reads until text has come after them; false when it does not.
inline bool pty_step(PtyChild* c, const std::string& keys, const std::string& text) {
    size_t from = c->seen.size();
    pty_send(c, keys);
    if (pty_wait_text(c, text, from, 3000) < 0) {
        std::fprintf(stderr, "no \"%s\" after the keys %s; came: %s\n", text.c_str(), keys.c_str(),
                     c->seen.substr(from, 600).c_str());
        return false;
    }
    pty_drain(c, 30);
    return true;
}
