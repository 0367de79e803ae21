#include "report/orientation.h"

// To be written.
