// Shared by the terminal benchmarks: termcheck or quilcfg on a pseudo-terminal
// of 80x25 (forkpty from libutil), with its output read back and timed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct PtyChild {
    pid_t pid = -1;
    int fd = -1;          // the terminal's side: what the program draws comes out here
    std::string seen;     // everything read so far
};

inline double bench_now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Starts argv[0] (looked up on PATH when it has no slash) with its arguments
// on a fresh 80x25 pseudo-terminal described as xterm-256color.
inline bool pty_start_argv(PtyChild* c, const std::vector<const char*>& argv) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    c->pid = forkpty(&c->fd, nullptr, nullptr, &ws);
    if (c->pid < 0) return false;
    if (c->pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const char* a : argv) args.push_back(const_cast<char*>(a));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    fcntl(c->fd, F_SETFL, fcntl(c->fd, F_GETFL) | O_NONBLOCK);
    return true;
}

// Starts prog, without arguments, the same way.
inline bool pty_start(PtyChild* c, const char* prog) { return pty_start_argv(c, {prog}); }

// Reads what is there within timeout_ms; returns the bytes read.
inline size_t pty_read(PtyChild* c, int timeout_ms) {
    struct pollfd p {c->fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return 0;
    char buf[65536];
    ssize_t n = read(c->fd, buf, sizeof buf);
    if (n <= 0) return 0;
    c->seen.append(buf, static_cast<size_t>(n));
    return static_cast<size_t>(n);
}

// Reads until text has been seen after offset `from`, or timeout_ms passes.
// Returns the time it was seen (ms), or -1.
inline double pty_wait_text(PtyChild* c, const std::string& text, size_t from, int timeout_ms) {
    double end = bench_now_ms() + timeout_ms;
    for (;;) {
        if (c->seen.find(text, from) != std::string::npos) return bench_now_ms();
        double left = end - bench_now_ms();
        if (left <= 0) return -1;
        pty_read(c, static_cast<int>(left) + 1);
    }
}

// Reads until nothing has come for quiet_ms; returns the bytes read.
inline size_t pty_drain(PtyChild* c, int quiet_ms) {
    size_t total = 0;
    for (;;) {
        size_t n = pty_read(c, quiet_ms);
        if (n == 0) return total;
        total += n;
    }
}

inline void pty_send(PtyChild* c, const std::string& bytes) {
    ssize_t n = write(c->fd, bytes.data(), bytes.size());
    (void)n;
}

// CPU time of a process in ms: schedstat has nanoseconds, stat clock ticks.
inline double cpu_ms(pid_t pid) {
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

// Voluntary plus involuntary context switches of pid: each time it woke, or
// was put aside while running.
inline long long context_switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long long total = 0;
    while (std::getline(status, line)) {
        long long n = 0;
        if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %lld", &n) == 1 ||
            std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %lld", &n) == 1)
            total += n;
    }
    return total;
}

// CPU of pid over seconds, as a share of one CPU in percent; what the
// program sends meanwhile is read from drain when given.
inline double cpu_share(pid_t pid, double seconds, PtyChild* drain) {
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
inline double bare_tick_share(double seconds) {
    pid_t pid = fork();
    if (pid == 0) {
        for (;;) poll(nullptr, 0, 55);
    }
    double share = cpu_share(pid, seconds, nullptr);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return share;
}

#ifdef TERMCHECK_BIN
// Starts termcheck and reads its first screen. False, after a message, when
// it does not come up.
inline bool pty_start_termcheck(PtyChild* c) {
    if (!pty_start(c, TERMCHECK_BIN)) {
        std::perror("forkpty");
        return false;
    }
    if (pty_wait_text(c, "KEY none", 0, 5000) < 0) {
        std::fprintf(stderr, "termcheck did not come up\n");
        return false;
    }
    pty_drain(c, 200);
    return true;
}
#endif

// Sends what ends the program (F10 for termcheck) and waits for it to go;
// kills it when it does not.
inline void pty_stop(PtyChild* c, const std::string& quit = "\x1b[21~") {
    if (c->pid <= 0) return;
    pty_send(c, quit);
    for (int i = 0; i < 100; ++i) {
        pty_drain(c, 10);
        int status = 0;
        if (waitpid(c->pid, &status, WNOHANG) == c->pid) {
            c->pid = -1;
            close(c->fd);
            return;
        }
    }
    kill(c->pid, SIGKILL);
    waitpid(c->pid, nullptr, 0);
    c->pid = -1;
    close(c->fd);
}
