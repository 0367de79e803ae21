#include "report/drawing.h"

// To be written.
