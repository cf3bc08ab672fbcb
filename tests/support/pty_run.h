// Runs a piece of a program in a child on a fresh pseudo-terminal and keeps
// everything it sent there, how it ended and the modes it left behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

struct PtyRun {
    std::string out;     // everything the child sent to the terminal
    int status = -1;     // wait status
    struct termios after {};  // the terminal's modes once the child is gone
};

// Runs body in a child whose standard input, output and error are a fresh
// pseudo-terminal of cols x rows.
inline PtyRun run_on_pty(void (*body)(), int cols = 80, int rows = 25,
                         const char* term_name = "xterm-256color") {
    PtyRun r;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    std::string name = ptsname(master);
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
    int keep = open(name.c_str(), O_RDWR | O_NOCTTY);  // holds the modes for reading later
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        int s = open(name.c_str(), O_RDWR);
        dup2(s, 0);
        dup2(s, 1);
        dup2(s, 2);
        close(master);
        close(keep);
        setenv("TERM", term_name, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        body();
        _exit(99);  // the body decides how it ends
    }
    char buf[4096];
    for (;;) {
        struct pollfd p {master, POLLIN, 0};
        int ready = poll(&p, 1, 50);
        if (ready > 0) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                r.out.append(buf, static_cast<size_t>(n));
                continue;
            }
        }
        if (waitpid(pid, &r.status, WNOHANG) == pid) break;
    }
    while (true) {  // what is still buffered
        struct pollfd p {master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, static_cast<size_t>(n));
    }
    tcgetattr(keep, &r.after);
    close(keep);
    close(master);
    return r;
}

