#include "tlxstat.h"
