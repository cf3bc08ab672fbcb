// quillet: writes today's bulletins. Says nothing unless something goes
// wrong. A few arguments mean something on their own; any other command line
// is ignored, as a board's event may pass one.
#include <cstdio>
#include <cstring>

#include "generator/bulletin.h"
#include "generator/check.h"
#include "generator/preview.h"
#include "generator/run.h"
#include "version.h"

namespace {

// Goes to standard output, not standard error, so that help can be piped or paged.
void print_help() {
    std::fputs("Usage: quillet [--check | --exit-status | --help | --version]\n"
               "Writes the bulletin board's bulletins, an ANSI one and a plain one, as the\n"
               "settings file QUILLET.CFG says, with a tag line drawn at random. Run it in\n"
               "the board's directory; it prints nothing when all is well. A failure is\n"
               "told on standard error, and the exit status is still 0, as boards' events\n"
               "expect.\n"
               "\n"
               "  --check        tell what a run would do and what would fail or look wrong,\n"
               "                 writing nothing; exit status 0 when a run would succeed,\n"
               "                 1 when it would fail\n"
               "  --exit-status  a normal run that exits with status 1 when it fails, for\n"
               "                 cron, systemd and scripts\n"
               "  --preview      show the ANSI bulletin a run would write now, in the\n"
               "                 terminal's character set, writing nothing; exit status 1\n"
               "                 when a run would stop before writing\n"
               "  -h, --help     show this help\n"
               "  --version      show the version\n"
               "\n"
               "Any other arguments are ignored. See quillet(1).\n",
               stdout);
}

}  // namespace

// Only a command line of exactly one argument is looked at; no arguments, several, or one unknown
// argument fall through to a plain run.
int main(int argc, char** argv) {
    if (argc == 2) {
        if (std::strcmp(argv[1], "--check") == 0) return gen_check(stdout);
        // gen_run never returns, so --exit-status ends here: status 1 after a failure, 0 after
        // success.
        if (std::strcmp(argv[1], "--exit-status") == 0) gen_run(1);
        // Returns 1 when settings or the tag line cannot be read, or when flushing the preview
        // fails.
        if (std::strcmp(argv[1], "--preview") == 0) return gen_preview(stdout, stderr);
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            print_help();
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s\n", QUILLET_TITLE);
            return 0;
        }
    }
    // A plain run exits with status 0 even after a failure, which boards' events rely on; gen_run
    // always ends the process itself, so main needs no return.
    gen_run();
}
