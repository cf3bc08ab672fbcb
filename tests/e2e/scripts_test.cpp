// What the set-up scripts ask of the machine, run against a stand-in for it:
// dpkg-query says nothing is installed, id names the user, and apt-get, when
// root calls it, only notes what it was asked for. Each script must ask for
// the packages its own work needs and no more, and say how to install them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"

namespace {

const std::string kBuild = " cmake ninja-build g++ pkg-config libncurses-dev";

struct ScriptCase {
    const char* name;
    const char* script;
    bool as_root;
    bool have_sudo;
    std::string packages;   // as the script lists them, each after a blank
    std::string advice;     // a line the output holds
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class Scripts : public ::testing::TestWithParam<ScriptCase> {};

void put_program(const std::string& path, const std::string& text) {
    write_file(path, "#!/bin/sh\n" + text);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST_P(Scripts, AskForWhatTheyNeed) {
    const ScriptCase& c = GetParam();
    ScratchDir d;
    std::string bin = d / "bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    // Only these programs are found: no cmake, so a script that got past
    // its packages stops there.
    for (const char* tool : {"bash", "dirname", "grep"}) {
        RunResult where = run_program({"sh", "-c", std::string("command -v ") + tool});
        ASSERT_EQ(where.status, 0) << tool;
        ASSERT_EQ(::symlink(where.out.substr(0, where.out.find('\n')).c_str(), (bin + "/" + tool).c_str()), 0);
    }
    put_program(bin + "/dpkg-query", "exit 1\n");
    put_program(bin + "/id", std::string("echo ") + (c.as_root ? "0" : "1000") + "\n");
    put_program(bin + "/apt-get", "echo \"$*\" >> '" + (d / "apt-get.log") + "'\n");
    if (c.have_sudo) put_program(bin + "/sudo", "exit 1\n");

    RunOptions o;
    o.set_env.push_back("PATH=" + bin);
    RunResult r = run_bounded(60, {"/bin/bash", std::string(QUILLET_SOURCE_DIR) + "/scripts/" + c.script}, o);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.advice), std::string::npos) << r.out << r.err;
    if (c.as_root) {
        EXPECT_EQ(read_file(d / "apt-get.log"),
                  "update -qq\ninstall -y -qq --no-install-recommends" + c.packages + "\n");
    } else {
        EXPECT_NE(r.out.find("Missing packages:" + c.packages + "\n"), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(d / "apt-get.log"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    SetUp, Scripts,
    ::testing::Values(
        ScriptCase{"RunExampleBuildPackagesOnly", "run-example.sh", false, true, kBuild,
                   "Install them with:  sudo apt-get install" + kBuild + "\n"},
        ScriptCase{"RunExampleWithoutSudo", "run-example.sh", false, false, kBuild,
                   "Install them as root with:  su -c 'apt-get install" + kBuild + "'\n"},
        ScriptCase{"RunExampleAsRoot", "run-example.sh", true, false, kBuild,
                   "Installing with apt-get, which can take some minutes:" + kBuild + "\n"},
        ScriptCase{"InstallBuildPackagesOnly", "install.sh", false, true, kBuild,
                   "Install them with:  sudo apt-get install" + kBuild + "\n"},
        ScriptCase{"PackageAlsoDpkgDev", "package.sh", false, true, kBuild + " dpkg-dev",
                   "Install them with:  sudo apt-get install" + kBuild + " dpkg-dev\n"}),
    [](const ::testing::TestParamInfo<ScriptCase>& i) { return std::string(i.param.name); });

}  // namespace
