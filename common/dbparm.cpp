#include "dbparm.h"
