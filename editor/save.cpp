// Saving the settings so that a signal can never leave half a file behind.
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

#include "editor/editor.h"

namespace {

// The writer replaces a plain file (or creates a missing one) through a
// temporary file beside it. Anything else (a device, a pipe) it writes in
// place, where a signal cannot do more harm than the write itself, and where
// holding signals back could leave the program deaf to them while a pipe
// waits for a reader.
bool replaced_whole() {
    struct stat st {};
    if (stat(SETTINGS_FILE_NAME, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

}  // namespace

bool editor_save_settings(Settings* s) {
    // SIGTERM, SIGHUP, SIGINT and SIGQUIT wait until the new file is in place or its
    // temporary file is gone; then they end the program as before.
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGQUIT);
    bool hold = replaced_whole();
    if (hold) sigprocmask(SIG_BLOCK, &held, &before);
    // A file size limit fails the write itself (EFBIG), so the sysop gets
    // the error box.
    bool ok = settings_write(s);
    if (hold) sigprocmask(SIG_SETMASK, &before, nullptr);
    return ok;
}
