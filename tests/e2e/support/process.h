// Running the real programs from end-to-end tests: a child process with its
// own directory and environment whose output and exit status come back whole.
// The scratch directory and file helpers come from tests/support/scratch.h.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scratch.h"

struct RunResult {
    int status = -1;       // exit status, or 128 + signal when killed by one
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
    bool timed_out = false;  // ended by the time limit
};

struct RunOptions {
    std::string cwd;                        // empty: the test's own
    std::vector<std::string> set_env;       // "NAME=value" added or replaced
    std::vector<std::string> unset_env;     // names removed
    std::string input;                      // fed to standard input
    int timeout_ms = 60000;                 // then the child and its group are killed
};

RunResult run_program(const std::vector<std::string>& argv, const RunOptions& opts = {});
