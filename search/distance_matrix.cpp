#include "search/distance_matrix.h"

// To be written.
