// Key names: the few keys that are no character come from a list of their
// constants; characters, Ctrl and Alt with a key and the function keys are
// worked out from the functions that make their codes.
#include "platform/keynames.h"

#include <cstdio>

#include "platform/keycodes.h"
#include "platform/pc.h"

namespace {

// A key that is no character, with the codes Ctrl and Alt give (0: none).
struct NamedKey {
    uint16_t plain, ctrl, alt;
    const char* name;
};

constexpr NamedKey kNamed[] = {
    {KEY_UP, KEY_CTRL_UP, KEY_ALT_UP, "Up"},
    {KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN, "Down"},
    {KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT, "Left"},
    {KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT, "Right"},
    {KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME, "Home"},
    {KEY_END, KEY_CTRL_END, KEY_ALT_END, "End"},
    {KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP, "PgUp"},
    {KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN, "PgDn"},
    {KEY_INS, KEY_CTRL_INS, KEY_ALT_INS, "Ins"},
    {KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL, "Del"},
    {KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER, "Enter"},
    {KEY_ESC, 0, KEY_ALT_ESC, "Esc"},
    {KEY_TAB, KEY_CTRL_TAB, KEY_ALT_TAB, "Tab"},
    {KEY_SHIFT_TAB, 0, 0, "Shift-Tab"},
    {KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_ALT_BACKSPACE, "Backspace"},
    {KEY_KP_5, KEY_CTRL_KP_5, 0, "Keypad 5"},
    {KEY_KP_DOT, 0, 0, "Keypad ."},
    {KEY_KP_STAR, KEY_CTRL_KP_STAR, KEY_ALT_KP_STAR, "Keypad *"},
    {KEY_KP_PLUS, KEY_CTRL_KP_PLUS, KEY_ALT_KP_PLUS, "Keypad +"},
    {KEY_KP_MINUS, KEY_CTRL_KP_MINUS, KEY_ALT_KP_MINUS, "Keypad -"},
    {KEY_KP_SLASH, KEY_CTRL_KP_SLASH, KEY_ALT_KP_SLASH, "Keypad /"},
};

// The characters that have a Ctrl code besides the letters.
constexpr const char kCtrlPunct[] = "@[\\]^_";

bool printable(unsigned c) { return c >= 0x20 && c <= 0x7E; }

std::string quoted(unsigned char c) { return std::string("'") + static_cast<char>(c) + "'"; }

std::string named_key(uint16_t code) {
    for (const NamedKey& k : kNamed) {
        if (code == k.plain) return k.name;
        if (k.ctrl && code == k.ctrl) return std::string("Ctrl-") + k.name;
        if (k.alt && code == k.alt) return std::string("Alt-") + k.name;
    }
    return {};
}

std::string function_key(uint16_t code) {
    for (int n = 1; n <= 12; ++n) {
        const char* mod = code == key_fn(n)         ? ""
                          : code == key_shift_fn(n) ? "Shift-"
                          : code == key_ctrl_fn(n)  ? "Ctrl-"
                          : code == key_alt_fn(n)   ? "Alt-"
                                                    : nullptr;
        if (mod == nullptr) continue;
        char name[16];
        std::snprintf(name, sizeof name, "%sF%d", mod, n);
        return name;
    }
    return {};
}

std::string ctrl_or_alt_key(uint16_t code) {
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        if (code == key_ctrl(c)) return std::string("Ctrl-") + static_cast<char>(upper(c));
    for (const char* p = kCtrlPunct; *p; ++p)
        if (code == key_ctrl(static_cast<unsigned char>(*p))) return std::string("Ctrl-") + *p;
    // Alt goes by the key: named after its character without Shift.
    for (unsigned char c = 0x21; c <= 0x7E; ++c)
        if (key_unshifted(c) == c && !(c >= 'A' && c <= 'Z') && code == key_alt(c))
            return std::string("Alt-") + static_cast<char>(upper(c));
    return {};
}

}  // namespace

std::string key_name(uint16_t code) {
    unsigned char ch = static_cast<unsigned char>(code & 0xFF);
    unsigned char scan = static_cast<unsigned char>(code >> 8);
    if (scan == 0 && ch >= 0x80) return quoted(ch);
    if (printable(ch) && code == key_char(ch)) return ch == ' ' ? "Space" : quoted(ch);
    std::string name = named_key(code);
    if (name.empty()) name = function_key(code);
    if (name.empty()) name = ctrl_or_alt_key(code);
    if (name.empty() && ch >= '0' && ch <= '9' && code == key_kp_digit(ch))
        name = std::string("Keypad ") + static_cast<char>(ch) + " (Num Lock)";
    return name;
}
