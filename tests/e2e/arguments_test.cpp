// The command lines of the three programs, as one table: --help (or -h) and
// --version print and exit 0 without a terminal and without writing a
// bulletin, each help names its manual page, and other command lines get
// what each program does with them: a normal run for quillet, as a board's
// event may pass anything, and a refusal from the two terminal programs.
// Then the two terminal programs on a terminal they cannot drive.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"
#include "tests/support/pty_run.h"

#if defined(QUILLET_BIN) && defined(QUILCFG_BIN) && defined(TERMCHECK_BIN)

namespace {

struct ArgCase {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* out_start;  // what standard output begins with
    const char* err;
    bool writes;            // the bulletins are written (quillet's normal run)
};

std::string shown(const ArgCase& c) {
    std::string s = c.program;
    for (const auto& a : c.args) s += " [" + a + "]";
    return s;
}
void PrintTo(const ArgCase& c, std::ostream* os) { *os << shown(c); }

// Letters and digits only, as test names must be.
std::string test_name(std::string name) {
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

class Arguments : public ::testing::TestWithParam<ArgCase> {};

const char* path_of(const std::string& program) {
    if (program == "quillet") return QUILLET_BIN;
    if (program == "quilcfg") return QUILCFG_BIN;
    return TERMCHECK_BIN;
}

TEST_P(Arguments, AnswerWithoutATerminal) {
    const ArgCase& c = GetParam();
    ScratchDir d;
    write_file(d / "QUILLET.CFG",
               dos("Ada Quill\nThe Inkwell BBS\nCall again!\nb.ans\nb.txt\ntags.txt\nYES\n"));
    write_file(d / "tags.txt", "one\r\n");
    write_file(d / "b.ans", "old ansi");
    RunOptions o;
    o.cwd = d.path;
    o.set_env.push_back("TERM=xterm");
    o.unset_env.push_back("QUILLET");
    std::vector<std::string> argv = {path_of(c.program)};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Standard input is a pipe: a program that opened the terminal would
    // say there is none and exit 1.
    RunResult r = run_bounded(60, argv, o);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "the terminal was written to";
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(d / "b.ans") != "old ansi", c.writes);
    EXPECT_EQ(file_exists(d / "b.txt"), c.writes);
    if (c.args.size() == 1 && (c.args[0] == "--help" || c.args[0] == "-h")) {
        EXPECT_NE(r.out.find(std::string("See ") + c.program + "(1)."), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThreePrograms, Arguments,
    ::testing::Values(
        ArgCase{"quillet", {"--help"}, 0, "Usage: quillet [--check | --exit-status | --help | --version]\n", "",
                false},
        ArgCase{"quillet", {"-h"}, 0, "Usage: quillet [--check | --exit-status | --help | --version]\n", "",
                false},
        ArgCase{"quillet", {"--version"}, 0, "Quillet version 1.21, 'The Rar Ozod Odavuvara'\n", "", false},
        ArgCase{"quillet", {"--check"}, 0, "Settings file:  ", "", false},
        ArgCase{"quillet", {"--exit-status"}, 0, "", "", true},
        ArgCase{"quillet", {}, 0, "", "", true},
        ArgCase{"quillet", {"--help", "--version"}, 0, "", "", true},
        ArgCase{"quillet", {"--check", "extra"}, 0, "", "", true},
        ArgCase{"quillet", {"--exit-status", "extra"}, 0, "", "", true},
        ArgCase{"quillet", {"--HELP"}, 0, "", "", true},
        ArgCase{"quillet", {"/N1", "CALLER"}, 0, "", "", true},
        ArgCase{"quillet", {""}, 0, "", "", true},
        ArgCase{"quilcfg", {"--help"}, 0, "Usage: quilcfg [--help | --version]\nEdits ", "", false},
        ArgCase{"quilcfg", {"-h"}, 0, "Usage: quilcfg [--help | --version]\nEdits ", "", false},
        ArgCase{"quilcfg", {"--version"}, 0, "quilcfg version 1.21\n", "", false},
        ArgCase{"quilcfg", {"-x"}, 2, "", "quilcfg: unknown argument '-x'; see quilcfg --help\n", false},
        ArgCase{"quilcfg", {"--help", "now"}, 2, "", "quilcfg: unknown argument 'now'; see quilcfg --help\n",
                false},
        ArgCase{"quillet-termcheck", {"--help"}, 0,
                "Usage: quillet-termcheck [--help | --version]\nShows what this terminal makes of", "", false},
        ArgCase{"quillet-termcheck", {"-h"}, 0,
                "Usage: quillet-termcheck [--help | --version]\nShows what this terminal makes of", "", false},
        ArgCase{"quillet-termcheck", {"--version"}, 0, "quillet-termcheck version 1.21\n", "", false},
        ArgCase{"quillet-termcheck", {"-x"}, 2, "",
                "quillet-termcheck: unknown argument '-x'; see quillet-termcheck --help\n", false},
        ArgCase{"quillet-termcheck", {"--help", "now"}, 2, "",
                "quillet-termcheck: unknown argument 'now'; see quillet-termcheck --help\n", false}),
    [](const ::testing::TestParamInfo<ArgCase>& i) {
        return test_name(shown(i.param) + "_" + std::to_string(i.index));
    });

struct TermCase {
    const char* program;
    const char* term;  // null: TERM unset
    const char* err;   // the whole of what reaches the terminal
};
void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.program << " TERM=" << (c.term ? c.term : "(unset)");
}

class TerminalRefused : public ::testing::TestWithParam<TermCase> {};

// What the child started on the pseudo-terminal runs.
const char* refused_path;
const char* refused_term;

// A terminal of no known type, or one that cannot place the cursor: one line
// on standard error, status 1, and nothing else sent to the terminal, whose
// modes stay as they were.
TEST_P(TerminalRefused, SaysWhyAndLeavesTheTerminalAlone) {
    const TermCase& c = GetParam();
    refused_path = path_of(c.program);
    refused_term = c.term;
    PtyRun r = run_on_pty([] {
        if (refused_term)
            setenv("TERM", refused_term, 1);
        else
            unsetenv("TERM");
        execl(refused_path, refused_path, static_cast<char*>(nullptr));
        _exit(127);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    std::string want = c.err;  // the terminal turns each new line into CR LF
    want.insert(want.size() - 1, "\r");
    EXPECT_EQ(r.out, want);
    EXPECT_TRUE(r.after.c_lflag & ICANON);
    EXPECT_TRUE(r.after.c_lflag & ECHO);
    EXPECT_TRUE(r.after.c_lflag & ISIG);
    EXPECT_TRUE(r.after.c_iflag & ICRNL);
}

INSTANTIATE_TEST_SUITE_P(
    TwoPrograms, TerminalRefused,
    ::testing::Values(
        TermCase{"quilcfg", nullptr, "quilcfg: TERM is not set, so the terminal type is unknown\n"},
        TermCase{"quilcfg", "no-such-terminal", "quilcfg: terminal type 'no-such-terminal' is not known here\n"},
        TermCase{"quilcfg", "dumb", "quilcfg: terminal type 'dumb' cannot place the cursor\n"},
        TermCase{"quillet-termcheck", nullptr,
                 "quillet-termcheck: TERM is not set, so the terminal type is unknown\n"},
        TermCase{"quillet-termcheck", "no-such-terminal",
                 "quillet-termcheck: terminal type 'no-such-terminal' is not known here\n"},
        TermCase{"quillet-termcheck", "dumb", "quillet-termcheck: terminal type 'dumb' cannot place the cursor\n"}),
    [](const ::testing::TestParamInfo<TermCase>& i) {
        return test_name(std::string(i.param.program) + "_" + (i.param.term ? i.param.term : "unset"));
    });

// The example systemd service runs quillet so that a failed run fails the
// unit: its command line, with this build's quillet, exits 1 on a board
// whose tag line file is missing.
TEST(ExampleService, FailedRunFailsTheUnit) {
    std::string unit = read_file(std::string(QUILLET_SOURCE_DIR) + "/examples/quillet.service");
    size_t at = unit.find("\nExecStart=");
    ASSERT_NE(at, std::string::npos);
    std::string line = unit.substr(at + 11, unit.find('\n', at + 1) - at - 11);
    std::vector<std::string> argv;
    for (size_t i = 0; i < line.size();) {
        size_t end = line.find(' ', i);
        if (end == std::string::npos) end = line.size();
        if (end > i) argv.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    ASSERT_FALSE(argv.empty());
    argv[0] = QUILLET_BIN;
    ScratchDir d;
    write_file(d / "QUILLET.CFG", dos("Ada\nHead\nFoot\nb.ans\nb.txt\nmissing.txt\nYES\n"));
    RunOptions o;
    o.cwd = d.path;
    o.unset_env.push_back("QUILLET");
    RunResult r = run_bounded(60, argv, o);
    EXPECT_EQ(r.status, 1) << line;
    EXPECT_EQ(r.err.rfind("Cannot open the tag line file.\n\a", 0), 0u) << r.err;
}

}  // namespace

#endif
