#include "sequences/distribution.h"

// To be written.
