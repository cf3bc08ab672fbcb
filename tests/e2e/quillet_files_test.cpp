// quillet against hostile or awkward set-ups of its files: links, sticky
// directories, other owners, FIFOs and endless devices, a file size limit.
// Every run has a time limit; tests that must act as other users skip when
// not run as root.
#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <memory>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/support/bulletins.h"
#include "tests/e2e/support/process.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr const char* kWhen = "2026-01-01 05:02:56";   // first piece, frame style 0
constexpr int kLimitMs = 10000;
const char* const kWriteError = "Error writing the output file.";

struct Owner {
    uid_t uid;
    gid_t gid;
};

Owner owner_of(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
    return {st.st_uid, st.st_gid};
}

const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

// Whether quillet can be run as nobody: its build may lie in a directory
// that only root may enter.
bool nobody_can_run_quillet() {
    std::vector<std::string> argv = kAsNobody;
    for (const char* a : {"test", "-x", QUILLET_BIN}) argv.push_back(a);
    return run_program(argv).status == 0;
}

// A scratch directory with settings and a one-line tag file, that other
// users may enter.
struct Board {
    ScratchDir d;
    explicit Board(const std::string& ansi = "b.ans", const std::string& plain = "b.txt") {
        chmod(d.path.c_str(), 0755);
        write_file(d / "QUILLET.CFG", settings_text(ansi, plain, "tags.txt"));
        write_file(d / "tags.txt", "tag\r\n");
    }
    std::string operator/(const std::string& name) const { return d / name; }
};

TEST(QuilletFiles, RelativeLinkInASubfolderLeadsToItsTarget) {
    Board b("text/bulletin.ans");
    ASSERT_EQ(mkdir((b / "text").c_str(), 0755), 0);
    write_file(b / "text/today.ans", "old");
    ASSERT_EQ(symlink("today.ans", (b / "text/bulletin.ans").c_str()), 0);
    RunResult r = quillet_at(b.d.path, kWhen);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(b / "text/today.ans"), expected_ansi(0, "tag", true));
    EXPECT_EQ(list_dir(b / "text"), (std::vector<std::string>{"bulletin.ans", "today.ans"}));
    EXPECT_EQ(list_dir(b.d.path), (std::vector<std::string>{"QUILLET.CFG", "b.txt", "tags.txt", "text"}));
}

// Sets fs.protected_symlinks for the test and puts back what it was.
struct ProtectedSymlinks {
    static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
    std::string before;
    bool ok = false;
    ProtectedSymlinks() {
        std::ifstream in(kPath);
        if (!std::getline(in, before)) return;
        std::ofstream out(kPath);
        ok = static_cast<bool>(out << "1\n");
    }
    ~ProtectedSymlinks() {
        if (ok) std::ofstream(kPath) << before << "\n";
    }
};

TEST(QuilletFiles, LinkPlantedInAStickyDirectoryIsNotFollowedByRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    ProtectedSymlinks guard;
    if (!guard.ok) GTEST_SKIP() << "cannot set fs.protected_symlinks here";
    ScratchDir d;
    ASSERT_EQ(mkdir((d / "pub").c_str(), 0755), 0);
    ASSERT_EQ(chmod((d / "pub").c_str(), 01777), 0);
    write_file(d / "victim", "precious");
    // Another user's link in a world-writable sticky directory: the kernel
    // refuses to follow it for anyone but that user.
    ASSERT_EQ(symlink((d / "victim").c_str(), (d / "pub/b.ans").c_str()), 0);
    ASSERT_EQ(lchown((d / "pub/b.ans").c_str(), kNobody, kNogroup), 0);
    write_file(d / "QUILLET.CFG", settings_text(d / "pub/b.ans", "b.txt", "tags.txt"));
    write_file(d / "tags.txt", "tag\r\n");

    RunResult r = quillet_under({}, d.path, kWhen, {}, kLimitMs);
    EXPECT_EQ(r.err, failure_text(kWriteError, d / "pub/b.ans", "Permission denied"));
    EXPECT_EQ(read_file(d / "victim"), "precious");
    EXPECT_EQ(list_dir(d / "pub"), std::vector<std::string>{"b.ans"});
    EXPECT_FALSE(file_exists(d / "b.txt"));
}

TEST(QuilletFiles, DirectoryTheUserMayNotWriteHasItsBulletinsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (!nobody_can_run_quillet()) GTEST_SKIP() << "nobody cannot reach " << QUILLET_BIN;
    Board b;
    for (const char* name : {"b.ans", "b.txt"}) {
        write_file(b / name, "old");
        ASSERT_EQ(chmod((b / name).c_str(), 0666), 0);
    }
    RunResult r = quillet_under(kAsNobody, b.d.path, kWhen, {}, kLimitMs);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(b / "b.ans"), expected_ansi(0, "tag", true));
    EXPECT_EQ(read_file(b / "b.txt"), expected_plain(0, "tag"));
    EXPECT_EQ(owner_of(b / "b.ans").uid, 0u);
}

// A sticky directory where the running user may write the bulletins but not
// replace them.
struct StickyCase {
    const char* name;
    uid_t owner;                       // of the directory and the bulletins
    std::vector<std::string> prefix;   // how quillet is run
};
void PrintTo(const StickyCase& c, std::ostream* os) { *os << c.name; }

class QuilletSticky : public ::testing::TestWithParam<StickyCase> {};

TEST_P(QuilletSticky, BulletinsAreWrittenInPlaceAndKeepTheirOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set up other users' files";
    const StickyCase& c = GetParam();
    if (c.prefix == kAsNobody && !nobody_can_run_quillet()) GTEST_SKIP() << "nobody cannot reach " << QUILLET_BIN;
    Board b("pub/b.ans", "pub/b.txt");
    ASSERT_EQ(mkdir((b / "pub").c_str(), 0755), 0);
    ASSERT_EQ(chmod((b / "pub").c_str(), 01777), 0);
    ASSERT_EQ(chown((b / "pub").c_str(), c.owner, c.owner), 0);
    for (const char* name : {"pub/b.ans", "pub/b.txt"}) {
        write_file(b / name, "old");
        ASSERT_EQ(chmod((b / name).c_str(), 0666), 0);
        ASSERT_EQ(chown((b / name).c_str(), c.owner, c.owner), 0);
    }
    RunResult r = quillet_under(c.prefix, b.d.path, kWhen, {}, kLimitMs);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(b / "pub/b.ans"), expected_ansi(0, "tag", true));
    EXPECT_EQ(read_file(b / "pub/b.txt"), expected_plain(0, "tag"));
    EXPECT_EQ(owner_of(b / "pub/b.ans").uid, c.owner);
    EXPECT_EQ(list_dir(b / "pub"), (std::vector<std::string>{"b.ans", "b.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Users, QuilletSticky,
    ::testing::Values(
        // Root without the right to act as any file's owner: the new file can
        // be given the owner, but the rename over another's file is refused.
        StickyCase{"RootWithoutFowner", kNobody, {"setpriv", "--inh-caps=-fowner", "--bounding-set=-fowner"}},
        // An ordinary user cannot give a new file root's ownership.
        StickyCase{"OrdinaryUser", 0, kAsNobody}),
    [](const ::testing::TestParamInfo<StickyCase>& i) { return std::string(i.param.name); });

// A FIFO or an endless device in each role, each run under a time limit.
struct WaitCase {
    const char* name;
    const char* role;      // "settings", "tags" or "ansi"
    const char* special;   // "fifo" or a device path
    std::string message;   // empty: the run succeeds
    const char* where;     // the file the failure names; "fifo" is the scratch directory's
    const char* reason;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class QuilletWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(QuilletWaits, NothingWaitsForever) {
    const WaitCase& c = GetParam();
    ScratchDir d;
    std::string role = c.role;
    std::string special = std::string(c.special) == "fifo" ? d / "fifo" : c.special;
    if (std::string(c.special) == "fifo") {
        ASSERT_EQ(mkfifo(special.c_str(), 0666), 0);
    }
    std::string cfg = settings_text(role == "ansi" ? special : "b.ans", "b.txt",
                                    role == "tags" ? special : "tags.txt");
    if (role == "settings") {
        ASSERT_EQ(symlink(special.c_str(), (d / "QUILLET.CFG").c_str()), 0);
    } else {
        write_file(d / "QUILLET.CFG", cfg);
    }
    write_file(d / "tags.txt", "tag\r\n");

    RunResult r = quillet_under({}, d.path, kWhen, {}, kLimitMs);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    if (c.message.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        std::string where = std::string(c.where) == "fifo" ? special : c.where;
        EXPECT_EQ(r.err, failure_text(c.message, where, c.reason));
    }
    EXPECT_EQ(file_exists(d / "b.txt"), c.message.empty());
}

const char* const kNotPlain = "not a plain file (a pipe or a device)";

INSTANTIATE_TEST_SUITE_P(
    Roles, QuilletWaits,
    ::testing::Values(
        // The settings file is a link to it: the current directory has no
        // readable QUILLET.CFG, so the bare name is tried.
        WaitCase{"SettingsFifo", "settings", "fifo", "Error reading the config file.", "QUILLET.CFG", kNotPlain},
        WaitCase{"SettingsDevZero", "settings", "/dev/zero", "Error reading the config file.", "QUILLET.CFG",
                 kNotPlain},
        WaitCase{"TagsFifo", "tags", "fifo", "Cannot open the tag line file.", "fifo", kNotPlain},
        WaitCase{"TagsDevZero", "tags", "/dev/zero", "Cannot open the tag line file.", "/dev/zero", kNotPlain},
        WaitCase{"BulletinFifoWithoutReader", "ansi", "fifo", kWriteError, "fifo", "No such device or address"},
        WaitCase{"BulletinDevZero", "ansi", "/dev/zero", "", "", ""},
        WaitCase{"BulletinDevNull", "ansi", "/dev/null", "", "", ""}),
    [](const ::testing::TestParamInfo<WaitCase>& i) { return std::string(i.param.name); });

// A signal that arrives while the bulletin is being written, injected by
// strace at quillet's first write (the temporary ANSI bulletin's).
struct InjectCase {
    int sig;
    const char* name;
};
void PrintTo(const InjectCase& c, std::ostream* os) { *os << c.name; }

class QuilletSignals : public ::testing::TestWithParam<InjectCase> {};

TEST_P(QuilletSignals, EndTheRunWithoutATemporaryFileAndWithTheOldBulletin) {
    const InjectCase& c = GetParam();
    Board b;
    write_file(b / "b.ans", "old");
    RunOptions o = quillet_run_options(b.d.path, kLimitMs);
    std::string inject = std::string("inject=write:signal=") + c.name + ":when=1";
    RunResult r = run_program({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e", inject,
                               QUILLET_BIN},
                              o);
    if (r.status == 127 || r.err.find("strace:") != std::string::npos) {
        GTEST_SKIP() << "strace cannot run here: " << r.err;
    }
    EXPECT_EQ(r.status, 128 + c.sig) << r.err;
    EXPECT_EQ(read_file(b / "b.ans"), "old");
    EXPECT_EQ(list_dir(b.d.path), (std::vector<std::string>{"QUILLET.CFG", "b.ans", "tags.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Injected, QuilletSignals,
                         ::testing::Values(InjectCase{SIGTERM, "SIGTERM"}, InjectCase{SIGHUP, "SIGHUP"},
                                           InjectCase{SIGINT, "SIGINT"}, InjectCase{SIGQUIT, "SIGQUIT"}),
                         [](const ::testing::TestParamInfo<InjectCase>& i) { return std::string(i.param.name); });

TEST(QuilletFiles, FileSizeLimitLeavesNoTemporaryFileAndTheOldBulletin) {
    Board b;
    write_file(b / "b.ans", "old");
    // A bulletin is longer than this: the write fails, and the run says so
    // instead of being ended by SIGXFSZ.
    // Without faketime, which cannot start under the limit; the clock does
    // not matter here.
    RunOptions o = quillet_run_options(b.d.path, kLimitMs);
    RunResult r = run_program({"prlimit", "--fsize=300", QUILLET_BIN}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, failure_text(kWriteError, "b.ans", "File too large"));
    EXPECT_EQ(read_file(b / "b.ans"), "old");
    EXPECT_EQ(list_dir(b.d.path), (std::vector<std::string>{"QUILLET.CFG", "b.ans", "tags.txt"}));
}

// Whole or nothing: each way a bulletin is written, under each way a write
// can be cut short, leaves the old bulletin or a complete new one, never a
// mix. The old text is longer than the new, so a write that is cut short
// shows.
enum class Way { HardLink, UnwritableDirectory, Rename };
enum class Fault { SizeLimit, FullDisk, KillAtCut, KillAtWrite };

struct WholeCase {
    const char* name;
    Way way;
    Fault fault;
    bool new_text;   // what the bulletin must hold afterwards: new, or still the old
};
void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

// A small file system of the test's own, mounted over a directory and full.
struct FullDisk {
    std::string dir;
    bool mounted = false;
    explicit FullDisk(const std::string& at) : dir(at) {
        mkdir(dir.c_str(), 0755);
        mounted = run_program({"mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", dir}).status == 0;
    }
    // Takes every free block, once the board is laid out.
    void fill() const {
        std::ofstream out(dir + "/filler", std::ios::binary);
        std::string block(4096, 'f');
        for (int i = 0; i < 64 && out.write(block.data(), block.size()); ++i) out.flush();
    }
    ~FullDisk() {
        if (mounted) run_program({"umount", dir});
    }
};

class QuilletWholeOrNothing : public ::testing::TestWithParam<WholeCase> {};

TEST_P(QuilletWholeOrNothing, LeavesTheOldBulletinOrAWholeNewOne) {
    const WholeCase& c = GetParam();
    bool root = geteuid() == 0;
    std::vector<std::string> prefix;
    // Only someone other than root is kept out of a directory by its mode.
    if (c.way == Way::UnwritableDirectory && root) {
        if (!nobody_can_run_quillet()) GTEST_SKIP() << "nobody cannot reach " << QUILLET_BIN;
        prefix = kAsNobody;
    }
    ScratchDir outer;
    chmod(outer.path.c_str(), 0755);
    std::string board = outer / "board";
    std::unique_ptr<FullDisk> disk;
    if (c.fault == Fault::FullDisk) {
        if (!root) GTEST_SKIP() << "needs root to mount a file system";
        disk = std::make_unique<FullDisk>(board);
        if (!disk->mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    } else {
        ASSERT_EQ(mkdir(board.c_str(), 0755), 0);
    }
    auto at = [&](const std::string& name) { return board + "/" + name; };
    write_file(at("QUILLET.CFG"), settings_text("b.ans", "b.txt", "tags.txt"));
    write_file(at("tags.txt"), "tag\r\n");
    const std::string old = dos(std::string(3000, 'o') + "\n");
    write_file(at("b.ans"), old);
    ASSERT_EQ(chmod(at("b.ans").c_str(), 0666), 0);
    if (c.way == Way::HardLink) {
        ASSERT_EQ(link(at("b.ans").c_str(), at("b.ans.link").c_str()), 0);
    }
    if (c.way == Way::UnwritableDirectory) {
        ASSERT_EQ(chmod(board.c_str(), 0555), 0);
    }
    if (disk) disk->fill();

    switch (c.fault) {
    case Fault::SizeLimit: prefix.insert(prefix.end(), {"prlimit", "--fsize=40"}); break;
    case Fault::FullDisk: break;
    case Fault::KillAtCut:
    case Fault::KillAtWrite: {
        const char* calls = c.fault == Fault::KillAtCut ? "ftruncate" : "write,pwrite64";
        prefix.insert(prefix.end(), {"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                     std::string("trace=") + calls, "-e",
                                     std::string("inject=") + calls + ":signal=SIGTERM:when=1"});
        break;
    }
    }
    prefix.push_back(QUILLET_BIN);
    RunResult r = run_program(prefix, quillet_run_options(board, kLimitMs));
    if (r.err.find("strace:") != std::string::npos || r.status == 127) GTEST_SKIP() << "cannot run: " << r.err;
    chmod(board.c_str(), 0755);

    std::string now = read_file(at("b.ans"));
    bool whole_new = false;
    for (int style = 0; style < 9; ++style) whole_new = whole_new || now == expected_ansi(style, "tag", true);
    if (c.new_text) {
        EXPECT_TRUE(whole_new) << "the bulletin is not a whole new one (" << now.size() << " bytes): " << r.err;
    } else {
        EXPECT_EQ(now, old) << r.err;
    }
    // A write that fails, rather than a run that is killed, says so.
    bool killed = c.fault == Fault::KillAtCut || c.fault == Fault::KillAtWrite;
    if (!c.new_text && !killed) {
        EXPECT_EQ(r.err.rfind(kWriteError, 0), 0u) << r.err;
        EXPECT_EQ(r.status, 0);
    }
    if (c.way == Way::HardLink) {
        EXPECT_EQ(read_file(at("b.ans.link")), now);
    }
    for (const std::string& name : list_dir(board)) EXPECT_EQ(name.rfind(".quillet-", 0), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndFaults, QuilletWholeOrNothing,
    ::testing::Values(WholeCase{"HardLinkUnderASizeLimit", Way::HardLink, Fault::SizeLimit, false},
                      WholeCase{"HardLinkOnAFullDisk", Way::HardLink, Fault::FullDisk, true},
                      WholeCase{"HardLinkKilledAtTheCut", Way::HardLink, Fault::KillAtCut, true},
                      WholeCase{"HardLinkKilledAtTheWrite", Way::HardLink, Fault::KillAtWrite, true},
                      WholeCase{"UnwritableDirectoryUnderASizeLimit", Way::UnwritableDirectory, Fault::SizeLimit, false},
                      WholeCase{"UnwritableDirectoryOnAFullDisk", Way::UnwritableDirectory, Fault::FullDisk, true},
                      WholeCase{"UnwritableDirectoryKilledAtTheCut", Way::UnwritableDirectory, Fault::KillAtCut, true},
                      WholeCase{"RenameUnderASizeLimit", Way::Rename, Fault::SizeLimit, false},
                      WholeCase{"RenameOnAFullDisk", Way::Rename, Fault::FullDisk, false},
                      WholeCase{"RenameKilledAtTheWrite", Way::Rename, Fault::KillAtWrite, false}),
    [](const ::testing::TestParamInfo<WholeCase>& i) { return std::string(i.param.name); });

}  // namespace
