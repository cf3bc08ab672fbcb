// The replacing writer of DOS text files.
//
// Divisions: temporary files removed when a signal ends the program; stale
// temporary files; the temporary file; writing in place and by replacement;
// the public calls.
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "textfile/textplan.h"

namespace {

// Temporary files are named after this, plus six letters or digits.
constexpr char kTempPrefix[] = ".quillet-";
constexpr size_t kTempPrefixLen = sizeof kTempPrefix - 1;
// A temporary file this old was left by a run that was killed outright.
constexpr time_t kStaleSeconds = 60 * 60;

// ---- Temporary files removed when a signal ends the program -------------

constexpr int kGuarded[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ};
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

mode_t creation_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Writes all of text at offset `at` (-1: at the file's own position).
bool write_all(int fd, const std::string& text, off_t at = -1) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = at < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
        if (at >= 0) at += n;
    }
    return true;
}

// ---- The temporary file ----------------------------------------------------

void drop_temp(TextWriter* w) {
    int saved_errno = errno;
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
    errno = saved_errno;
}

bool copy_xattrs(int fd, const std::vector<TextXattr>& attrs) {
    for (const TextXattr& a : attrs) {
        if (fsetxattr(fd, a.name.c_str(), a.value.data(), a.value.size(), 0) != 0) return false;
    }
    return true;
}

// A temporary file beside the target, with the target's owner, group, mode
// and extended attributes (for a new file: ours and the mode it would be
// created with). False when it cannot be made so; nothing is left behind
// then.
bool open_temporary(TextWriter* w) {
    const TextWritePlan& plan = w->plan;
    struct stat like {};
    std::vector<TextXattr> attrs;
    bool existing = plan.way == TEXT_WRITE_REPLACE;
    if (existing && (fstat(plan.fd, &like) != 0 || !text_read_xattrs(plan.fd, &attrs))) return false;
    std::string dir = text_directory_of(plan.target);
    remove_stale_temps(dir);
    std::string name = dir + "/" + kTempPrefix + "XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    w->temp = name;
    w->temp_fd = fd;
    w->temp_slot = temp_register(name);
    mode_t mode = existing ? like.st_mode & 07777 : creation_mode();
    // The mode and attributes while the file is still ours to change; a new
    // owner clears the set-id bits, which only a second fchmod can put back.
    struct stat mine {};
    bool ok = fchmod(fd, mode) == 0 && copy_xattrs(fd, attrs) && fstat(fd, &mine) == 0;
    if (ok && existing && (mine.st_uid != like.st_uid || mine.st_gid != like.st_gid)) {
        ok = fchown(fd, like.st_uid, like.st_gid) == 0;
        if (ok && (mode & 06000) != 0) ok = fchmod(fd, mode) == 0;
    }
    if (!ok) drop_temp(w);
    return ok;
}

// Plans the write of path and, where the file is to be replaced or made new,
// makes the temporary file; one that cannot be made turns a replacement into
// a write in place. False when the file cannot be written at all.
bool prepare(TextWriter* w) {
    text_plan_write(&w->plan, w->path.c_str(), true);
    if (w->plan.error != 0) {
        errno = w->plan.error;
        return false;
    }
    if (w->plan.way == TEXT_WRITE_IN_PLACE || open_temporary(w)) return true;
    if (w->plan.way == TEXT_WRITE_NEW) return false;
    w->plan.way = TEXT_WRITE_IN_PLACE;
    w->plan.in_place_why = "its directory refused a new file";
    return true;
}

// ---- Writing ---------------------------------------------------------------

enum Landing { LANDED, FAILED, MOVED };

// Whether the path still leads to the file being written in place; another
// program that saves by rename may have put a new one there.
bool still_named(const TextWriter* w) {
    dev_t dev;
    ino_t ino;
    return text_file_id(w->path.c_str(), &dev, &ino) && dev == w->plan.dev && ino == w->plan.ino;
}

// Signals that could end the program between the write and the cut wait until
// the file holds the whole new text.
struct HeldSignals {
    sigset_t before;
    HeldSignals() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
};

// Makes sure the new text fits before any byte of the old one changes: the
// size limit, and room on the disk.
bool reserve(int fd, size_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (size == 0) return true;
    // Kept size: a kill now leaves the old text as it was.
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    // A file system that cannot reserve room is written as before.
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// Writes the whole text into the target itself, as a whole or not at all.
Landing write_in_place(TextWriter* w) {
    int fd = w->plan.fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) return FAILED;
    if (!S_ISREG(st.st_mode)) return write_all(fd, w->text) ? LANDED : FAILED;
    if (!still_named(w)) return MOVED;
    if (!reserve(fd, w->text.size())) return FAILED;
    {
        HeldSignals held;
        if (!write_all(fd, w->text, 0) || ftruncate(fd, static_cast<off_t>(w->text.size())) != 0) return FAILED;
    }
    if (w->durable && fsync(fd) != 0) return FAILED;
    return still_named(w) ? LANDED : MOVED;
}

// Writes the temporary file and puts it in the target's place.
Landing replace_target(TextWriter* w) {
    bool ok = write_all(w->temp_fd, w->text);
    if (ok && w->durable) ok = fsync(w->temp_fd) == 0;
    if (::close(w->temp_fd) != 0) ok = false;
    w->temp_fd = -1;
    // A signal handler that returned has removed the file already.
    if (ok && w->temp_slot >= 0 && !slots[w->temp_slot].active) {
        errno = ENOENT;
        ok = false;
    }
    if (!ok) return FAILED;
    if (rename(w->temp.c_str(), w->plan.target.c_str()) == 0) {
        temp_release(w->temp_slot);
        w->temp_slot = -1;
        w->temp.clear();
        return LANDED;
    }
    // Some places let a file be written but not replaced (a sticky
    // directory, a file mounted on its own): write it there instead.
    drop_temp(w);
    TextWritePlan& plan = w->plan;
    plan.way = TEXT_WRITE_IN_PLACE;
    plan.in_place_why = "its directory refused the replacement";
    if (plan.fd < 0) {
        plan.fd = ::open(plan.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666);
        struct stat st {};
        if (plan.fd < 0 || fstat(plan.fd, &st) != 0) return FAILED;
        plan.exists = true;
        plan.dev = st.st_dev;
        plan.ino = st.st_ino;
    }
    return write_in_place(w);
}

// The whole write, again on the file now under the name when another program
// put it there meanwhile.
bool complete(TextWriter* w) {
    constexpr int kTries = 3;
    for (int tries = 0; tries < kTries; ++tries) {
        Landing landing = w->plan.way == TEXT_WRITE_IN_PLACE ? write_in_place(w) : replace_target(w);
        if (landing == LANDED) return true;
        if (landing == FAILED) return false;
        drop_temp(w);
        text_plan_close(&w->plan);
        if (!prepare(w)) return false;
    }
    errno = EAGAIN;
    return false;
}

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

}  // namespace

// ---- The public calls ------------------------------------------------------

bool text_open_write(TextWriter* w, const char* path) {
    text_plan_close(&w->plan);
    w->plan = TextWritePlan{};
    w->temp_fd = w->temp_slot = -1;
    w->durable = false;
    w->failed = false;
    w->temp.clear();
    w->text.clear();
    w->path = path != nullptr ? path : "";
    if (prepare(w)) return true;
    text_abandon_write(w);
    return false;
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
    // Nothing to complete when the open failed.
    bool ok = !w->failed && (w->plan.fd >= 0 || !w->temp.empty());
    if (!ok) errno = w->failed ? EINVAL : EBADF;
    if (ok) {
        // A file size limit fails the write (EFBIG) instead of ending the
        // program: its SIGXFSZ is held and then taken off the queue.
        sigset_t size_limit, before;
        sigemptyset(&size_limit);
        sigaddset(&size_limit, SIGXFSZ);
        sigprocmask(SIG_BLOCK, &size_limit, &before);
        ok = complete(w);
        int saved_errno = errno;
        sigset_t pending;
        struct timespec now = {0, 0};
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) && !sigismember(&before, SIGXFSZ)) {
            sigtimedwait(&size_limit, nullptr, &now);
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = saved_errno;
    }
    text_abandon_write(w);
    return ok;
}

void text_abandon_write(TextWriter* w) {
    int saved_errno = errno;
    drop_temp(w);
    text_plan_close(&w->plan);
    w->text.clear();
    errno = saved_errno;
}
