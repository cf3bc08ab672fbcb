// The PC keyboard BIOS codes, by name: scan code x 256 + character code.
// The decoder, the terminal's capability keys, the toolkit and the programs
// all name keys from here, so that a table row reads like the key it means.
//
// curses.h defines macros of the same names (KEY_UP, KEY_ENTER, ...): a file
// that includes this header includes term.h at most, never curses.h.
#pragma once

#include <cstdint>

#if defined(KEY_UP) || defined(KEY_ENTER) || defined(KEY_F0)
#error "curses.h was included before platform/keycodes.h; use term.h alone"
#endif

// US-layout scan codes of the printable ASCII characters 0x20..0x7E.
inline constexpr uint8_t KEY_SCAN_CODES[95] = {
    0x39,                                                        // space
    0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09,  // ! " # $ % & ' ( ) *
    0x0D, 0x33, 0x0C, 0x34, 0x35,                                // + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // A-J
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // K-T
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // U-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                          // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24,  // a-j
    0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14,  // k-t
    0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                          // u-z
    0x1A, 0x2B, 0x1B, 0x29,                                      // { | } ~
};

// The scan code of a printable ASCII character; 0 for any other byte.
constexpr uint8_t key_scan_code(unsigned char c) {
    return (c >= 0x20 && c <= 0x7E) ? KEY_SCAN_CODES[c - 0x20] : 0;
}

// The US layout's keys with two characters: each unshifted one, then the one
// Shift gives. Letters are left out: Shift gives the capital.
inline constexpr char KEY_SHIFT_PAIRS[] = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\",<.>/?`~";

// The character Shift gives on the US key of c (kitty reports the base key);
// c itself when the key has no other.
constexpr unsigned char key_shifted(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    for (int i = 0; KEY_SHIFT_PAIRS[i]; i += 2)
        if (static_cast<unsigned char>(KEY_SHIFT_PAIRS[i]) == c)
            return static_cast<unsigned char>(KEY_SHIFT_PAIRS[i + 1]);
    return c;
}

// The character of c's key without Shift; c itself when c is one (or a
// letter, whose key goes by either case).
constexpr unsigned char key_unshifted(unsigned char c) {
    for (int i = 0; KEY_SHIFT_PAIRS[i]; i += 2)
        if (static_cast<unsigned char>(KEY_SHIFT_PAIRS[i + 1]) == c)
            return static_cast<unsigned char>(KEY_SHIFT_PAIRS[i]);
    return c;
}

// The code of a printable ASCII character typed alone ('a' 0x1E61).
constexpr uint16_t key_char(unsigned char c) {
    return static_cast<uint16_t>(key_scan_code(c) << 8 | c);
}

// Alt with a letter or digit: the key's scan code alone (Alt-X 0x2D00).
// The BIOS moves Alt with the digit row, '-' and '=' to 0x78..0x83.
constexpr uint16_t key_alt(unsigned char c) {
    if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + (c - '1')) << 8);
    if (c == '0') return 0x8100;
    if (c == '-') return 0x8200;
    if (c == '=') return 0x8300;
    return static_cast<uint16_t>(key_scan_code(c) << 8);
}

// Ctrl with a letter: the scan code and the control byte (Ctrl-R 0x1312).
constexpr uint16_t key_ctrl(unsigned char letter) {
    return static_cast<uint16_t>(key_scan_code(letter) << 8 | (letter & 0x1F));
}

// Function keys: F1..F10 are 0x3B..0x44, F11 and F12 0x85 and 0x86; Shift,
// Ctrl and Alt move F1..F10 to 0x54.., 0x5E.., 0x68.. and F11, F12 to
// 0x87.., 0x89.., 0x8B...
constexpr uint16_t key_fn(int n) {
    return static_cast<uint16_t>((n <= 10 ? 0x3A + n : 0x85 + (n - 11)) << 8);
}
constexpr uint16_t key_shift_fn(int n) {
    return static_cast<uint16_t>((n <= 10 ? 0x53 + n : 0x87 + (n - 11)) << 8);
}
constexpr uint16_t key_ctrl_fn(int n) {
    return static_cast<uint16_t>((n <= 10 ? 0x5D + n : 0x89 + (n - 11)) << 8);
}
constexpr uint16_t key_alt_fn(int n) {
    return static_cast<uint16_t>((n <= 10 ? 0x67 + n : 0x8B + (n - 11)) << 8);
}

// Keys that are not characters.
inline constexpr uint16_t KEY_ENTER = 0x1C0D;
inline constexpr uint16_t KEY_CTRL_ENTER = 0x1C0A;
inline constexpr uint16_t KEY_ALT_ENTER = 0x1C00;
inline constexpr uint16_t KEY_ESC = 0x011B;
inline constexpr uint16_t KEY_ALT_ESC = 0x0100;
inline constexpr uint16_t KEY_TAB = 0x0F09;
inline constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
inline constexpr uint16_t KEY_CTRL_TAB = 0x9400;
inline constexpr uint16_t KEY_ALT_TAB = 0xA500;
inline constexpr uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t KEY_CTRL_BACKSPACE = 0x0E7F;
inline constexpr uint16_t KEY_ALT_BACKSPACE = 0x0E00;
inline constexpr uint16_t KEY_SPACE = 0x3920;

// The cursor block; Shift gives the plain codes.
inline constexpr uint16_t KEY_UP = 0x4800;
inline constexpr uint16_t KEY_DOWN = 0x5000;
inline constexpr uint16_t KEY_LEFT = 0x4B00;
inline constexpr uint16_t KEY_RIGHT = 0x4D00;
inline constexpr uint16_t KEY_HOME = 0x4700;
inline constexpr uint16_t KEY_END = 0x4F00;
inline constexpr uint16_t KEY_PGUP = 0x4900;
inline constexpr uint16_t KEY_PGDN = 0x5100;
inline constexpr uint16_t KEY_INS = 0x5200;
inline constexpr uint16_t KEY_DEL = 0x5300;

inline constexpr uint16_t KEY_CTRL_UP = 0x8D00;
inline constexpr uint16_t KEY_CTRL_DOWN = 0x9100;
inline constexpr uint16_t KEY_CTRL_LEFT = 0x7300;
inline constexpr uint16_t KEY_CTRL_RIGHT = 0x7400;
inline constexpr uint16_t KEY_CTRL_HOME = 0x7700;
inline constexpr uint16_t KEY_CTRL_END = 0x7500;
inline constexpr uint16_t KEY_CTRL_PGUP = 0x8400;
inline constexpr uint16_t KEY_CTRL_PGDN = 0x7600;
inline constexpr uint16_t KEY_CTRL_INS = 0x9200;
inline constexpr uint16_t KEY_CTRL_DEL = 0x9300;

inline constexpr uint16_t KEY_ALT_UP = 0x9800;
inline constexpr uint16_t KEY_ALT_DOWN = 0xA000;
inline constexpr uint16_t KEY_ALT_LEFT = 0x9B00;
inline constexpr uint16_t KEY_ALT_RIGHT = 0x9D00;
inline constexpr uint16_t KEY_ALT_HOME = 0x9700;
inline constexpr uint16_t KEY_ALT_END = 0x9F00;
inline constexpr uint16_t KEY_ALT_PGUP = 0x9900;
inline constexpr uint16_t KEY_ALT_PGDN = 0xA100;
inline constexpr uint16_t KEY_ALT_INS = 0xA200;
inline constexpr uint16_t KEY_ALT_DEL = 0xA300;

// The keypad: 5 without Num Lock, and the keys that keep their own codes.
inline constexpr uint16_t KEY_KP_5 = 0x4C00;
inline constexpr uint16_t KEY_CTRL_KP_5 = 0x8F00;
inline constexpr uint16_t KEY_KP_DOT = 0x532E;
inline constexpr uint16_t KEY_KP_STAR = 0x372A;
inline constexpr uint16_t KEY_KP_PLUS = 0x4E2B;
inline constexpr uint16_t KEY_KP_MINUS = 0x4A2D;
inline constexpr uint16_t KEY_KP_SLASH = 0x352F;
inline constexpr uint16_t KEY_CTRL_KP_STAR = 0x9600;
inline constexpr uint16_t KEY_CTRL_KP_PLUS = 0x9000;
inline constexpr uint16_t KEY_CTRL_KP_MINUS = 0x8E00;
inline constexpr uint16_t KEY_CTRL_KP_SLASH = 0x9500;
inline constexpr uint16_t KEY_ALT_KP_STAR = 0x3700;
inline constexpr uint16_t KEY_ALT_KP_PLUS = 0x4E00;
inline constexpr uint16_t KEY_ALT_KP_MINUS = 0x4A00;
inline constexpr uint16_t KEY_ALT_KP_SLASH = 0xA400;

// A keypad digit with Num Lock: the digit with the scan code of the cursor
// key it shares (1 and End).
constexpr uint16_t key_kp_digit(unsigned char digit) {
    constexpr uint16_t shared[10] = {KEY_INS, KEY_END,  KEY_DOWN, KEY_PGDN, KEY_LEFT,
                                     KEY_KP_5, KEY_RIGHT, KEY_HOME, KEY_UP,   KEY_PGUP};
    return (digit >= '0' && digit <= '9') ? static_cast<uint16_t>(shared[digit - '0'] | digit) : 0;
}

inline constexpr uint16_t KEY_F1 = key_fn(1);
inline constexpr uint16_t KEY_F2 = key_fn(2);
inline constexpr uint16_t KEY_F3 = key_fn(3);
inline constexpr uint16_t KEY_F4 = key_fn(4);
inline constexpr uint16_t KEY_F5 = key_fn(5);
inline constexpr uint16_t KEY_F6 = key_fn(6);
inline constexpr uint16_t KEY_F7 = key_fn(7);
inline constexpr uint16_t KEY_F8 = key_fn(8);
inline constexpr uint16_t KEY_F9 = key_fn(9);
inline constexpr uint16_t KEY_F10 = key_fn(10);
inline constexpr uint16_t KEY_F11 = key_fn(11);
inline constexpr uint16_t KEY_F12 = key_fn(12);

// Alt and Ctrl with the letters the programs bind.
inline constexpr uint16_t KEY_ALT_A = key_alt('a');
inline constexpr uint16_t KEY_ALT_B = key_alt('b');
inline constexpr uint16_t KEY_ALT_C = key_alt('c');
inline constexpr uint16_t KEY_ALT_D = key_alt('d');
inline constexpr uint16_t KEY_ALT_E = key_alt('e');
inline constexpr uint16_t KEY_ALT_F = key_alt('f');
inline constexpr uint16_t KEY_ALT_G = key_alt('g');
inline constexpr uint16_t KEY_ALT_H = key_alt('h');
inline constexpr uint16_t KEY_ALT_I = key_alt('i');
inline constexpr uint16_t KEY_ALT_J = key_alt('j');
inline constexpr uint16_t KEY_ALT_K = key_alt('k');
inline constexpr uint16_t KEY_ALT_L = key_alt('l');
inline constexpr uint16_t KEY_ALT_M = key_alt('m');
inline constexpr uint16_t KEY_ALT_N = key_alt('n');
inline constexpr uint16_t KEY_ALT_O = key_alt('o');
inline constexpr uint16_t KEY_ALT_P = key_alt('p');
inline constexpr uint16_t KEY_ALT_Q = key_alt('q');
inline constexpr uint16_t KEY_ALT_R = key_alt('r');
inline constexpr uint16_t KEY_ALT_S = key_alt('s');
inline constexpr uint16_t KEY_ALT_T = key_alt('t');
inline constexpr uint16_t KEY_ALT_U = key_alt('u');
inline constexpr uint16_t KEY_ALT_V = key_alt('v');
inline constexpr uint16_t KEY_ALT_W = key_alt('w');
inline constexpr uint16_t KEY_ALT_X = key_alt('x');
inline constexpr uint16_t KEY_ALT_Y = key_alt('y');
inline constexpr uint16_t KEY_ALT_Z = key_alt('z');

inline constexpr uint16_t KEY_CTRL_A = key_ctrl('a');
inline constexpr uint16_t KEY_CTRL_B = key_ctrl('b');
inline constexpr uint16_t KEY_CTRL_C = key_ctrl('c');
inline constexpr uint16_t KEY_CTRL_D = key_ctrl('d');
inline constexpr uint16_t KEY_CTRL_E = key_ctrl('e');
inline constexpr uint16_t KEY_CTRL_F = key_ctrl('f');
inline constexpr uint16_t KEY_CTRL_G = key_ctrl('g');
inline constexpr uint16_t KEY_CTRL_H = key_ctrl('h');
inline constexpr uint16_t KEY_CTRL_I = key_ctrl('i');
inline constexpr uint16_t KEY_CTRL_J = key_ctrl('j');
inline constexpr uint16_t KEY_CTRL_K = key_ctrl('k');
inline constexpr uint16_t KEY_CTRL_L = key_ctrl('l');
inline constexpr uint16_t KEY_CTRL_M = key_ctrl('m');
inline constexpr uint16_t KEY_CTRL_N = key_ctrl('n');
inline constexpr uint16_t KEY_CTRL_O = key_ctrl('o');
inline constexpr uint16_t KEY_CTRL_P = key_ctrl('p');
inline constexpr uint16_t KEY_CTRL_Q = key_ctrl('q');
inline constexpr uint16_t KEY_CTRL_R = key_ctrl('r');
inline constexpr uint16_t KEY_CTRL_S = key_ctrl('s');
inline constexpr uint16_t KEY_CTRL_T = key_ctrl('t');
inline constexpr uint16_t KEY_CTRL_U = key_ctrl('u');
inline constexpr uint16_t KEY_CTRL_V = key_ctrl('v');
inline constexpr uint16_t KEY_CTRL_W = key_ctrl('w');
inline constexpr uint16_t KEY_CTRL_X = key_ctrl('x');
inline constexpr uint16_t KEY_CTRL_Y = key_ctrl('y');
inline constexpr uint16_t KEY_CTRL_Z = key_ctrl('z');

// Checks of the layout the names rely on.
static_assert(KEY_F10 == 0x4400 && KEY_F11 == 0x8500 && KEY_F12 == 0x8600);
static_assert(key_shift_fn(1) == 0x5400 && key_ctrl_fn(1) == 0x5E00 && key_alt_fn(1) == 0x6800);
static_assert(key_shift_fn(12) == 0x8800 && key_ctrl_fn(12) == 0x8A00 && key_alt_fn(12) == 0x8C00);
static_assert(KEY_ALT_X == 0x2D00 && KEY_CTRL_R == 0x1312 && key_char('a') == 0x1E61);
static_assert(key_shifted('1') == '!' && key_unshifted('"') == '\'' && key_shifted('q') == 'Q');
static_assert(key_kp_digit('1') == 0x4F31 && key_kp_digit('0') == 0x5230);
static_assert(key_char('.') == 0x342E && key_alt('1') == 0x7800 && key_alt('=') == 0x8300);
