#pragma once
// How much memory the process may really use: the programs bound their tree
// list by it, vek network its distance table.

#include <cstdint>
#include <string>
#include <string_view>

namespace vek {

/// The smallest of the bounds that are set: the address-space limit, the
/// memory limit of the process's control group (and of the groups above
/// it), and the physical memory the system reports as available without
/// swapping (all of it when it reports no estimate); 0 when nothing is known.
std::int64_t ProcessMemoryLimit();

/// Hands the heap's free pages back to the system (glibc's malloc_trim), so
/// that memory freed amid memory still in use leaves the process's resident
/// set rather than waiting to be used again; elsewhere it does nothing.
void GiveBackFreedMemory();

namespace internal {

/// The smallest memory limit set on the control group that `cgroupText`
/// (the text of /proc/self/cgroup) names, or on a group above it, in the
/// memory hierarchies that `mountInfoText` (the text of
/// /proc/self/mountinfo) mounts: memory.limit_in_bytes of the version 1
/// memory controller, memory.max of version 2. Every mount point is taken
/// below `root` ("" for the system's own files). 0 when no limit is set.
std::int64_t ControlGroupMemoryLimit(std::string_view cgroupText, std::string_view mountInfoText,
                                     const std::string& root);

}  // namespace internal

}  // namespace vek
