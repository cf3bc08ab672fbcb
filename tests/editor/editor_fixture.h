// The whole editor on the headless PC: a scratch directory as the current
// directory, keys scheduled one idle turn apart, and a watcher that keeps
// what the screen showed while each key was awaited.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "editor/editor.h"
#include "platform/keycodes.h"
#include "platform/pc.h"
#include "toolkit/keys.h"
#include "toolkit/release.h"
#include "toolkit/state.h"

// The screen and cursor while the editor waited for a key.
struct Snap {
    std::vector<uint16_t> cells;  // 25 rows of 80
    int row = 0, col = 0, start = 0, end = 0;

    uint16_t at(int r, int c) const { return cells[static_cast<size_t>(r * 80 + c)]; }
    int attr(int r, int c) const { return at(r, c) >> 8; }
    char ch(int r, int c) const { return static_cast<char>(at(r, c) & 0xFF); }
    std::string text(int r, int c, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += ch(r, c + i);
        return s;
    }
    bool cursor_hidden() const { return (start & 0x30) != 0; }
    bool operator==(const Snap& o) const {
        return cells == o.cells && row == o.row && col == o.col && start == o.start && end == o.end;
    }
};

inline Snap snap_now() {
    Snap s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) s.cells.push_back(pc_cell(r, c));
    pc_cursor(&s.row, &s.col, &s.start, &s.end);
    return s;
}

// The seven lines of a settings file, written with DOS line ends.
inline std::string cfg_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The example settings every test starts from unless it writes its own.
inline const std::vector<std::string>& example_lines() {
    static const std::vector<std::string> lines = {
        "Ada Quill", "Welcome to The Inkwell BBS", "Call again!", "/srv/bbs/bulletin.ans",
        "/srv/bbs/bulletin.txt", "/srv/bbs/taglines.txt", "YES"};
    return lines;
}

class EditorTest : public ::testing::Test {
protected:
    std::string dir, old_cwd;
    int turn = 1;  // idle turn of the last scheduled event

    // What the watcher saw, by the idle turns already taken when it looked.
    static std::map<long, Snap>& seen() {
        static std::map<long, Snap> snaps;
        return snaps;
    }
    static Handler& editor_hook() {
        static Handler hook = nullptr;
        return hook;
    }
    static void watch() {
        if (editor_hook()) editor_hook()();
        seen()[pc_idle_turns()] = snap_now();
    }
    // Bound before the run and typed first: from then on the watcher runs
    // as the idle hook, after the editor's own.
    static void start_watching() {
        if (tk.idle_hook == watch) return;
        editor_hook() = tk.idle_hook;
        tk.idle_hook = watch;
    }

    // Bindings, and any other toolkit record, a test made but no run took
    // over (a run frees them all).
    static void drop_hot_keys() { tk_release_all(); }

    // A fresh machine for the next run: keys scheduled from turn 2, the
    // watcher started by the F12 typed at turn 1.
    void restart(Handler watcher = start_watching) {
        drop_hot_keys();
        pc_reset();
        tk_reset();
        seen().clear();
        editor_hook() = nullptr;
        pc_set_clock(2026, 12, 12, 13, 5, 0, 0);
        key_hotkey_set(KEY_F12, watcher, 0);
        pc_type_key_after(KEY_F12, 1);
        turn = 1;
    }

    void SetUp() override {
        restart();
        char tmpl[] = "/tmp/quilcfg-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_cwd = buf;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        unsetenv("QUILLET");
    }
    void TearDown() override {
        drop_hot_keys();
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        std::system(("rm -rf '" + dir + "'").c_str());
        unsetenv("QUILLET");
    }

    // Schedules a key for the next idle turn; returns that turn.
    int key(uint16_t code) {
        pc_type_key_after(code, ++turn);
        return turn;
    }
    void keys(std::initializer_list<uint16_t> codes) {
        for (uint16_t c : codes) key(c);
    }
    void text(const std::string& s) {
        for (char c : s) key(pc_key_code(c));
    }
    // A mouse event of its own idle turn.
    int mouse(int row, int col, int buttons) {
        pc_mouse_event_after(row, col, buttons, ++turn);
        return turn;
    }
    int click(int row, int col, int button = 1) {
        int t = mouse(row, col, button);
        mouse(row, col, 0);
        return t;
    }
    // The screen while the editor waited for the event of turn t.
    static const Snap& waiting_for(int t) {
        auto it = seen().find(t - 1);
        if (it == seen().end()) {
            ADD_FAILURE() << "nothing seen before turn " << t;
            static const Snap none{std::vector<uint16_t>(25 * 80, 0)};
            return none;
        }
        return it->second;
    }

    int run() { return editor_run(nullptr); }

    // Ends the run from the main menu with Alt-X and Y.
    void quit_by_alt_x() {
        key(KEY_ALT_X);
        key(key_char('y'));
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    void put_file(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string file(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const {
        struct stat st {};
        return lstat(path(name).c_str(), &st) == 0;
    }
    // Names in the directory other than the ones given.
    std::vector<std::string> others(std::initializer_list<std::string> known) const;
};

inline std::vector<std::string> EditorTest::others(std::initializer_list<std::string> known) const {
    std::vector<std::string> found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        bool is_known = name == "." || name == "..";
        for (const auto& k : known) is_known = is_known || name == k;
        if (!is_known) found.push_back(name);
    }
    closedir(d);
    return found;
}
