#include "tlx_util.h"
