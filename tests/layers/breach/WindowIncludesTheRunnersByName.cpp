// A window source that asks its include path for the runners' headers.
#include "Runners.h"
