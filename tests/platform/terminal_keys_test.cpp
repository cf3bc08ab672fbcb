// What real terminals send for the keys the programs use, decoded with that
// terminal's own description loaded, as term_open loads it. The bytes come
// from each terminal's terminfo entry and its documented sequences, with the
// keypad in application mode (term_open asks for it) and the keyboard modes
// term_open switches on (xterm's modifyOtherKeys, kitty's disambiguation).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/internal/terminal_internal.h"
#include "platform/keycodes.h"

namespace {

// One row of the table below: the terminal name is what term_load_keys_of looks up, the bytes are
// what gets fed to the decoder, and the key label only goes into the test name and the failure
// message.
struct TermKey {
    const char* term;   // terminfo name
    const char* key;    // what was pressed
    const char* bytes;  // what the terminal sends for it
    uint16_t code;      // the BIOS code it must give
};

// Renders a byte string so a failure message can show it: Esc becomes \e, any other byte below
// 0x20 or at 0x7F and above becomes \xNN, and printable ASCII stays as it is. For example
// "\x1b[1;5C" shows as \e[1;5C. It stops at the first zero byte, so a row's bytes can never
// contain one.
std::string visible(const char* bytes) {
    std::string out;
    for (const char* p = bytes; *p; ++p) {
        // The cast keeps bytes of 0x80 and above from turning negative, so UTF-8 bytes such as
        // those of the 8-bit Alt rows fall into the hex branch.
        auto c = static_cast<unsigned char>(*p);
        if (c == 0x1B) {
            out += "\\e";
        } else if (c < 0x20 || c >= 0x7F) {
            // "\x", two hex digits and the terminating zero take five of the eight bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// googletest finds this through argument-dependent lookup and uses it wherever it prints a row, so
// a failing case reads as the terminal, the key, the escaped bytes and the expected code in four
// upper-case hex digits.
void PrintTo(const TermKey& k, std::ostream* os) {
    // A uint16_t never needs more than four hex digits, which leaves room for the zero.
    char code[8];
    std::snprintf(code, sizeof code, "%04X", k.code);
    *os << k.term << " " << k.key << " \"" << visible(k.bytes) << "\" -> 0x" << code;
}

// Rows are grouped by terminal. Where a terminal sends the same bytes for two keys, or drops a
// modifier, the expected code is the one those bytes can carry. For example, rxvt's Shift-Up
// "\x1b[a" expects plain KEY_UP and its Alt-Shift-F3 expects key_alt_fn(3). The last three rows
// give the two UTF-8 bytes of one character rather than an escape sequence.
const TermKey kTermKeys[] = {
    {"xterm", "Up", "\x1bOA", KEY_UP},
    {"xterm", "Home", "\x1bOH", KEY_HOME},
    {"xterm", "End", "\x1bOF", KEY_END},
    {"xterm", "PgDn", "\x1b[6~", KEY_PGDN},
    {"xterm", "Del", "\x1b[3~", KEY_DEL},
    {"xterm", "Ctrl-Right", "\x1b[1;5C", KEY_CTRL_RIGHT},
    {"xterm", "Ctrl-Home", "\x1b[1;5H", KEY_CTRL_HOME},
    {"xterm", "Ctrl-End", "\x1b[1;5F", KEY_CTRL_END},
    {"xterm", "Alt-Up", "\x1b[1;3A", KEY_ALT_UP},
    {"xterm", "F1", "\x1bOP", KEY_F1},
    {"xterm", "F10", "\x1b[21~", KEY_F10},
    {"xterm", "F12", "\x1b[24~", KEY_F12},
    {"xterm", "Shift-F3", "\x1b[1;2R", key_shift_fn(3)},
    {"xterm", "Shift-F5", "\x1b[15;2~", key_shift_fn(5)},
    {"xterm", "Ctrl-F1", "\x1b[1;5P", key_ctrl_fn(1)},
    {"xterm", "Ctrl-F2", "\x1b[1;5Q", key_ctrl_fn(2)},
    {"xterm", "Alt-F4", "\x1b[1;3S", key_alt_fn(4)},
    {"xterm", "Alt-F10", "\x1b[21;3~", key_alt_fn(10)},
    {"xterm", "Shift-Tab", "\x1b[Z", KEY_SHIFT_TAB},
    {"xterm", "Alt-x", "\x1bx", KEY_ALT_X},
    {"xterm", "Ctrl-Enter", "\x1b[27;5;13~", KEY_CTRL_ENTER},
    {"xterm", "keypad dot", "\x1bOn", KEY_KP_DOT},
    {"xterm", "Backspace", "\x7f", KEY_BACKSPACE},

    {"rxvt-unicode", "Up", "\x1b[A", KEY_UP},
    {"rxvt-unicode", "Home", "\x1b[7~", KEY_HOME},
    {"rxvt-unicode", "End", "\x1b[8~", KEY_END},
    {"rxvt-unicode", "PgUp", "\x1b[5~", KEY_PGUP},
    {"rxvt-unicode", "Shift-Up", "\x1b[a", KEY_UP},
    {"rxvt-unicode", "Shift-Del", "\x1b[3$", KEY_DEL},
    {"rxvt-unicode", "Ctrl-Left", "\x1bOd", KEY_CTRL_LEFT},
    {"rxvt-unicode", "Ctrl-Up", "\x1bOa", KEY_CTRL_UP},
    {"rxvt-unicode", "Ctrl-Home", "\x1b[7^", KEY_CTRL_HOME},
    {"rxvt-unicode", "Ctrl-End", "\x1b[8^", KEY_CTRL_END},
    {"rxvt-unicode", "Ctrl-PgDn", "\x1b[6^", KEY_CTRL_PGDN},
    {"rxvt-unicode", "F1", "\x1b[11~", KEY_F1},
    {"rxvt-unicode", "F11", "\x1b[23~", KEY_F11},
    {"rxvt-unicode", "Shift-F1 sends F11", "\x1b[23~", KEY_F11},
    {"rxvt-unicode", "Shift-F3", "\x1b[25~", key_shift_fn(3)},
    {"rxvt-unicode", "Shift-F10", "\x1b[34~", key_shift_fn(10)},
    {"rxvt-unicode", "Shift-F11", "\x1b[23$", key_shift_fn(11)},
    {"rxvt-unicode", "Ctrl-F1", "\x1b[11^", key_ctrl_fn(1)},
    {"rxvt-unicode", "Ctrl-F2", "\x1b[12^", key_ctrl_fn(2)},
    {"rxvt-unicode", "Ctrl-F12", "\x1b[24^", key_ctrl_fn(12)},
    {"rxvt-unicode", "Alt-F4", "\x1b\x1b[14~", key_alt_fn(4)},
    {"rxvt-unicode", "Alt-Shift-F3", "\x1b\x1b[25~", key_alt_fn(3)},
    {"rxvt-unicode", "Alt-Up", "\x1b\x1b[A", KEY_ALT_UP},
    {"rxvt-unicode", "Alt-Home", "\x1b\x1b[7~", KEY_ALT_HOME},
    {"rxvt-unicode", "Alt-Ctrl-Left", "\x1b\x1bOd", KEY_ALT_LEFT},
    {"rxvt-unicode", "Alt-Del", "\x1b\x1b[3~", KEY_ALT_DEL},
    {"rxvt-unicode", "Alt-Enter", "\x1b\r", KEY_ALT_ENTER},
    {"rxvt-unicode", "Alt-x", "\x1bx", KEY_ALT_X},
    {"rxvt-unicode", "Shift-Tab", "\x1b[Z", KEY_SHIFT_TAB},
    {"rxvt-unicode", "keypad dot", "\x1bOn", KEY_KP_DOT},

    {"st-256color", "Up", "\x1bOA", KEY_UP},
    {"st-256color", "Home", "\x1b[1~", KEY_HOME},
    {"st-256color", "Ctrl-Home sends Home", "\x1b[1~", KEY_HOME},
    {"st-256color", "End", "\x1b[4~", KEY_END},
    {"st-256color", "Ctrl-End", "\x1b[1;5F", KEY_CTRL_END},
    {"st-256color", "Ins", "\x1b[2~", KEY_INS},
    {"st-256color", "Del", "\x1b[3~", KEY_DEL},
    {"st-256color", "Ctrl-Left", "\x1b[1;5D", KEY_CTRL_LEFT},
    {"st-256color", "Alt-Up", "\x1b[1;3A", KEY_ALT_UP},
    {"st-256color", "F1", "\x1bOP", KEY_F1},
    {"st-256color", "F5", "\x1b[15~", KEY_F5},
    {"st-256color", "Shift-F1", "\x1b[1;2P", key_shift_fn(1)},
    {"st-256color", "Ctrl-F2", "\x1b[1;5Q", key_ctrl_fn(2)},
    {"st-256color", "Ctrl-F12", "\x1b[24;5~", key_ctrl_fn(12)},
    {"st-256color", "Alt-F4", "\x1b[1;3S", key_alt_fn(4)},
    {"st-256color", "Alt-x", "\x1bx", KEY_ALT_X},
    {"st-256color", "Shift-Tab", "\x1b[Z", KEY_SHIFT_TAB},
    {"st-256color", "Backspace", "\x7f", KEY_BACKSPACE},

    {"kitty", "Up", "\x1bOA", KEY_UP},
    {"kitty", "Home", "\x1bOH", KEY_HOME},
    {"kitty", "Ctrl-Left", "\x1b[1;5D", KEY_CTRL_LEFT},
    {"kitty", "Ctrl-Home", "\x1b[1;5H", KEY_CTRL_HOME},
    {"kitty", "F1", "\x1bOP", KEY_F1},
    {"kitty", "F5", "\x1b[15~", KEY_F5},
    {"kitty", "Shift-F3", "\x1b[1;2R", key_shift_fn(3)},
    {"kitty", "Ctrl-F1", "\x1b[1;5P", key_ctrl_fn(1)},
    {"kitty", "Alt-F4", "\x1b[1;3S", key_alt_fn(4)},
    {"kitty", "Esc", "\x1b[27u", KEY_ESC},
    {"kitty", "Alt-x", "\x1b[120;3u", KEY_ALT_X},
    {"kitty", "Ctrl-Enter", "\x1b[13;5u", KEY_CTRL_ENTER},
    {"kitty", "Ctrl-Backspace", "\x1b[127;5u", KEY_CTRL_BACKSPACE},

    {"tmux-256color", "Up", "\x1bOA", KEY_UP},
    {"tmux-256color", "Home", "\x1b[1~", KEY_HOME},
    {"tmux-256color", "End", "\x1b[4~", KEY_END},
    {"tmux-256color", "PgUp", "\x1b[5~", KEY_PGUP},
    {"tmux-256color", "Ctrl-Left", "\x1b[1;5D", KEY_CTRL_LEFT},
    {"tmux-256color", "Ctrl-Home", "\x1b[1;5H", KEY_CTRL_HOME},
    {"tmux-256color", "Ctrl-End", "\x1b[1;5F", KEY_CTRL_END},
    {"tmux-256color", "F1", "\x1bOP", KEY_F1},
    {"tmux-256color", "F12", "\x1b[24~", KEY_F12},
    {"tmux-256color", "Shift-F3", "\x1b[1;2R", key_shift_fn(3)},
    {"tmux-256color", "Ctrl-F1", "\x1b[1;5P", key_ctrl_fn(1)},
    {"tmux-256color", "Alt-F4", "\x1b[1;3S", key_alt_fn(4)},
    {"tmux-256color", "Alt-Up", "\x1b[1;3A", KEY_ALT_UP},
    {"tmux-256color", "Alt-x", "\x1bx", KEY_ALT_X},
    {"tmux-256color", "Shift-Tab", "\x1b[Z", KEY_SHIFT_TAB},
    {"tmux-256color", "keypad dot", "\x1bOn", KEY_KP_DOT},

    {"screen", "Up", "\x1bOA", KEY_UP},
    {"screen", "Home", "\x1b[1~", KEY_HOME},
    {"screen", "End", "\x1b[4~", KEY_END},
    {"screen", "PgDn", "\x1b[6~", KEY_PGDN},
    {"screen", "Ins", "\x1b[2~", KEY_INS},
    {"screen", "Del", "\x1b[3~", KEY_DEL},
    {"screen", "F1", "\x1bOP", KEY_F1},
    {"screen", "F5", "\x1b[15~", KEY_F5},
    {"screen", "F10", "\x1b[21~", KEY_F10},
    {"screen", "F12", "\x1b[24~", KEY_F12},
    {"screen", "Alt-x", "\x1bx", KEY_ALT_X},
    {"screen", "Shift-Tab", "\x1b[Z", KEY_SHIFT_TAB},

    {"linux", "Up", "\x1b[A", KEY_UP},
    {"linux", "Home", "\x1b[1~", KEY_HOME},
    {"linux", "End", "\x1b[4~", KEY_END},
    {"linux", "Ins", "\x1b[2~", KEY_INS},
    {"linux", "Del", "\x1b[3~", KEY_DEL},
    {"linux", "PgUp", "\x1b[5~", KEY_PGUP},
    {"linux", "F1", "\x1b[[A", KEY_F1},
    {"linux", "F5", "\x1b[[E", KEY_F5},
    {"linux", "F6", "\x1b[17~", KEY_F6},
    {"linux", "F12", "\x1b[24~", KEY_F12},
    {"linux", "Shift-F1 sends F11", "\x1b[23~", KEY_F11},
    {"linux", "Shift-F3", "\x1b[25~", key_shift_fn(3)},
    {"linux", "Shift-F10", "\x1b[34~", key_shift_fn(10)},
    {"linux", "keypad 5", "\x1b[G", KEY_KP_5},
    {"linux", "Shift-Tab", "\x1b\t", KEY_SHIFT_TAB},
    {"linux", "Alt-x", "\x1bx", KEY_ALT_X},
    {"linux", "Backspace", "\x7f", KEY_BACKSPACE},
    // xterm's Alt sets the eighth bit where tmux or screen do not pass on
    // its request for Esc first: Alt-x arrives as U+00F8, Alt-X as U+00D8.
    {"tmux-256color", "Alt-x 8-bit", "\xc3\xb8", KEY_ALT_X},
    {"screen", "Alt-X 8-bit", "\xc3\x98", KEY_ALT_X},
    {"xterm-256color", "Alt-x 8-bit", "\xc3\xb8", KEY_ALT_X},
};

// The fixture holds no state. Each table row becomes its own test, with a fresh decoder built
// inside the test body.
class RealTerminal : public ::testing::TestWithParam<TermKey> {};

// Each key decodes at once, to exactly one code, with nothing left waiting:
// no key may need the Esc timeout to come through.
TEST_P(RealTerminal, KeyGivesItsCode) {
    const TermKey& k = GetParam();
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    // The key strings come from the terminfo database on the machine running the tests. When an
    // entry is missing, the assertion ends just that row, with a hint about where the entry can be
    // found.
    ASSERT_TRUE(term_load_keys_of(k.term, &d))
        << "no terminfo entry for " << k.term << " here (Debian's ncurses-term has it)";
    // The whole sequence goes in at once. strlen leaves out the terminating zero, which is why the
    // bytes can hold no zero byte.
    keydec_feed(&d, reinterpret_cast<const unsigned char*>(k.bytes), std::strlen(k.bytes));
    KeyEvent ev;
    // The flag is false here, so this call has to produce the key from the bytes alone. A row
    // whose bytes are only the beginning of a longer sequence known to the decoder fails at this
    // point, with "still waiting for more".
    ASSERT_TRUE(keydec_next(&d, &ev, false)) << "still waiting for more";
    EXPECT_EQ(ev.kind, KEYEV_KEY);
    // On a mismatch the decoded code is printed in hex, so it matches the form of the expected
    // code in the row's name.
    EXPECT_EQ(ev.code, k.code) << std::hex << ev.code;
    // With the flag true, this call must find nothing. A key left over would mean the bytes split
    // into two keys, for example Esc and then x instead of one Alt-x.
    EXPECT_FALSE(keydec_next(&d, &ev, true)) << "a second key, code " << std::hex << ev.code;
    // No partial bytes may stay buffered after the single key has come out.
    EXPECT_FALSE(keydec_pending(&d));
}

// googletest accepts only letters, digits and underscores in parameter names, so every other
// character becomes '_'. For example, rxvt-unicode with Alt-Ctrl-Left gives
// rxvt_unicode_Alt_Ctrl_Left. The terminal and key pairs must therefore stay distinct after this
// mapping, since googletest rejects duplicate names. The cast keeps isalnum away from negative
// char values.
std::string row_name(const ::testing::TestParamInfo<TermKey>& info) {
    std::string name = std::string(info.param.term) + "_" + info.param.key;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// One test is made for each row of kTermKeys. Each is named by row_name under the prefix Bytes.
INSTANTIATE_TEST_SUITE_P(Bytes, RealTerminal, ::testing::ValuesIn(kTermKeys), row_name);

// A name with no terminfo entry makes the load report false. The zero count of strings shows that
// a failed load adds nothing to the decoder.
TEST(RealTerminalKeys, UnknownTypeLoadsNothing) {
    KeyDecoder d;
    keydec_init(&d, 0x7F);
    EXPECT_FALSE(term_load_keys_of("no-such-terminal-here", &d));
    EXPECT_EQ(d.nstrings, 0);
}

}  // namespace
