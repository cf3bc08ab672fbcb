// Code page 437, the PC's character set, as a terminal can show it: the
// Unicode character of every code (the graphic symbols of 0x01-0x1F and 0x7F
// included, as the PC draws them), and for terminals without Unicode a line
// drawing letter of the VT100 alternate character set or a plain ASCII
// stand-in.
#pragma once

#include <cstdint>
#include <string>

// The PC's eight colours (black, blue, green, cyan, red, magenta, brown,
// white) in the order of ANSI's colour numbers, and back: the same swaps.
constexpr int PC_ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Unicode code point the PC shows for code c. Code 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t c);

// The code whose glyph is the code point u, or -1 when the PC has none.
// Codes 0x20-0x7E are ASCII; the symbols of 0x01-0x1F and 0x7F are found too.
int cp437_from_unicode(char32_t u);

// UTF-8 bytes of cp437_to_unicode(c) in out (at most 4, not terminated);
// returns their number.
int cp437_utf8(uint8_t c, char out[4]);

// The VT100 alternate character set letter ('q' horizontal line, 'l' upper
// left corner, 'a' checker board, ...) that stands in for c, or 0 when none
// fits. Double lines fall back to single ones.
char cp437_acs(uint8_t c);

// A printable ASCII character (0x20-0x7E) that stands in for c: c itself for
// ASCII, lines as - | + =, accented letters without their accent.
char cp437_ascii(uint8_t c);

// Whether the environment's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8, and
// its name in `name` when given (empty when it is not installed). Asked
// without changing the program's own locale.
bool cp437_locale_utf8(std::string* name = nullptr);
