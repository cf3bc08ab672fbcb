// The name of a PC key code, as a user would call the key: Up, Ctrl-Up,
// Alt-X, Ctrl-R, F1, Shift-F3, 'a', Enter. Built from the names in
// platform/keycodes.h, so a code and its name cannot drift apart.
#pragma once

#include <cstdint>
#include <string>

// The key's name; a character of code page 437 beyond ASCII, typed without a
// key of its own, is named by itself in quotes (its byte, not UTF-8). Empty
// for a code no key gives.
std::string key_name(uint16_t code);
