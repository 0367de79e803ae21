#include "report/tree_distribution.h"

// To be written.
