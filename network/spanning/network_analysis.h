#pragma once
// From sequences to their minimum spanning network: distances, the links in
// some minimal tree, the tie blocks, the counts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "network/distances/comparable_pairs.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"
#include "network/spanning/link_tiles.h"
#include "network/spanning/minimal_network.h"

namespace vek::network {

class Progress;

/// How the links are found.
enum class TablePolicy {
  kAuto,    ///< from tiles of pairs (FindMinimalLinksByTiles)
  kAlways,  ///< from the whole distance table, whenever its entries fit 16 bits
  kNever,   ///< by one tree over distances counted on the fly
};

struct AnalysisOptions {
  MissingRule rule = MissingRule::kReference;
  /// Threads; 0 for every core.
  int threads = 0;
  TablePolicy table = TablePolicy::kAuto;
  /// Bytes the process may use; negative: found from the system.
  std::int64_t memoryBound = -1;
  KernelChoice kernel = KernelChoice::kBest;
  /// The tiles' size and the processes that share them (kAuto). With
  /// several processes this is process 0's analysis; the others help in
  /// HelpWithTiles meanwhile.
  TileOptions tiles;
  /// Find the links and count the trees over one member of each group of
  /// identical sequences, then give every member its links (the same
  /// result, at the cost of the distinct sequences). Off: over every
  /// sequence.
  bool shareIdentical = true;
  /// Beyond this many member pairs, one link per two groups of identical
  /// sequences (MinimalNetwork::spelledOut).
  std::uint64_t spelledOutLinks = kSpelledOutLinks;
  /// How precisely supports estimated by projection are found.
  SupportPrecision supportPrecision;
};

struct NetworkAnalysis {
  std::size_t columns = 0;      ///< compared: the shortest row's length
  std::size_t keptColumns = 0;  ///< of them, those where some pair may differ
  MissingRule rule = MissingRule::kReference;
  bool tableKept = false;
  /// Sets of identical sequences (joined by links of length 0), 1-based,
  /// each ascending, in order of their first member.
  std::vector<std::vector<std::uint32_t>> identical;
  /// Under the pairwise rule: the pairs without a position where both have
  /// a base (no distance, no link), and the first of them (1-based).
  std::uint64_t uncomparablePairs = 0;
  std::vector<SequencePair> firstUncomparable;
  MinimalNetwork network;
  /// Every sequence as encoded: what the reports read of the bases
  /// (EncodedMutations), also once the rows are gone.
  std::shared_ptr<const EncodedSequences> encoded;
  /// Under the pairwise and complete rules, for each sequence (0-based) the
  /// first whose row is the same text (there distance 0 is not identity,
  /// and the pictures draw only equal rows as one node); empty under the
  /// reference rule.
  std::vector<std::uint32_t> firstAlike;
};

/// The whole analysis. Throws InputError for fewer than two sequences.
///
/// Sequences encoded alike are one group. Under the reference rule two
/// sequences are at distance 0 exactly when they are encoded alike, so the
/// groups are the sets of identical sequences and the network is built over
/// the groups (BuildGroupedNetwork). Under the pairwise rule a sequence may
/// be at distance 0 from two that differ (an N against an A and a C):
/// identity is then no equivalence, and a group at distance 0 from another
/// would join it in one block of length 0 that the groups do not show. The
/// groups serve there only when no two of them are at distance 0; otherwise
/// the links are found again over every sequence.
///
/// Under the pairwise rule a pair without a position where both have a base
/// has no distance: it is never a link (so never one of length 0) and its
/// rows are never one group, though a third sequence at distance 0 from both
/// may still join them in one set of `identical`. Throws InputError when a
/// sequence has no base at all, or when the pairs that have a distance do
/// not join every sequence, naming such a sequence.
NetworkAnalysis AnalyzeSequences(const SequenceSet& sequences, const AnalysisOptions& options,
                                 Progress& progress);
/// The same, each row of `sequences` emptied once encoded and its memory
/// handed back (EncodedSequences::Releasing): the rows' count and the
/// names stay, and what comes after reads the bases from the analysis
/// (`encoded`, `firstAlike`), so that the rows and their encoding are not
/// held whole at once.
NetworkAnalysis AnalyzeReleasingRows(SequenceSet& sequences, const AnalysisOptions& options,
                                     Progress& progress);

/// The warning about analysis.uncomparablePairs, naming the first pairs, or
/// "" when there are none.
std::string UncomparableWarning(const NetworkAnalysis& analysis, const SequenceSet& sequences);

}  // namespace vek::network
