#include "gtools.h"
