// A run from start to end: the settings, the draws, the tag line's count and
// fetch, and the writes.
#include "generator/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "generator/bulletin.h"
#include "generator/rng.h"
#include "textfile/textfile.h"

namespace {

char fetch_buf[GEN_PIECE_MAX + 1];

// The exit status of a failed run.
int failure_status = 0;

// Where counting found line starts, so that the fetch, which opens the file
// again, need not read it from the beginning. Only used when the file is
// still the one that was counted.
struct CountedFile {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    TextCheckpoints marks;
} counted;

bool same_file(int fd) {
    struct stat st {};
    return counted.valid && fstat(fd, &st) == 0 && st.st_dev == counted.dev &&
           st.st_ino == counted.ino && st.st_size == counted.size &&
           st.st_mtim.tv_sec == counted.mtime.tv_sec && st.st_mtim.tv_nsec == counted.mtime.tv_nsec;
}

void remember_file(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    counted.valid = true;
    counted.dev = st.st_dev;
    counted.ino = st.st_ino;
    counted.size = st.st_size;
    counted.mtime = st.st_mtim;
}

// Skips `count` pieces from the beginning, starting at the last checkpoint
// that lies before them. Returns how many pieces there were.
uint64_t skip_from_start(TextReader* r, uint64_t count) {
    uint64_t done = 0;
    if (same_file(r->fd)) {
        const TextCheckpoints& m = counted.marks;
        for (int i = m.count - 1; i >= 0; --i) {
            if (m.pieces[i] <= count && text_seek(r, m.offset[i])) {
                done = m.pieces[i];
                break;
            }
        }
    }
    return done + text_skip_pieces(r, GEN_PIECE_MAX, count - done);
}

// False, with the failure, when the file cannot be opened.
bool count_lines(const char* path, int32_t* count, GenFailure* failure) {
    TextReader* r = new TextReader;
    errno = 0;
    if (!text_open_read(r, path)) {
        int err = errno;
        *failure = {GEN_TAGS_OPEN_ERROR, path, gen_read_failure(path, err)};
        delete r;
        return false;
    }
    remember_file(r->fd);
    uint64_t n = text_count_pieces(r, GEN_PIECE_MAX, &counted.marks);
    text_close(r);
    delete r;
    *count = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    return true;
}

// Null, with the failure, when the file cannot be opened.
const char* fetch_line(const char* path, int32_t n, GenFailure* failure) {
    TextReader* r = new TextReader;
    errno = 0;
    if (!text_open_read(r, path)) {
        int err = errno;
        *failure = {GEN_TAGS_FETCH_ERROR, path, gen_read_failure(path, err)};
        delete r;
        return nullptr;
    }
    uint64_t before = n > 1 ? static_cast<uint64_t>(n - 1) : 0;
    uint64_t skipped = skip_from_start(r, before);
    bool got = skipped == before && text_read_piece(r, fetch_buf, GEN_PIECE_MAX) > 0;
    if (!got && skipped > 0 && text_seek(r, 0)) {
        // The file ended early (it shrank since it was counted): reading on
        // to the end leaves its last piece in the buffer.
        counted.valid = false;
        text_skip_pieces(r, GEN_PIECE_MAX, skipped - 1);
        text_read_piece(r, fetch_buf, GEN_PIECE_MAX);
    }
    text_close(r);
    delete r;
    size_t len = std::strlen(fetch_buf);
    if (len > 0 && fetch_buf[len - 1] == '\n') fetch_buf[len - 1] = '\0';
    return fetch_buf;
}

}  // namespace

void gen_fail(const char* message, const std::string& where, const std::string& reason) {
    gen_say_failure({message, where, reason}, stderr);
    std::exit(failure_status);
}

std::string gen_read_failure(const char* path, int err) {
    if (err != 0) return std::strerror(err);
    struct stat st {};
    if (stat(path, &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return "not a plain file (a pipe or a device)";
}

std::string gen_settings_line(const std::string& settings_path, int line) {
    return settings_path + " line " + std::to_string(line);
}

int32_t gen_count_lines(const char* path) {
    GenFailure failure;
    int32_t n = 0;
    if (!count_lines(path, &n, &failure)) gen_fail(failure.message, failure.where, failure.reason);
    return n;
}

const char* gen_fetch_line(const char* path, int32_t n) {
    GenFailure failure;
    const char* line = fetch_line(path, n, &failure);
    if (line == nullptr) gen_fail(failure.message, failure.where, failure.reason);
    return line;
}

int32_t gen_pick_line(int32_t n, int16_t r, uint32_t now) {
    if (n <= 32767) return static_cast<int16_t>(n * static_cast<int32_t>(r) / 32768 + 1);
    // One 15-bit draw from a 16-bit seed cannot reach every piece of a file
    // this large; two draws from the whole clock value can.
    rng_seed_wide(now);
    int64_t high = rng_next();
    int64_t wide = high * 32768 + rng_next();
    return static_cast<int32_t>((static_cast<int64_t>(n) * wide >> 30) + 1);
}

const char* gen_input_overwritten(const TextWritePlan& plan, const char* settings_path, const char* tag_path) {
    if (!plan.exists) return nullptr;
    for (const char* input : {settings_path, tag_path}) {
        dev_t dev;
        ino_t ino;
        if (text_file_id(input, &dev, &ino) && dev == plan.dev && ino == plan.ino) return input;
    }
    return nullptr;
}

int16_t gen_pick_style(int16_t r) { return static_cast<int16_t>(9 * static_cast<int32_t>(r) / 32768); }

bool gen_prepare(RunRec* run, const std::time_t* at, GenFailure* failure) {
    Settings& settings = run->settings;
    // A run's fetch past the end keeps what the buffer held, which is
    // nothing at its start; a preview must not show an earlier draw's line.
    fetch_buf[0] = '\0';
    std::time_t now = at != nullptr ? *at : std::time(nullptr);
    rng_seed(static_cast<uint16_t>(now));
    int16_t r1 = rng_next();
    text_rtrim(settings.tag_line_path);
    if (settings.tag_line_path[0] == '\0') {
        *failure = {GEN_TAGS_OPEN_ERROR, gen_settings_line(run->settings_path, 6), "no tag line file is named"};
        return false;
    }
    int32_t count = 0;
    if (!count_lines(settings.tag_line_path, &count, failure)) return false;
    int32_t pick = gen_pick_line(count, r1, static_cast<uint32_t>(now));

    rng_seed(static_cast<uint16_t>(at != nullptr ? *at : std::time(nullptr)));
    run->frame_style = gen_pick_style(rng_next());

    const char* line = fetch_line(settings.tag_line_path, pick, failure);
    if (line == nullptr) return false;
    std::strcpy(run->tag_line, line);
    return true;
}

bool gen_read_settings(RunRec* run, GenFailure* failure) {
    run->settings_path = settings_find();
    errno = 0;
    if (settings_read(run->settings_path.c_str(), &run->settings)) return true;
    int err = errno;
    *failure = {SETTINGS_READ_ERROR, run->settings_path, gen_read_failure(run->settings_path.c_str(), err)};
    return false;
}

void gen_say_failure(const GenFailure& failure, FILE* out) {
    // The message stays first and as it always was, for whatever reads it.
    std::fputs(failure.message, out);
    std::fprintf(out, "quillet: %s: %s\n", failure.where.c_str(), failure.reason.c_str());
}

void gen_run(int status_on_failure) {
    failure_status = status_on_failure;
    RunRec run;
    GenFailure failure;
    if (!gen_read_settings(&run, &failure) || !gen_prepare(&run, nullptr, &failure)) {
        gen_fail(failure.message, failure.where, failure.reason);
    }
    gen_write_ansi(&run);
    gen_write_plain(&run);
    std::exit(0);
}
