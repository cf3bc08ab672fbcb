// Menus: a tree described with a few calls (begin, items, a nested begin ...
// end for each submenu, end) and then run. The run opens the menu's window,
// moves a bar under keyboard and mouse control, calls the chosen item's
// handler, opens submenus in windows of their own and returns the tag of the
// item that ended it. A top-level run frees the whole tree as it ends.
#pragma once

#include <cstdint>

#include "toolkit/menurecs.h"
#include "toolkit/state.h"

// Results of menu_run besides an item's tag and -1. A submenu item tagged
// with one of these hands the code up to the menu that opened it.
constexpr int16_t MENU_RESULT_PARENT = 0x7FFC;     // parent ends with its own item's tag
constexpr int16_t MENU_RESULT_CLOSE_ALL = 0x7FFD;  // every menu above ends too
constexpr int16_t MENU_RESULT_LEFT = 0x7FFE;       // Left in a pull-down
constexpr int16_t MENU_RESULT_RIGHT = 0x7FFF;      // Right in a pull-down

// Begins a top-level menu, or, inside a definition, the submenu of the
// newest item of the menu being defined. Returns the error code (0, 14, 2).
int16_t menu_begin(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t box_type,
                   int16_t border_attr, int16_t win_attr, Handler on_open);

// Adds an item to the menu being defined; text stays the caller's. Returns
// the error code (0, 17, 2).
int16_t menu_add_item(int16_t row, int16_t col, const char* text, char hotkey, int16_t tag,
                      int16_t item_flags, Handler on_select, uint16_t accel_key,
                      uint16_t help_id);

// Ends the menu being defined; initial_tag names one of its own items.
// Returns the error code (0, 14, 25).
int16_t menu_end(int16_t initial_tag, int16_t menu_type, int16_t bar_width, int16_t text_indent,
                 int16_t text_attr, int16_t hotkey_attr, int16_t disabled_attr,
                 int16_t bar_attr);

// Runs the tree from menu_current: the tag of the item that ended the run,
// a MENU_RESULT_* code, or -1 (tk_error 1 for Esc, above 1 for a failure).
int16_t menu_run();

// Frees every menu still defined (a tree no run has freed, such as one
// defined and never run) and forgets the menu being defined.
void menu_free_all();
