#pragma once
// One block of the minimal links as the counting and the estimates take it:
// its nodes and the ends of its links, each link standing for one or more
// parallel links of one kind.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek::network {

/// One block: `nodeCount` nodes (at least 2) and its links' ends. A link
/// may stand for several parallel links of one kind (`copies`, empty: one
/// each); its counts are then those of each copy.
struct BlockGraph {
  std::uint32_t nodeCount = 0;
  std::vector<std::uint32_t> u;
  std::vector<std::uint32_t> v;
  std::vector<std::uint64_t> copies;

  std::uint64_t CopiesOf(std::size_t link) const { return copies.empty() ? 1 : copies[link]; }
};

}  // namespace vek::network
