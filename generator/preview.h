// quillet --preview: the ANSI bulletin that a run at this second would
// write, shown on the terminal instead of written.
#pragma once

#include <cstdio>
#include <string>

// Prints the ANSI bulletin to out in the terminal's character set (see
// gen_terminal_text; UTF-8 when the locale says so). Writes no file. When a
// run would stop before writing, prints its two message lines to err and
// returns 1; else returns 0.
int gen_preview(FILE* out, FILE* err);

// A bulletin's bytes as a terminal of the given character set shows code
// page 437: every character in UTF-8, or its ASCII stand-in; ESC, CR, LF and
// tab go through as the controls they are.
std::string gen_terminal_text(const std::string& bytes, bool utf8);
