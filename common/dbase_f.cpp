#include "dbase_f.h"
