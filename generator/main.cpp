// quillet: writes today's bulletins. Takes no arguments; says nothing unless
// something goes wrong.
#include "generator/run.h"

int main() { gen_run(); }
