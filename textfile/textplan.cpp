// How a file is to be written: replaced through a temporary file, written in
// place, or made new. The writer acts on this plan and quillet --check
// reports it, so both come from here.
//
// Divisions: paths, owners and extended attributes; opening; the plan.
#include "textfile/textplan.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

void (*text_plan_opened_hook)(const char* path) = nullptr;

namespace {

// Another program may replace the file between our open and our look at it;
// after this many such turns the writer gives up.
constexpr int kOpenTries = 3;

// 0 when this process may do `mode` to path, else the errno.
int may(const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// Where a dangling symbolic link points: the writer creates its target.
std::string link_target(const std::string& path) {
    std::string dest(PATH_MAX, '\0');
    ssize_t n = readlink(path.c_str(), dest.data(), dest.size());
    if (n <= 0 || static_cast<size_t>(n) >= dest.size()) return path;
    dest.resize(static_cast<size_t>(n));
    if (dest[0] == '/') return dest;
    return text_directory_of(path) + "/" + dest;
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

bool in_my_groups(gid_t gid) {
    if (gid == getegid()) return true;
    int n = getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    n = getgroups(n, groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<size_t>(i)] == gid) return true;
    }
    return false;
}

// Whether a file of ours could be given the owner and group of `st`.
bool owner_can_be_kept(const struct stat& st) {
    if (geteuid() == 0) return true;
    return st.st_uid == geteuid() && in_my_groups(st.st_gid);
}

// Attributes that anyone may set on a file of their own; the others
// (security.*, trusted.*) need privileges.
bool settable_by_owner(const std::string& name) {
    return name.rfind("user.", 0) == 0 || name == "system.posix_acl_access";
}

int open_target(const char* path, int extra) {
    return ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra, 0666);
}

void in_place(TextWritePlan* plan, const char* why) {
    plan->way = TEXT_WRITE_IN_PLACE;
    plan->in_place_why = why;
}

// Decides for a file that is there, open in fd. False when the file was
// replaced under its name since it was opened: the caller opens it again.
bool plan_existing(TextWritePlan* plan, int fd) {
    plan->fd = fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        plan->error = errno;
        return true;
    }
    plan->exists = true;
    plan->dev = st.st_dev;
    plan->ino = st.st_ino;
    // Devices and FIFOs are written where they are; once open, a write may
    // wait as on any terminal or pipe.
    if (!S_ISREG(st.st_mode)) {
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        in_place(plan, "it is not a plain file");
        return true;
    }
    if (st.st_nlink == 0) return false;
    // A file of more than one name keeps all of them only when written in
    // place; so does one whose place we cannot learn.
    if (st.st_nlink > 1) {
        in_place(plan, "it has other hard links");
        return true;
    }
    plan->target = real_path_of(fd);
    if (plan->target.empty()) {
        in_place(plan, "where it lies cannot be learnt");
        return true;
    }
    plan->way = TEXT_WRITE_REPLACE;
    if (may(text_directory_of(plan->target), W_OK | X_OK) != 0) {
        in_place(plan, "its directory takes no new file");
    } else if (!owner_can_be_kept(st)) {
        in_place(plan, "a new file could not be given its owner");
    } else if (!text_read_xattrs(fd, nullptr)) {
        in_place(plan, "a new file could not be given its extended attributes");
    }
    return true;
}

}  // namespace

std::string text_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool text_read_xattrs(int fd, std::vector<TextXattr>* out) {
    ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // a file system without them
    std::string names(static_cast<size_t>(size), '\0');
    size = flistxattr(fd, names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<size_t>(size));
    bool privileged = geteuid() == 0;
    for (size_t at = 0; at < names.size();) {
        std::string name = names.c_str() + at;
        at += name.size() + 1;
        // The system labels a new file itself.
        if (name.empty() || name == "security.selinux") continue;
        if (!privileged && !settable_by_owner(name)) return false;
        ssize_t n = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (n < 0) return false;
        std::string value(static_cast<size_t>(n), '\0');
        n = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n < 0) return false;
        value.resize(static_cast<size_t>(n));
        if (out != nullptr) out->push_back({name, value});
    }
    return true;
}

bool text_file_id(const char* path, dev_t* dev, ino_t* ino) {
    struct stat st {};
    if (path == nullptr || *path == '\0' || stat(path, &st) != 0) return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

void text_plan_write(TextWritePlan* plan, const char* path, bool create_through_links) {
    *plan = TextWritePlan{};
    if (path == nullptr || *path == '\0') {
        plan->error = ENOENT;
        return;
    }
    for (int tries = 0; tries < kOpenTries; ++tries) {
        int fd = open_target(path, 0);
        if (fd >= 0) {
            if (text_plan_opened_hook != nullptr) text_plan_opened_hook(path);
            if (plan_existing(plan, fd)) return;
            text_plan_close(plan);
            *plan = TextWritePlan{};
            continue;
        }
        if (errno != ENOENT) {
            plan->error = errno;
            return;
        }
        struct stat st {};
        if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A new file: it appears under its name once complete. A link
            // planted there meanwhile is replaced, not followed.
            plan->target = path;
            plan->error = may(text_directory_of(path), W_OK | X_OK);
            return;
        }
        if (!create_through_links) {
            // A link to a file not yet there: the kernel would create it.
            plan->target = link_target(path);
            plan->error = may(text_directory_of(plan->target), W_OK | X_OK);
            return;
        }
        fd = open_target(path, O_CREAT);
        if (fd < 0) {
            plan->error = errno;
            return;
        }
        if (plan_existing(plan, fd)) return;
        text_plan_close(plan);
        *plan = TextWritePlan{};
    }
    plan->error = EAGAIN;
}

void text_plan_close(TextWritePlan* plan) {
    if (plan->fd >= 0) ::close(plan->fd);
    plan->fd = -1;
}
