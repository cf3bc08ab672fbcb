// The Debian package, built with CPack from this build's programs: what it
// holds, the quillet it unpacks run on the example, and lintian's verdict.
#include <gtest/gtest.h>

#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"

namespace {

// Built once for all the tests here.
class Package : public ::testing::Test {
protected:
    // Runs once before any test here. When a needed tool is missing it returns early and leaves
    // dir_ null, which SetUp then turns into a skip for every test.
    static void SetUpTestSuite() {
        if (!have_program("cpack") || !have_program("dpkg-deb") || !have_program("dpkg-shlibdeps")) return;
        dir_ = std::make_unique<ScratchDir>();
        // Builds from the configured build tree's CPack config into a scratch out directory that
        // is kept until TearDownTestSuite.
        build_ = run_bounded(300, {"cpack", "-G", "DEB", "--config", std::string(QUILLET_BUILD_DIR) + "/CPackConfig.cmake",
                                   "-B", *dir_ / "out"});
        // The package file name is not fixed here, so the out directory is scanned for names
        // ending in ".deb". With several matches, the last one readdir yields wins; with none,
        // deb_ stays empty.
        if (DIR* d = ::opendir((*dir_ / "out").c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0) deb_ = *dir_ / "out/" + name;
            }
            ::closedir(d);
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    // Checks run in order: skip when tools were missing, fail if cpack failed, fail if no .deb was
    // found. After that, each test body may use deb_ as a built file.
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed";
        ASSERT_EQ(build_.status, 0) << build_.out << build_.err;
        ASSERT_FALSE(deb_.empty()) << build_.out;
    }

    // Static so that one build is shared by all tests in the suite; only SetUpTestSuite sets them.
    static std::unique_ptr<ScratchDir> dir_;
    static RunResult build_;
    static std::string deb_;
};
std::unique_ptr<ScratchDir> Package::dir_;
RunResult Package::build_;
std::string Package::deb_;

TEST_F(Package, HoldsTheProgramsManualPagesAndDocumentation) {
    EXPECT_NE(deb_.find("/quillet_1.21_"), std::string::npos) << deb_;
    RunResult r = run_bounded(60, {"dpkg-deb", "-c", deb_});
    ASSERT_EQ(r.status, 0) << r.err;
    // dpkg-deb -c prints one entry per line, so each expected path ends in a newline. The newline
    // makes it match a whole entry rather than a prefix of a longer one.
    for (const char* path : {"./usr/bin/quillet\n", "./usr/bin/quillet-termcheck\n", "./usr/bin/quilcfg\n",
                             "./usr/share/man/man1/quillet.1.gz\n", "./usr/share/man/man1/quillet-termcheck.1.gz\n",
                             "./usr/share/man/man1/quilcfg.1.gz\n",
                             "./usr/share/doc/quillet/README.md\n", "./usr/share/doc/quillet/copyright\n",
                             "./usr/share/doc/quillet/examples/QUILLET.CFG\n",
                             "./usr/share/doc/quillet/examples/taglines.txt\n",
                             "./usr/share/doc/quillet/examples/quillet.service\n",
                             "./usr/share/doc/quillet/examples/quillet.timer\n"}) {
        EXPECT_NE(r.out.find(path), std::string::npos) << path << r.out;
    }
    // Nothing may land under /usr/local, and no program may be installed under the plain name
    // termcheck.
    EXPECT_EQ(r.out.find("/usr/local/"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("/bin/termcheck"), std::string::npos) << r.out;
}

TEST_F(Package, UnpackedQuilletRunsOnTheExample) {
    ScratchDir d;
    RunResult r = run_bounded(60, {"dpkg-deb", "-x", deb_, d / "root"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(unstripped_sections(d / "root/usr/bin/quillet"), std::vector<std::string>{});
    ::mkdir((d / "board").c_str(), 0755);
    EXPECT_EQ(run_on_example(d / "root/usr/bin/quillet", d / "root/usr/share/doc/quillet/examples", d / "board"), "");
}

// Who made it and under which licence, as LICENSE says; and all three
// programs in the description.
TEST_F(Package, NamesItsMakersLicenceAndPrograms) {
    RunResult r = run_bounded(60, {"dpkg-deb", "-f", deb_, "Maintainer", "Description"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Maintainer: The Quillet developers <"), std::string::npos) << r.out;
    // The trailing space makes each name match as a word of its own, so "quillet " is not
    // satisfied by "quillet-termcheck".
    for (const char* program : {"quillet ", "quilcfg ", "quillet-termcheck "}) {
        EXPECT_NE(r.out.find(program), std::string::npos) << program << r.out;
    }
    ScratchDir d;
    ASSERT_EQ(run_bounded(60, {"dpkg-deb", "-x", deb_, d / "root"}).status, 0);
    std::string copyright = read_file(d / "root/usr/share/doc/quillet/copyright");
    std::string licence = read_file(std::string(QUILLET_SOURCE_DIR) + "/LICENSE");
    // rfind from position 0 can only match at the very start, so LICENSE must begin with this
    // exact heading.
    EXPECT_EQ(licence.rfind("MIT License\n\nCopyright (c) 2026 The Quillet developers\n", 0), 0u) << licence;
    EXPECT_NE(copyright.find(licence), std::string::npos) << copyright;
}

TEST_F(Package, LintianFindsNoErrors) {
    if (!have_program("lintian")) GTEST_SKIP() << "lintian is not installed";
    // With --fail-on error the exit status reflects errors only, so warnings pass. The output is
    // also searched for "E: " tags as a second check.
    RunResult r = run_bounded(300, {"lintian", "--fail-on", "error", deb_});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("E: "), std::string::npos) << r.out;
}

}  // namespace
