// Seeded storms of random keys and mouse events into the whole editor. Every
// run ends cleanly (status 0, the screen, the cursor and the toolkit as they
// were before it), and every settings file it writes on the way is seven
// DOS lines of at most 80 characters. Leaks show in the sanitizer build.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "tests/editor/editor_fixture.h"

namespace {

std::mt19937 rng;
int rand_below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

const uint16_t special_keys[] = {
    KEY_ENTER,      KEY_ESC,       KEY_ALT_X,     KEY_F1,        KEY_TAB,       KEY_SHIFT_TAB,
    KEY_UP,         KEY_DOWN,      KEY_LEFT,      KEY_RIGHT,     KEY_HOME,      KEY_END,
    KEY_PGUP,       KEY_PGDN,      KEY_INS,       KEY_DEL,       KEY_BACKSPACE, KEY_CTRL_BACKSPACE,
    KEY_CTRL_ENTER, KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_CTRL_HOME, KEY_CTRL_END,  KEY_KP_DOT,
    key_ctrl('u'),  key_ctrl('y'), key_ctrl('r'), key_ctrl('t'), KEY_F2,        KEY_F10,
    KEY_F12,        key_alt('q'),  KEY_ALT_ESC,   KEY_SPACE,
};
// The menu's hot keys, so that storms reach every dialog and "Write Info".
const char menu_letters[] = "SHFNATCIW";

uint16_t random_key() {
    int kind = rand_below(100);
    if (kind < 15) return pc_key_code(menu_letters[rand_below(sizeof menu_letters - 1)]);
    if (kind < 55) return pc_key_code(static_cast<char>(0x20 + rand_below(0x5F)));
    if (kind < 90) return special_keys[rand_below(static_cast<int>(std::size(special_keys)))];
    return static_cast<uint16_t>(rng());
}

// What the watcher finds wrong with the settings file, checked on every
// idle turn: the first fault, and how many different contents it saw.
std::string file_fault;
std::string last_content;
int contents_seen;

std::string fault_in(const std::string& bytes) {
    int lines = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) return "unfinished last line";
        std::string line = bytes.substr(at, end - at);
        if (line.size() > 80) return "line of " + std::to_string(line.size()) + " characters";
        if (line.find_first_of("\r\n") != std::string::npos) return "stray line end";
        ++lines;
        at = end + 2;
    }
    return lines == 7 ? "" : std::to_string(lines) + " lines";
}

void check_file() {
    std::ifstream in("QUILLET.CFG", std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes == last_content) return;
    last_content = bytes;
    ++contents_seen;
    if (file_fault.empty()) file_fault = fault_in(bytes);
}

Handler clock_hook;
void checking_hook() {
    clock_hook();
    check_file();
}
void start_checking() {
    if (tk.idle_hook == checking_hook) return;
    clock_hook = tk.idle_hook;
    tk.idle_hook = checking_hook;
}

using Storm = EditorTest;

TEST_F(Storm, RandomKeysAndMouseIntoTheWholeEditor) {
    int writes_seen = 0;
    for (unsigned seed = 1; seed <= 160; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rng.seed(seed);
        restart(start_checking);
        file_fault.clear();
        last_content.clear();
        contents_seen = 0;
        std::remove("QUILLET.CFG");
        bool unwritable = seed % 5 == 0;
        if (unwritable)
            ASSERT_EQ(symlink("missing/QUILLET.CFG", "QUILLET.CFG"), 0);
        else
            put_file("QUILLET.CFG", settings_file(example_lines()));
        bool mouse = seed % 2 == 0;
        if (mouse) pc_mouse_install();

        Snap before = snap_now();
        // At most 256 events wait at once: the storm, then enough Esc, Y
        // and N (leave unsaved changes unwritten) to end the run from
        // wherever it stands.
        for (int i = 0; i < 230; ++i) {
            turn += rand_below(3);
            if (mouse && rand_below(4) == 0)
                pc_mouse_event_after(rand_below(25), rand_below(80), rand_below(8), turn);
            else
                pc_type_key_after(random_key(), turn);
        }
        for (int i = 0; i < 4; ++i) {
            key(KEY_ESC);
            key(key_char('y'));
            key(key_char('n'));
        }

        ASSERT_EQ(run(), 0);
        check_file();
        EXPECT_EQ(file_fault, "");
        writes_seen += contents_seen - (unwritable ? 0 : 1);
        EXPECT_EQ(snap_now(), before);
        EXPECT_EQ(tk.window_count, 0);
        EXPECT_EQ(tk.explode_count, 0);
        EXPECT_EQ(tk.hot_keys, nullptr);
        EXPECT_EQ(tk.menu_root, nullptr);
        EXPECT_EQ(tk.key_queue, nullptr);
        EXPECT_EQ(tk.idle_hook, nullptr);
    }
    // The storms did write files, else the check above proved nothing.
    EXPECT_GT(writes_seen, 10);
}

}  // namespace
