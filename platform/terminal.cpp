// Taking over the terminal and giving it back on every way out.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "platform/cp437.h"
#include "platform/internal/terminal_internal.h"

TermState term;
volatile sig_atomic_t term_woken = 0;

namespace {

// Mouse: clicks (1000), drags (1002), any motion (1003), SGR reports (1006).
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Keyboard: xterm modifyOtherKeys level 1, kitty's "disambiguate" flag, and
// xterm's "meta sends Esc" (1036; saved and put back as the user had it), so
// that Alt-letter arrives as Esc and the letter rather than as an 8-bit byte.
// Bracketed paste (2004): a paste arrives marked, so its text cannot act as
// keys.
constexpr const char* kKeyboardOn = "\x1b[?1036s\x1b[?1036h\x1b[>4;1m\x1b[>1u\x1b[?2004h";
constexpr const char* kKeyboardOff = "\x1b[?2004l\x1b[>4m\x1b[<u\x1b[?1036r";

// Everything a signal handler needs, prepared beforehand: it may only write
// these bytes and reset the modes (both async-signal-safe).
// Two copies of the way back, so that a resize can prepare the next while
// a signal may still write the one in force.
struct WayBack {
    char bytes[1024];
    size_t len;
};
WayBack way_back[2];
volatile sig_atomic_t way_back_in_force = 0;
struct termios restore_modes {};
volatile sig_atomic_t restore_armed = 0;
// And the way in again after a stop (SIGTSTP, then SIGCONT).
char resume_bytes[512];
size_t resume_len = 0;
struct termios raw_modes {};

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
bool handlers_installed = false;
char alt_stack[64 * 1024];

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct timespec ts {0, 1000000};
                nanosleep(&ts, nullptr);
                continue;
            }
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void restore_now() {
    if (!restore_armed) return;
    restore_armed = 0;
    const WayBack& w = way_back[way_back_in_force];
    write_all(STDOUT_FILENO, w.bytes, w.len);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &restore_modes);
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    restore_now();
    // Default action again, then the same signal: the process ends as it
    // would have without us (status, core dump).
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved_errno;
}

void on_stop_signal(int sig);

void catch_stop() {
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER | SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
}

void wake_up() {
    term_woken = 1;
    if (term.wake_pipe[1] >= 0) {
        char c = 1;
        ssize_t r = write(term.wake_pipe[1], &c, 1);
        (void)r;
    }
}

// Stopped from outside: give the terminal back while stopped, take it again
// on SIGCONT and let the next wait redraw everything. A stop that cannot
// happen keeps the terminal as it is: handed back for that moment, it would
// echo keys and let a Ctrl-C kill the program.
void on_stop_signal(int sig) {
    int saved_errno = errno;
    pid_t parent = getppid();
    if (!term_stop_takes_effect(getpgid(parent), getsid(parent), getpgrp(), getsid(0))) {
        errno = saved_errno;
        return;
    }
    bool was_armed = restore_armed != 0;
    restore_now();
    signal(sig, SIG_DFL);
    raise(sig);  // stops here until SIGCONT
    catch_stop();
    if (was_armed) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
        write_all(STDOUT_FILENO, resume_bytes, resume_len);
        restore_armed = 1;
        wake_up();
    }
    errno = saved_errno;
}

void on_winch(int) {
    int saved_errno = errno;
    wake_up();
    errno = saved_errno;
}

void at_exit_restore() { term_close(); }

// An uncaught exception (out of memory, say) prints its message after the
// terminal is back, where it stays to be read.
std::terminate_handler earlier_terminate = nullptr;
void on_terminate() {
    term_close();
    if (earlier_terminate) earlier_terminate();
    std::abort();
}

void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    stack_t ss {};
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    sigaltstack(&ss, nullptr);
    for (int sig : kSignals) {
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    catch_stop();
    std::atexit(at_exit_restore);
    earlier_terminate = std::set_terminate(on_terminate);
}

// The environment's character set locale: its name (empty when not
// installed) and whether it is UTF-8. Asked without changing the program's
// own locale.
void probe_locale(TermCaps* c) { c->utf8 = cp437_locale_utf8(&c->locale); }

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// GNU screen holds back a lone Esc while any mouse reporting is on, until
// the next key comes: there Esc would do nothing. TERM names screen there
// and under tmux alike; STY (set by screen, inherited through tmux) or the
// want of TMUX tells screen is in the way.
bool gnu_screen_likely(const char* t) {
    return std::strncmp(t, "screen", 6) == 0 && (env_set("STY") || !env_set("TMUX"));
}

// Terminals of the xterm family report the mouse and understand the keyboard
// protocols; terminfo has no dependable flag for either, so the name decides.
bool xterm_family(const char* t) {
    static const char* const kinds[] = {"xterm", "tmux",    "screen", "rxvt", "kitty",   "alacritty",
                                        "foot",  "wezterm", "st-",    "vte",  "konsole", "iterm"};
    for (const char* k : kinds)
        if (std::strstr(t, k)) return true;
    return false;
}

// QUILLET_MOUSE=on or off overrides what the terminal's name says.
bool mouse_wanted(const char* t) {
    const char* asked = std::getenv("QUILLET_MOUSE");
    if (asked && std::strcmp(asked, "on") == 0) return true;
    if (asked && std::strcmp(asked, "off") == 0) return false;
    return xterm_family(t) && !gnu_screen_likely(t);
}

// Over ssh the bytes of one key may come apart on the way.
bool in_ssh_session() { return env_set("SSH_CONNECTION") || env_set("SSH_TTY"); }

}  // namespace

bool term_stop_takes_effect(pid_t parent_pgid, pid_t parent_sid, pid_t own_pgid, pid_t own_sid) {
    if (parent_pgid < 0 || parent_sid < 0 || own_pgid < 0 || own_sid < 0) return true;
    return parent_pgid != own_pgid && parent_sid == own_sid;
}

void term_guard_small() { term.guard_small = true; }

bool term_open(TermCaps* caps, const char* program) {
    if (term.open) {
        if (caps) *caps = term.caps;
        return true;
    }
    const char* prog = program ? program : program_invocation_short_name;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: needs a terminal, but standard %s is not one\n", prog,
                     isatty(STDIN_FILENO) ? "output" : "input");
        return false;
    }
    if (!term_load_strings(prog)) return false;
    if (tcgetattr(STDIN_FILENO, &term.saved) != 0) {
        std::fprintf(stderr, "%s: cannot read the terminal's modes: %s\n", prog, std::strerror(errno));
        return false;
    }
    TermCaps c;
    c.colors = term_colors();
    probe_locale(&c);
    const char* type = std::getenv("TERM");  // set: term_load_strings checked
    c.mouse = mouse_wanted(type);
    term.xterm_keys = xterm_family(type);
    term.caps = c;
    if (caps) *caps = c;

    cc_t erase = term.saved.c_cc[VERASE];
    term.erase = (erase == 0x08 || erase == 0x7F) ? static_cast<unsigned char>(erase) : 0x7F;
    keydec_init(&term.dec, term.erase);
    term_load_keys(&term.dec);
    escwait_init(&term.esc, std::getenv("ESCDELAY"), in_ssh_session());

    if (term.wake_pipe[0] < 0 && pipe(term.wake_pipe) == 0) {
        for (int fd : term.wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }

    term_watch_clock();

    // The way back, prepared before anything changes.
    term_query_size();
    term_prepare_way_back();
    restore_modes = term.saved;
    install_handlers();

    struct termios raw = term.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // The way in; clearing the screen is left to term_forget_screen, here and
    // after a continue.
    std::string in = term.s.smcup + term.s.enacs + term.s.smkx + term.s.civis;
    if (term.xterm_keys) in += kKeyboardOn;
    if (c.mouse) in += kMouseOn;
    resume_len = std::min(in.size(), sizeof resume_bytes);
    std::memcpy(resume_bytes, in.data(), resume_len);
    raw_modes = raw;
    restore_armed = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);

    term.open = true;
    term.out = in;
    term.acs_on = false;  // the way out of an earlier open switched it off
    term_forget_screen();
    term.shown_cursor_kind = PC_CURSOR_HIDDEN;  // hidden on the way in
    term_flush();
    return true;
}

void term_prepare_way_back() {
    std::string back;
    if (term.caps.mouse) back += kMouseOff;
    if (term.xterm_keys) back += kKeyboardOff;
    back += term.s.sgr0 + term.s.rmacs + term_cursor_style_reset() + term.s.cnorm + term.s.rmkx;
    // Where there is no alternate screen to leave (or the terminal ignores
    // it), what was drawn stays: blank it in the terminal's own colours and
    // leave the cursor on the bottom row, where the shell's prompt goes.
    back += term.s.sgr0 + term.s.clear + term_cup(std::max(term.rows, 1) - 1, 0);
    back += term.s.rmcup;
    WayBack& spare = way_back[1 - way_back_in_force];
    spare.len = std::min(back.size(), sizeof spare.bytes);
    std::memcpy(spare.bytes, back.data(), spare.len);
    way_back_in_force = 1 - way_back_in_force;
}

void term_size(int* rows, int* cols) {
    *rows = term.rows;
    *cols = term.cols;
}

void term_close() {
    if (!term.open) return;
    term_flush();  // whatever the last frame left unsent
    term.open = false;
    restore_now();
}

void term_flush() {
    if (term.out.empty()) return;
    write_all(STDOUT_FILENO, term.out.data(), term.out.size());
    term.out.clear();
}
