// The two bulletins: one coloured with ANSI sequences, one plain.
#pragma once

struct RunRec;
struct Settings;

constexpr const char* GEN_PRODUCT = "Quillet";
constexpr const char* GEN_VERSION = "1.21";
// What a run says when a bulletin cannot be created or written.
constexpr const char* GEN_WRITE_ERROR = "Error writing the output file.\n\a";
constexpr const char* GEN_SLOGAN = "'The Rar Ozod Odavuvara'";

// Each creates (or empties) its file, named by the right-trimmed setting, and
// writes the bulletin; reports "Error writing the output file." with the
// file and the reason, and ends the run, when the file cannot be created or
// written.
void gen_write_ansi(RunRec* run);
void gen_write_plain(RunRec* run);

// Right-trims the clear-screen setting and puts it in upper case in place;
// true when it says YES, and the ANSI bulletin then clears the screen first.
bool gen_wants_clear_screen(Settings* settings);
