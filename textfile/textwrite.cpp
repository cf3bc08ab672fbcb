#include "textfile/textfile.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows symbolic links to the file they name, so that the link itself
// stays and its target gets the new text. Gives up after 40 links, as the
// kernel does, and then leaves the path as it is.
std::string follow_links(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string dest(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        ssize_t n = readlink(p.c_str(), dest.data(), dest.size());
        if (n <= 0) return p;
        dest.resize(static_cast<size_t>(n));
        if (dest[0] == '/') {
            p = dest;
        } else {
            size_t slash = p.rfind('/');
            p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + dest;
        }
    }
    return p;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t creation_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

bool open_in_place(TextWriter* w) {
    w->temp.clear();
    w->fp = std::fopen(w->target.c_str(), "wb");
    return w->fp != nullptr;
}

// A temporary file beside the target, with the mode the target has or would
// get when created.
bool open_temporary(TextWriter* w, mode_t mode) {
    std::string name = directory_of(w->target) + "/.quillet-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    if (fchmod(fd, mode) != 0) {
        ::close(fd);
        unlink(name.c_str());
        return false;
    }
    w->fp = fdopen(fd, "wb");
    if (w->fp == nullptr) {
        ::close(fd);
        unlink(name.c_str());
        return false;
    }
    w->temp = name;
    return true;
}

void put_text(TextWriter* w, const char* text, size_t len) {
    if (w->fp == nullptr) return;
    const char* p = text;
    const char* end = text + len;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        size_t run = static_cast<size_t>((nl != nullptr ? nl : end) - p);
        if (run > 0 && std::fwrite(p, 1, run, w->fp) != run) w->failed = true;
        if (nl == nullptr) break;
        if (std::fwrite("\r\n", 1, 2, w->fp) != 2) w->failed = true;
        p = nl + 1;
    }
}

}  // namespace

bool text_open_write(TextWriter* w, const char* path) {
    w->fp = nullptr;
    w->durable = false;
    w->failed = false;
    w->temp.clear();
    if (path == nullptr || *path == '\0') return false;
    w->target = follow_links(path);

    struct stat st {};
    if (stat(w->target.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        return open_temporary(w, creation_mode());
    }
    if (S_ISDIR(st.st_mode)) return false;
    // Only a plain file of one name can be swapped for a new one without
    // anyone noticing; anything else is written where it is.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return open_in_place(w);
    if (open_temporary(w, st.st_mode & 07777)) return true;
    // No room for a temporary file beside it (say, a directory we may not
    // write): write the file itself, as long as that is allowed.
    return open_in_place(w);
}

void text_write(TextWriter* w, const char* text) { put_text(w, text, std::strlen(text)); }

void text_printf(TextWriter* w, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        w->failed = true;
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        put_text(w, small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    put_text(w, big.data(), static_cast<size_t>(n));
}

bool text_close_write(TextWriter* w) {
    if (w->fp == nullptr) return false;
    bool ok = !w->failed;
    if (std::fflush(w->fp) != 0) ok = false;
    if (w->durable && fsync(fileno(w->fp)) != 0) ok = false;
    if (std::fclose(w->fp) != 0) ok = false;
    w->fp = nullptr;
    if (w->temp.empty()) return ok;
    if (ok && rename(w->temp.c_str(), w->target.c_str()) == 0) {
        w->temp.clear();
        return true;
    }
    unlink(w->temp.c_str());
    w->temp.clear();
    return false;
}

void text_abandon_write(TextWriter* w) {
    if (w->fp != nullptr) std::fclose(w->fp);
    w->fp = nullptr;
    if (!w->temp.empty()) unlink(w->temp.c_str());
    w->temp.clear();
}
