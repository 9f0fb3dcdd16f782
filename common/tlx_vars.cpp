#include "tlx_vars.h"
