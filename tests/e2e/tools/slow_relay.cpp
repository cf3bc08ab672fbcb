// slow_relay MS PROGRAM [ARGS...]: runs PROGRAM on a pseudo-terminal of its
// own and passes it what is typed one byte at a time, MS milliseconds apart,
// as a slow link does; what it writes comes back at once. Ends with the
// program's exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

// Milliseconds on the monotonic clock, so a change of the wall clock cannot move the send times.
long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Loops over short writes and interrupted calls until all n bytes are out; false once write fails
// or writes nothing.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: slow_relay MS PROGRAM [ARGS...]\n");
        return 2;
    }
    // Text that is not a number gives 0, and typed bytes then go out with no pause between them.
    long long gap = std::atoll(argv[1]);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
    const char* slave_name = ptsname(master);
    struct winsize ws {};
    // The program's terminal takes the outer terminal's size when standard input is one.
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) ioctl(master, TIOCSWINSZ, &ws);
    struct termios outer {};
    bool outer_tty = tcgetattr(STDIN_FILENO, &outer) == 0;

    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        // As leader of a new session with no controlling terminal, the child gets the
        // pseudo-terminal it opens next as its controlling terminal.
        setsid();
        int s = open(slave_name, O_RDWR);
        if (s < 0) _exit(127);
        // The inner terminal starts with the outer one's settings, so the program sees the modes
        // it would see if run directly.
        if (outer_tty) tcsetattr(s, TCSANOW, &outer);
        dup2(s, 0);
        dup2(s, 1);
        dup2(s, 2);
        close(s);
        close(master);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (outer_tty) {
        struct termios raw = outer;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }

    std::deque<char> typed;
    long long next_send = 0;
    bool in_open = true;
    char buf[4096];
    int status = 0;
    for (;;) {
        long long now = now_ms();
        // next_send starts at 0, so the first byte goes at once. With a gap of 50, three bytes
        // typed together leave at t, t+50 and t+100.
        if (!typed.empty() && now >= next_send) {
            char c = typed.front();
            typed.pop_front();
            write_all(master, &c, 1);
            next_send = now + gap;
            continue;
        }
        // With nothing queued, poll still returns within 200 ms so the program's exit is checked.
        int timeout = typed.empty() ? 200 : static_cast<int>(next_send - now);
        struct pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // Once input has ended, only the program's side is watched, so a closed standard input is
        // not polled again.
        int r = poll(fds, in_open ? 2 : 1, timeout);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;  // the program's side is closed
            write_all(STDOUT_FILENO, buf, static_cast<size_t>(n));
        }
        if (r > 0 && in_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0)
                in_open = false;
            else
                typed.insert(typed.end(), buf, buf + n);
        }
        // This check runs every round, so the relay ends when the program does, even if its side
        // of the terminal stays open.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    if (pid > 0) waitpid(pid, &status, 0);
    if (outer_tty) tcsetattr(STDIN_FILENO, TCSANOW, &outer);
    // A death by signal gives 128 plus the signal number, as a shell reports it: SIGTERM (15)
    // gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
