// Key names as termcheck shows them beside a code.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "platform/keycodes.h"
#include "platform/keynames.h"

namespace {

struct NameCase {
    uint16_t code;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << std::hex << c.code << " " << c.name; }

class KeyName : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyName, IsTheKeysName) { EXPECT_EQ(key_name(GetParam().code), GetParam().name); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyName,
    ::testing::Values(
        // Characters, as typed alone; Space by name.
        NameCase{key_char('a'), "'a'"}, NameCase{key_char('Z'), "'Z'"}, NameCase{key_char('1'), "'1'"},
        NameCase{key_char('!'), "'!'"}, NameCase{key_char('\''), "'''"}, NameCase{KEY_SPACE, "Space"},
        // Keypad / gives the code of the main / key: named as that one.
        NameCase{KEY_KP_SLASH, "'/'"},
        // Code page 437 characters without a key: the byte itself.
        NameCase{0x0082, "'\x82'"}, NameCase{0x00E1, "'\xE1'"},
        // Keys that are no character, with Ctrl and Alt.
        NameCase{KEY_UP, "Up"}, NameCase{KEY_CTRL_UP, "Ctrl-Up"}, NameCase{KEY_ALT_UP, "Alt-Up"},
        NameCase{KEY_PGDN, "PgDn"}, NameCase{KEY_CTRL_PGUP, "Ctrl-PgUp"}, NameCase{KEY_ALT_DEL, "Alt-Del"},
        NameCase{KEY_ENTER, "Enter"}, NameCase{KEY_CTRL_ENTER, "Ctrl-Enter"},
        NameCase{KEY_ALT_ENTER, "Alt-Enter"}, NameCase{KEY_ESC, "Esc"}, NameCase{KEY_ALT_ESC, "Alt-Esc"},
        NameCase{KEY_TAB, "Tab"}, NameCase{KEY_SHIFT_TAB, "Shift-Tab"}, NameCase{KEY_CTRL_TAB, "Ctrl-Tab"},
        NameCase{KEY_BACKSPACE, "Backspace"}, NameCase{KEY_CTRL_BACKSPACE, "Ctrl-Backspace"},
        NameCase{KEY_ALT_BACKSPACE, "Alt-Backspace"},
        // The keypad.
        NameCase{KEY_KP_5, "Keypad 5"}, NameCase{KEY_CTRL_KP_5, "Ctrl-Keypad 5"},
        NameCase{KEY_KP_DOT, "Keypad ."}, NameCase{KEY_KP_STAR, "Keypad *"},
        NameCase{KEY_ALT_KP_PLUS, "Alt-Keypad +"}, NameCase{KEY_CTRL_KP_SLASH, "Ctrl-Keypad /"},
        NameCase{static_cast<uint16_t>(KEY_END | '1'), "Keypad 1 (Num Lock)"},
        NameCase{static_cast<uint16_t>(KEY_KP_5 | '5'), "Keypad 5 (Num Lock)"},
        // Function keys, each way modified.
        NameCase{KEY_F1, "F1"}, NameCase{KEY_F10, "F10"}, NameCase{KEY_F12, "F12"},
        NameCase{key_shift_fn(3), "Shift-F3"}, NameCase{key_ctrl_fn(11), "Ctrl-F11"},
        NameCase{key_alt_fn(12), "Alt-F12"},
        // Ctrl and Alt with a character key.
        NameCase{KEY_CTRL_R, "Ctrl-R"}, NameCase{KEY_CTRL_J, "Ctrl-J"}, NameCase{key_ctrl('@'), "Ctrl-@"},
        NameCase{key_ctrl('['), "Ctrl-["}, NameCase{key_ctrl('_'), "Ctrl-_"}, NameCase{KEY_ALT_X, "Alt-X"},
        NameCase{key_alt('1'), "Alt-1"}, NameCase{key_alt('0'), "Alt-0"}, NameCase{key_alt('-'), "Alt--"},
        NameCase{key_alt('='), "Alt-="}, NameCase{key_alt('\''), "Alt-'"}, NameCase{key_alt(','), "Alt-,"},
        NameCase{key_alt('`'), "Alt-`"},
        // Codes no key gives.
        NameCase{0x0000, ""}, NameCase{0xFF00, ""}, NameCase{0x0141, ""}, NameCase{0x1C31, ""}));

// Every name belongs to one code: a name shown stands for one key code.
TEST(KeyNames, NoTwoCodesShareAName) {
    std::map<std::string, unsigned> seen;
    int named = 0;
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        std::string name = key_name(static_cast<uint16_t>(code));
        if (name.empty()) continue;
        ++named;
        auto [it, fresh] = seen.emplace(name, code);
        EXPECT_TRUE(fresh) << name << " names " << std::hex << it->second << " and " << code;
    }
    // 95 characters, 128 beyond ASCII, 48 function keys, 32 Ctrl and 47 Alt
    // with a character key, the keys of the list and the Num Lock digits.
    EXPECT_GT(named, 95 + 128 + 48 + 32 + 47);
}

}  // namespace
