// The two bulletins: one coloured with ANSI sequences, one plain.
#pragma once

#include <string>

struct RunRec;
struct Settings;
struct TextWriter;

// The label before the sysop's name; --check measures the name's room by it.
constexpr const char* GEN_SYSOP_LABEL = "          Sysop: ";
// What a run says when a bulletin cannot be created or written.
constexpr const char* GEN_WRITE_ERROR = "Error writing the output file.\n\a";

// Each creates (or empties) its file, named by the right-trimmed setting, and
// writes the bulletin; reports "Error writing the output file." with the
// file and the reason, and ends the run, when the file cannot be created or
// written.
void gen_write_ansi(RunRec* run);
void gen_write_plain(RunRec* run);

// The one source of a bulletin's bytes: its text for the run's settings, tag
// line and frame, appended to w as the file holds it (CR LF line ends). The
// ANSI bulletin when `ansi`, else the plain one. Changes nothing in run.
void gen_compose_bulletin(const RunRec& run, bool ansi, TextWriter* w);
// The same bytes in a string, for showing without writing.
std::string gen_bulletin_bytes(const RunRec& run, bool ansi);

// Right-trims the clear-screen setting and puts it in upper case in place;
// true when it says YES, and the ANSI bulletin then clears the screen first.
bool gen_wants_clear_screen(Settings* settings);
