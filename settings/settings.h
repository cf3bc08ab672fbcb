// The seven settings shared by the generator and the editor, kept one per line
// in QUILLET.CFG, and how each program finds, reads and writes them.
#pragma once

#include <string>

// Room for the editor's 80-character field, the newline a value keeps until
// it is trimmed, and the terminator.
constexpr int SETTINGS_VALUE_CHARS = 80;
constexpr int SETTINGS_FIELD_SIZE = SETTINGS_VALUE_CHARS + 2;
// The editor reads at most this much of the seventh line.
constexpr int SETTINGS_CLEAR_SCREEN_SIZE = 10;

struct Settings {
    char sysop_name[SETTINGS_FIELD_SIZE] = {};
    char header_line[SETTINGS_FIELD_SIZE] = {};
    char footer_line[SETTINGS_FIELD_SIZE] = {};
    char ansi_file[SETTINGS_FIELD_SIZE] = {};
    char ascii_file[SETTINGS_FIELD_SIZE] = {};
    char tag_line_path[SETTINGS_FIELD_SIZE] = {};
    char clear_screen[SETTINGS_FIELD_SIZE] = {};
};

constexpr const char* SETTINGS_FILE_NAME = "QUILLET.CFG";
// What the generator says when no settings file can be opened.
constexpr const char* SETTINGS_READ_ERROR = "Error reading the config file.\n\a";

// Which step of the lookup chose the settings file.
enum SettingsSource { SETTINGS_FROM_CURRENT_DIR, SETTINGS_FROM_QUILLET, SETTINGS_BARE_NAME };

// The settings file to read: QUILLET.CFG in the current directory when it can
// be read, else in the directory named by QUILLET, else the bare name. Tells
// which step chose it when `source` is given.
std::string settings_find(SettingsSource* source = nullptr);

// 1 when path is a regular file that can be opened for reading, else 0.
int file_readable(const char* path);

// The generator's reader: all seven lines, nothing trimmed. False when the
// file cannot be opened, the values then untouched; errno tells why, and is
// left as it was when the file is no plain file. The generator then stops
// with SETTINGS_READ_ERROR.
bool settings_read(const char* path, Settings* s);

// The editor's reader: the same, but silent when the file cannot be opened
// (the values stay empty) and at most nine characters of the seventh line.
void settings_load(const char* path, Settings* s);

// The editor's writer: trims every value in place and writes the seven lines
// to QUILLET.CFG in the current directory. False when the file cannot be
// created or written; the file then keeps what it held.
bool settings_write(Settings* s);

// The values a run reads back after settings_write has written `edited`:
// each right-trimmed and ending in the newline of its line. Writes nothing.
void settings_as_written(const Settings& edited, Settings* read_back);

// Drops trailing blanks and control characters 0x09 to 0x0D in place; bytes
// of 0x80 and above are kept. Returns s.
char* text_rtrim(char* s);
