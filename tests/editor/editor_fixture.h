// The whole editor on the headless PC: a scratch directory as the current
// directory, keys scheduled one idle turn apart, and a watcher that keeps
// what the screen showed while each key was awaited.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/keycodes.h"
#include "platform/pc.h"
#include "tests/support/scratch.h"
#include "tests/support/screen.h"
#include "toolkit/keys.h"
#include "toolkit/release.h"
#include "toolkit/state.h"

// The screen and cursor while the editor waited for a key.
using Snap = PcSnap;

// The example settings every test starts from unless it writes its own.
inline const std::vector<std::string>& example_lines() {
    static const std::vector<std::string> lines = {
        "Ada Quill", "Welcome to The Inkwell BBS", "Call again!", "/srv/bbs/bulletin.ans",
        "/srv/bbs/bulletin.txt", "/srv/bbs/taglines.txt", "YES"};
    return lines;
}

class EditorTest : public ::testing::Test {
protected:
    ScratchDir scratch{"quilcfg-test"};
    std::string dir = scratch.path;
    CwdGuard cwd;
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
        ASSERT_TRUE(cwd.enter(dir));
    }
    void TearDown() override {
        drop_hot_keys();
        ASSERT_TRUE(cwd.leave());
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

    std::string path(const std::string& name) const { return scratch / name; }
    void put_file(const std::string& name, const std::string& bytes) { scratch.file(name, bytes); }
    std::string file(const std::string& name) const { return read_file(path(name)); }
    bool exists(const std::string& name) const { return file_exists(path(name)); }
    // Names in the directory other than the ones given.
    std::vector<std::string> others(std::initializer_list<std::string> known) const;
};

inline std::vector<std::string> EditorTest::others(std::initializer_list<std::string> known) const {
    std::vector<std::string> found;
    for (const std::string& name : scratch.entries())
        if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
    return found;
}
