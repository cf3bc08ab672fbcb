// The manual pages as the two formatters read them: no warning from mandoc's
// lint or from groff with every warning on, and the sections a reader looks
// for.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/e2e/support/installed.h"
#include "tests/e2e/support/process.h"

namespace {

class ManualPage : public ::testing::TestWithParam<const char*> {
protected:
    std::string page() const { return std::string(QUILLET_SOURCE_DIR) + "/docs/" + GetParam(); }
};

TEST_P(ManualPage, MandocLintIsQuiet) {
    if (!have_program("mandoc")) GTEST_SKIP() << "mandoc is not installed";
    RunResult r = run_bounded(60, {"mandoc", "-T", "lint", page()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_P(ManualPage, GroffWithAllWarningsIsQuiet) {
    if (!have_program("groff")) GTEST_SKIP() << "groff is not installed";
    RunOptions o;
    o.set_env.push_back("LC_ALL=C.UTF-8");
    RunResult r = run_bounded(60, {"groff", "-ww", "-man", "-Tutf8", "-z", page()}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_P(ManualPage, HasExamplesAndSeeAlsoAndNoHyphenation) {
    std::string text = read_file(page());
    for (const char* part : {"\n.SH EXAMPLES\n", "\n.SH SEE ALSO\n", "\n.nh\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

// A sentence that ends in a quoted or bold name keeps one full stop: the
// page as a reader sees it has no word followed by exactly two.
TEST_P(ManualPage, NoDoubledFullStop) {
    if (!have_program("mandoc")) GTEST_SKIP() << "mandoc is not installed";
    RunResult r = run_bounded(60, {"mandoc", "-T", "ascii", page()});
    ASSERT_EQ(r.status, 0);
    std::string text;
    // Without the overstrikes that mark bold and underlined text.
    for (char c : r.out) {
        if (c == '\b') {
            if (!text.empty()) text.pop_back();
        } else {
            text += c;
        }
    }
    for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at + 1)) {
        bool word_before = at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]));
        bool third = at + 2 < text.size() && text[at + 2] == '.';
        EXPECT_FALSE(word_before && !third) << text.substr(at > 40 ? at - 40 : 0, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("quillet.1", "quillet-termcheck.1", "quilcfg.1"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string name = i.param;
                             for (char& c : name) {
                                 if (c == '-' || c == '.') c = '_';
                             }
                             return name;
                         });

}  // namespace
