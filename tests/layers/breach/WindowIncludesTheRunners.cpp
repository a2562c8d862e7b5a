// A window source that reaches the runners' headers by a path of its own.
#include "../../../foundation/data/runners/Runners.h"
