#include "flow/Level.h"

// Level carries data only; this unit keeps one source file per behaviour.
