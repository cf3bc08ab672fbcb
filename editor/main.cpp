// quilcfg: the configuration editor, in the terminal.
#include "editor/editor.h"
#include "platform/pc.h"

int main() {
    int status = editor_run([] { return pc_start_terminal("quilcfg", true); });
    pc_stop_terminal();
    return status;
}
