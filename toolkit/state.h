// The toolkit's one global state record, `tk`. Each group of fields belongs to
// the module named beside it; tk_reset() puts every field back to its initial
// value (tests call it between cases).
#pragma once

#include <cstdint>

struct WindowRec;
struct ExplodeRec;
struct HelpRec;
struct HotKeyRec;
struct KeyQueueRec;
struct MenuRec;

// Handlers: functions without arguments whose results are ignored.
using Handler = void (*)();

struct VideoInfo {
    uint16_t video_seg = 0xB800;
    uint8_t adapter = 8;
    uint8_t rows = 25;
    uint8_t cols = 80;
    uint8_t mouse_row_px = 8;
    uint8_t mouse_col_px = 8;
    uint8_t map_mono = 0;
    uint8_t snow_check = 0;
    uint8_t use_bios = 0;
    uint8_t query_multitasker = 1;
};

struct ToolkitState {
    // Screen and video access (toolkit/video.h).
    VideoInfo video;
    int16_t mouse_mode = 0;
    int16_t saved_cursor_start = 6;
    int16_t saved_cursor_end = 7;

    // Windows (toolkit/windows.h).
    WindowRec* active = nullptr;
    int16_t window_count = 0;
    int16_t last_handle = 0;
    int16_t tk_error = 0;
    int16_t current_help_id = 0;
    HelpRec* help_rec = nullptr;
    int16_t esc_enabled = 1;
    int16_t tab_width = 8;
    uint8_t fill_char = ' ';
    ExplodeRec* explode_top = nullptr;
    uint8_t explode_count = 0;

    // Keyboard, hot keys and idle hook (toolkit/keys.h).
    KeyQueueRec* key_queue = nullptr;
    HotKeyRec* hot_keys = nullptr;
    Handler idle_hook = nullptr;
    // What the idle hook said on its last run through key_idle_until: for so
    // many milliseconds nothing it draws changes. 0: it said nothing.
    uint32_t idle_rest_ms = 0;
    int16_t key_source = 0;
    // Set by the form loop right before its key_get: pasted text may land.
    uint8_t field_waits = 0;

    // Menu records (toolkit/menurecs.h).
    MenuRec* menu_root = nullptr;
    MenuRec* menu_current = nullptr;
    int16_t menu_begin_depth = 0;
    int16_t menu_item_depth = 0;
    int16_t menu_show_descriptions = 1;
    uint8_t key_wait_in_menu = 0;
};

extern ToolkitState tk;

// Every field back to its initial value. Records still linked from the state
// are not freed: tests call this on a fresh headless PC between cases.
void tk_reset();
