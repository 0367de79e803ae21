#pragma once
// Breaking the loops of a statistical parsimony network by the criteria of
// Crandall and Templeton (1993): of the links that close loops, those least
// likely by the frequency criterion (a rare haplotype descends more likely
// from a common one than from another rare one), then by the topology
// criterion (a haplotype joins more likely an interior node than a tip), go.

#include <cstdint>
#include <span>

#include "network/inferred/inferred_network.h"

namespace vek::network {

/// Keeps, of the links of `network`, a spanning tree of each part: the links
/// taken from the most to the least likely, each kept unless its ends are
/// joined already. A link is the more likely the more sequences its two ends
/// stand for; of equal counts, the more of its ends are interior (three or
/// more links in the network with its loops); then the earlier in the
/// network's order. Intermediates left with fewer than two links go, the
/// others are numbered anew in their order. Sets `loopsResolved` to the
/// loops broken and `loops` to 0. `sequences` gives the sequences each node
/// stands for (empty: its members).
void ResolveLoops(InferredNetwork& network, std::span<const std::uint64_t> sequences = {});

}  // namespace vek::network
