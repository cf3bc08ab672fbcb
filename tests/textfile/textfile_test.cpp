// DOS text files: bounded piece reads, the fast piece counter checked against
// plain piece reads, capped line reads, and the replacing writer: links,
// owners, devices, signals and left-over temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "textfile/textfile.h"
#include "textfile/textscan.h"
#include "tests/support/scratch.h"

namespace {

using TempDir = ScratchDir;

// The user that tests drop to when they need someone other than root.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs fn in a child process, as the given user when one is given, and
// returns its exit status (fn's result: 0 for true), or 128 + the signal
// that ended it. A child that still runs after five seconds is ended: a
// test of something that must not wait cannot hang.
int in_child(const std::function<bool()>& fn, uid_t uid = static_cast<uid_t>(-1),
             gid_t gid = static_cast<gid_t>(-1)) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        if (uid != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)) {
            _exit(100);
        }
        _exit(fn() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool write_text(const std::string& path, const char* text) {
    TextWriter w;
    if (!text_open_write(&w, path.c_str())) return false;
    text_write(&w, text);
    return text_close_write(&w);
}

const auto& slurp = read_file;

std::vector<std::string> read_all_pieces(const std::string& path, size_t max) {
    TextReader* r = new TextReader;
    std::vector<std::string> pieces;
    EXPECT_TRUE(text_open_read(r, path.c_str()));
    std::vector<char> buf(max + 1, '#');
    while (text_read_piece(r, buf.data(), max) > 0) pieces.emplace_back(buf.data());
    text_close(r);
    delete r;
    return pieces;
}

struct PieceCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class TextPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(TextPieces, ReadsPiecesAsDosTextMode) {
    TempDir d;
    std::string p = d.file("t", GetParam().bytes);
    EXPECT_EQ(read_all_pieces(p, 79), GetParam().pieces);
}

// The counter and the skip find the same pieces as the reads.
TEST_P(TextPieces, CountAndSkipAgreeWithTheReads) {
    const std::vector<std::string>& pieces = GetParam().pieces;
    TempDir d;
    std::string p = d.file("t", GetParam().bytes);
    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    EXPECT_EQ(text_count_pieces(r, 79), pieces.size());
    text_close(r);
    if (!pieces.empty()) {
        ASSERT_TRUE(text_open_read(r, p.c_str()));
        EXPECT_EQ(text_skip_pieces(r, 79, pieces.size() - 1), pieces.size() - 1);
        char buf[80];
        ASSERT_GT(text_read_piece(r, buf, 79), 0u);
        EXPECT_EQ(buf, pieces.back());
        text_close(r);
    }
    delete r;
}

const std::string k78(78, 'a'), k79(79, 'b');

// More whole lines than one read into the buffer holds (1700 x 79 bytes is
// past 128 KiB), and the pieces they read as, followed by `last`.
constexpr int kLinesOverABuffer = 1700;
std::string over_a_buffer() {
    std::string s;
    for (int i = 0; i < kLinesOverABuffer; ++i) s += k78 + "\n";
    return s;
}
std::vector<std::string> over_a_buffer_then(const std::string& last) {
    std::vector<std::string> pieces(kLinesOverABuffer, k78 + "\n");
    pieces.push_back(last);
    return pieces;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextPieces,
    ::testing::Values(
        PieceCase{"Empty", "", {}},
        PieceCase{"OneLine", "hello\n", {"hello\n"}},
        PieceCase{"NoFinalNewline", "a\nlast", {"a\n", "last"}},
        PieceCase{"EmptyLines", "\n\n", {"\n", "\n"}},
        PieceCase{"Exactly78", k78 + "\n", {k78 + "\n"}},
        PieceCase{"Exactly79", k79 + "\n", {k79, "\n"}},
        PieceCase{"Eighty", k79 + "c", {k79, "c"}},
        PieceCase{"CarriageReturnsDropped", "a\r\nb\rc\r\n", {"a\n", "bc\n"}},
        PieceCase{"CarriageReturnsDoNotCountTowardLength", k78 + "\r\r\n", {k78 + "\n"}},
        PieceCase{"OnlyCarriageReturns", "\r\r", {}},
        PieceCase{"CtrlZEndsTheFile", "a\n\x1a" "b\n", {"a\n"}},
        PieceCase{"CtrlZMidLine", "ab\x1a" "cd\n", {"ab"}},
        PieceCase{"CtrlZBeyondTheFirstBuffer", over_a_buffer() + "end\x1a" + "gone\n" + over_a_buffer(),
                  over_a_buffer_then("end")},
        PieceCase{"NoFinalNewlineBeyondTheFirstBuffer", over_a_buffer() + "last", over_a_buffer_then("last")}),
    [](const ::testing::TestParamInfo<PieceCase>& i) { return std::string(i.param.name); });

TEST(TextPieces, EndOfFileLeavesTheBufferAlone) {
    TempDir d;
    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, d.file("t", "x\n").c_str()));
    char buf[80] = "x\n";
    ASSERT_EQ(text_read_piece(r, buf, 79), 2u);
    std::strcpy(buf, "kept");
    EXPECT_EQ(text_read_piece(r, buf, 79), 0u);
    EXPECT_STREQ(buf, "kept");
    text_close(r);
    delete r;
}

// Random files with every awkward feature the fast counter must get right:
// lines around the piece size, CRs inside long lines, lines longer than the
// read buffer, no final newline, a Ctrl-Z.
std::string random_text(unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    int lines = 200 + static_cast<int>(rng() % 3000);
    for (int i = 0; i < lines; ++i) {
        size_t len;
        switch (rng() % 10) {
            case 0: len = 76 + rng() % 6; break;
            case 1: len = 150 + rng() % 100; break;
            case 2: len = rng() % 3 == 0 ? 70000 + rng() % 90000 : 0; break;
            default: len = rng() % 70;
        }
        for (size_t j = 0; j < len; ++j) s += rng() % 25 == 0 ? '\r' : static_cast<char>('a' + rng() % 26);
        s += rng() % 4 == 0 ? "\r\n" : "\n";
    }
    if (seed % 3 == 0) s.resize(s.size() - 1);                 // no final newline
    if (seed % 5 == 0) s.insert(s.size() / 2, 1, '\x1a');      // ends halfway
    return s;
}

// Each seed on the processor's own scanning path and on the SSE2 one.
class TextCounting : public ::testing::TestWithParam<std::tuple<unsigned, bool>> {
protected:
    void SetUp() override { scan_force_sse2(std::get<1>(GetParam())); }
    void TearDown() override { scan_force_sse2(false); }
    static unsigned seed() { return std::get<0>(GetParam()); }
};

TEST_P(TextCounting, FastCountAndSkipAgreeWithPieceReads) {
    TempDir d;
    std::string p = d.file("t", random_text(seed()));
    std::vector<std::string> pieces = read_all_pieces(p, 79);

    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    TextCheckpoints marks;
    marks.spacing = 4096;
    EXPECT_EQ(text_count_pieces(r, 79, &marks), pieces.size());
    text_close(r);

    std::mt19937 rng(seed());
    char buf[80];
    for (int k = 0; k < 40 && !pieces.empty(); ++k) {
        uint64_t skip = rng() % pieces.size();
        ASSERT_TRUE(text_open_read(r, p.c_str()));
        ASSERT_EQ(text_skip_pieces(r, 79, skip), skip);
        ASSERT_GT(text_read_piece(r, buf, 79), 0u);
        EXPECT_EQ(buf, pieces[skip]) << "piece " << skip;
        text_close(r);
    }
    // Each checkpoint is a place where reading resumes at its piece.
    for (int i = 0; i < marks.count; ++i) {
        if (marks.pieces[i] >= pieces.size()) continue;
        ASSERT_TRUE(text_open_read(r, p.c_str()));
        ASSERT_TRUE(text_seek(r, marks.offset[i]));
        ASSERT_GT(text_read_piece(r, buf, 79), 0u);
        EXPECT_EQ(buf, pieces[marks.pieces[i]]) << "checkpoint " << i;
        text_close(r);
    }
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    EXPECT_EQ(text_skip_pieces(r, 79, pieces.size() + 5), pieces.size());
    text_close(r);
    delete r;
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextCounting, ::testing::Combine(::testing::Range(1u, 16u), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<unsigned, bool>>& i) {
                             // Not the bare number: ctest would show it as
                             // the tuple, taking it for gtest's own index.
                             return std::to_string(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) ? "_sse2" : "_native");
                         });

TEST(TextLines, CappedLineKeepsEightyAndDropsTheRest) {
    TempDir d;
    std::string p = d.file("t", std::string(100, 'x') + "\r\nnext\r\n" + std::string(85, 'y'));
    TextReader* r = new TextReader;
    ASSERT_TRUE(text_open_read(r, p.c_str()));
    char buf[82];
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 81u);
    EXPECT_EQ(std::string(buf), std::string(80, 'x') + "\n");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 5u);
    EXPECT_STREQ(buf, "next\n");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 80u);
    EXPECT_EQ(std::string(buf), std::string(80, 'y'));
    std::strcpy(buf, "kept");
    EXPECT_EQ(text_read_line_capped(r, buf, 80), 0u);
    EXPECT_STREQ(buf, "kept");
    text_close(r);
    delete r;
}

TEST(TextFiles, ReadableMeansAFileThatOpens) {
    TempDir d;
    EXPECT_EQ(text_file_readable(d.file("f", "x").c_str()), 1);
    EXPECT_EQ(text_file_readable(d.path.c_str()), 0);
    EXPECT_EQ(text_file_readable((d.path + "/missing").c_str()), 0);
    EXPECT_EQ(text_file_readable(""), 0);
}

TEST(TextWriter, NewlinesBecomeCrLfAndTheFileAppearsWhole) {
    TempDir d;
    std::string p = d.path + "/out";
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_printf(&w, "%s|%d\n", "a\nb", 7);
    text_write(&w, "\n\xDB\n");
    // Nothing is visible under the target's name until the file is complete.
    EXPECT_EQ(access(p.c_str(), F_OK), -1);
    ASSERT_TRUE(text_close_write(&w));
    EXPECT_EQ(slurp(p), "a\r\nb|7\r\n\r\n\xDB\r\n");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});

    mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST(TextWriter, AbandonedWriteKeepsTheOldFile) {
    TempDir d;
    std::string p = d.file("out", "old");
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_write(&w, "new\n");
    text_abandon_write(&w);
    EXPECT_EQ(slurp(p), "old");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
}

TEST(TextWriter, LongFormattedOutputIsWrittenWhole) {
    TempDir d;
    std::string p = d.path + "/out";
    std::string big(3000, 'z');
    TextWriter w;
    ASSERT_TRUE(text_open_write(&w, p.c_str()));
    text_printf(&w, "<%s>\n", big.c_str());
    ASSERT_TRUE(text_close_write(&w));
    EXPECT_EQ(slurp(p), "<" + big + ">\r\n");
}

TEST(TextWriter, DirectoriesAndMissingDirectoriesCannotBeWritten) {
    TempDir d;
    TextWriter w;
    EXPECT_FALSE(text_open_write(&w, d.path.c_str()));
    EXPECT_FALSE(text_open_write(&w, (d.path + "/no/such").c_str()));
    EXPECT_FALSE(text_open_write(&w, ""));
}


TEST(TextWriter, LinksAreFollowedToTheirTargetsAndStay) {
    TempDir d;
    ASSERT_EQ(mkdir((d / "text").c_str(), 0755), 0);
    d.file("text/today.ans", "old");
    // Relative to the link's own directory, not to the current one.
    ASSERT_EQ(symlink("today.ans", (d / "text/bulletin.ans").c_str()), 0);
    // A link to a file not there yet creates it.
    ASSERT_EQ(symlink("fresh.ans", (d / "text/new.ans").c_str()), 0);

    ASSERT_TRUE(write_text(d / "text/bulletin.ans", "new\n"));
    ASSERT_TRUE(write_text(d / "text/new.ans", "fresh\n"));
    EXPECT_EQ(slurp(d / "text/today.ans"), "new\r\n");
    EXPECT_EQ(slurp(d / "text/fresh.ans"), "fresh\r\n");
    struct stat st {};
    ASSERT_EQ(lstat((d / "text/bulletin.ans").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(d.entries(), std::vector<std::string>{"text"});
    EXPECT_EQ(list_dir(d / "text"),
              (std::vector<std::string>{"bulletin.ans", "fresh.ans", "new.ans", "today.ans"}));
}

TEST(TextWriter, WritableDevicesAreWrittenAndNothingWaits) {
    TempDir d;
    EXPECT_TRUE(write_text("/dev/null", "gone\n"));
    // A FIFO with no reader would wait for one forever.
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(in_child([&] { return !write_text(d / "fifo", "x\n"); }), 0);
}

TEST(TextReader, OnlyRegularFilesAreRead) {
    TempDir d;
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
    // A FIFO waits for a writer, /dev/zero never ends: neither is opened.
    for (std::string p : {d / "fifo", std::string("/dev/zero"), std::string("/dev/null")}) {
        EXPECT_EQ(in_child([&] {
                      TextReader* r = new TextReader;
                      bool opened = text_open_read(r, p.c_str());
                      text_close(r);
                      delete r;
                      return !opened && text_file_readable(p.c_str()) == 0;
                  }),
                  0)
            << p;
    }
}

struct SignalCase {
    int sig;
    const char* name;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class TextWriterSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TextWriterSignals, EndTheProgramWithoutATemporaryFileLeft) {
    int sig = GetParam().sig;
    TempDir d;
    std::string p = d.file("out", "old");
    EXPECT_EXIT(
        {
            TextWriter w;
            if (!text_open_write(&w, p.c_str())) _exit(3);
            text_write(&w, "new\n");
            raise(sig);
            _exit(4);
        },
        ::testing::KilledBySignal(sig), "");
    EXPECT_EQ(slurp(p), "old");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(Signals, TextWriterSignals,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}, SignalCase{SIGQUIT, "SIGQUIT"},
                                           SignalCase{SIGXFSZ, "SIGXFSZ"}),
                         [](const ::testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

void exit_seven(int) { _exit(7); }

TEST(TextWriterSignals, HandlersAndIgnoredSignalsStayAsTheyWere) {
    TempDir d;
    std::string p = d.file("out", "old");
    // A handler of the program's own (the terminal's, say) still runs.
    EXPECT_EXIT(
        {
            signal(SIGTERM, exit_seven);
            TextWriter w;
            if (!text_open_write(&w, p.c_str())) _exit(3);
            raise(SIGTERM);
            _exit(4);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
    // An ignored signal (nohup) does not stop the write, and after it the
    // program's own dispositions are back.
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            signal(SIGTERM, exit_seven);
            TextWriter w;
            if (!text_open_write(&w, p.c_str())) _exit(3);
            text_write(&w, "new\n");
            raise(SIGHUP);
            if (!text_close_write(&w)) _exit(5);
            raise(SIGTERM);
            _exit(4);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(slurp(p), "new\r\n");
}

struct StaleCase {
    const char* name;
    bool directory;
    bool other_user;
    time_t age;
    bool removed;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

TEST(TextWriter, StaleTemporaryFilesOfOursAreRemoved) {
    const StaleCase cases[] = {
        {".quillet-aB3xyZ", false, false, 2 * 3600, true},
        {".quillet-youngX", false, false, 30 * 60, false},
        {".quillet-other1", false, true, 2 * 3600, false},
        {".quillet-sevenCh", false, false, 2 * 3600, false},
        {".quillet-dir123", true, false, 2 * 3600, false},
        {"x.quillet-abcdef", false, false, 2 * 3600, false},
        {".quillet-ab.def", false, false, 2 * 3600, false},
    };
    bool root = geteuid() == 0;
    TempDir d;
    for (const StaleCase& c : cases) {
        std::string p = d / c.name;
        if (c.directory) {
            ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
        } else {
            d.file(c.name, "left over");
        }
        if (c.other_user && root) {
            ASSERT_EQ(lchown(p.c_str(), kNobody, kNogroup), 0);
        }
        struct timespec times[2] = {{time(nullptr) - c.age, 0}, {time(nullptr) - c.age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    ASSERT_TRUE(write_text(d / "out", "new\n"));
    std::vector<std::string> left = d.entries();
    for (const StaleCase& c : cases) {
        if (c.other_user && !root) continue;
        bool gone = std::find(left.begin(), left.end(), c.name) == left.end();
        EXPECT_EQ(gone, c.removed) << ::testing::PrintToString(c);
    }
}

TEST(TextWriter, OwnerGroupAndModeAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    TempDir d;
    std::string p = d.file("out", "old");
    ASSERT_EQ(chown(p.c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(chmod(p.c_str(), 0640), 0);
    ASSERT_TRUE(write_text(p, "new\n"));
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(p), "new\r\n");
}

TEST(TextWriter, FileWhoseOwnerCannotBeKeptIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir d;
    // A directory anyone may write, holding root's file that anyone may
    // write: a replacement would belong to the writer, so it is written in
    // place instead.
    ASSERT_EQ(chmod(d.path.c_str(), 0777), 0);
    std::string p = d.file("out", "old");
    ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    EXPECT_EQ(in_child([&] { return write_text(p, "new\n"); }, kNobody, kNogroup), 0);
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(slurp(p), "new\r\n");
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
}

// Written in place (a second hard link keeps the file where it is): the
// old text is longer than the new, so the file must be cut to the new length.
TEST(TextWriter, InPlaceOverALongerFileLeavesJustTheNewText) {
    TempDir d;
    std::string p = d.file("out", std::string(500, 'o'));
    ASSERT_EQ(link(p.c_str(), (d / "other").c_str()), 0);
    ASSERT_TRUE(write_text(p, "new\n"));
    EXPECT_EQ(slurp(p), "new\r\n");
    EXPECT_EQ(slurp(d / "other"), "new\r\n");
}

// Another program saves by rename just after the writer opened the file: the
// save must land under the name, not in the file that was put aside.
struct RaceCase {
    const char* name;
    bool hard_linked;   // the old file keeps a second name, and so is written in place
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

std::string race_path;
int race_turns = 0;
void rename_theirs_over(const char* path) {
    if (race_turns++ > 0 || race_path != path) return;
    std::ofstream(race_path + ".theirs", std::ios::binary) << "theirs";
    rename((race_path + ".theirs").c_str(), path);
}

class TextWriterRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(TextWriterRace, ASaveReplacedMeanwhileStillLands) {
    TempDir d;
    std::string p = d.file("out", "old");
    if (GetParam().hard_linked) {
        ASSERT_EQ(link(p.c_str(), (d / "other").c_str()), 0);
    }
    race_path = p;
    race_turns = 0;
    text_plan_opened_hook = rename_theirs_over;
    bool ok = write_text(p, "ours\n");
    text_plan_opened_hook = nullptr;
    EXPECT_EQ(race_turns, 2) << "the hook did not run, or the file was not opened again";
    EXPECT_TRUE(ok);
    EXPECT_EQ(slurp(p), "ours\r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, TextWriterRace,
                         ::testing::Values(RaceCase{"Replaced", false}, RaceCase{"InPlace", true}),
                         [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

// An access ACL (group::---, user:nobody:r--) in the kernel's format, and a
// user attribute: both must come back on the replacement.
std::string acl_value() {
    auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(&e[0], &tag, 2);
        std::memcpy(&e[2], &perm, 2);
        std::memcpy(&e[4], &id, 4);
        return e;
    };
    constexpr uint32_t kVersion = 2, kUndefined = 0xFFFFFFFF;
    std::string v(4, '\0');
    std::memcpy(&v[0], &kVersion, 4);
    v += entry(0x01, 6, kUndefined);   // owner rw-
    v += entry(0x02, 4, kNobody);      // user:nobody r--
    v += entry(0x04, 0, kUndefined);   // group ---
    v += entry(0x10, 4, kUndefined);   // mask r--
    v += entry(0x20, 0, kUndefined);   // other ---
    return v;
}

std::string xattr_of(const std::string& path, const char* name) {
    char buf[256];
    ssize_t n = getxattr(path.c_str(), name, buf, sizeof buf);
    return n < 0 ? "(none)" : std::string(buf, static_cast<size_t>(n));
}

TEST(TextWriter, AclAndUserAttributesAreKept) {
    TempDir d;
    std::string p = d.file("out", "old");
    const std::string acl = acl_value();
    if (setxattr(p.c_str(), "user.quillet", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "user attributes are not supported here: " << std::strerror(errno);
    }
    bool have_acl = setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    struct stat before {};
    ASSERT_EQ(stat(p.c_str(), &before), 0);
    ASSERT_TRUE(write_text(p, "new\n"));
    EXPECT_EQ(slurp(p), "new\r\n");
    EXPECT_EQ(xattr_of(p, "user.quillet"), "kept");
    if (have_acl) {
        EXPECT_EQ(xattr_of(p, "system.posix_acl_access"), acl);
    }
    struct stat after {};
    ASSERT_EQ(stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(d.entries(), std::vector<std::string>{"out"});
    if (!have_acl) GTEST_SKIP() << "ACLs are not supported here; the user attribute was kept";
}

TEST(TextWriter, AttributesThatCannotBeCopiedMeanWritingInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set a trusted attribute";
    TempDir d;
    std::string p = d.file("out", "old");
    ASSERT_EQ(chmod(d.path.c_str(), 0777), 0);
    ASSERT_EQ(chmod(p.c_str(), 0666), 0);
    if (setxattr(p.c_str(), "trusted.quillet", "root's", 6, 0) != 0) GTEST_SKIP() << "no trusted attributes here";
    struct stat before {};
    ASSERT_EQ(stat(p.c_str(), &before), 0);
    // Nobody may not set a trusted attribute on a new file: the old file is
    // rewritten, so it keeps the attribute.
    EXPECT_EQ(in_child([&] { return write_text(p, "new\n"); }, kNobody, kNogroup), 0);
    struct stat after {};
    ASSERT_EQ(stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(slurp(p), "new\r\n");
    EXPECT_EQ(xattr_of(p, "trusted.quillet"), "root's");
}

// A FIFO whose reader is there but slow, with the pipe already full: the
// writer must wait for room, not give up.
TEST(TextWriter, FullPipeWaitsForItsReader) {
    TempDir d;
    std::string fifo = d / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    std::string chunk(4096, 'f');
    size_t filled = 0;
    for (ssize_t n; (n = write(filler, chunk.data(), chunk.size())) > 0;) filled += static_cast<size_t>(n);
    const std::string want = "bulletin\r\n";
    pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        _exit(write_text(fifo, "bulletin\n") ? 0 : 1);
    }
    // The reader starts late, then drains everything; the filler stays open
    // so that the pipe has a writer until the bulletin is in.
    usleep(200 * 1000);
    std::string got;
    char buf[8192];
    while (got.size() < filled + want.size()) {
        struct pollfd pfd = {reader, POLLIN, 0};
        if (poll(&pfd, 1, 5000) <= 0) break;
        ssize_t n = read(reader, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    close(filler);
    close(reader);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_GE(got.size(), filled);
    EXPECT_EQ(got.substr(filled), want);
}

}  // namespace
