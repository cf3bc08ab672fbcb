// quillet --check on board set-ups laid out in a scratch directory: its lines
// and exit status, that it writes and touches no file, and that its status
// tells truly whether a normal run then succeeds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"

namespace {

// Builds a seven-line QUILLET.CFG in which only the header, the two bulletin paths and the tag
// line path vary. The sysop name, the footer and the clear-screen value YES stay fixed, so each
// case changes just the setting it is about.
std::string settings(const std::string& header, const std::string& ansi, const std::string& ascii,
                     const std::string& tags) {
    // The lines follow the field order of Settings: sysop, header, footer, ANSI bulletin, plain
    // bulletin, tag line file, clear screen. The whole text goes through dos() before it is
    // written.
    return dos("Ada Quill\n" + header + "\nCall again!\n" + ansi + "\n" + ascii + "\n" + tags + "\nYES\n");
}
// The set-up that AllWell expects to pass with the verdict line alone. Other cases start from it
// and add one flaw.
const std::string kGood = settings("The Inkwell BBS", "b.ans", "b.txt", "tags.txt");

// Every file and directory below root with what a write or a touch changes.
using Snapshot = std::map<std::string, std::string>;
// Walks the tree depth first and keys each entry by its path relative to root. Mode, size,
// modification time and change time catch a write, a touch, a chmod or a new link even when the
// bytes stay the same. Readable regular files add their contents as well.
void snap(const std::string& root, const std::string& rel, Snapshot* out) {
    // An empty rel stands for root itself, stored under the key "".
    std::string path = rel.empty() ? root : root + "/" + rel;
    struct stat st {};
    // lstat records a symbolic link as a link and does not follow it. A dangling link is therefore
    // kept, and a link to a directory is not descended into.
    if (::lstat(path.c_str(), &st) != 0) return;
    std::ostringstream facts;
    facts << std::oct << st.st_mode << std::dec << " " << st.st_size << " " << st.st_mtim.tv_sec << "."
          << st.st_mtim.tv_nsec << " " << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec;
    // Only files with some read bit set are read. A mode-0 file, as in UnreadableTagFile, is
    // compared by its metadata alone.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0444) != 0) facts << " " << read_file(path);
    (*out)[rel] = facts.str();
    // Only real directories are listed, so the walk stops at files, pipes and links.
    if (!S_ISDIR(st.st_mode)) return;
    // ls -A lists dot files but leaves out "." and "..", which would otherwise make the walk
    // recurse forever.
    RunResult ls = run_program({"ls", "-A", path});
    std::istringstream names(ls.out);
    std::string name;
    while (std::getline(names, name)) snap(root, rel.empty() ? name : rel + "/" + name, out);
}

// One --check scenario: how the scratch directory is laid out, how quillet is started, and what
// --check must print and return.
struct CheckCase {
    const char* name;
    // Runs after the test has made work/ (mode 0777) and work/adir, so cases may rely on both
    // existing.
    std::function<void(const ScratchDir&)> lay_out;
    const char* cwd;          // below the scratch directory
    const char* quillet;      // QUILLET's value below the scratch directory; null: unset
    bool as_other_user;       // permissions must bite, also when the tests run as root
    // The expected first line of standard output, compared whole after expand.
    const char* first_line;   // {D} stands for the scratch directory
    // Only lines starting with "error: ", "warning: " or "A run " are compared, in order, so a
    // change in the order of warnings fails the test.
    std::vector<std::string> problems;  // the lines after the values
    // The status expected of --check. The normal run that follows is expected to exit 0 either
    // way.
    int status;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Replaces every {D} with dir, so "{D}/work/tags.txt" with dir "/tmp/s" becomes
// "/tmp/s/work/tags.txt".
std::string expand(std::string s, const std::string& dir) {
    for (size_t at; (at = s.find("{D}")) != std::string::npos;) s.replace(at, 3, dir);
    return s;
}

// getline drops each newline. A trailing newline adds no empty entry, a last line without one is
// still kept, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Each test gets its own fixture, so d is a fresh scratch directory for every case.
class Check : public ::testing::TestWithParam<CheckCase> {
protected:
    // Runs quillet with args in the case's directory and environment.
    RunResult quillet(const CheckCase& c, std::vector<std::string> args) {
        RunOptions o;
        o.cwd = d / c.cwd;
        if (c.quillet != nullptr) {
            // QUILLET may name a directory that does not exist; QuilletNamesNoSettings never
            // creates cfg.
            o.set_env.push_back("QUILLET=" + (d / c.quillet));
        } else {
            // QUILLET is unset so that the environment the tests run in cannot sway the lookup.
            o.unset_env.push_back("QUILLET");
        }
        std::vector<std::string> argv;
        // Only root needs to change user, because root would bypass the permission bits these
        // cases test. An ordinary user is already bound by them.
        if (c.as_other_user && ::geteuid() == 0) {
            argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        argv.push_back(QUILLET_BIN);
        argv.insert(argv.end(), args.begin(), args.end());
        return run_bounded(60, argv, o);
    }
    ScratchDir d;
};

// Lays out the case, runs --check between two snapshots of the whole scratch tree, and compares
// the report. A normal run follows, to prove the verdict true.
TEST_P(Check, ReportsTellsTheTruthAndTouchesNothing) {
    const CheckCase& c = GetParam();
    // Only root needs setpriv; other users run the case as themselves.
    if (c.as_other_user && ::geteuid() == 0 && !have_program("setpriv")) GTEST_SKIP() << "no setpriv";
    // Another user must reach the scratch directory and may write in it.
    ASSERT_EQ(::chmod(d.path.c_str(), c.as_other_user ? 0777 : 0755), 0);
    ::mkdir((d / "work").c_str(), 0777);
    ::mkdir((d / "work/adir").c_str(), 0755);
    ::chmod((d / "work").c_str(), 0777);
    // The snapshots are taken after the layout and the chmod calls above, so only what quillet
    // does can differ.
    c.lay_out(d);

    // Whole-tree snapshots: a new file, a changed modification time or a changed mode anywhere
    // fails the comparison.
    Snapshot before, after;
    snap(d.path, "", &before);
    RunResult r = quillet(c, {"--check"});
    snap(d.path, "", &after);
    EXPECT_EQ(after, before) << "--check changed the board directory";

    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // --check reports problems on standard output, even when it exits 1.
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = lines_of(r.out);
    // Stops here on empty output, before lines[0] is read.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], expand(c.first_line, d.path));
    std::vector<std::string> problems, want;
    for (const std::string& line : lines) {
        if (line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0 || line.rfind("A run ", 0) == 0) {
            problems.push_back(line);
        }
    }
    for (const std::string& p : c.problems) want.push_back(expand(p, d.path));
    EXPECT_EQ(problems, want) << r.out;

    // A run right after says the same: silent when the check passed, one
    // message when it failed.
    RunResult run = quillet(c, {});
    // Even a failing normal run exits 0 here; only standard error tells that it failed.
    EXPECT_EQ(run.status, 0);
    // Standard error must be empty exactly when --check passed, and hold a message exactly when
    // --check failed.
    EXPECT_EQ(run.err.empty(), c.status == 0) << run.err;
}

// name is relative to the scratch directory, such as "work/tags.txt".
void put(const ScratchDir& d, const std::string& name, const std::string& bytes) { write_file(d / name, bytes); }

// The first line whenever the current directory is work and its QUILLET.CFG is found there.
const char* const kHere = "Settings file:  {D}/work/QUILLET.CFG (found in the current directory)";
const char* const kGoodRun = "A run would write both bulletins.";
// The verdict when a bulletin cannot be written; kTagsFail is the verdict when the tag line file
// cannot be opened.
const char* const kWriteFails = "A run would stop with \"Error writing the output file.\"";
const char* const kTagsFail = "A run would stop with \"Cannot open the tag line file.\"";
// Appended to both UTF-8 warnings; its {D} is expanded together with the rest of the line.
const char* const kIconv = "convert it with: iconv -f UTF-8 -t CP437//TRANSLIT {D}/work/tags.txt > {D}/work/tags.txt.cp437";

// Each case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    SetUps, Check,
    ::testing::Values(
        CheckCase{"AllWell",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\ntwo\r\n");
                  },
                  "work", nullptr, false, kHere, {kGoodRun}, 0},
        CheckCase{"FromQuilletPathsFromCurrentDir",
                  [](const ScratchDir& d) {
                      ::mkdir((d / "cfg").c_str(), 0755);
                      // The settings come from cfg, but the run is in work, where tags.txt lies.
                      // The case passes, so relative paths are taken from the current directory,
                      // not from the settings file's directory.
                      put(d, "cfg/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", "cfg", false,
                  "Settings file:  {D}/cfg/QUILLET.CFG (named by QUILLET, as the current directory has no "
                  "readable QUILLET.CFG)",
                  {kGoodRun}, 0},
        CheckCase{"QuilletNamesNoSettings", [](const ScratchDir&) {}, "work", "cfg", false,
                  "Settings file:  {D}/cfg/QUILLET.CFG (named by QUILLET, as the current directory has no "
                  "readable QUILLET.CFG)",
                  {"error: {D}/cfg/QUILLET.CFG: cannot be read: No such file or directory",
                   "A run would stop with \"Error reading the config file.\""},
                  1},
        CheckCase{"BareName", [](const ScratchDir&) {}, "work", nullptr, false,
                  "Settings file:  {D}/work/QUILLET.CFG (the bare name, as the current directory has no "
                  "readable QUILLET.CFG and QUILLET is not set)",
                  {"error: {D}/work/QUILLET.CFG: cannot be read: No such file or directory",
                   "A run would stop with \"Error reading the config file.\""},
                  1},
        CheckCase{"MissingTagFile", [](const ScratchDir& d) { put(d, "work/QUILLET.CFG", kGood); }, "work",
                  nullptr, false, kHere,
                  {"error: {D}/work/tags.txt: cannot be read: No such file or directory", kTagsFail}, 1},
        CheckCase{"UnreadableTagFile",
                  [](const ScratchDir& d) {
                      // Runs as another user because root could read the mode-0 file regardless.
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      ::chmod((d / "work/tags.txt").c_str(), 0);
                  },
                  "work", nullptr, true, kHere,
                  {"error: {D}/work/tags.txt: cannot be read: Permission denied", kTagsFail}, 1},
        CheckCase{"TagFileIsDirectory",
                  [](const ScratchDir& d) {
                      // adir is the directory the test body made, so the tag line path names a
                      // directory.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "b.ans", "b.txt", "adir"));
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/adir: cannot be read: Is a directory", kTagsFail}, 1},
        CheckCase{"TagFileIsPipe",
                  [](const ScratchDir& d) {
                      // A pipe gets its own wording instead of an errno text.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "b.ans", "b.txt", "tags.fifo"));
                      ::mkfifo((d / "work/tags.fifo").c_str(), 0644);
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/tags.fifo: cannot be read: not a plain file (a pipe or a device)",
                   kTagsFail}, 1},
        CheckCase{"NoTagFileNamed",
                  [](const ScratchDir& d) {
                      // Two blanks in the tag line path count as no file named, and the error
                      // points at the settings file's sixth line.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "b.ans", "b.txt", "  "));
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/QUILLET.CFG line 6: no file is named", kTagsFail}, 1},
        CheckCase{"BulletinDirectoryMissing",
                  [](const ScratchDir& d) {
                      // The plain bulletin's directory gone/ does not exist, so the file cannot be
                      // created.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "b.ans", "gone/b.txt", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/gone/b.txt: cannot be written: No such file or directory", kWriteFails}, 1},
        CheckCase{"BulletinDirectoryReadOnly",
                  [](const ScratchDir& d) {
                      ::mkdir((d / "work/ro").c_str(), 0555);
                      // A new file cannot be made in a 0555 directory. Running as another user
                      // keeps root from bypassing that.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "ro/b.ans", "b.txt", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, true, kHere,
                  {"error: {D}/work/ro/b.ans: cannot be written: Permission denied", kWriteFails}, 1},
        CheckCase{"ExistingBulletinInReadOnlyDirectoryIsWrittenInPlace",
                  [](const ScratchDir& d) {
                      ::mkdir((d / "work/ro").c_str(), 0755);
                      // Unlike the case above, the bulletin already exists and anyone may write
                      // it. It can be rewritten in place without a new directory entry, so the
                      // check passes.
                      put(d, "work/ro/b.ans", "old");
                      ::chmod((d / "work/ro/b.ans").c_str(), 0666);
                      ::chmod((d / "work/ro").c_str(), 0555);
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "ro/b.ans", "b.txt", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, true, kHere, {kGoodRun}, 0},
        CheckCase{"LongHeader",
                  [](const ScratchDir& d) {
                      // 79 characters is one over the 78 that fit without wrapping; HeaderOf78Fits
                      // checks the boundary from below.
                      put(d, "work/QUILLET.CFG", settings(std::string(79, 'H'), "b.ans", "b.txt", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/QUILLET.CFG line 2: the header line has 79 characters; more than 78 wrap "
                   "on an 80-column screen",
                   kGoodRun},
                  0},
        CheckCase{"HeaderOf78Fits",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", settings(std::string(78, 'H'), "b.ans", "b.txt", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere, {kGoodRun}, 0},
        CheckCase{"Utf8TagLinesAndByteOrderMark",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      // The byte-order mark gets a warning of its own, apart from the count of
                      // lines that look like UTF-8.
                      put(d, "work/tags.txt",
                          "\xEF\xBB\xBFplain\r\nCaf\xC3\xA9\r\n\xC4\xC4 frame \xB3\r\nna\xC3\xAFve \xE2\x80\x94\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/tags.txt: begins with a UTF-8 byte-order mark, which shows as code page "
                   "437 graphics; " + std::string(kIconv),
                   "warning: {D}/work/tags.txt: 2 lines look like UTF-8 and will show as code page 437 graphics "
                   "(the first: line 2); " + std::string(kIconv),
                   kGoodRun},
                  0},
        CheckCase{"TabsAndLongTagLines",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", std::string(76, 'x') + "\r\n" + std::string(77, 'y') +
                                                  "\r\nA\tB\r\n" + std::string(200, 'z') + "\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/tags.txt: 2 lines are longer than the frame's 76 characters, which is all "
                   "it shows (the first: line 2, 77 characters)",
                   "warning: {D}/work/tags.txt: 1 line holds tabs, which break the frame (the first: line 3)",
                   "warning: {D}/work/tags.txt: 1 line has 79 characters or more and is cut into pieces of 79 "
                   "that a run draws on their own; 2 pieces show a line's tail without its start (the first: "
                   "line 4, 200 characters)",
                   kGoodRun},
                  0},
        CheckCase{"TagLinesCutIntoPieces",
                  [](const ScratchDir& d) {
                      // Traced: the 79 x's are cut into 79 characters plus a piece holding only
                      // the newline, which is an empty frame. The 100 y's are cut 79+21, leaving
                      // one tail. That gives 2 cut lines and 2 bad pieces, while three lines
                      // exceed 76, the unterminated last line among them.
                      put(d, "work/QUILLET.CFG", kGood);
                      // 79 characters leave the newline as a piece of its own;
                      // a last line without a newline is not cut at 79.
                      put(d, "work/tags.txt", "short\r\n" + std::string(79, 'x') + "\r\n" + std::string(100, 'y') +
                                                  "\r\n" + std::string(79, 'z'));
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/tags.txt: 3 lines are longer than the frame's 76 characters, which is all "
                   "it shows (the first: line 2, 79 characters)",
                   "warning: {D}/work/tags.txt: 2 lines have 79 characters or more and are cut into pieces of 79 "
                   "that a run draws on their own; 2 pieces show a line's tail without its start, or an empty "
                   "frame (the first: line 2, 79 characters)",
                   kGoodRun},
                  0},
        CheckCase{"ClearScreenWithALeadingBlank",
                  [](const ScratchDir& d) {
                      // Only trailing blanks are dropped from a value, so the leading blank makes
                      // " YES" unrecognised. It is only a warning, and the status stays 0.
                      put(d, "work/QUILLET.CFG", dos("Ada\nHead\nFoot\nb.ans\nb.txt\ntags.txt\n YES\n"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/QUILLET.CFG line 7: \" YES\" is neither YES nor NO (in any letter case): "
                   "the screen is not cleared",
                   kGoodRun},
                  0},
        CheckCase{"PathsWithBlanks",
                  [](const ScratchDir& d) {
                      // A tab is shown as ^I. The mixed-case "nO" draws no warning, as any letter
                      // case is accepted.
                      put(d, "work/QUILLET.CFG", dos("Ada\nHead\nFoot\n b.ans\nb.txt \t\ntags.txt\nnO\n"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/QUILLET.CFG line 4: the path \" b.ans\" begins with a blank, which is part "
                   "of the file's name",
                   "warning: {D}/work/QUILLET.CFG line 5: the path \"b.txt ^I\" ends with blanks, which a run "
                   "ignores",
                   kGoodRun},
                  0},
        CheckCase{"LinesCutOffAndLinesAfterTheSeventh",
                  [](const ScratchDir& d) {
                      // The header is cut to the first 80 characters that a run reads, and the
                      // header warning then counts those 80, not the 100. The blank line after
                      // "more" is also counted among the two extra lines.
                      put(d, "work/QUILLET.CFG",
                          dos("Ada\n" + std::string(100, 'H') + "\nFoot\nb.ans\nb.txt\ntags.txt\nYES\nmore\n\n"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/QUILLET.CFG line 2: has 100 characters; only the first 80 are read, and the "
                   "last 20 are cut off",
                   "warning: {D}/work/QUILLET.CFG: 2 lines after the seventh are ignored, and a quilcfg save drops "
                   "them",
                   "warning: {D}/work/QUILLET.CFG line 2: the header line has 80 characters; more than 78 wrap on "
                   "an 80-column screen",
                   kGoodRun},
                  0},
        CheckCase{"EmptyTagFile",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      // An empty tag line file only warns; the run still writes both bulletins.
                      put(d, "work/tags.txt", "");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/tags.txt: holds no tag lines: the frame will be empty", kGoodRun}, 0},
        CheckCase{"ReadOnlyBulletinInAWritableDirectory",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      // The directory is writable, yet the read-only bulletin is reported as not
                      // writable.
                      put(d, "work/b.ans", "old");
                      ::chmod((d / "work/b.ans").c_str(), 0444);
                  },
                  "work", nullptr, true, kHere,
                  {"error: {D}/work/b.ans: cannot be written: Permission denied", kWriteFails}, 1},
        CheckCase{"ReadOnlyBulletinWithASecondHardLink",
                  [](const ScratchDir& d) {
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      // A second hard link to the read-only bulletin does not change the verdict.
                      put(d, "work/b.ans", "old");
                      ::chmod((d / "work/b.ans").c_str(), 0444);
                      ::link((d / "work/b.ans").c_str(), (d / "work/b.ans.old").c_str());
                  },
                  "work", nullptr, true, kHere,
                  {"error: {D}/work/b.ans: cannot be written: Permission denied", kWriteFails}, 1},
        CheckCase{"DanglingLinkWithAnAbsoluteTargetInAReadOnlyDirectory",
                  [](const ScratchDir& d) {
                      // The link is left dangling, so a run would have to create its target inside
                      // the 0555 directory.
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      ::mkdir((d / "work/ro").c_str(), 0555);
                      ::symlink((d / "work/ro/new.ans").c_str(), (d / "work/b.ans").c_str());
                  },
                  "work", nullptr, true, kHere,
                  {"error: {D}/work/b.ans: cannot be written: Permission denied", kWriteFails}, 1},
        CheckCase{"DanglingLinkWithAnAbsoluteTarget",
                  [](const ScratchDir& d) {
                      // The same kind of link, but its target lies in adir, which the test user
                      // may write, so the check passes.
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      ::symlink((d / "work/adir/new.ans").c_str(), (d / "work/b.ans").c_str());
                  },
                  "work", nullptr, false, kHere, {kGoodRun}, 0},
        CheckCase{"BulletinIsTheSettingsFileThroughALink",
                  [](const ScratchDir& d) {
                      // A relative link resolves to the settings file; the check refuses it by
                      // file identity rather than by name.
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      ::symlink("QUILLET.CFG", (d / "work/b.ans").c_str());
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/b.ans: is the settings file {D}/work/QUILLET.CFG: a run refuses to write the "
                   "ANSI bulletin over it",
                   kWriteFails},
                  1},
        CheckCase{"BulletinIsTheTagLineFileByAHardLink",
                  [](const ScratchDir& d) {
                      // A hard link shares no name with the tag line file, yet it is still
                      // recognised as the same file.
                      put(d, "work/QUILLET.CFG", kGood);
                      put(d, "work/tags.txt", "one\r\n");
                      ::link((d / "work/tags.txt").c_str(), (d / "work/b.txt").c_str());
                  },
                  "work", nullptr, false, kHere,
                  {"error: {D}/work/b.txt: is the tag line file {D}/work/tags.txt: a run refuses to write the "
                   "plain bulletin over it",
                   kWriteFails},
                  1},
        CheckCase{"BothBulletinsInOneFile",
                  [](const ScratchDir& d) {
                      // "./b.ans" names the same file as "b.ans". This is only a warning, as the
                      // plain bulletin written second simply wins.
                      put(d, "work/QUILLET.CFG", settings("The Inkwell BBS", "b.ans", "./b.ans", "tags.txt"));
                      put(d, "work/tags.txt", "one\r\n");
                  },
                  "work", nullptr, false, kHere,
                  {"warning: {D}/work/./b.ans: is the same file as the ANSI bulletin {D}/work/b.ans: the plain "
                   "bulletin, written second, replaces the ANSI one",
                   kGoodRun},
                  0}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

// --check and a run agree, as root and as an ordinary user, on set-ups where
// whether the bulletin can be written turns on who runs it and how it would
// be written.
struct AgreeCase {
    const char* name;
    // Each layout starts from kGood and tags.txt in a work directory of mode 0777.
    std::function<void(const ScratchDir&)> lay_out;   // the ANSI bulletin is work/b.ans
};
void PrintTo(const AgreeCase& c, std::ostream* os) { *os << c.name; }

// The boolean says whether quillet runs as nobody; Combine pairs each of the eight layouts with
// both values, giving sixteen tests.
class CheckAgrees : public ::testing::TestWithParam<std::tuple<AgreeCase, bool>> {};

TEST_P(CheckAgrees, WithTheRunThatFollows) {
    const AgreeCase& c = std::get<0>(GetParam());
    bool as_nobody = std::get<1>(GetParam());
    // Acting as another user through setpriv needs root.
    if (as_nobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (as_nobody && !have_program("setpriv")) GTEST_SKIP() << "no setpriv";
    ScratchDir d;
    // chmod follows mkdir because the mode given to mkdir is reduced by the umask.
    ASSERT_EQ(::chmod(d.path.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((d / "work").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((d / "work").c_str(), 0777), 0);
    put(d, "work/QUILLET.CFG", kGood);
    put(d, "work/tags.txt", "one\r\n");
    c.lay_out(d);
    RunOptions o;
    o.cwd = d / "work";
    o.unset_env.push_back("QUILLET");
    std::vector<std::string> argv;
    if (as_nobody) argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    argv.push_back(QUILLET_BIN);
    // --check runs before the normal run, since the normal run may write the bulletin and so
    // change the set-up being judged.
    RunResult check = run_bounded(60, [&] { auto a = argv; a.push_back("--check"); return a; }(), o);
    RunResult run = run_bounded(60, argv, o);
    // Any other status means the check itself broke, not that it judged.
    ASSERT_TRUE(check.status == 0 || check.status == 1) << check.out << check.err;
    // Only agreement is required: either --check passes and the run is silent, or --check fails
    // and the run complains.
    EXPECT_EQ(check.status == 0, run.err.empty()) << "--check said:\n" << check.out << "the run said: " << run.err;
}

// Writes the file before narrowing its mode, so that even a 0444 file gets its contents.
void board_file(const ScratchDir& d, const char* name, mode_t mode) {
    put(d, name, "old");
    ::chmod((d / name).c_str(), mode);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, CheckAgrees,
    ::testing::Combine(
        ::testing::Values(
            AgreeCase{"ReadOnlyFile", [](const ScratchDir& d) { board_file(d, "work/b.ans", 0444); }},
            AgreeCase{"ReadOnlyFileWithASecondHardLink",
                      [](const ScratchDir& d) {
                          board_file(d, "work/b.ans", 0444);
                          ::link((d / "work/b.ans").c_str(), (d / "work/b.ans.old").c_str());
                      }},
            AgreeCase{"AnyoneMayWriteItInAReadOnlyDirectory",
                      [](const ScratchDir& d) {
                          ::mkdir((d / "work/ro").c_str(), 0755);
                          // Mode 0666 lets nobody rewrite the file in place, while the 0555
                          // directory blocks making a new one. The relative link b.ans leads to
                          // it.
                          board_file(d, "work/ro/b.ans", 0666);
                          ::chmod((d / "work/ro").c_str(), 0555);
                          ::symlink("ro/b.ans", (d / "work/b.ans").c_str());
                      }},
            AgreeCase{"OwnerOnlyFileInADirectoryAnyoneMayWrite",
                      [](const ScratchDir& d) { board_file(d, "work/b.ans", 0644); }},
            AgreeCase{"DanglingLinkIntoAReadOnlyDirectory",
                      [](const ScratchDir& d) {
                          ::mkdir((d / "work/ro").c_str(), 0555);
                          ::symlink((d / "work/ro/new.ans").c_str(), (d / "work/b.ans").c_str());
                      }},
            AgreeCase{"DanglingLinkIntoAWritableDirectory",
                      [](const ScratchDir& d) {
                          ::mkdir((d / "work/rw").c_str(), 0777);
                          ::chmod((d / "work/rw").c_str(), 0777);
                          ::symlink("rw/new.ans", (d / "work/b.ans").c_str());
                      }},
            AgreeCase{"PipeWithoutAReader",
                      [](const ScratchDir& d) { ::mkfifo((d / "work/b.ans").c_str(), 0666); }},
            AgreeCase{"TheSettingsFileItself",
                      [](const ScratchDir& d) { ::symlink("QUILLET.CFG", (d / "work/b.ans").c_str()); }}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<AgreeCase, bool>>& i) {
        // The test name shows whether the layout ran as nobody or as the test user.
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "AsNobody" : "AsMe");
    });

// Settings are shown as they are, but no byte of them may act on the
// terminal: a name can hold a title-setting or screen-clearing sequence.
TEST(CheckReport, ControlBytesAreShownNotSent) {
    ScratchDir d;
    put(d, "QUILLET.CFG",
        dos("\x1b]0;pwned\x07" "Ada\x1b[2J\nThe\x7f Inkwell\nCall again!\nb\x1b[5m.ans\nb.txt\ntags.txt\nYES\n"));
    put(d, "tags.txt", "one\r\n");
    RunOptions o;
    o.cwd = d.path;
    o.unset_env.push_back("QUILLET");
    RunResult r = run_bounded(60, {QUILLET_BIN, "--check"}, o);
    // Control bytes in the values are no error in themselves.
    EXPECT_EQ(r.status, 0) << r.out;
    for (char ch : r.out) {
        unsigned char u = static_cast<unsigned char>(ch);
        // Every byte must be a newline or at least 0x20 and not 0x7F; bytes of 0x80 and above pass
        // this test.
        ASSERT_TRUE((u >= 0x20 && u != 0x7F) || u == '\n') << "byte " << int(u) << " in:\n" << r.out;
    }
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 5u);
    // Control bytes are shown in caret form, escape as ^[ and bell as ^G, and the line goes on
    // after them.
    EXPECT_EQ(lines[1], "Sysop name:     ^[]0;pwned^GAda^[[2J");
    EXPECT_EQ(lines[2], "Header line:    The^? Inkwell");
    // The footer in lines[3] is not checked. The path with its escape byte still resolves against
    // the current directory and is reported as writable.
    EXPECT_EQ(lines[4], "ANSI bulletin:  " + (d / "b^[[5m.ans") + " (can be written)");
}

TEST(CheckReport, ShowsEveryValueAndThePathsAsTheyResolve) {
    ScratchDir d;
    ::mkdir((d / "cfg").c_str(), 0755);
    // The plain bulletin is given as an absolute path. The tag line path and the clear-screen
    // value end in blanks.
    put(d, "cfg/QUILLET.CFG", dos("Ada Quill\nThe Inkwell BBS\nCall again!\nb.ans\n" + (d / "abs.txt") +
                                  "\ntags.txt  \nyes \n"));
    // "one" is one piece, and 100 x's are cut 79+21 into two, giving the expected "2 lines, 3
    // pieces" with one tail piece.
    write_file(d / "tags.txt", "one\r\n" + std::string(100, 'x') + "\r\n");
    RunOptions o;
    o.cwd = d.path;
    // The current directory has no QUILLET.CFG, so QUILLET decides. Relative paths still resolve
    // against the current directory d, not cfg.
    o.set_env.push_back("QUILLET=" + (d / "cfg"));
    RunResult r = run_bounded(60, {QUILLET_BIN, "--check"}, o);
    EXPECT_EQ(r.status, 0);
    // The complete report in order: the settings file, the seven values, the warnings, then the
    // verdict. The trailing blank of "yes " draws no warning, while that of the tag line path
    // does.
    std::vector<std::string> want = {
        "Settings file:  " + (d / "cfg/QUILLET.CFG") +
            " (named by QUILLET, as the current directory has no readable QUILLET.CFG)",
        "Sysop name:     Ada Quill",
        "Header line:    The Inkwell BBS",
        "Footer line:    Call again!",
        "ANSI bulletin:  " + (d / "b.ans") + " (can be written)",
        "Plain bulletin: " + (d / "abs.txt") + " (can be written)",
        "Tag line file:  " + (d / "tags.txt") + " (2 lines, 3 pieces)",
        "Clear screen:   yes (the ANSI bulletin clears the caller's screen first)",
        "warning: " + (d / "cfg/QUILLET.CFG") + " line 6: the path \"tags.txt  \" ends with blanks, which a run "
            "ignores",
        "warning: " + (d / "tags.txt") +
            ": 1 line is longer than the frame's 76 characters, which is all it shows (the first: line 2, 100 "
            "characters)",
        "warning: " + (d / "tags.txt") +
            ": 1 line has 79 characters or more and is cut into pieces of 79 that a run draws on their own; 1 "
            "piece shows a line's tail without its start (the first: line 2, 100 characters)",
        "A run would write both bulletins.",
    };
    // Compared whole, so any extra, missing or reordered line fails.
    EXPECT_EQ(lines_of(r.out), want);
}

}  // namespace
