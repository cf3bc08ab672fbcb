#include "textfile/textfile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary files are named after this, plus six letters or digits.
constexpr char kTempPrefix[] = ".quillet-";
constexpr size_t kTempPrefixLen = sizeof kTempPrefix - 1;
// A temporary file this old was left by a run that was killed outright.
constexpr time_t kStaleSeconds = 60 * 60;

// ---- Temporary files removed when a signal ends the program -------------

constexpr int kGuarded[] = {SIGTERM, SIGHUP, SIGINT, SIGXFSZ};
constexpr int kGuardedCount = sizeof kGuarded / sizeof kGuarded[0];
constexpr int kSlots = 4;

struct TempSlot {
    volatile sig_atomic_t active = 0;
    char path[PATH_MAX] = {};
};
TempSlot slots[kSlots];
struct sigaction previous[kGuardedCount];
bool guarded[kGuardedCount];
int slots_in_use = 0;

void on_guarded_signal(int sig) {
    int saved_errno = errno;
    for (TempSlot& s : slots) {
        if (s.active) unlink(s.path);
    }
    // Whatever was there before (the default: the program ends) takes the
    // signal once this handler returns.
    for (int i = 0; i < kGuardedCount; ++i) {
        if (kGuarded[i] == sig && guarded[i]) sigaction(sig, &previous[i], nullptr);
    }
    raise(sig);
    errno = saved_errno;
}

void guard_signals() {
    for (int i = 0; i < kGuardedCount; ++i) {
        struct sigaction sa {};
        sa.sa_handler = on_guarded_signal;
        sigemptyset(&sa.sa_mask);
        for (int sig : kGuarded) sigaddset(&sa.sa_mask, sig);
        sa.sa_flags = SA_RESTART;
        guarded[i] = false;
        if (sigaction(kGuarded[i], nullptr, &previous[i]) != 0) continue;
        // An ignored signal ends nothing, so it needs no clean-up.
        if (previous[i].sa_handler == SIG_IGN) continue;
        guarded[i] = sigaction(kGuarded[i], &sa, nullptr) == 0;
    }
}

void unguard_signals() {
    for (int i = 0; i < kGuardedCount; ++i) {
        if (guarded[i]) sigaction(kGuarded[i], &previous[i], nullptr);
        guarded[i] = false;
    }
}

// Registers a temporary file; returns its slot, or -1 when every slot is
// taken (the file is then simply not guarded).
int temp_register(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].active) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        if (slots_in_use++ == 0) guard_signals();
        slots[i].active = 1;
        return i;
    }
    return -1;
}

void temp_release(int slot) {
    if (slot < 0 || !slots[slot].active) return;
    slots[slot].active = 0;
    if (--slots_in_use == 0) unguard_signals();
}

// ---- Paths -----------------------------------------------------------------

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool is_temp_name(const char* name) {
    if (std::strncmp(name, kTempPrefix, kTempPrefixLen) != 0) return false;
    const char* rest = name + kTempPrefixLen;
    if (std::strlen(rest) != 6) return false;
    for (const char* p = rest; *p != '\0'; ++p) {
        bool alnum = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Removes temporary files that a run killed outright left in dir: ours by
// name and owner, and old enough that no run still writes them.
void remove_stale_temps(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = fdopendir(dfd);
    if (d == nullptr) {
        ::close(dfd);
        return;
    }
    time_t now = std::time(nullptr);
    uid_t me = geteuid();
    while (dirent* e = readdir(d)) {
        if (!is_temp_name(e->d_name)) continue;
        struct stat st {};
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me || now - st.st_mtime < kStaleSeconds) continue;
        unlinkat(dfd, e->d_name, 0);
    }
    closedir(d);
}

// The file an open descriptor stands for, as the kernel resolved it; empty
// when that cannot be learnt or the name no longer leads to the same file.
std::string real_path_of(int fd) {
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string dest(PATH_MAX, '\0');
    ssize_t n = readlink(link.c_str(), dest.data(), dest.size());
    if (n <= 0 || static_cast<size_t>(n) >= dest.size() || dest[0] != '/') return std::string();
    dest.resize(static_cast<size_t>(n));
    struct stat by_fd {}, by_name {};
    if (fstat(fd, &by_fd) != 0 || lstat(dest.c_str(), &by_name) != 0) return std::string();
    if (by_fd.st_dev != by_name.st_dev || by_fd.st_ino != by_name.st_ino) return std::string();
    return dest;
}

mode_t creation_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// ---- Opening ---------------------------------------------------------------

void drop_temp(TextWriter* w) {
    if (!w->temp.empty() && unlink(w->temp.c_str()) != 0) {
        // In a sticky directory a file given to the target's owner is no
        // longer ours to remove: take it back first.
        if (lchown(w->temp.c_str(), geteuid(), static_cast<gid_t>(-1)) == 0) unlink(w->temp.c_str());
    }
    if (w->temp_fd >= 0) ::close(w->temp_fd);
    w->temp_fd = -1;
    temp_release(w->temp_slot);
    w->temp_slot = -1;
    w->temp.clear();
}

// A temporary file beside the target, with the target's owner, group and
// mode (for a new file: ours and the mode it would be created with). False
// when it cannot be made so; nothing is left behind then.
bool open_temporary(TextWriter* w, const struct stat* like) {
    std::string dir = directory_of(w->target);
    remove_stale_temps(dir);
    std::string name = dir + "/" + kTempPrefix + "XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    w->temp = name;
    w->temp_fd = fd;
    w->temp_slot = temp_register(name);
    mode_t mode = like != nullptr ? like->st_mode & 07777 : creation_mode();
    // The mode while the file is still ours to change; a new owner clears
    // the set-id bits, which only a second fchmod can put back.
    struct stat mine {};
    bool ok = fchmod(fd, mode) == 0 && fstat(fd, &mine) == 0;
    if (ok && like != nullptr && (mine.st_uid != like->st_uid || mine.st_gid != like->st_gid)) {
        ok = fchown(fd, like->st_uid, like->st_gid) == 0;
        if (ok && (mode & 06000) != 0) ok = fchmod(fd, mode) == 0;
    }
    if (!ok) drop_temp(w);
    return ok;
}

// Opens the target as the kernel resolves it (so that it applies its checks
// on links), without creating or emptying it and without waiting on a FIFO
// that has no reader. ENOENT leaves the path to be created.
int open_target(const char* path, int extra) {
    return ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra, 0666);
}

bool open_existing(TextWriter* w, int fd) {
    w->fd = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    // Devices and FIFOs are written where they are; once open, a write may
    // wait as on any terminal or pipe.
    if (!S_ISREG(st.st_mode)) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return true;
    }
    // A file of more than one name keeps all of them only when written in
    // place; so does one whose place we cannot learn.
    if (st.st_nlink > 1) return true;
    w->target = real_path_of(fd);
    if (w->target.empty()) return true;
    // No room for a temporary file beside it, or the owner cannot be kept:
    // write in place.
    open_temporary(w, &st);
    return true;
}

}  // namespace

bool text_open_write(TextWriter* w, const char* path) {
    w->fd = w->temp_fd = w->temp_slot = -1;
    w->durable = false;
    w->failed = false;
    w->temp.clear();
    w->text.clear();
    w->target.clear();
    if (path == nullptr || *path == '\0') return false;

    int fd = open_target(path, 0);
    if (fd >= 0) {
        if (open_existing(w, fd)) return true;
        text_abandon_write(w);
        return false;
    }
    if (errno != ENOENT) return false;
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a file not yet there: the kernel creates it, applying
        // the same checks, and it is then replaced like any other.
        fd = open_target(path, O_CREAT);
        if (fd < 0) return false;
        if (open_existing(w, fd)) return true;
        text_abandon_write(w);
        return false;
    }
    // A new file: it appears under its name once complete. A link planted
    // there meanwhile is replaced, not followed.
    w->target = path;
    if (open_temporary(w, nullptr)) return true;
    w->target.clear();
    return false;
}

namespace {

void put_text(TextWriter* w, const char* text, size_t len) {
    const char* p = text;
    const char* end = text + len;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        w->text.append(p, static_cast<size_t>((nl != nullptr ? nl : end) - p));
        if (nl == nullptr) break;
        w->text += "\r\n";
        p = nl + 1;
    }
}

// Writes the whole text into the target itself.
bool write_in_place(TextWriter* w) {
    if (w->fd < 0) {
        w->fd = open_target(w->target.c_str(), O_CREAT);
        if (w->fd < 0) return false;
    }
    struct stat st {};
    if (fstat(w->fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode) && ftruncate(w->fd, 0) != 0) return false;
    if (!write_all(w->fd, w->text)) return false;
    return !w->durable || !S_ISREG(st.st_mode) || fsync(w->fd) == 0;
}

// Writes the temporary file and puts it in the target's place.
bool replace_target(TextWriter* w) {
    bool ok = write_all(w->temp_fd, w->text);
    if (ok && w->durable) ok = fsync(w->temp_fd) == 0;
    if (::close(w->temp_fd) != 0) ok = false;
    w->temp_fd = -1;
    // A signal handler that returned has removed the file already.
    if (ok && w->temp_slot >= 0 && !slots[w->temp_slot].active) ok = false;
    if (!ok) return false;
    if (rename(w->temp.c_str(), w->target.c_str()) == 0) {
        temp_release(w->temp_slot);
        w->temp_slot = -1;
        w->temp.clear();
        return true;
    }
    // Some places let a file be written but not replaced (a sticky
    // directory, a file mounted on its own): write it there instead.
    drop_temp(w);
    return write_in_place(w);
}

}  // namespace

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
    // Nothing to complete when the open failed.
    bool ok = !w->failed && (w->fd >= 0 || !w->temp.empty());
    if (ok) ok = w->temp.empty() ? write_in_place(w) : replace_target(w);
    text_abandon_write(w);
    return ok;
}

void text_abandon_write(TextWriter* w) {
    drop_temp(w);
    if (w->fd >= 0) ::close(w->fd);
    w->fd = -1;
    w->text.clear();
}
