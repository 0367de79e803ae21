#include "sequences/reader.h"

// To be written.
