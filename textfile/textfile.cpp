// Reading DOS text: the buffered reader, lines and pieces, and the tag line count.
#include "textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textfile/textscan.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;

// Moves the unread bytes to the front and reads more behind them. A Ctrl-Z
// ends the file where it stands. False when nothing more can be had.
bool fill(TextReader* r) {
    if (r->start > 0) {
        std::memmove(r->buf, r->buf + r->start, r->end - r->start);
        r->end -= r->start;
        r->offset += r->start;
        r->start = 0;
    }
    if (r->at_end || r->end == TextReader::kBufSize) return false;
    ssize_t got;
    do {
        got = ::read(r->fd, r->buf + r->end, TextReader::kBufSize - r->end);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        r->at_end = true;
        return false;
    }
    size_t n = static_cast<size_t>(got);
    if (const void* z = std::memchr(r->buf + r->end, kCtrlZ, n)) {
        n = static_cast<size_t>(static_cast<const unsigned char*>(z) - (r->buf + r->end));
        r->at_end = true;
    }
    r->end += n;
    return n > 0;
}

bool is_regular(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int text_file_readable(const char* path) {
    TextReader* r = new TextReader;
    bool ok = text_open_read(r, path);
    text_close(r);
    delete r;
    return ok ? 1 : 0;
}

bool text_open_read(TextReader* r, const char* path) {
    r->fd = -1;
    r->at_end = false;
    r->start = r->end = 0;
    r->offset = 0;
    if (path == nullptr || *path == '\0') return false;
    // Only a plain file can be read to its end: a FIFO may wait forever for a
    // writer and a device such as /dev/zero never ends. Looked at before the
    // open, so no device is opened, and again after it, without waiting.
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (!is_regular(fd)) {
        ::close(fd);
        return false;
    }
    r->fd = fd;
    return true;
}

void text_close(TextReader* r) {
    if (r->fd >= 0) ::close(r->fd);
    r->fd = -1;
    r->at_end = true;
    r->start = r->end = 0;
}

bool text_seek(TextReader* r, uint64_t offset) {
    if (r->fd < 0) return false;
    if (::lseek(r->fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    r->start = r->end = 0;
    r->offset = offset;
    r->at_end = false;
    return true;
}

size_t text_read_piece(TextReader* r, char* out, size_t max) {
    size_t n = 0;
    while (n < max) {
        if (r->start == r->end && !fill(r)) break;
        unsigned char c = r->buf[r->start++];
        if (c == '\r') continue;
        out[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n > 0) out[n] = '\0';
    return n;
}

size_t text_read_line_capped(TextReader* r, char* out, size_t keep) {
    size_t n = 0;
    bool any = false;
    for (;;) {
        if (r->start == r->end && !fill(r)) break;
        unsigned char c = r->buf[r->start++];
        if (c == '\r') continue;
        any = true;
        if (c == '\n') {
            out[n++] = '\n';
            break;
        }
        if (n < keep) out[n++] = static_cast<char>(c);
    }
    if (any) out[n] = '\0';
    return any ? n : 0;
}

namespace {

// Moves the reader past `chars` characters (CR bytes do not count) of data
// that is known to hold them.
void pass_chars(TextReader* r, uint64_t chars) {
    while (chars > 0) {
        if (r->buf[r->start++] != '\r') --chars;
    }
}

void checkpoint_note(TextCheckpoints* marks, uint64_t offset, uint64_t pieces) {
    uint64_t last = marks->count > 0 ? marks->offset[marks->count - 1] : 0;
    if (offset < last + marks->spacing) return;
    if (marks->count == TextCheckpoints::kMax) {
        // Keep every other note and space further ones twice as far apart.
        for (int i = 0; i < TextCheckpoints::kMax / 2; ++i) {
            marks->offset[i] = marks->offset[2 * i + 1];
            marks->pieces[i] = marks->pieces[2 * i + 1];
        }
        marks->count = TextCheckpoints::kMax / 2;
        marks->spacing *= 2;
    }
    marks->offset[marks->count] = offset;
    marks->pieces[marks->count] = pieces;
    ++marks->count;
}

// Counts pieces up to `limit` and stops right behind the last one counted.
uint64_t scan_pieces(TextReader* r, size_t max, uint64_t limit, TextCheckpoints* marks) {
    uint64_t pieces = 0;
    uint64_t line_chars = 0;   // characters of the current line already passed
    bool in_line = false;      // part of the current line has been passed
    while (pieces < limit) {
        if (r->start == r->end && !fill(r)) break;
        if (!in_line) {
            ShortLineScan s = scan_short_lines(r->buf + r->start, r->end - r->start,
                                               max - 1, limit - pieces);
            if (s.lines > 0) {
                pieces += s.lines;
                r->start += s.consumed;
                if (marks != nullptr) checkpoint_note(marks, r->offset + r->start, pieces);
                continue;
            }
        }
        // A long line, or one that the buffer does not hold whole yet.
        const unsigned char* base = r->buf + r->start;
        size_t avail = r->end - r->start;
        const void* nl = std::memchr(base, '\n', avail);
        if (nl == nullptr && !r->at_end && (r->start > 0 || r->end < TextReader::kBufSize)) {
            if (fill(r)) continue;
            base = r->buf + r->start;
            avail = r->end - r->start;
        }
        size_t seg = nl != nullptr
                         ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - base)
                         : avail;
        uint64_t chars = line_chars + seg - static_cast<size_t>(std::count(base, base + seg, '\r'));
        // Every piece but the last of a line is `max` characters long.
        uint64_t whole = nl != nullptr ? chars / max + 1 : chars / max;
        if (pieces + whole >= limit && (nl == nullptr || limit - pieces < whole)) {
            pass_chars(r, (limit - pieces) * max - line_chars);
            return limit;
        }
        if (nl == nullptr) {
            line_chars = chars;
            in_line = true;
            r->start += seg;
            continue;
        }
        pieces += whole;
        line_chars = 0;
        in_line = false;
        r->start += seg + 1;
    }
    if (pieces < limit && line_chars > 0) pieces += (line_chars + max - 1) / max;
    return pieces < limit ? pieces : limit;
}

}  // namespace

uint64_t text_count_pieces(TextReader* r, size_t max, TextCheckpoints* marks) {
    return scan_pieces(r, max, UINT64_MAX, marks);
}

uint64_t text_skip_pieces(TextReader* r, size_t max, uint64_t count) {
    return count == 0 ? 0 : scan_pieces(r, max, count, nullptr);
}
