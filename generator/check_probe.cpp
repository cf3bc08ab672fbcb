#include <cerrno>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include "generator/check.h"

namespace {

// 0 when this process may do `mode` to path, else the errno.
int may(const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where a dangling symbolic link points: the run creates its target.
std::string link_target(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string dest(PATH_MAX, '\0');
    ssize_t n = readlink(path.c_str(), dest.data(), dest.size());
    if (n <= 0) return path;
    dest.resize(static_cast<size_t>(n));
    if (dest[0] == '/') return dest;
    return directory_of(path) + "/" + dest;
}

}  // namespace

int gen_probe_write(const char* path) {
    if (path == nullptr || *path == '\0') return ENOENT;
    struct stat st {};
    if (stat(path, &st) != 0) {
        if (errno != ENOENT) return errno;
        // A new file: its directory must take it.
        return may(directory_of(link_target(path)), W_OK | X_OK);
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // Devices, pipes and files of several names are written where they are.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return may(path, W_OK);
    // A plain file is replaced by a new one made beside it, or written in
    // place when its directory takes no new file.
    char resolved[PATH_MAX];
    std::string target = realpath(path, resolved) != nullptr ? resolved : path;
    if (may(directory_of(target), W_OK | X_OK) == 0) return 0;
    return may(target, W_OK);
}
