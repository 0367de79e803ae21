#pragma once
// Inputs and oracles that the network tests share.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "network/distances/encoded_sequences.h"
#include "network/spanning/network_analysis.h"
#include "network/spanning/tree_listing.h"

namespace vek::network::test {

/// `count` random rows of `length` characters drawn from `alphabet`.
std::vector<std::string> RandomRows(std::mt19937_64& random, std::size_t count, std::size_t length,
                                    const std::string& alphabet);

/// `count` rows evolved along a random tree: each row copies an earlier one
/// (the first is random) with about `mutations` changes.
std::vector<std::string> EvolvedRows(std::mt19937_64& random, std::size_t count, std::size_t length,
                                     double mutations);

/// Every distance by a direct count, as a square.
using Square = std::vector<std::vector<std::uint32_t>>;
Square DirectDistances(const std::vector<std::string>& rows, MissingRule rule);

/// A tree as its edges in ascending pair number.
using Tree = std::vector<TreeEdge>;

/// Every minimal spanning tree of `distances`, found by trying every set of
/// n - 1 pairs, in ascending order of pair-number sets read as binary
/// numbers. Only for a few sequences (n <= 8).
std::vector<Tree> BruteForceMinimalTrees(const Square& distances);

/// The analysis of rows under default options (one thread unless given).
NetworkAnalysis Analyze(const std::vector<std::string>& rows,
                        MissingRule rule = MissingRule::kReference,
                        TablePolicy table = TablePolicy::kAuto, int threads = 1);

/// Every tree the listing gives.
std::vector<Tree> ListAll(const MinimalNetwork& network, std::uint64_t limit = 0);

/// Whether x comes before y: the highest pair number in one set but not in
/// the other belongs to y.
bool ComesBefore(const Tree& x, const Tree& y);

std::uint64_t PairNumberOf(const TreeEdge& edge);

}  // namespace vek::network::test
