// One run of the bulletin generator: settings, the two random draws, the tag
// line, both bulletins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "settings/settings.h"
#include "textfile/textfile.h"

constexpr int TAG_LINE_SIZE = 80;  // a piece of at most 79 bytes and the terminator

// What a run has read and drawn, handed to the bulletin writers.
struct RunRec {
    Settings settings;
    std::string settings_path;   // the settings file that was read
    int16_t frame_style = 0;
    char tag_line[TAG_LINE_SIZE] = {};
};

// A line piece: what one bounded read of at most this many bytes yields.
constexpr int GEN_PIECE_MAX = 79;

// The whole run; ends the program with status 0 when it succeeds and with
// failure_status after a failure: 0 for a plain run, as boards' events rely
// on, 1 for quillet --exit-status.
[[noreturn]] void gen_run(int failure_status = 0);

// Why a run stops: its message (ending in a newline and a bell), and the
// file (or settings line) and reason that the line after it names.
struct GenFailure {
    const char* message = "";
    std::string where;
    std::string reason;
};

// A run's first step: finds and reads the settings into run. False, with
// the failure, when they cannot be read.
bool gen_read_settings(RunRec* run, GenFailure* failure);

// A run's steps after reading the settings and before writing: counts the
// tag lines, makes both draws and fetches the tag line into run. The clock
// is read before each draw, as a run reads it; with `at`, both draws take
// that second instead. False, with the failure, when the run would stop.
bool gen_prepare(RunRec* run, const std::time_t* at, GenFailure* failure);

// Writes the failure's two lines, as a failed run writes them, to out.
void gen_say_failure(const GenFailure& failure, FILE* out);

// The number of line pieces in the tag line file. Reports "Cannot open the tag
// line file." and ends the run when it cannot be opened.
int32_t gen_count_lines(const char* path);

// The n-th piece (from 1) without its final newline, in a buffer of the
// generator's own; past the end, what that buffer held before. Reports
// "Cannot open tag line file." and ends the run when it cannot be opened.
const char* gen_fetch_line(const char* path, int32_t n);

// The piece to show for a file of n pieces, from the first draw r. A file of
// more pieces than one draw can tell apart takes a 30-bit number instead,
// made of two draws seeded with the whole clock value `now`.
int32_t gen_pick_line(int32_t n, int16_t r, uint32_t now);

// The frame style for a draw r: 0 to 8.
int16_t gen_pick_style(int16_t r);

// Which of the run's own inputs, the settings file or the tag line file, a
// bulletin's write plan would overwrite: its path, or null when neither.
const char* gen_input_overwritten(const TextWritePlan& plan, const char* settings_path, const char* tag_path);

// What a run says when the tag line file cannot be opened for counting, and
// when it cannot be opened again to fetch the line.
constexpr const char* GEN_TAGS_OPEN_ERROR = "Cannot open the tag line file.\n\a";
constexpr const char* GEN_TAGS_FETCH_ERROR = "Cannot open tag line file.\n\a";

// Ends a failed run: writes the message (which ends with a newline and a
// bell) to standard error, then a line "quillet: WHERE: REASON" that names
// the file (or the settings line) and the reason, and exits with the run's
// failure status.
[[noreturn]] void gen_fail(const char* message, const std::string& where, const std::string& reason);

// Why the text file at path cannot be opened for reading, for people: err,
// the errno left by the failed open, or what makes the file unreadable when
// the open set none (a directory, a pipe, a device).
std::string gen_read_failure(const char* path, int err);

// Where a run names a setting of the settings file: "PATH line N".
std::string gen_settings_line(const std::string& settings_path, int line);
