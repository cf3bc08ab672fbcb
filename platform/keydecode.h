// Turns the raw bytes a terminal sends into PC BIOS key codes (scan code x 256
// + character) and mouse reports. Pure: no terminal, no clock. The caller
// feeds bytes as they are read and asks for events; a sequence split across
// reads waits in the decoder until the rest arrives. Whether a lone Esc is a
// key or the start of a sequence only time can tell: the caller passes
// timed_out once no byte has come for a while (platform/escwait.h says how
// long), and whatever waits is then taken as typed keys.
//
// Understood: single bytes (control keys, the terminal's erase byte), UTF-8
// characters that code page 437 has, Esc + key as Alt-key (a character, or a
// whole key sequence as rxvt sends Alt-F4), CSI and SS3 cursor, editing,
// keypad and function keys with xterm modifiers (CSI 1;5C) or rxvt's (CSI 3$,
// CSI 3^, SS3 a), xterm modifyOtherKeys (CSI 27;mod;code~), kitty's CSI
// code;mod u, SGR mouse (CSI <b;x;yM and m) and the old X10 mouse report
// (CSI M bxy), and any key strings the terminal's description adds
// (keydec_add_string).
//
// Between the bracketed paste markers (CSI 200~ and CSI 201~) bytes are
// text, not keys: each printable character comes as a key marked pasted,
// and control bytes (line ends, tabs, Esc) give nothing.
#pragma once

#include <cstddef>
#include <cstdint>

enum KeyEventKind { KEYEV_NONE = 0, KEYEV_KEY = 1, KEYEV_MOUSE = 2 };

struct KeyEvent {
    int kind = KEYEV_NONE;
    uint16_t code = 0;     // KEYEV_KEY: the BIOS key code
    int row = 0;           // KEYEV_MOUSE: terminal cell, from 0 to KEYDEC_CELL_MAX - 1
    int col = 0;
    int buttons = 0;       // bit 0 left, bit 1 right, bit 2 middle, held after it
    bool motion = false;   // a move without a button change
    bool pasted = false;   // KEYEV_KEY: a character of a bracketed paste
};

constexpr int KEYDEC_BUF = 512;
// No terminal has more rows or columns than this (its size is an unsigned
// short); a mouse report beyond it is taken as being at it.
constexpr int KEYDEC_CELL_MAX = 65535;
constexpr int KEYDEC_MAX_STRINGS = 128;  // xterm's description names about 85
constexpr int KEYDEC_STRING_LEN = 24;

struct KeyString {
    char seq[KEYDEC_STRING_LEN];
    uint16_t code;
};

struct KeyDecoder {
    unsigned char buf[KEYDEC_BUF];
    int len;
    unsigned char erase;   // the terminal's erase byte: 0x7F or 0x08
    int buttons;           // mouse buttons held, as the reports so far say
    int skip;              // nonzero: the rest of a sequence too long for a key is dropped
    bool in_paste;         // between the paste's start and end markers
    KeyString strings[KEYDEC_MAX_STRINGS];
    int nstrings;
    // Set for a terminal with a meta key that sets the eighth bit (xterm's
    // Alt under tmux or screen): a character U+0080-U+00FF that code page 437
    // lacks, which no field could take, is Alt with its low seven bits.
    bool meta_high;
};

// Empty decoder. erase: the byte the terminal's Backspace sends (termios
// VERASE); it gives 0x0E08 and the other of 0x7F and 0x08 gives 0x0E7F.
void keydec_init(KeyDecoder* d, unsigned char erase);

// A key string of the terminal (from its description) that means code. Such
// strings win over the built-in decoding. False when seq is empty, too long,
// a single byte, or the table is full.
bool keydec_add_string(KeyDecoder* d, const char* seq, uint16_t code);

// Room for this many more bytes.
int keydec_room(const KeyDecoder* d);

// Appends up to n bytes; returns how many were taken (at most keydec_room).
size_t keydec_feed(KeyDecoder* d, const unsigned char* bytes, size_t n);

// The next event, or false when nothing complete waits. With timed_out, an
// incomplete start (lone Esc, Esc + one character, a cut-off sequence) is
// decoded as keys instead of waiting. Bytes that mean nothing here (unknown
// sequences, replies of the terminal, key releases) are dropped quietly.
bool keydec_next(KeyDecoder* d, KeyEvent* ev, bool timed_out);

// True when bytes wait that may be the start of a sequence, or the rest of a
// sequence too long for a key may still come (it is dropped up to its final
// byte, however the reads split it, unless the input goes quiet first). The
// start of a paste's end marker is not: only more bytes can finish it.
bool keydec_pending(const KeyDecoder* d);

// BIOS code of the US-layout key that types the ASCII character c (0x20-0x7E,
// 'a' gives 0x1E61), or 0 for other bytes.
uint16_t keydec_ascii_code(unsigned char c);
