#include "search/tree_search.h"

// To be written.
