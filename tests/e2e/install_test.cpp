// Installing as the README says: a fresh clone of the committed sources, the
// README's install command with a prefix of the test's own, and the installed
// programs, manual pages and examples looked at and run.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"

namespace {

bool executable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111;
}

TEST(Install, FromAFreshCloneAsTheReadmeSays) {
    if (!file_exists(std::string(QUILLET_SOURCE_DIR) + "/.git") || !have_program("git")) {
        GTEST_SKIP() << "the sources are not a git checkout, so there is nothing to clone";
    }
    ScratchDir d;
    RunResult r = run_bounded(120, {"git", "clone", "-q", QUILLET_SOURCE_DIR, d / "clone"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The command a sysop reads, run with a prefix of our own instead of
    // the default /usr/local.
    ASSERT_NE(read_file(d / "clone/README.md").find("\n    sudo ./scripts/install.sh\n"), std::string::npos);
    RunOptions o;
    o.cwd = d / "clone";
    r = run_bounded(800, {"./scripts/install.sh", d / "prefix"}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    for (const char* program : {"bin/quillet", "bin/quillet-termcheck", "bin/quilcfg"}) {
        std::string path = d / "prefix/" + program;
        EXPECT_TRUE(executable(path)) << program;
        EXPECT_EQ(unstripped_sections(path), std::vector<std::string>{}) << program;
    }
    EXPECT_FALSE(file_exists(d / "prefix/bin/termcheck"));
    for (const char* doc : {"share/man/man1/quillet.1.gz", "share/man/man1/quillet-termcheck.1.gz",
                            "share/man/man1/quilcfg.1.gz",
                            "share/doc/quillet/README.md", "share/doc/quillet/examples/quillet.service",
                            "share/doc/quillet/examples/quillet.timer"}) {
        EXPECT_TRUE(file_exists(d / "prefix/" + doc)) << doc;
    }
    ::mkdir((d / "board").c_str(), 0755);
    EXPECT_EQ(run_on_example(d / "prefix/bin/quillet", d / "prefix/share/doc/quillet/examples", d / "board"), "");
}

}  // namespace
