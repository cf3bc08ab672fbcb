// The key decoder's tables (platform/keymap.cpp): which key a terminal's
// number or final byte names, and the BIOS code that key gives with the
// modifiers held. Private to platform/keydecode.cpp, which does the parsing.
#pragma once

#include <cstdint>

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char DEL = 0x7F;  // what most terminals' Backspace sends

// Modifiers as the tables take them (not the terminal's parameter bits).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;

// Keys that are not characters. SK_NONE: no such key, which gives no code.
enum Special {
    SK_UP, SK_DOWN, SK_LEFT, SK_RIGHT, SK_HOME, SK_END, SK_PGUP, SK_PGDN,
    SK_INS, SK_DEL, SK_F1, SK_F2, SK_F3, SK_F4, SK_F5, SK_F6, SK_F7, SK_F8,
    SK_F9, SK_F10, SK_F11, SK_F12, SK_TAB, SK_ENTER, SK_ESC, SK_BKSP,
    SK_BEGIN, SK_KP_DOT, SK_KP_ENTER, SK_KP_STAR, SK_KP_PLUS, SK_KP_MINUS,
    SK_KP_SLASH, SK_KP_EQUAL, SK_KP_0,
    SK_NONE = SK_KP_0 + 10,
};

// The BIOS code of special key sk with mods, or 0 where the BIOS has none.
uint16_t keymap_special(int sk, int mods);

// Alt with the key that types ASCII c (0x20-0x7E), or 0.
uint16_t keymap_alt(unsigned char c);

// The Alt form of a key code read without Alt.
uint16_t keymap_alt_of(uint16_t code);

// A character (Unicode code point) typed with mods, or 0.
uint16_t keymap_char(uint32_t cp, int mods);

// A single byte below 0x80 as typed; erase is the terminal's Backspace byte.
uint16_t keymap_byte(unsigned char b, unsigned char erase);

// The modifiers of an xterm or kitty modifier parameter (-1: absent).
int keymap_mods(int param);

// A key named by its number (kitty CSI u, modifyOtherKeys), or 0.
uint16_t keymap_numbered(int code, int mods);

// The special key of CSI number ~ (VT220 numbering), of a letter final that
// CSI and SS3 share, and of SS3's application keypad finals; SK_NONE else.
int keymap_tilde(int n);
int keymap_letter(unsigned char f);
int keymap_keypad(unsigned char f);
