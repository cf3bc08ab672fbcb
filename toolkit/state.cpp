// The toolkit's global state and its reset.
#include "toolkit/state.h"

ToolkitState tk;

void tk_reset() { tk = ToolkitState{}; }
