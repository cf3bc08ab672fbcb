// Which folder may include which: read from every source's #include "..."
// lines, so that a dependency that runs upward (the toolkit on the editor,
// the text files on the settings) or past a layer (the editor on the PC)
// fails here instead of growing unseen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An include is allowed when it starts with one of the prefixes; a prefix
// that names a header allows that header alone.
struct Layer {
    const char* folder;
    std::vector<std::string> may_include;
};

// version.h is made by the build from the project's version.
const std::vector<Layer> kLayers = {
    {"textfile", {"textfile/"}},
    {"settings", {"settings/", "textfile/"}},
    {"generator", {"generator/", "settings/", "textfile/", "platform/cp437.h", "version.h"}},
    {"platform", {"platform/"}},
    {"toolkit", {"toolkit/", "platform/pc.h", "platform/keycodes.h"}},
    // The key codes reach the editor through toolkit/keys.h; the code page
    // table is plain data, shared with the generator.
    {"editor", {"editor/", "toolkit/", "generator/", "settings/", "platform/cp437.h", "version.h"}},
    // A program's start opens the terminal through the PC.
    {"editor/main.cpp", {"platform/pc.h"}},
    {"tools", {"toolkit/", "platform/pc.h", "platform/keycodes.h", "platform/keynames.h", "version.h"}},
};

// platform/internal/ holds what the PC and the terminal front end share
// with each other and with no one else.
constexpr const char* kPrivate = "platform/internal/";

struct Include {
    std::string file;  // relative to the tree
    int line;
    std::string target;
};

std::vector<Include> quoted_includes(const fs::path& root, const std::string& folder) {
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            const std::string head = "#include \"";
            if (text.rfind(head, 0) != 0) continue;
            std::string::size_type end = text.find('"', head.size());
            found.push_back({fs::relative(entry.path(), root).string(), n, text.substr(head.size(), end - head.size())});
        }
    }
    return found;
}

bool allowed_by(const std::vector<std::string>& prefixes, const std::string& target) {
    for (const std::string& p : prefixes) {
        if (target.rfind(p, 0) == 0 && (p.back() == '/' || target == p)) return true;
    }
    return false;
}

// The prefixes for one file: its folder's, and its own where it has some.
std::vector<std::string> rules_for(const std::string& file) {
    std::vector<std::string> rules;
    for (const Layer& layer : kLayers) {
        std::string f = layer.folder;
        if (file == f || file.rfind(f + "/", 0) == 0) rules.insert(rules.end(), layer.may_include.begin(), layer.may_include.end());
    }
    return rules;
}

std::vector<std::string> violations(const fs::path& root) {
    std::vector<std::string> bad;
    for (const Layer& layer : kLayers) {
        if (fs::path(layer.folder).has_extension()) continue;
        for (const Include& inc : quoted_includes(root, layer.folder)) {
            bool is_private = inc.target.rfind(kPrivate, 0) == 0;
            bool ok = allowed_by(rules_for(inc.file), inc.target) && (!is_private || inc.file.rfind("platform/", 0) == 0);
            if (!ok) bad.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target);
        }
    }
    return bad;
}

TEST(Layering, EveryFolderIncludesOnlyWhatItBuildsOn) {
    std::vector<std::string> bad = violations(QUILLET_SOURCE_DIR);
    std::string list;
    for (const std::string& b : bad) list += "\n  " + b;
    EXPECT_TRUE(bad.empty()) << "includes against the layering:" << list;
}

// The reader itself: a small tree with one include of each kind, so that a
// reader that finds nothing cannot pass the test above.
TEST(Layering, TheReaderFindsWhatRunsUpward) {
    std::string dir = (fs::temp_directory_path() / "quillet-layering-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    fs::path root = dir;
    struct File {
        const char* path;
        const char* text;
    };
    const File files[] = {
        {"toolkit/a.cpp", "#include \"toolkit/a.h\"\n#include \"platform/pc.h\"\n#include \"editor/editor.h\"\n"},
        {"toolkit/b.h", "// #include \"editor/x.h\" in a comment is no include\n#include <vector>\n"},
        {"editor/startup.cpp", "#include \"platform/pc.h\"\n#include \"platform/internal/pc_state.h\"\n"},
        {"editor/main.cpp", "#include \"platform/pc.h\"\n"},
        {"textfile/t.cpp", "#include \"settings/settings.h\"\n"},
        {"platform/p.cpp", "#include \"platform/internal/pc_state.h\"\n"},
    };
    for (const File& f : files) {
        fs::create_directories((root / f.path).parent_path());
        std::ofstream(root / f.path) << f.text;
    }
    for (const char* folder : {"settings", "generator", "tools"}) fs::create_directories(root / folder);
    std::vector<std::string> expected = {
        "editor/startup.cpp:1 includes platform/pc.h",
        "editor/startup.cpp:2 includes platform/internal/pc_state.h",
        "textfile/t.cpp:1 includes settings/settings.h",
        "toolkit/a.cpp:3 includes editor/editor.h",
    };
    std::vector<std::string> bad = violations(root);
    std::sort(bad.begin(), bad.end());
    fs::remove_all(root);
    EXPECT_EQ(bad, expected);
}

}  // namespace
