// The terminal front end on a pseudo-terminal: what it sends on the way in,
// per frame and on the way out, and the modes it leaves behind.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/internal/frontend.h"
#include "platform/internal/terminal_internal.h"
#include "tests/support/pty_run.h"

namespace {

constexpr char kMark[] = "<<mark>>";

void mark() {
    ssize_t n = write(STDOUT_FILENO, kMark, sizeof kMark - 1);
    (void)n;
}

std::vector<uint16_t> blank_frame() { return std::vector<uint16_t>(25 * 80, 0x0720); }

size_t count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
    return n;
}

// The way back: every protocol switched off, cursor shown, main screen, in
// that order after the last frame.
void expect_restored(const PtyRun& r) {
    const std::string& o = r.out;
    size_t on = o.rfind("\x1b[?1000h");
    ASSERT_NE(on, std::string::npos);
    for (const char* off : {"\x1b[?2004l", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1003l", "\x1b[?1006l",
                            "\x1b[>4m", "\x1b[<u", "\x1b[?1036r", "\x1b[?25h", "\x1b[?1l"}) {
        size_t at = o.rfind(off);
        EXPECT_NE(at, std::string::npos) << off;
        EXPECT_GT(at, on) << off;
    }
    size_t leave = o.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(leave, o.rfind("\x1b[?25h"));
    EXPECT_EQ(count(o, "\x1b[?1049l"), 1u) << "left the alternate screen more than once";
    EXPECT_TRUE(r.after.c_lflag & ICANON);
    EXPECT_TRUE(r.after.c_lflag & ECHO);
    EXPECT_TRUE(r.after.c_lflag & ISIG);
    EXPECT_TRUE(r.after.c_iflag & ICRNL);
}

TEST(Terminal, OpenTurnsEverythingOn) {
    PtyRun r = run_on_pty([] {
        TermCaps caps;
        if (!term_open(&caps)) _exit(2);
        term_close();
        _exit(caps.colors >= 256 && caps.utf8 && caps.mouse ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    const std::string& o = r.out;
    for (const char* on : {"\x1b[?1049h", "\x1b[?1h", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h",
                           "\x1b[?1006h", "\x1b[>4;1m", "\x1b[>1u", "\x1b[?1036s\x1b[?1036h", "\x1b[?25l",
                           "\x1b[?2004h"})
        EXPECT_NE(o.find(on), std::string::npos) << on;
    expect_restored(r);
}

TEST(Terminal, ExitFromDeepInsideRestores) {
    PtyRun r = run_on_pty([] {
        TermCaps caps;
        if (!term_open(&caps)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        term_present(f.data(), 25, 80, 0, 0, 1);
        std::exit(3);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 3);
    expect_restored(r);
}

TEST(Terminal, CloseTwiceRestoresOnce) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        term_close();
        term_close();
        std::exit(0);
    });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    expect_restored(r);
}

TEST(Terminal, CrashSignalRestoresThenDies) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        term_present(f.data(), 25, 80, 0, 0, 0);
        raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(r.status));
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    expect_restored(r);
}

TEST(Terminal, OnlyChangedCellsAreSent) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        for (int c = 0; c < 80; ++c) f[static_cast<size_t>(c)] = static_cast<uint16_t>(0x1F00 | 'A');
        term_present(f.data(), 25, 80, 0, 0, 0);
        mark();
        f[10 * 80 + 20] = 0x1F00 | 'Z';
        term_present(f.data(), 25, 80, 0, 0, 0);
        mark();
        term_present(f.data(), 25, 80, 0, 0, 0);  // nothing changed
        mark();
        term_close();
        std::exit(0);
    });
    size_t m1 = r.out.find(kMark);
    ASSERT_NE(m1, std::string::npos);
    size_t m2 = r.out.find(kMark, m1 + 1);
    ASSERT_NE(m2, std::string::npos);
    size_t m3 = r.out.find(kMark, m2 + 1);
    ASSERT_NE(m3, std::string::npos);
    std::string first = r.out.substr(0, m1);
    std::string second = r.out.substr(m1 + sizeof kMark - 1, m2 - m1 - (sizeof kMark - 1));
    std::string third = r.out.substr(m2 + sizeof kMark - 1, m3 - m2 - (sizeof kMark - 1));
    EXPECT_EQ(count(first, "A"), 80u);
    // White on blue: bright white (97) on ANSI blue (44).
    EXPECT_NE(first.find("\x1b[97m"), std::string::npos) << first;
    EXPECT_NE(first.find("\x1b[44m"), std::string::npos) << first;
    EXPECT_NE(second.find("\x1b[11;21H"), std::string::npos) << second;
    EXPECT_EQ(count(second, "Z"), 1u) << second;
    EXPECT_EQ(second.find("A"), std::string::npos) << second;
    EXPECT_LT(second.size(), 40u) << second;
    EXPECT_TRUE(third.empty()) << third;
}

// A short gap of unchanged cells may be written through rather than jumped,
// but only in the pen those cells already have: a hot letter (yellow) beside
// two changed cells in white keeps its yellow whichever way the drawer goes.
TEST(Terminal, SkippedCellsKeepTheirOwnColour) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        const uint16_t white = 0x1F00, yellow = 0x1E00;  // on blue
        f[0] = white | 'a';
        f[1] = yellow | 'Q';
        f[2] = white | 'b';
        term_present(f.data(), 25, 80, 0, 0, 0);
        f[0] = white | 'A';  // a pointer passing over: the cells around the Q change
        f[2] = white | 'B';
        term_present(f.data(), 25, 80, 0, 0, 0);
        term_close();
        std::exit(0);
    });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    ASSERT_NE(r.out.find('B'), std::string::npos) << r.out;
    ASSERT_NE(r.out.find('Q'), std::string::npos) << r.out;
    // Each Q sent is in bright yellow, the last foreground set before it.
    for (size_t q = r.out.find('Q'); q != std::string::npos; q = r.out.find('Q', q + 1)) {
        size_t fg = r.out.rfind("\x1b[9", q);
        ASSERT_NE(fg, std::string::npos) << r.out;
        EXPECT_EQ(r.out.compare(fg, 5, "\x1b[93m"), 0) << r.out.substr(fg, q + 1 - fg);
    }
}

// Splits what the child sent at its marks.
std::vector<std::string> segments(const std::string& out) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = out.find(kMark); at != std::string::npos; at = out.find(kMark, from)) {
        parts.push_back(out.substr(from, at - from));
        from = at + sizeof kMark - 1;
    }
    parts.push_back(out.substr(from));
    return parts;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// After each frame a hidden cursor waits at the top-left cell, whatever was
// drawn last; a shown cursor stays in its own cell.
TEST(Terminal, HiddenCursorWaitsAtTopLeft) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        f[24 * 80 + 70] = 0x0700 | 'Z';  // the bottom row
        term_present(f.data(), 25, 80, 0, 0, 0);
        mark();
        f[24 * 80 + 71] = 0x0700 | 'Y';
        term_present(f.data(), 25, 80, 20, 10, 1);
        mark();
        f[24 * 80 + 72] = 0x0700 | 'X';
        term_present(f.data(), 25, 80, 20, 10, 0);
        mark();
        term_close();
        std::exit(0);
    });
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    std::vector<std::string> seg = segments(r.out);
    ASSERT_EQ(seg.size(), 4u);
    const std::string park = "\x1b[H";  // xterm's home
    EXPECT_TRUE(ends_with(seg[0], park)) << seg[0].substr(seg[0].size() - 20);
    EXPECT_NE(seg[1].find('Y'), std::string::npos) << seg[1];
    EXPECT_EQ(seg[1].find(park), std::string::npos) << seg[1];
    EXPECT_LT(seg[1].find('Y'), seg[1].find("\x1b[21;11H")) << seg[1];
    EXPECT_NE(seg[2].find('X'), std::string::npos) << seg[2];
    EXPECT_NE(seg[2].find("\x1b[?25l"), std::string::npos) << seg[2];
    EXPECT_TRUE(ends_with(seg[2], park)) << seg[2];
}

TEST(Terminal, EightColoursMakeBrightForegroundsBold) {
    PtyRun r = run_on_pty(
        [] {
            TermCaps caps;
            if (!term_open(&caps) || caps.colors != 8) _exit(2);
            std::vector<uint16_t> f = blank_frame();
            f[0] = 0x1F00 | 'A';  // bright white on blue
            f[1] = 0x4200 | 'B';  // green on red, not bright
            term_present(f.data(), 25, 80, 0, 0, 0);
            term_close();
            std::exit(0);
        },
        80, 25, "xterm");
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    size_t a = r.out.find('A'), b = r.out.find('B');
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    size_t a_pen = r.out.rfind("\x1b[m", a);
    ASSERT_NE(a_pen, std::string::npos);
    std::string pen_a = r.out.substr(a_pen, a - a_pen);
    EXPECT_NE(pen_a.find("\x1b[1m"), std::string::npos) << pen_a;
    EXPECT_NE(pen_a.find("\x1b[37m"), std::string::npos) << pen_a;
    EXPECT_NE(pen_a.find("\x1b[44m"), std::string::npos) << pen_a;
    std::string pen_b = r.out.substr(a + 1, b - a - 1);
    EXPECT_EQ(pen_b.find("\x1b[1m"), std::string::npos) << pen_b;
    EXPECT_NE(pen_b.find("\x1b[32m"), std::string::npos) << pen_b;
    EXPECT_NE(pen_b.find("\x1b[41m"), std::string::npos) << pen_b;
    for (int c = 90; c <= 97; ++c)  // 16-colour codes have no place on 8 colours
        EXPECT_EQ(r.out.find("\x1b[" + std::to_string(c) + "m"), std::string::npos) << c;
}

TEST(Terminal, ReopenedTerminalGetsTheWholeFrameAgain) {
    PtyRun r = run_on_pty([] {
        std::vector<uint16_t> f = blank_frame();
        f[0] = 0x0700 | 'Q';
        if (!term_open(nullptr)) _exit(2);
        term_present(f.data(), 25, 80, 0, 0, 0);
        term_close();
        mark();
        if (!term_open(nullptr)) _exit(2);
        term_present(f.data(), 25, 80, 0, 0, 0);
        term_close();
        std::exit(0);
    });
    size_t m = r.out.find(kMark);
    ASSERT_NE(m, std::string::npos);
    EXPECT_EQ(count(r.out.substr(0, m), "Q"), 1u);
    EXPECT_EQ(count(r.out.substr(m), "Q"), 1u) << "the same frame after reopening was not drawn";
}

// Each open loads the terminal's description (some 16 KB) again; unless the
// one before is given back, every reopen loses that much. The child measures
// its heap in use (the library's own caches grow a little at first, so the
// bound is a quarter of the loss); in the sanitizer build LeakSanitizer also
// fails its exit status.
TEST(Terminal, ReopeningDoesNotGrowTheHeap) {
    PtyRun r = run_on_pty([] {
        auto open_and_close = [] {
            if (!term_open(nullptr)) _exit(2);
            term_close();
        };
        open_and_close();  // whatever is set up once for good
        constexpr size_t kReopens = 16;
        size_t before = mallinfo2().uordblks;
        for (size_t i = 0; i < kReopens; ++i) open_and_close();
        size_t after = mallinfo2().uordblks;
        std::exit(after > before + kReopens * 4096 ? 3 : 0);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << "3: the heap grew; else see the leak report\n" << r.out;
}

TEST(Terminal, GlyphsAsUtf8AndCursorShape) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        std::vector<uint16_t> f = blank_frame();
        f[0] = 0x07C9;  // double corner
        f[1] = 0x0701;  // smiling face
        f[2] = 0x8E41;  // blinking yellow A
        term_present(f.data(), 25, 80, 5, 7, 2);
        mark();
        term_present(f.data(), 25, 80, 5, 7, 1);
        mark();
        term_close();
        std::exit(0);
    });
    size_t m1 = r.out.find(kMark);
    ASSERT_NE(m1, std::string::npos);
    std::string first = r.out.substr(0, m1);
    EXPECT_NE(first.find("\u2554\u263A"), std::string::npos) << first;
    size_t a = first.find("A");
    ASSERT_NE(a, std::string::npos);
    EXPECT_NE(first.rfind("\x1b[5m", a), std::string::npos);  // blink before it
    EXPECT_NE(first.find("\x1b[6;8H"), std::string::npos);    // the cursor's cell
    EXPECT_NE(first.find("\x1b[2 q"), std::string::npos);     // block
    std::string second = r.out.substr(m1 + sizeof kMark - 1);
    EXPECT_NE(second.find("\x1b[4 q"), std::string::npos);    // underline
}

// GNU screen holds a lone Esc back while the mouse is reported: under it
// the mouse stays off unless QUILLET_MOUSE asks; tmux (whose TERM may name
// screen too) keeps it. The keyboard protocols do not depend on it.
TEST(Terminal, MouseReportingByTerminalAndAsked) {
    const struct {
        const char* type;
        const char* sty;     // screen's session name; null: not under screen
        const char* tmux;    // tmux's socket; null: not under tmux
        const char* asked;   // QUILLET_MOUSE
        bool mouse;
    } cases[] = {
        {"xterm-256color", nullptr, nullptr, nullptr, true},
        {"screen", "1.pts-0.host", nullptr, nullptr, false},
        {"screen.xterm-256color", nullptr, nullptr, nullptr, false},
        {"screen", nullptr, "/tmp/tmux-0/default,1,0", nullptr, true},
        {"screen", "1.pts-0.host", "/tmp/tmux-0/default,1,0", nullptr, false},
        {"screen", "1.pts-0.host", nullptr, "on", true},
        {"xterm-256color", nullptr, nullptr, "off", false},
    };
    for (const auto& c : cases) {
        const struct {
            const char* name;
            const char* value;
        } env[] = {{"STY", c.sty}, {"TMUX", c.tmux}, {"QUILLET_MOUSE", c.asked}};
        for (const auto& e : env) {
            if (e.value)
                setenv(e.name, e.value, 1);
            else
                unsetenv(e.name);
        }
        PtyRun r = run_on_pty(
            [] {
                TermCaps caps;
                if (!term_open(&caps)) _exit(2);
                term_close();
                std::exit(caps.mouse ? 10 : 11);
            },
            80, 25, c.type);
        for (const auto& e : env) unsetenv(e.name);
        std::string what = std::string(c.type) + (c.sty ? " STY" : "") + (c.tmux ? " TMUX" : "") +
                           (c.asked ? std::string(" QUILLET_MOUSE=") + c.asked : "");
        ASSERT_TRUE(WIFEXITED(r.status)) << what;
        EXPECT_EQ(WEXITSTATUS(r.status), c.mouse ? 10 : 11) << what;
        EXPECT_EQ(r.out.find("\x1b[?1000h") != std::string::npos, c.mouse) << what;
        EXPECT_NE(r.out.find("\x1b[>4;1m"), std::string::npos) << what;
    }
}

// The cursor's style goes back to the user's own (DECSCUSR 0), not to a
// style of ours; rxvt-unicode takes DECSCUSR though its description does
// not say so; a terminal that takes none gets none.
TEST(Terminal, CursorStyleGoesBackAsTheUserHadIt) {
    const struct {
        const char* type;
        bool styles;
    } cases[] = {{"xterm-256color", true}, {"rxvt-unicode-256color", true}, {"screen", false}};
    for (const auto& c : cases) {
        PtyRun r = run_on_pty(
            [] {
                if (!term_open(nullptr)) _exit(2);
                std::vector<uint16_t> f = blank_frame();
                term_present(f.data(), 25, 80, 5, 7, 1);
                term_present(f.data(), 25, 80, 5, 7, 2);
                mark();
                term_close();
                std::exit(0);
            },
            80, 25, c.type);
        size_t m = r.out.find(kMark);
        ASSERT_NE(m, std::string::npos) << c.type;
        std::string shown = r.out.substr(0, m), back = r.out.substr(m);
        if (!c.styles) {
            EXPECT_EQ(r.out.find(" q"), std::string::npos) << c.type;
            continue;
        }
        EXPECT_NE(shown.find("\x1b[4 q"), std::string::npos) << c.type << ": underline";
        EXPECT_NE(shown.find("\x1b[2 q"), std::string::npos) << c.type << ": block";
        EXPECT_NE(back.find("\x1b[0 q"), std::string::npos) << c.type;
        EXPECT_EQ(back.find("\x1b[2 q"), std::string::npos) << c.type;
    }
}

TEST(Terminal, SmallTerminalGetsTheNotice) {
    PtyRun r = run_on_pty(
        [] {
            if (!term_open(nullptr)) _exit(2);
            std::vector<uint16_t> f = blank_frame();
            f[0] = 0x0700 | 'Q';
            term_present(f.data(), 25, 80, 0, 0, 0);
            term_close();
            std::exit(0);
        },
        70, 20);
    EXPECT_NE(r.out.find("80x25"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("70x20"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Q"), std::string::npos) << "drew into a terminal too small";
}

TEST(Terminal, NotATerminalSaysSoOnce) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err[1], 2);
        close(err[0]);
        setenv("TERM", "xterm", 1);
        _exit(term_open(nullptr) ? 0 : 1);
    }
    close(err[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(count(text, "\n"), 1u) << text;
    EXPECT_EQ(text.back(), '\n');
}

// A stop signal for a process group that no shell controls (the child here
// leads a session of its own) is discarded by the kernel: the terminal must
// stay the program's, raw, rather than be handed back for that moment.
TEST(Terminal, StopThatCannotStopKeepsTheTerminal) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        term_flush();
        ssize_t w = write(STDOUT_FILENO, "<stop>", 6);
        raise(SIGTSTP);
        w = write(STDOUT_FILENO, "</stop>", 7);
        (void)w;
        struct termios now {};
        tcgetattr(STDIN_FILENO, &now);
        bool raw = !(now.c_lflag & (ICANON | ECHO | ISIG));
        term_close();
        _exit(raw ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << "3: the modes were not raw after the stop";
    size_t from = r.out.find("<stop>"), to = r.out.find("</stop>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(r.out.substr(from, to - from), "<stop>") << "the terminal was handed back and taken again";
    expect_restored(r);
}

TEST(Terminal, StopTakesEffectOnlyWhenAShellOfTheSessionWaits) {
    struct Case {
        const char* what;
        pid_t parent_pgid, parent_sid, own_pgid, own_sid;
        bool stops;
    };
    const Case cases[] = {
        {"job-control shell of the same session", 100, 100, 200, 100, true},
        {"parent in the same group (sh -c without job control)", 200, 100, 200, 100, false},
        {"parent outside the session (terminal emulator, sshd)", 50, 50, 200, 200, false},
        {"parent's group not found", -1, 100, 200, 100, true},
        {"parent's session not found", 100, -1, 200, 100, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(term_stop_takes_effect(c.parent_pgid, c.parent_sid, c.own_pgid, c.own_sid), c.stops)
            << c.what;
}

// Out of memory, or any uncaught exception: its message comes after the
// terminal is put back, on the screen the sysop sees afterwards.
TEST(Terminal, UncaughtExceptionMessageComesAfterTheRestore) {
    PtyRun r = run_on_pty([] {
        if (!term_open(nullptr)) _exit(2);
        // Uncaught: the test framework around this child must not catch it.
        static void (*volatile thrower)() = [] { throw std::bad_alloc(); };
        [] () noexcept { thrower(); }();
    });
    size_t leave = r.out.rfind("\x1b[?1049l");
    size_t message = r.out.rfind("bad_alloc");
    ASSERT_NE(leave, std::string::npos);
    ASSERT_NE(message, std::string::npos) << r.out;
    EXPECT_GT(message, leave);
}

}  // namespace
