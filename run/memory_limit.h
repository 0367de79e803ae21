#pragma once
// How much memory the process may really use, for bounding the tree list.

#include <cstdint>

namespace vek {

/// The address-space limit when one is set, otherwise the physical memory
/// the system reports as available without swapping (all of it when it
/// reports no estimate); 0 when nothing is known.
std::int64_t ProcessMemoryLimit();

}  // namespace vek
