// The bulletin generator run for real: settings and tag line files in a scratch
// directory, the clock frozen from outside, both bulletins compared byte for
// byte.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/e2e/support/bulletins.h"
#include "tests/e2e/support/process.h"

namespace {

const std::string kNine =
    "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine\r\n";

// Spells one plain bulletin out byte by byte for the tag "Hi" at a second that draws frame style
// 0. It then checks the same file against expected_plain and the ANSI file against expected_ansi,
// so a fault in those helpers cannot hide a fault in the program.
TEST(QuilletRun, WritesBothBulletinsExactly) {
    // A frame bulletin spelled out in full once, so the helpers above are
    // themselves checked against the real thing.
    ScratchDir d;
    // The three paths are the ANSI bulletin, the plain bulletin and the tag line file. No fourth
    // argument is given, so the clear-screen line keeps settings_text's default.
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt"));
    write_file(d / "tags.txt", "Hi\r\n");
    // A normal successful run prints nothing on either stream; only the two files carry output.
    RunResult r = quillet_at(d.path, "2026-01-01 00:00:46");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The top border is one opening byte, 76 fill bytes and one closing byte, 78 bytes in all, the
    // same width as the side and tag rows below it.
    std::string frame_top = "\xDA" + std::string(76 * 1, '\xC4') + "\xBF";
    std::string side = "\xB3" + std::string(76, ' ') + "\xB3";
    // "Hi" is 2 characters centred in 76 columns: (76 - 2) / 2 = 37 spaces on each side, and 37 +
    // 2 + 37 = 76.
    std::string tag = "\xB3" + std::string(37, ' ') + "Hi" + std::string(37, ' ') + "\xB3";
    std::string bottom = "\xC0" + std::string(76, '\xC4') + "\xD9";
    // Every line ends in CR LF, and each frame row is indented by one space.
    std::string plain = "\r\n Quillet version 1.21, 'The Rar Ozod Odavuvara'\r\n"
                        "          Sysop: Ada Quill\r\n\r\n\r\n The Inkwell BBS\r\n\r\n " +
                        frame_top + "\r\n " + side + "\r\n " + tag + "\r\n " + side + "\r\n " + bottom +
                        "\r\n\r\n Call again!\r\n\r\n";
    EXPECT_EQ(read_file(d / "b.txt"), plain);
    // The same file must also match the helper's output, which ties expected_plain to the
    // hand-built text above.
    EXPECT_EQ(read_file(d / "b.txt"), expected_plain(0, "Hi"));
    // true: with the default clear setting the ANSI bulletin is expected to begin with a screen
    // clear.
    EXPECT_EQ(read_file(d / "b.ans"), expected_ansi(0, "Hi", true));
}

// With nine one-piece lines the style index is the line number minus one; the
// clock times were chosen so that each style comes up once.
struct Draw {
    // The frozen clock second handed to quillet_at.
    const char* when;
    // The expected frame style, also used as the index into words for the expected tag.
    int style;
};
// Lets gtest name each case by its time and style in test output.
void PrintTo(const Draw& c, std::ostream* os) { *os << c.when << " style " << c.style; }
class QuilletDraws : public ::testing::TestWithParam<Draw> {};

// The settings pass "no" for clearing, so the ANSI file is expected without a screen clear (false
// below). Both files must show words[style] framed in style number style.
TEST_P(QuilletDraws, LineAndFrameFollowTheClock) {
    const Draw& c = GetParam();
    // Same order as kNine, so words[i] is the piece drawn for style i.
    const char* words[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt", "no"));
    write_file(d / "tags.txt", kNine);
    RunResult r = quillet_at(d.path, c.when);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "b.txt"), expected_plain(c.style, words[c.style]));
    EXPECT_EQ(read_file(d / "b.ans"), expected_ansi(c.style, words[c.style], false));
}

// The first nine seconds bring up styles 0 to 8, one each; the tenth repeats style 0 for a second
// whose low bits are all zero.
INSTANTIATE_TEST_SUITE_P(Clock, QuilletDraws,
                         ::testing::Values(Draw{"2026-01-01 00:00:46", 0}, Draw{"2026-01-01 00:00:56", 1},
                                           Draw{"2026-01-01 00:01:07", 2}, Draw{"2026-01-01 00:01:17", 3},
                                           Draw{"2026-01-01 00:00:00", 4}, Draw{"2026-01-01 00:00:04", 5},
                                           Draw{"2026-01-01 00:00:14", 6}, Draw{"2026-01-01 00:00:25", 7},
                                           Draw{"2026-01-01 00:00:35", 8},
                                           // Low 16 bits of the time are 0: the first draw is 0.
                                           Draw{"2026-01-01 05:02:56", 0}));

// One tag line file's raw contents and the text expected inside the frame when its first piece is
// drawn.
struct TagCase {
    const char* name;
    // Written to tags.txt byte for byte, with no line-end conversion.
    std::string file;
    // The text expected inside the frame; an empty string means an empty frame row.
    std::string shown;
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }
class QuilletTagFiles : public ::testing::TestWithParam<TagCase> {};

// Every case runs at the same second, so each row shows what the program takes as the first piece
// of that file.
TEST_P(QuilletTagFiles, ShowsTheRightPiece) {
    const TagCase& c = GetParam();
    ScratchDir d;
    // Trailing spaces follow the tag line file name on its settings line. The run must still open
    // tags.txt, so the spaces must not become part of the path.
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt   "));
    write_file(d / "tags.txt", c.file);
    // Low 16 bits 0: the first piece is drawn, frame style 0.
    RunResult r = quillet_at(d.path, "2026-01-01 05:02:56");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(d / "b.txt"), expected_plain(0, c.shown));
}

// Cases and outcomes. An empty file gives an empty tag. A last line with no line end is still
// read. An empty first line wins over a later one. A leading Ctrl-Z byte ends the text at once.
// Percent signs come out as written. A 200-character line is cut to 76. Bare CRs are dropped. A
// NUL ends the piece at "ab". High and control bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Files, QuilletTagFiles,
    ::testing::Values(TagCase{"Empty", "", ""}, TagCase{"NoFinalNewline", "last line", "last line"},
                      TagCase{"EmptyFirstLine", "\r\nsecond\r\n", ""},
                      TagCase{"CtrlZOnly", "\x1a" "after\r\n", ""},
                      TagCase{"PercentSigns", "100% %s %d\r\n", "100% %s %d"},
                      TagCase{"LongLineShowsFirst76", std::string(200, 'x') + "\r\n", std::string(76, 'x')},
                      TagCase{"CarriageReturnsDropped", "a\rb\r\r\n", "ab"},
                      TagCase{"NulBytes", std::string("ab\0cd\r\n", 7), "ab"},
                      TagCase{"BinaryJunk", std::string("\xff\xfe\x01\x02\x7f\r\n"),
                              std::string("\xff\xfe\x01\x02\x7f")}),
    [](const ::testing::TestParamInfo<TagCase>& i) { return std::string(i.param.name); });

// With 40000 one-line pieces, the drawn piece number can go past 32767. The expected piece, 37224,
// is over that bound, so an index kept in a signed 16-bit range would not reach it.
TEST(QuilletRun, LargeTagFilesReachPiecesBeyond32767) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt"));
    std::string tags;
    // Pieces are numbered from 1, so piece N reads "line N".
    for (int i = 1; i <= 40000; ++i) tags += "line " + std::to_string(i) + "\r\n";
    write_file(d / "tags.txt", tags);
    // Worked out by hand from the generator for this second.
    RunResult r = quillet_at(d.path, "2026-01-01 00:00:00");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "b.txt"), expected_plain(4, "line 37224"));
}

// Clearing happens only for YES in any case, and trailing spaces or tabs are ignored ("yEs \t"
// clears). A leading space, a prefix such as "Y", extra letters or an empty value all leave it
// off.
TEST(QuilletRun, ClearScreenOnlyForYes) {
    const struct {
        const char* value;
        bool clear;
    } cases[] = {{"YES", true}, {"yes", true}, {"yEs \t", true}, {" YES", false},
                 {"NO", false}, {"Y", false},   {"", false},       {"YESS", false}};
    for (const auto& c : cases) {
        ScratchDir d;
        write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt", c.value));
        write_file(d / "tags.txt", "tag\r\n");
        ASSERT_EQ(quillet_at(d.path, "2026-01-01 05:02:56").status, 0);
        EXPECT_EQ(read_file(d / "b.ans"), expected_ansi(0, "tag", c.clear)) << "[" << c.value << "]";
    }
}

// The working directory has no QUILLET.CFG, so the settings must come from the directory in
// QUILLET. Absolute paths in those settings put the output under d, whatever the working directory
// is.
TEST(QuilletRun, SettingsFromQuilletDirectoryWhenNoneHere) {
    ScratchDir d;
    ::mkdir((d / "cfg").c_str(), 0755);
    ::mkdir((d / "work").c_str(), 0755);
    write_file(d / "cfg/QUILLET.CFG", settings_text(d / "b.ans", d / "b.txt", d / "tags.txt"));
    write_file(d / "tags.txt", "from env\r\n");
    // The third argument adds environment variables for the child.
    RunResult r = quillet_at(d / "work", "2026-01-01 05:02:56", {"QUILLET=" + (d / "cfg")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(read_file(d / "b.txt"), expected_plain(0, "from env"));

    // A file in the current directory wins over the one QUILLET names.
    write_file(d / "work/QUILLET.CFG", settings_text(d / "c.ans", d / "c.txt", d / "tags.txt"));
    r = quillet_at(d / "work", "2026-01-01 05:02:56", {"QUILLET=" + (d / "cfg")});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(file_exists(d / "c.txt"));
}

// Each failure: the message line as it always was, with its bell, then a
// line with the file (or settings line) and the reason; exit status 0 for a
// plain run and 1 with --exit-status, the same files written either way.
struct Failure {
    const char* name;
    std::string settings;       // empty: no settings file at all
    // Whether tags.txt is created with one line, "tag".
    bool make_tags;
    // The first line of stderr, before the bell.
    std::string message;
    const char* where;          // named on the second line; {D} is the scratch directory
    // The reason after the place; {D} is expanded here too.
    const char* reason;
    // Whether b.ans must exist after the run. When it does, it must hold the full style-0 bulletin
    // with a screen clear.
    bool ansi_written;
    bool as_nobody = false;     // permissions must bite, also when the tests run as root
    const char* unreadable = nullptr;  // a file made unreadable
};
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
class QuilletFailures : public ::testing::TestWithParam<Failure> {};

// Runs the program as uid and gid 65534 with no extra groups, so a root test run still meets file
// permission checks.
const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

std::string expand_dir(std::string s, const std::string& dir) {
    for (size_t at; (at = s.find("{D}")) != std::string::npos;) s.replace(at, 3, dir);
    return s;
}

TEST_P(QuilletFailures, ReportWithBellThenFileAndReason) {
    const Failure& c = GetParam();
    std::vector<std::string> prefix;
    // Only root needs the prefix; any other user already meets the permission checks.
    if (c.as_nobody && ::geteuid() == 0) {
        prefix = kAsNobody;
        std::vector<std::string> probe = prefix;
        // Probes with test -x as that user and skips the case if the user cannot reach the binary.
        for (const char* a : {"test", "-x", QUILLET_BIN}) probe.push_back(a);
        if (run_program(probe).status != 0) GTEST_SKIP() << "nobody cannot reach " << QUILLET_BIN;
    }
    ScratchDir d;
    // 0755 lets the other user enter and read the scratch directory, so the failure comes from the
    // one file or subdirectory a case sets up.
    ASSERT_EQ(::chmod(d.path.c_str(), 0755), 0);
    ::mkdir((d / "adir").c_str(), 0755);
    ::mkdir((d / "ro").c_str(), 0555);
    // An empty settings string means no settings file at all (the NoSettings case).
    if (!c.settings.empty()) write_file(d / "QUILLET.CFG", c.settings);
    if (c.make_tags) write_file(d / "tags.txt", "tag\r\n");
    if (c.unreadable != nullptr) {
        // Mode 0 makes the file unreadable. Together with as_nobody, the open fails with
        // Permission denied even when the tests run as root.
        ASSERT_EQ(::chmod((d / c.unreadable).c_str(), 0), 0);
    }
    // failure_text builds the expected stderr from the message line, the place and the reason.
    const std::string err = failure_text(c.message, expand_dir(c.where, d.path), expand_dir(c.reason, d.path));
    // Both runs share one scratch directory, so the second run also sees what the first left.
    // Status is 0 for the plain run and 1 with --exit-status; output, stderr and files must not
    // differ.
    for (const auto& [args, status] : {std::pair<std::vector<std::string>, int>{{}, 0}, {{"--exit-status"}, 1}}) {
        SCOPED_TRACE(args.empty() ? "plain run" : "--exit-status");
        RunResult r = quillet_under(prefix, d.path, "2026-01-01 05:02:56", {}, 60000, args);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(file_exists(d / "b.ans"), c.ansi_written);
        if (c.ansi_written) {
            EXPECT_EQ(read_file(d / "b.ans"), expected_ansi(0, "tag", true));
        }
        // No case gets as far as writing b.txt: either the failure comes first, or the plain
        // bulletin is named elsewhere.
        EXPECT_FALSE(file_exists(d / "b.txt"));
    }
}

const char* const kNoFile = "No such file or directory";

INSTANTIATE_TEST_SUITE_P(
    Paths, QuilletFailures,
    ::testing::Values(
        Failure{"NoSettings", "", true, "Error reading the config file.", "QUILLET.CFG", kNoFile, false},
        Failure{"UnreadableSettings", settings_text("b.ans", "b.txt", "tags.txt"), true,
                "Error reading the config file.", "QUILLET.CFG", "Permission denied", false, true, "QUILLET.CFG"},
        Failure{"NoTagFile", settings_text("b.ans", "b.txt", "missing.txt"), false,
                "Cannot open the tag line file.", "missing.txt", kNoFile, false},
        Failure{"UnreadableTagFile", settings_text("b.ans", "b.txt", "tags.txt"), true,
                "Cannot open the tag line file.", "tags.txt", "Permission denied", false, true, "tags.txt"},
        Failure{"TagPathIsDirectory", settings_text("b.ans", "b.txt", "adir"), true,
                "Cannot open the tag line file.", "adir", "Is a directory", false},
        Failure{"TagPathIsDevice", settings_text("b.ans", "b.txt", "/dev/zero"), true,
                "Cannot open the tag line file.", "/dev/zero", "not a plain file (a pipe or a device)", false},
        Failure{"EmptyTagPath", settings_text("b.ans", "b.txt", ""), true, "Cannot open the tag line file.",
                "{D}/QUILLET.CFG line 6", "no tag line file is named", false},
        Failure{"FewerThanSevenLines", dos("Ada\nhead\nfoot\n"), true, "Cannot open the tag line file.",
                "{D}/QUILLET.CFG line 6", "no tag line file is named", false},
        Failure{"EmptyAnsiPath", settings_text("", "b.txt", "tags.txt"), true, "Error writing the output file.",
                "{D}/QUILLET.CFG line 4", "no bulletin file is named", false},
        Failure{"AnsiInMissingDirectory", settings_text("nodir/b.ans", "b.txt", "tags.txt"), true,
                "Error writing the output file.", "nodir/b.ans", kNoFile, false},
        Failure{"AnsiInReadOnlyDirectory", settings_text("ro/b.ans", "b.txt", "tags.txt"), true,
                "Error writing the output file.", "ro/b.ans", "Permission denied", false, true},
        Failure{"AnsiIsDirectory", settings_text("adir", "b.txt", "tags.txt"), true,
                "Error writing the output file.", "adir", "Is a directory", false},
        Failure{"AnsiIsTheSettingsFile", settings_text("QUILLET.CFG", "b.txt", "tags.txt"), true,
                "Error writing the output file.", "QUILLET.CFG",
                "is the settings file {D}/QUILLET.CFG, which a bulletin never replaces", false},
        Failure{"PlainIsTheTagLineFile", settings_text("b.ans", "tags.txt", "tags.txt"), true,
                "Error writing the output file.", "tags.txt",
                "is the tag line file tags.txt, which a bulletin never replaces", true},
        Failure{"PlainInMissingDirectory", settings_text("b.ans", "nodir/b.txt", "tags.txt"), true,
                "Error writing the output file.", "nodir/b.txt", kNoFile, true},
        Failure{"AnsiWriteFails", settings_text("/dev/full", "b.txt", "tags.txt"), true,
                "Error writing the output file.", "/dev/full", "No space left on device", false},
        Failure{"PlainWriteFails", settings_text("b.ans", "/dev/full", "tags.txt"), true,
                "Error writing the output file.", "/dev/full", "No space left on device", true}),
    [](const ::testing::TestParamInfo<Failure>& i) { return std::string(i.param.name); });

// Four nested directories with long names push the working directory path far past the width of a
// settings line.
TEST(QuilletRun, LongPathsWork) {
    ScratchDir d;
    std::string deep = d.path;
    for (int i = 0; i < 4; ++i) {
        deep += "/a-directory-name-of-some-length-" + std::to_string(i);
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    // 12 is the length of "/QUILLET.CFG". The assertion guarantees that the full settings path is
    // longer than 65 characters.
    ASSERT_GT(deep.size() + 12, 65u);
    // The settings keep paths short (a line holds 80 characters); the
    // directories they are found and written in are long.
    write_file(deep + "/QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt"));
    write_file(deep + "/tags.txt", "deep\r\n");
    RunResult r = quillet_at(deep, "2026-01-01 05:02:56");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(deep + "/b.txt"), expected_plain(0, "deep"));
}

// A directory called QUILLET.CFG in the working directory is not taken as settings. The run falls
// back to the QUILLET directory and succeeds.
TEST(QuilletRun, DirectoryNamedLikeTheSettingsIsPassedOver) {
    ScratchDir d;
    ::mkdir((d / "work").c_str(), 0755);
    ::mkdir((d / "work/QUILLET.CFG").c_str(), 0755);
    ::mkdir((d / "cfg").c_str(), 0755);
    write_file(d / "cfg/QUILLET.CFG", settings_text(d / "b.ans", d / "b.txt", d / "tags.txt"));
    write_file(d / "tags.txt", "tag\r\n");
    RunResult r = quillet_at(d / "work", "2026-01-01 05:02:56", {"QUILLET=" + (d / "cfg")});
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(file_exists(d / "b.txt"));
}

// The first line holds 100 characters. The bulletin must show only the first 80, and the leftover
// 20 must not be read as the next settings line, so the header still follows.
TEST(QuilletRun, LongSettingsLinesDoNotShiftTheOthers) {
    ScratchDir d;
    std::string name(100, 'N');
    write_file(d / "QUILLET.CFG",
               dos(name + "\nThe Inkwell BBS\nCall again!\nb.ans\nb.txt\ntags.txt\nNO\n"));
    write_file(d / "tags.txt", "tag\r\n");
    RunResult r = quillet_at(d.path, "2026-01-01 05:02:56");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string plain = read_file(d / "b.txt");
    EXPECT_NE(plain.find("Sysop: " + std::string(80, 'N') + "\r\n\r\n\r\n The Inkwell BBS\r\n"),
              std::string::npos);
    // 81 Ns in a row would mean the cut to 80 did not happen.
    EXPECT_EQ(plain.find(std::string(81, 'N')), std::string::npos);
}

// The first settings line is cut to 80 characters. The NUL line and the high-byte line must not
// break the run. The three-megabyte tag is cut to 76 and framed in style 0.
TEST(QuilletRun, HugeLinesAndJunkInBothFilesAreHandled) {
    ScratchDir d;
    // A settings file with a megabyte line, NUL bytes and high bytes.
    write_file(d / "QUILLET.CFG", std::string(1 << 20, 'S') + "\r\n" + std::string("he\0ad", 5) +
                                      "\r\n\xFF\xFE\x01\r\nb.ans\r\nb.txt\r\ntags.txt\r\nno");
    // A tag line file whose only line is three megabytes long.
    write_file(d / "tags.txt", std::string(3 << 20, 'T'));
    RunResult r = quillet_at(d.path, "2026-01-01 05:02:56");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string plain = read_file(d / "b.txt");
    EXPECT_NE(plain.find("Sysop: " + std::string(80, 'S') + "\r\n"), std::string::npos);
    EXPECT_NE(plain.find(centred(kFrames[0], std::string(76, 'T'))), std::string::npos);
    // The high-byte settings line comes out unchanged, with one leading space.
    EXPECT_NE(plain.find(" \xFF\xFE\x01\r\n"), std::string::npos);
}

// The ANSI path is a named pipe. The bulletin must go through the pipe as it stands, and the pipe
// must not be replaced by a file.
TEST(QuilletRun, PipeAsBulletinIsWrittenInPlace) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("pipe", "b.txt", "tags.txt"));
    write_file(d / "tags.txt", "tag\r\n");
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    // The reader is there before quillet starts: a pipe that nobody reads
    // gets the write error at once. The bulletin fits in the pipe's buffer.
    int fd = ::open((d / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    RunResult r = quillet_at(d.path, "2026-01-01 05:02:56");
    std::string received;
    char buf[4096];
    // Reads until read returns 0 (the writer has closed) or -1 (with O_NONBLOCK, no data waiting).
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, static_cast<size_t>(n));
    ::close(fd);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(received, expected_ansi(0, "tag", true));
    struct stat st {};
    ASSERT_EQ(::lstat((d / "pipe").c_str(), &st), 0);
    // The name is still a FIFO after the run.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Both bulletins share one path. The plain one is written second, so it is what the file holds at
// the end.
TEST(QuilletRun, SamePathForBothEndsWithThePlainBulletin) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("same", "same", "tags.txt"));
    write_file(d / "tags.txt", "tag\r\n");
    ASSERT_EQ(quillet_at(d.path, "2026-01-01 05:02:56").status, 0);
    EXPECT_EQ(read_file(d / "same"), expected_plain(0, "tag"));
}

// Replacement follows a symbolic link to its target, keeps the target's mode, and writes through a
// name that has a second hard link.
TEST(QuilletReplace, LinksPermissionsAndFailedRuns) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("link.ans", "hard.txt", "tags.txt"));
    write_file(d / "tags.txt", "tag\r\n");
    // The ANSI name is a symbolic link: its target gets the bulletin.
    write_file(d / "real.ans", "old");
    ASSERT_EQ(::chmod((d / "real.ans").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real.ans", (d / "link.ans").c_str()), 0);
    // The plain name has a second hard link: both names see the new text.
    write_file(d / "hard.txt", "old");
    ASSERT_EQ(::link((d / "hard.txt").c_str(), (d / "other.txt").c_str()), 0);

    ASSERT_EQ(quillet_at(d.path, "2026-01-01 05:02:56").status, 0);
    struct stat st {};
    ASSERT_EQ(::lstat((d / "link.ans").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(d / "real.ans"), expected_ansi(0, "tag", true));
    ASSERT_EQ(::stat((d / "real.ans").c_str(), &st), 0);
    // 0640 is the mode set before the run, so the mode survives the rewrite.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The second hard link sees the new plain text, so the inode was written in place and not
    // swapped for a new one.
    EXPECT_EQ(read_file(d / "other.txt"), expected_plain(0, "tag"));

    // A run that fails while writing leaves the previous bulletin whole.
    write_file(d / "QUILLET.CFG", settings_text("link.ans", "/dev/full", "tags.txt"));
    write_file(d / "tags.txt", "changed\r\n");
    RunResult r = quillet_at(d.path, "2026-01-01 05:02:56");
    EXPECT_EQ(r.err, failure_text("Error writing the output file.", "/dev/full", "No space left on device"));
    EXPECT_EQ(read_file(d / "real.ans"), expected_ansi(0, "changed", true));
    std::string before = read_file(d / "real.ans");
    // This time the ANSI path is in a missing directory. That write fails and real.ans keeps the
    // text read just before.
    write_file(d / "QUILLET.CFG", settings_text("nodir/x", "b.txt", "tags.txt"));
    quillet_at(d.path, "2026-01-01 05:02:56");
    EXPECT_EQ(read_file(d / "real.ans"), before);
}

// A thread rereads b.txt in a loop while 60 more runs rewrite it. Every read must be a whole
// bulletin, never a truncated or empty file.
TEST(QuilletReplace, ReaderNeverSeesAPartialBulletin) {
    ScratchDir d;
    write_file(d / "QUILLET.CFG", settings_text("b.ans", "b.txt", "tags.txt"));
    std::string tags;
    for (int i = 0; i < 50; ++i) tags += "tag line number " + std::to_string(i) + "\r\n";
    write_file(d / "tags.txt", tags);
    ASSERT_EQ(quillet_at(d.path, "2026-01-01 05:02:56").status, 0);

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        while (!done) {
            std::string text = read_file(d / "b.txt");
            ++reads;
            const std::string tail = " Call again!\r\n\r\n";
            // A read counts as whole when it is over 100 bytes, starts with the "\r\n Quillet"
            // header and ends with the footer tail.
            bool whole = text.size() > 100 && text.rfind("\r\n Quillet", 0) == 0 &&
                         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
            if (!whole) ++bad;
        }
    });
    RunOptions o;
    o.cwd = d.path;
    // With QUILLET unset, only the settings in the working directory are used.
    o.unset_env.push_back("QUILLET");
    for (int i = 0; i < 60; ++i) run_program({QUILLET_BIN}, o);
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    // The message reports how many reads were checked, which shows whether the reader actually
    // overlapped the runs.
    EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
}

}  // namespace
