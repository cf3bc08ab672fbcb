// DOS text files on Linux. Reading drops every CR byte and stops at a Ctrl-Z
// (0x1A); writing turns every newline into CR LF. Bytes are never re-encoded:
// settings, tag lines and bulletins stay code page 437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

// 1 when path names a regular file that can be opened for reading, else 0.
int text_file_readable(const char* path);

// A buffered reader. Pieces are what one bounded line read yields: the read
// stops after a newline (which is stored), after `max` bytes, or at the end.
struct TextReader {
    int fd = -1;
    bool at_end = false;      // the file (or a Ctrl-Z) has been reached
    size_t start = 0;         // first unread byte in buf
    size_t end = 0;           // one past the last valid byte in buf
    uint64_t offset = 0;      // file offset of buf[0]
    static constexpr size_t kBufSize = 128 * 1024;
    unsigned char buf[kBufSize];
};

// Opens path for reading; false when it cannot be opened or is not a regular
// file (directories, FIFOs, devices).
bool text_open_read(TextReader* r, const char* path);
void text_close(TextReader* r);

// Reads one piece of at most max bytes into out and terminates it (out needs
// max + 1 bytes). Returns the number of bytes stored; 0 at the end of the
// file, and then out is left exactly as it was.
size_t text_read_piece(TextReader* r, char* out, size_t max);

// Reads a whole line but keeps at most `keep` characters of it, plus its
// newline when it had one; the rest of the line is dropped. out needs
// keep + 2 bytes. Returns the bytes stored; 0 at the end (out untouched).
size_t text_read_line_capped(TextReader* r, char* out, size_t keep);

// Places where a line starts, with the number of pieces before it, noted
// while counting so that a later read of the same file can start near the
// piece it wants instead of at the beginning.
struct TextCheckpoints {
    static constexpr int kMax = 64;
    uint64_t spacing = 1u << 20;   // bytes between two notes, doubled when full
    int count = 0;
    uint64_t offset[kMax] = {};
    uint64_t pieces[kMax] = {};
};

// Counts the pieces of at most max bytes (max >= 1) that the rest of the file
// holds, without copying them, and leaves the reader at the end. Notes
// checkpoints on the way when marks is given.
uint64_t text_count_pieces(TextReader* r, size_t max, TextCheckpoints* marks = nullptr);

// Passes over `count` pieces of at most max bytes, so that the next piece read
// is the one after them. Returns how many there were (fewer than count only
// at the end of the file).
uint64_t text_skip_pieces(TextReader* r, size_t max, uint64_t count);

// Continues reading at a byte offset (a checkpoint). False when the file
// cannot be positioned.
bool text_seek(TextReader* r, uint64_t offset);

// How a bulletin or settings file is written, decided in one place for the
// writer and for quillet --check, so that the two cannot disagree.
enum TextWriteWay {
    TEXT_WRITE_NEW,       // no file yet: one is made whole beside the name and moved there
    TEXT_WRITE_REPLACE,   // a new file made whole beside the old one replaces it
    TEXT_WRITE_IN_PLACE,  // the file itself is rewritten
};

struct TextWritePlan {
    int error = 0;                  // the errno that stops any write; 0 when it can be written
    TextWriteWay way = TEXT_WRITE_NEW;
    const char* in_place_why = "";  // why it is rewritten in place, for people
    std::string target;             // the file's real path; empty when known by fd only
    bool exists = false;            // the file is there: dev and ino name it
    dev_t dev = 0;
    ino_t ino = 0;
    int fd = -1;                    // the existing file, open for writing
};

// Decides how path would be written. It opens the file as the writer does,
// for writing but without creating, emptying or writing it, and leaves it
// open in plan->fd for the writer; text_plan_close closes it. A symbolic link
// to a file not yet there is only looked at unless create_through_links is
// set, when the kernel creates its target (with its checks on links).
void text_plan_write(TextWritePlan* plan, const char* path, bool create_through_links = false);
void text_plan_close(TextWritePlan* plan);

// Identifies the file that path leads to (following links); false when
// there is none.
bool text_file_id(const char* path, dev_t* dev, ino_t* ino);

// Tests only: called each time the writer has opened an existing file, before
// it learns where that file is, so that a test can replace it meanwhile.
extern void (*text_plan_opened_hook)(const char* path);

// A bulletin or settings file being written. The text is kept until the
// file is complete, then goes to a temporary file beside the target that
// replaces it, so a reader never sees half a file and a failed run leaves the
// old one intact. The replacement keeps the target's owner, group, mode and
// extended attributes (ACLs among them). Targets that cannot be replaced that
// way are written in place, also whole or not at all: the room is reserved
// first, the text written in one go with signals held, and only then is the
// file cut to its new length. Written in place are devices, FIFOs, files with
// other hard links, files whose owner or attributes we cannot give to a new
// file, and files in directories that refuse the temporary file or the
// replacement. Symbolic links are resolved by the kernel, with its checks. A
// file that another program puts in the target's place while it is written
// is written again, so that the save lands under the name. A file size limit
// fails the write (SIGXFSZ is ignored meanwhile) rather than ending the
// program. Temporary files are named ".quillet-" and six letters or digits;
// they are removed when SIGTERM, SIGHUP, SIGINT, SIGQUIT or SIGXFSZ ends the
// program, and one left by a killed run is removed by a later write to the
// same directory after an hour.
struct TextWriter {
    TextWritePlan plan;       // how it is written; plan.fd is the target itself
    std::string path;         // as given: where the text must land
    int temp_fd = -1;         // the temporary file, -1 when writing in place
    int temp_slot = -1;       // where the signal handlers find its name
    std::string temp;         // temporary path, empty when writing in place
    std::string text;         // the text so far, newlines already CR LF
    bool failed = false;      // formatting failed
    bool durable = false;     // flush to the disk before replacing the target
};

// Prepares the file for writing; the old text stays until text_close_write.
// False when it cannot be created or opened for writing (the kernel refused a
// link, a FIFO has no reader, a directory is named); errno then tells why.
// Set `durable` afterwards for text that must reach the disk before it
// replaces the old file.
bool text_open_write(TextWriter* w, const char* path);

// Formatted output with newlines written as CR LF. Failures are remembered.
void text_printf(TextWriter* w, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void text_write(TextWriter* w, const char* text);

// Completes the file: writes the text to the temporary file and moves it
// over the target, or writes the target in place. Returns false when
// anything failed on the way, with errno telling why; the target then still
// holds what it held before.
bool text_close_write(TextWriter* w);

// Gives up a file being written: the temporary file is removed and the
// target is left as it was.
void text_abandon_write(TextWriter* w);
