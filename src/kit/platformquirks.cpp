#include "platformquirks.h"
