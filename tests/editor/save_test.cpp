// "Write Info": the file saved whole or not at all, the error box, links and
// permission bits, and signals that arrive while the file is written.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/editor/editor_fixture.h"

namespace {

using Save = EditorTest;

bool shows_error(const Snap& s) {
    return s.text(10, 36, 9) == "\xb5 ERROR \xc6" && s.attr(10, 36) == 0x4E && s.at(10, 20) == 0x4ED5 &&
           s.text(11, 28, 24) == "Cannot write output file" && s.attr(11, 28) == 0x4F &&
           s.text(13, 34, 13) == "Press any key" && s.attr(13, 34) == 0x4E && s.attr(12, 61) == 0x07;
}

std::string fix_dir;
// Bound to F11 by the tests: the directory the link points into appears.
void make_missing_dir() { mkdir((fix_dir + "/missing").c_str(), 0755); }

TEST_F(Save, ErrorBoxWhenTheFileCannotBeCreatedAndTryAgain) {
    std::string other = dir + "/board";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    std::string original = settings_file(example_lines());
    put_file("board/QUILLET.CFG", original);
    setenv("QUILLET", other.c_str(), 1);
    ASSERT_EQ(symlink("missing/QUILLET.CFG", path("QUILLET.CFG").c_str()), 0);
    fix_dir = dir;
    key_hotkey_set(KEY_F11, make_missing_dir, 0);

    keys({key_char('s'), KEY_CTRL_U});
    text("New Name");
    key(KEY_ENTER);
    int write = key(key_char('w'));
    int box = key(key_char('x'));
    int after = key(KEY_F11);
    keys({KEY_UP, KEY_ENTER, key_char('q')});
    ASSERT_EQ(run(), 0);

    EXPECT_FALSE(shows_error(waiting_for(write)));
    EXPECT_TRUE(shows_error(waiting_for(box)));
    EXPECT_EQ(waiting_for(after).attr(15, 29), 0x71);  // the bar on Quit
    EXPECT_EQ(file("board/QUILLET.CFG"), original);
    // The second try, once the directory exists, saves the values kept.
    std::vector<std::string> lines = example_lines();
    lines[0] = "New Name";
    EXPECT_EQ(file("missing/QUILLET.CFG"), settings_file(lines));
}

// Failures after the file was created: a disk that is full (the device
// behind a link), and a file size limit that stops the write half-way.
TEST_F(Save, FullDiskShowsTheErrorBox) {
    ASSERT_EQ(symlink("/dev/full", path("QUILLET.CFG").c_str()), 0);
    int box = key(key_char('w')) + 1;
    keys({KEY_ENTER, key_char('q')});
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(shows_error(waiting_for(box)));
}

TEST_F(Save, WriteThatFailsHalfWayLeavesTheOldFile) {
    std::string original = settings_file(example_lines());
    put_file("QUILLET.CFG", original);
    std::string long_value(80, 'L');
    keys({key_char('h'), KEY_CTRL_U});
    text(long_value);
    key(KEY_ENTER);
    int box = key(key_char('w')) + 1;
    keys({KEY_ENTER, key_char('q'), key_char('n')});  // N: leave the edit unwritten

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int status = run();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_EQ(status, 0);
    EXPECT_TRUE(shows_error(waiting_for(box)));
    EXPECT_EQ(file("QUILLET.CFG"), original);
    EXPECT_TRUE(others({"QUILLET.CFG"}).empty());
    Settings kept = editor_values();
    EXPECT_EQ(std::string(text_rtrim(kept.header_line)), long_value);
}

// Past a file size limit (ulimit -f) the kernel sends SIGXFSZ, whose default
// ends the program at once with the terminal left raw and the edits lost. The
// save must fail instead, and say so. The run goes in a child, which the
// signal would kill.
TEST_F(Save, FileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    std::string original = settings_file(example_lines());
    put_file("QUILLET.CFG", original);
    keys({key_char('h'), KEY_CTRL_U});
    text(std::string(80, 'L'));
    key(KEY_ENTER);
    int box = key(key_char('w')) + 1;
    keys({KEY_ENTER, key_char('q'), key_char('n')});  // N: leave the edit unwritten

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
        bool shown = run() == 0 && shows_error(waiting_for(box));
        bool put_back = std::signal(SIGXFSZ, SIG_DFL) == SIG_DFL;
        _exit(shown ? (put_back ? 0 : 4) : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit, 3: no error box, 4: SIGXFSZ not put back";
    EXPECT_EQ(file("QUILLET.CFG"), original);
}

TEST_F(Save, LinkIsFollowedAndPermissionBitsKept) {
    ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
    put_file("real/settings.cfg", settings_file(example_lines()));
    ASSERT_EQ(chmod(path("real/settings.cfg").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real/settings.cfg", path("QUILLET.CFG").c_str()), 0);
    keys({key_char('c'), KEY_DOWN, KEY_ENTER, key_char('w'), key_char('q')});
    ASSERT_EQ(run(), 0);

    struct stat st {};
    ASSERT_EQ(lstat(path("QUILLET.CFG").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path("real/settings.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    std::vector<std::string> lines = example_lines();
    lines[6] = "NO";
    EXPECT_EQ(file("real/settings.cfg"), settings_file(lines));
    EXPECT_TRUE(others({"QUILLET.CFG", "real"}).empty());
}

// A signal handler that looks, as the signal arrives, for the writer's
// temporary file. It must never find one: the signals that end the program
// wait while a save is under way.
int watched_dir = -1;
std::atomic<int> signals_seen{0};
std::atomic<int> temporaries_seen{0};

bool temporary_present() {
    char buf[4096];
    lseek(watched_dir, 0, SEEK_SET);
    for (;;) {
        long n = syscall(SYS_getdents64, watched_dir, buf, sizeof buf);
        if (n <= 0) return false;
        for (long off = 0; off < n;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            unsigned short reclen = 0;
            std::memcpy(&reclen, buf + off + 16, sizeof reclen);
            const char* name = buf + off + 19;
            if (std::strncmp(name, ".quillet-", 9) == 0) return true;
            off += reclen;
        }
    }
}

void on_term(int) {
    ++signals_seen;
    if (temporary_present()) ++temporaries_seen;
}

TEST_F(Save, SignalsWaitUntilTheFileIsComplete) {
    watched_dir = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(watched_dir, 0);
    struct sigaction sa {}, old_sa {};
    sa.sa_handler = on_term;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(SIGTERM, &sa, &old_sa), 0);

    // SIGTERM every 50 microseconds while the settings are saved over and over.
    timer_t timer{};
    sigevent ev {};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGTERM;
    ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &ev, &timer), 0);
    itimerspec every{{0, 50000}, {0, 50000}};
    timer_settime(timer, 0, &every, nullptr);

    Settings s;
    for (char* f : {s.sysop_name, s.header_line, s.footer_line, s.ansi_file, s.ascii_file, s.tag_line_path,
                    s.clear_screen})
        std::strcpy(f, "value");
    int saves = 0;
    for (; saves < 300 && signals_seen < 200; ++saves) ASSERT_TRUE(editor_save_settings(&s));

    itimerspec off{};
    timer_settime(timer, 0, &off, nullptr);
    timer_delete(timer);
    sigaction(SIGTERM, &old_sa, nullptr);
    close(watched_dir);

    EXPECT_GT(signals_seen.load(), 0);
    EXPECT_EQ(temporaries_seen.load(), 0) << "of " << signals_seen.load() << " signals in " << saves
                                          << " saves";
    EXPECT_EQ(file("QUILLET.CFG"), settings_file({"value", "value", "value", "value", "value", "value", "value"}));
}

}  // namespace
