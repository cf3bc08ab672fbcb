// quilcfg: the configuration editor, in the terminal. --help and --version
// print without opening the terminal; other arguments are refused.
#include <cstdio>
#include <cstring>

#include "editor/editor.h"
#include "platform/pc.h"
#include "version.h"

namespace {

void print_help() {
    std::fputs("Usage: quilcfg [--help | --version]\n"
               "Edits the bulletin generator's settings, QUILLET.CFG in the current\n"
               "directory, on a full screen: the sysop's name, the header and footer\n"
               "lines, the two bulletins' paths, the tag line file and whether the ANSI\n"
               "bulletin clears the screen. \"Write Info\" saves them. It needs a terminal\n"
               "of at least 80x25, and starts with empty values where there is no file.\n"
               "\n"
               "  -h, --help     show this help\n"
               "  --version      show the version\n"
               "\n"
               "See quilcfg(1).\n",
               stdout);
}

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

bool is_help(const char* arg) { return is(arg, "--help") || is(arg, "-h"); }

// The exit status when the arguments are all the run is for, else -1.
int take_arguments(int argc, char** argv) {
    if (argc < 2) return -1;
    if (argc == 2 && is_help(argv[1])) {
        print_help();
        return 0;
    }
    if (argc == 2 && is(argv[1], "--version")) {
        std::printf("quilcfg version %s\n", QUILLET_VERSION);
        return 0;
    }
    // Named: the first argument that is not an option given alone.
    bool option = is_help(argv[1]) || is(argv[1], "--version");
    const char* wrong = option ? argv[2] : argv[1];
    std::fprintf(stderr, "quilcfg: unknown argument '%s'; see quilcfg --help\n", wrong);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int done = take_arguments(argc, argv);
    if (done >= 0) return done;
    int status = editor_run([] { return pc_start_terminal("quilcfg", true); });
    pc_stop_terminal();
    return status;
}
