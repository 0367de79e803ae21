#pragma once
// How much memory the process may use.

#include <cstdint>

namespace vek::network {

/// The smaller of the address-space limit (when one is set) and the memory
/// the system reports available; 0 when neither is known.
std::int64_t MemoryBound();

}  // namespace vek::network
