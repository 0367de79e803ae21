#pragma once
// Bytes the benchmark holds from operator new, allocator headers included.

#include <cstdint>

std::int64_t HeapBytes();
