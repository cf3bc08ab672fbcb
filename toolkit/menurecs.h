// Menu trees as heap records, and the three searches over them: by tag, by
// accelerator key, and the "put the bar here next" request of a handler.
// The menus module builds, runs and frees the trees; the key reader uses the
// accelerator lookup for every key it reads.
#pragma once

#include <cstdint>

#include "toolkit/state.h"

struct MenuItemRec;

// menu_type bits.
constexpr uint8_t MENU_HORIZONTAL = 0x01;
constexpr uint8_t MENU_VERTICAL = 0x02;
constexpr uint8_t MENU_PULLDOWN = 0x08;
constexpr uint8_t MENU_HOTKEY_MOVES = 0x10;
constexpr uint8_t MENU_KEEP_POSITION = 0x20;

// item_flags bits.
constexpr uint8_t ITEM_PULLDOWN = 0x01;
constexpr uint8_t ITEM_DISABLED = 0x02;
constexpr uint8_t ITEM_RETURN = 0x04;
constexpr uint8_t ITEM_CLOSE_ALL = 0x08;
constexpr uint8_t ITEM_CLOSE_FIRST = 0x10;

struct MenuRec {
    MenuRec* older;          // top-level menus: begun before this one
    MenuRec* newer;          // top-level menus: begun after this one
    MenuRec* parent;         // menu holding the item this submenu hangs from
    MenuItemRec* items;      // newest item; the list runs newest first
    MenuItemRec* current;    // item under the bar; kept after a run
    Handler on_open;
    int16_t next_tag;        // where the bar goes next; -1 = none
    uint8_t use_active_window;
    uint8_t top, left, bottom, right;
    uint8_t box_type;
    uint8_t border_attr;
    uint8_t win_attr;
    uint8_t menu_type;
    uint8_t bar_width;
    uint8_t text_indent;
    uint8_t text_attr;
    uint8_t hotkey_attr;
    uint8_t disabled_attr;
    uint8_t bar_attr;
};

struct MenuItemRec {
    MenuItemRec* older;
    MenuItemRec* newer;
    MenuRec* submenu;
    const char* text;         // caller's string
    const char* description;  // caller's string or null
    Handler on_select;
    Handler on_highlight;
    Handler on_leave;
    uint16_t accel_key;
    int16_t tag;
    uint16_t help_id;
    int16_t row;
    uint8_t col;
    char hotkey;
    uint8_t item_flags;
    uint8_t desc_row, desc_col, desc_attr;
    uint8_t redraw;
};

// The item with this tag anywhere in the tree of menu_root, depth first,
// newest items first, a submenu before the next older item. Null and
// TKERR_NO_MENU with no current menu, null and TKERR_NOT_FOUND without a match.
MenuItemRec* menu_find_item(int16_t tag);

// The first enabled item with an on_select handler whose accel_key is key,
// by the same walk from menu. Touches no error code.
MenuItemRec* menu_item_by_accel(MenuRec* menu, uint16_t key);

// From a handler: the running menu puts its bar on the item with this tag
// when the handler returns. Returns the error code (0, 16 or 3).
int16_t menu_set_next_item(int16_t tag);
