// quilcfg, the configuration editor: a main menu over a shaded screen, one
// dialog per setting, an information box and "Write Info", which saves the
// seven settings to QUILLET.CFG in the current directory.
//
// The whole program runs inside editor_run. The program's main hands it the
// function that opens the terminal; tests run it on the headless PC with no
// opener and type its keys beforehand.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// Runs the editor to its end and returns the exit status: 0 when it ends
// through editor_exit, 1 when open_screen (called once the settings are
// loaded, before the screen is touched; may be null) fails or the screen
// cannot be saved. Every toolkit record the run made is freed on return.
int editor_run(bool (*open_screen)());

// The values being edited; kept after editor_run returns, until the next run.
const Settings& editor_values();

// --- Start-up, main screen and exit ----------------------------------------

// Loads the settings, opens the screen, sets up the toolkit and runs the
// main menu. Ends only through editor_exit (or a failure at start-up).
[[noreturn]] void editor_main();
// Toolkit set-up, hot keys and the clock.
void editor_init();
// Puts back the screen and cursor found at start-up and ends the program
// with status 0, whatever is unsaved.
[[noreturn]] void editor_exit();
// "Quit QUILCFG, are you sure?": returns unless the answer is Y and nothing
// unsaved is kept.
void editor_confirm_quit();
// The idle hook: the time of day at the right end of the top line.
void editor_clock();
// The main menu's window has opened: shadow, and the pointer to the corner.
void editor_menu_opened();
// Puts the main menu's bar on the item after the selected one once the
// running handler returns.
void editor_next_item();

// --- Dialogs, information box and save -------------------------------------

// The six text settings, in menu and file order.
constexpr int EDITOR_TEXT_SETTINGS = 6;
// The dialog of text setting row (0 "SysOp Name" .. 5 "Tag Line Path").
void editor_edit_field(int row);
void editor_clear_screen();
void editor_info();
void editor_write_info();

// F2: the ANSI bulletin over the whole screen as a caller's terminal shows
// it, from the values being edited (the open dialog's text included) and the
// clock; Space shows the next second's draw, any other key returns. Changes
// nothing in memory or on disk.
void editor_preview();

// Writes the settings file whole or not at all; the signals that end the
// program wait until the file is complete or abandoned.
bool editor_save_settings(Settings* s);
