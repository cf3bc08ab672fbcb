// The key decoder's tables: from what a terminal names (a byte, a character,
// a key number, a final byte) to the PC BIOS key code, with modifiers.
#include "platform/internal/keymap.h"

#include "platform/cp437.h"
#include "platform/keycodes.h"
#include "platform/keydecode.h"

namespace {

// kitty numbers the keys that have no character from 57344 up, in Unicode's
// private use area; its keypad's run starts here with KP_0.
constexpr int KITTY_KEYPAD_BASE = 57399;

// One past the last Unicode code point: a larger key number is no character.
constexpr uint32_t UNICODE_END = 0x110000;

// Bits of an xterm or kitty modifier parameter, less one. xterm's Meta and
// kitty's Super share 8; kitty's Meta is 32. Caps and Num Lock (64, 128) do
// not count.
constexpr int PARAM_SHIFT = 1, PARAM_ALT = 2, PARAM_CTRL = 4, PARAM_META = 8,
              PARAM_KITTY_META = 32;

// The codes the BIOS gives for a special key plain, with Shift, with Ctrl
// and with Alt (0: the BIOS has no code, key dropped).
struct SpecialRow {
    uint16_t plain, shift, ctrl, alt;
};

// A function key's row: the BIOS moves it by Shift, Ctrl and Alt.
constexpr SpecialRow fn_row(int n) {
    return {key_fn(n), key_shift_fn(n), key_ctrl_fn(n), key_alt_fn(n)};
}

// A keypad digit with Num Lock: Shift, Ctrl and Alt leave it as it is or
// give nothing.
constexpr SpecialRow kp_digit(char digit) {
    uint16_t code = key_kp_digit(static_cast<unsigned char>(digit));
    return {code, code, 0, 0};
}

constexpr SpecialRow kSpecial[SK_NONE] = {
    {KEY_UP, KEY_UP, KEY_CTRL_UP, KEY_ALT_UP},
    {KEY_DOWN, KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN},
    {KEY_LEFT, KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT},
    {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT},
    {KEY_HOME, KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME},
    {KEY_END, KEY_END, KEY_CTRL_END, KEY_ALT_END},
    {KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP},
    {KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN},
    {KEY_INS, KEY_INS, KEY_CTRL_INS, KEY_ALT_INS},
    {KEY_DEL, KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL},
    fn_row(1), fn_row(2), fn_row(3), fn_row(4), fn_row(5), fn_row(6),
    fn_row(7), fn_row(8), fn_row(9), fn_row(10), fn_row(11), fn_row(12),
    {KEY_TAB, KEY_SHIFT_TAB, KEY_CTRL_TAB, KEY_ALT_TAB},
    {KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},
    {KEY_ESC, KEY_ESC, KEY_ESC, KEY_ALT_ESC},
    {KEY_BACKSPACE, KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_ALT_BACKSPACE},
    {KEY_KP_5, KEY_KP_5, KEY_CTRL_KP_5, 0},  // keypad 5 without Num Lock
    {KEY_KP_DOT, KEY_KP_DOT, 0, 0},
    {KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},  // keypad Enter
    {KEY_KP_STAR, KEY_KP_STAR, KEY_CTRL_KP_STAR, KEY_ALT_KP_STAR},
    {KEY_KP_PLUS, KEY_KP_PLUS, KEY_CTRL_KP_PLUS, KEY_ALT_KP_PLUS},
    {KEY_KP_MINUS, KEY_KP_MINUS, KEY_CTRL_KP_MINUS, KEY_ALT_KP_MINUS},
    {KEY_KP_SLASH, KEY_KP_SLASH, KEY_CTRL_KP_SLASH, KEY_ALT_KP_SLASH},
    {key_char('='), key_char('='), 0, key_alt('=')},  // keypad =
    kp_digit('0'), kp_digit('1'), kp_digit('2'), kp_digit('3'), kp_digit('4'),
    kp_digit('5'), kp_digit('6'), kp_digit('7'), kp_digit('8'), kp_digit('9'),
};

// kitty's keypad numbers from KITTY_KEYPAD_BASE on, KP_0 to KP_BEGIN.
constexpr int kKittyKeypad[] = {
    SK_KP_0, SK_KP_0 + 1, SK_KP_0 + 2, SK_KP_0 + 3, SK_KP_0 + 4, SK_KP_0 + 5,
    SK_KP_0 + 6, SK_KP_0 + 7, SK_KP_0 + 8, SK_KP_0 + 9, SK_KP_DOT, SK_KP_SLASH,
    SK_KP_STAR, SK_KP_MINUS, SK_KP_PLUS, SK_KP_ENTER, SK_KP_EQUAL, SK_NONE,
    SK_LEFT, SK_RIGHT, SK_UP, SK_DOWN, SK_PGUP, SK_PGDN, SK_HOME, SK_END,
    SK_INS, SK_DEL, SK_BEGIN,
};
constexpr int KITTY_KEYPAD_END =
    KITTY_KEYPAD_BASE + static_cast<int>(sizeof kKittyKeypad / sizeof kKittyKeypad[0]);

uint16_t ctrl_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    // Ctrl-J is how Ctrl-Enter is typed where the terminal cannot report it
    // (its byte LF); it stays Ctrl-Enter where the terminal names the key.
    if (c == 'j' || c == 'J') return KEY_CTRL_ENTER;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return key_ctrl(c);
    // The other keys that have a control byte, whichever of their two
    // characters was named.
    switch (key_scan_code(c)) {
    case key_scan_code('['): return key_ctrl('[');
    case key_scan_code(']'): return key_ctrl(']');
    case key_scan_code('\\'): return key_ctrl('\\');
    case key_scan_code('@'): return key_ctrl('@');
    case key_scan_code('^'): return key_ctrl('^');
    case key_scan_code('_'): return key_ctrl('_');
    case key_scan_code(' '): return KEY_SPACE;
    default: return 0;
    }
}

}  // namespace

uint16_t keymap_special(int sk, int mods) {
    if (sk < 0 || sk >= SK_NONE) return 0;
    const SpecialRow& r = kSpecial[sk];
    if (mods & MOD_ALT) return r.alt;
    if (mods & MOD_CTRL) return r.ctrl;
    if (mods & MOD_SHIFT) return r.shift;
    return r.plain;
}

uint16_t keymap_alt(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    if (c == ' ') return KEY_SPACE;
    // Alt goes by the key, so Alt-! is Alt-1.
    return key_alt(key_unshifted(c));
}

uint16_t keymap_alt_of(uint16_t code) {
    for (const SpecialRow& r : kSpecial)
        if (code == r.plain || code == r.shift || code == r.ctrl || code == r.alt) return r.alt;
    return keymap_alt(static_cast<unsigned char>(code & 0xFF));
}

uint16_t keymap_char(uint32_t cp, int mods) {
    if (cp >= 0x80) {
        if (mods & (MOD_ALT | MOD_CTRL)) return 0;
        int c = cp437_from_unicode(static_cast<char32_t>(cp));
        return c >= 0x80 ? static_cast<uint16_t>(c) : 0;
    }
    if (cp < 0x20 || cp == DEL) return 0;
    auto c = static_cast<unsigned char>(cp);
    if (mods & MOD_ALT) return keymap_alt(c);
    if (mods & MOD_CTRL) return ctrl_code(c);
    if (mods & MOD_SHIFT) c = key_shifted(c);
    return keydec_ascii_code(c);
}

uint16_t keymap_byte(unsigned char b, unsigned char erase) {
    switch (b) {
    case '\r': return KEY_ENTER;
    case '\n': return KEY_CTRL_ENTER;
    case '\t': return KEY_TAB;
    case ESC: return KEY_ESC;
    default: break;
    }
    if (b == erase) return KEY_BACKSPACE;
    if (b == DEL || b == '\b') return KEY_CTRL_BACKSPACE;
    // The control byte of @, A..Z, backslash, ], ^ and _.
    if (b < 0x20) return key_ctrl(static_cast<unsigned char>(b | 0x40));
    return keydec_ascii_code(b);
}

int keymap_mods(int param) {
    if (param < 2) return 0;
    int m = param - 1;
    int mods = 0;
    if (m & PARAM_SHIFT) mods |= MOD_SHIFT;
    if (m & (PARAM_ALT | PARAM_META | PARAM_KITTY_META)) mods |= MOD_ALT;
    if (m & PARAM_CTRL) mods |= MOD_CTRL;
    return mods;
}

uint16_t keymap_numbered(int code, int mods) {
    switch (code) {
    case '\r': return keymap_special(SK_ENTER, mods);
    case '\t': return keymap_special(SK_TAB, mods);
    case ESC: return keymap_special(SK_ESC, mods);
    case '\b':
    case DEL: return keymap_special(SK_BKSP, mods);
    default: break;
    }
    if (code >= KITTY_KEYPAD_BASE && code < KITTY_KEYPAD_END)
        return keymap_special(kKittyKeypad[code - KITTY_KEYPAD_BASE], mods);
    if (code > 0 && static_cast<uint32_t>(code) < UNICODE_END)
        return keymap_char(static_cast<uint32_t>(code), mods);
    return 0;
}

int keymap_tilde(int n) {
    switch (n) {
    case 1: case 7: return SK_HOME;
    case 2: return SK_INS;
    case 3: return SK_DEL;
    case 4: case 8: return SK_END;
    case 5: return SK_PGUP;
    case 6: return SK_PGDN;
    case 11: case 12: case 13: case 14: case 15: return SK_F1 + n - 11;
    case 17: case 18: case 19: case 20: case 21: return SK_F6 + n - 17;
    case 23: return SK_F11;
    case 24: return SK_F12;
    default: return SK_NONE;
    }
}

// Cursor keys, Home/End, Begin (keypad 5) and F1-F4.
int keymap_letter(unsigned char f) {
    switch (f) {
    case 'A': return SK_UP;
    case 'B': return SK_DOWN;
    case 'C': return SK_RIGHT;
    case 'D': return SK_LEFT;
    case 'H': return SK_HOME;
    case 'F': return SK_END;
    case 'E': return SK_BEGIN;
    case 'P': return SK_F1;
    case 'Q': return SK_F2;
    case 'R': return SK_F3;
    case 'S': return SK_F4;
    default: return SK_NONE;
    }
}

// Keypad keys in application mode (SS3 j..y, M, X).
int keymap_keypad(unsigned char f) {
    if (f >= 'p' && f <= 'y') return SK_KP_0 + (f - 'p');
    switch (f) {
    case 'j': return SK_KP_STAR;
    case 'k': return SK_KP_PLUS;
    case 'l': return SK_KP_DOT;  // the keypad comma of a VT220
    case 'm': return SK_KP_MINUS;
    case 'n': return SK_KP_DOT;
    case 'o': return SK_KP_SLASH;
    case 'M': return SK_KP_ENTER;
    case 'X': return SK_KP_EQUAL;
    default: return SK_NONE;
    }
}

uint16_t keydec_ascii_code(unsigned char c) {
    if (c < 0x20 || c > 0x7E) return 0;
    return key_char(c);
}
