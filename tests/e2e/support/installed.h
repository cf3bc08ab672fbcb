// Checks shared by the tests of an installed Quillet (from `cmake --install`
// or from the Debian package): its files, and its quillet run on the example.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/support/process.h"

// True when `program` is found on PATH.
bool have_program(const std::string& program);

// Runs argv with a time limit of `seconds`, so that a stuck tool fails the
// test instead of holding up the run.
RunResult run_bounded(int seconds, const std::vector<std::string>& argv, const RunOptions& opts = {});

// The file's ELF section names that show it was not stripped (.symtab and
// debugging sections); empty for a stripped program.
std::vector<std::string> unstripped_sections(const std::string& program);

// Copies the example settings and tag lines from `examples` into `dir` and
// runs `quillet` there. The run must leave both bulletins and say nothing;
// an empty string when it did, else what went wrong.
std::string run_on_example(const std::string& quillet, const std::string& examples, const std::string& dir);
