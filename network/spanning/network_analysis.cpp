/*
 * Turns a set of sequences into its network: rows are compared as text where the rule needs it,
 * encoded, searched for minimal links, and the network is built from those links. When rows
 * repeat, the search runs over one representative per group and the groups are expanded
 * afterwards; if two groups turn out to be at distance 0, that result is dropped and the search
 * runs over every row. Row indices are 0-based inside and 1-based in the reported sets and pairs.
 * Row text must be read before encoding, which may empty it.
 */
#include "network/spanning/network_analysis.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "network/distances/distance_table.h"
#include "network/execution/progress.h"
#include "network/execution/worker_team.h"
#include "network/input/input_error.h"
#include "network/spanning/minimal_links.h"

namespace vek::network {

namespace {

// Joins sequences linked at distance 0 by union-find, so two that differ may share a set through a
// third. Used when the network was built over every sequence.
std::vector<std::vector<std::uint32_t>> IdenticalSets(const MinimalNetwork& network) {
  std::vector<std::uint32_t> root(network.sequenceCount);
  std::iota(root.begin(), root.end(), 0U);
  // Halves the path while it climbs, so later lookups are shorter.
  auto find = [&](std::uint32_t x) {
    while (root[x] != x) x = root[x] = root[root[x]];
    return x;
  };
  bool any = false;
  for (const NetworkLink& link : network.links) {
    if (link.distance != 0) continue;
    any = true;
    const std::uint32_t x = find(link.a - 1);
    const std::uint32_t y = find(link.b - 1);
    // The smaller index stays root, which puts the sets in order of first member: links 2-5 and
    // then 1-5 of length 0 give root 0 for indices 1 and 4, hence the set 1, 2, 5.
    if (x != y) root[std::max(x, y)] = std::min(x, y);
  }
  std::vector<std::vector<std::uint32_t>> sets;
  if (!any) return sets;
  std::vector<std::uint32_t> setOf(network.sequenceCount, UINT32_MAX);
  std::vector<std::vector<std::uint32_t>> members(network.sequenceCount);
  for (std::uint32_t s = 0; s < network.sequenceCount; ++s) members[find(s)].push_back(s + 1);
  for (auto& m : members) {
    if (m.size() > 1) sets.push_back(std::move(m));
  }
  return sets;
}

/// Groups the rows encoded alike, in order of their first members; a row
/// that lacks a shared column with some other (`pairs`) is a group alone.
SequenceGroups GroupsOfIdentical(const EncodedSequences& encoded, const ComparablePairs* pairs) {
  const std::size_t n = encoded.count();
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byHash;  // hash: groups
  std::vector<std::uint32_t> firstOf;                                    // per group
  std::vector<std::uint32_t> groupOf(n);
  for (std::uint32_t r = 0; r < n; ++r) {
    if (pairs != nullptr && pairs->Flagged(r)) {
      // Left out of byHash, so that no later row can join this group either.
      groupOf[r] = static_cast<std::uint32_t>(firstOf.size());
      firstOf.push_back(r);
      continue;
    }
    std::vector<std::uint32_t>& candidates = byHash[encoded.RowHash(r)];
    // The hash only narrows the search; rows with equal hashes but different content get separate
    // groups in one bucket.
    const auto same = std::find_if(candidates.begin(), candidates.end(),
                                   [&](std::uint32_t g) { return encoded.SameRow(firstOf[g], r); });
    if (same != candidates.end()) {
      groupOf[r] = *same;
    } else {
      groupOf[r] = static_cast<std::uint32_t>(firstOf.size());
      candidates.push_back(groupOf[r]);
      firstOf.push_back(r);
    }
  }
  SequenceGroups groups;
  groups.start.assign(firstOf.size() + 1, 0);
  // Counts go one slot late so that the running sum yields start offsets: groups 0, 1, 0 give
  // counts 0, 2, 1, then starts 0, 2, 3 and members 0, 2, 1.
  for (const std::uint32_t g : groupOf) ++groups.start[g + 1];
  std::partial_sum(groups.start.begin(), groups.start.end(), groups.start.begin());
  groups.members.resize(n);
  std::vector<std::uint32_t> fill(groups.start.begin(), groups.start.end() - 1);
  // Rows are placed in ascending order, so the front of a group is its first row.
  for (std::uint32_t r = 0; r < n; ++r) groups.members[fill[groupOf[r]]++] = r;
  return groups;
}

std::string SequenceName(const SequenceSet& sequences, std::size_t row) {
  std::string number = "sequence " + std::to_string(row + 1);
  if (row >= sequences.names.size() || sequences.names[row].empty()) return number;
  return number + " (" + Quoted(sequences.names[row].front()) + ")";
}

/// Under the pairwise rule, the pairs without a shared column, when there
/// are any; refuses a sequence that such pairs leave unjoined.
std::optional<ComparablePairs> UncomparablePairs(const SequenceSet& sequences, WorkerTeam& team) {
  ComparablePairs pairs(sequences.rows, team);
  // empty() lists the rows without a base. They could not be joined either, so this narrower
  // message has to come before the next check.
  if (!pairs.empty().empty()) {
    throw InputError("", 0, 0,
                     SequenceName(sequences, pairs.empty().front()) +
                         " has no position with a base (A, C, G, T or U) to compare under "
                         "--missing pairwise");
  }
  // unjoined() names a row only when it is below the count.
  if (pairs.unjoined() < pairs.count()) {
    throw InputError("", 0, 0,
                     SequenceName(sequences, pairs.unjoined()) +
                         " cannot be joined to the others under --missing pairwise: no chain of "
                         "sequences sharing a position where both have a base leads from it to " +
                         SequenceName(sequences, pairs.core()));
  }
  if (pairs.uncomparable() == 0) return std::nullopt;
  return pairs;
}

/// For each row the first row that is the same text.
std::vector<std::uint32_t> FirstAlike(const std::vector<std::string>& rows) {
  // The keys view the text in `rows`, which must stay unchanged while the map lives.
  std::unordered_map<std::string_view, std::uint32_t> firstOf;
  firstOf.reserve(rows.size());
  std::vector<std::uint32_t> first(rows.size());
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    first[r] = firstOf.try_emplace(rows[r], r).first->second;
  return first;
}

NetworkAnalysis Analyze(const SequenceSet& sequences, std::vector<std::string>* release,
                        const AnalysisOptions& options, Progress& progress) {
  if (sequences.rows.size() < 2) {
    throw InputError(
        "", 0, 0, std::to_string(sequences.rows.size()) + " sequence(s); at least two are needed");
  }
  WorkerTeam team(ResolveThreadCount(options.threads));
  // What is read of the rows themselves comes before they are encoded.
  const std::optional<ComparablePairs> uncomparable =
      options.rule == MissingRule::kPairwise ? UncomparablePairs(sequences, team) : std::nullopt;
  NetworkAnalysis analysis;
  // Needs the row text, which the releasing encoder below empties.
  if (options.rule != MissingRule::kReference) analysis.firstAlike = FirstAlike(sequences.rows);
  EncodeOptions encode;
  encode.rule = options.rule;
  encode.kernel = options.kernel;
  progress.Begin("encoding", 1);
  analysis.encoded = std::make_shared<const EncodedSequences>(
      release != nullptr ? EncodedSequences::Releasing(*release, encode, team)
                         : EncodedSequences(sequences.rows, encode, team));
  progress.End();
  const EncodedSequences& encoded = *analysis.encoded;

  if (uncomparable) {
    analysis.uncomparablePairs = uncomparable->uncomparable();
    for (const SequencePair& pair : uncomparable->firstPairs()) {
      analysis.firstUncomparable.push_back(SequencePair{pair.a + 1, pair.b + 1});
    }
  }
  analysis.columns = encoded.columns();
  analysis.keptColumns = encoded.keptColumns();
  analysis.rule = options.rule;
  const bool fits16 = encoded.largestPossible() <= kLargestTableDistance;
  // May run twice, first over the representatives and then over every row, so it resets tableKept
  // and the last run decides its value.
  auto linksOf = [&](const EncodedSequences& rows, const ComparablePairs* pairs) {
    analysis.tableKept = false;
    switch (options.table) {
      case TablePolicy::kAuto:
        return FindMinimalLinksByTiles(rows, pairs, options.tiles, team, progress);
      case TablePolicy::kAlways:
        // Distances too large for the table fall through to counting on the fly.
        analysis.tableKept = fits16;
        break;
      case TablePolicy::kNever:
        break;
    }
    if (analysis.tableKept) {
      const DistanceTable table = ComputeDistanceTable(rows, team, progress);
      return pairs != nullptr ? FindMinimalLinks(table, *pairs, team, progress)
                              : FindMinimalLinks(table, team, progress);
    }
    return pairs != nullptr ? FindMinimalLinks(rows, *pairs, team, progress)
                            : FindMinimalLinks(rows, team, progress);
  };

  bool built = false;
  if (options.shareIdentical) {
    const ComparablePairs* pairs = uncomparable ? &*uncomparable : nullptr;
    const SequenceGroups groups = GroupsOfIdentical(encoded, pairs);
    // With no repeated row there is nothing to share, and the full search below runs once.
    if (groups.size() < encoded.count()) {
      std::vector<std::uint32_t> firsts(groups.size());
      for (std::size_t g = 0; g < groups.size(); ++g) firsts[g] = groups.Members(g).front();
      // Cut down to the same representatives as the encoded rows, because linksOf takes both
      // together.
      const std::optional<ComparablePairs> firstPairs =
          pairs != nullptr ? std::optional(pairs->Subset(firsts)) : std::nullopt;
      const MinimalLinks between =
          groups.size() > 1 ? linksOf(encoded.Subset(firsts), firstPairs ? &*firstPairs : nullptr)
                            : MinimalLinks{};
      // Under the pairwise rule ANA is at distance 0 from both AAA and ACA, which differ, so the
      // three groups form one block that grouping cannot express.
      const bool zeroBetween =
          std::any_of(between.links.begin(), between.links.end(),
                      [](const CandidateLink& link) { return link.distance == 0; });
      if (!zeroBetween) {
        analysis.network = BuildGroupedNetwork(groups, between, team, progress,
                                               options.spelledOutLinks, options.supportPrecision);
        for (std::size_t g = 0; g < groups.size(); ++g) {
          const std::span<const std::uint32_t> members = groups.Members(g);
          // A sequence without a copy is no set of identical ones.
          if (members.size() < 2) continue;
          auto& set = analysis.identical.emplace_back(members.begin(), members.end());
          for (std::uint32_t& member : set) ++member;
        }
        built = true;
      }
    }
  }
  // Reached with sharing off, without copies, or after groups at distance 0 were found.
  if (!built) {
    MinimalLinks links = linksOf(encoded, uncomparable ? &*uncomparable : nullptr);
    analysis.network =
        BuildNetwork(encoded.count(), links, team, progress, options.supportPrecision);
    analysis.identical = IdenticalSets(analysis.network);
  }
  return analysis;
}

}  // namespace

std::string UncomparableWarning(const NetworkAnalysis& analysis, const SequenceSet& sequences) {
  if (analysis.uncomparablePairs == 0) return "";
  const std::uint64_t all = analysis.uncomparablePairs;
  std::string text = "warning: " + std::to_string(all) +
                     (all == 1 ? " pair of sequences shares" : " pairs of sequences share") +
                     " no position where both have a base; under "
                     "--missing pairwise " +
                     (all == 1 ? "it has" : "they have") + " no distance and no link: ";
  for (std::size_t i = 0; i < analysis.firstUncomparable.size(); ++i) {
    const SequencePair& pair = analysis.firstUncomparable[i];
    if (i > 0) text += ", ";
    // Stored 1-based, while SequenceName takes a 0-based row. It reads the names alone, so the
    // rows may already be released.
    text += SequenceName(sequences, pair.a - 1) + " and " + SequenceName(sequences, pair.b - 1);
  }
  // With 6 pairs of which 5 are stored, this adds " and 1 more".
  if (all > analysis.firstUncomparable.size()) {
    text += " and " + std::to_string(all - analysis.firstUncomparable.size()) + " more";
  }
  return text;
}

NetworkAnalysis AnalyzeSequences(const SequenceSet& sequences, const AnalysisOptions& options,
                                 Progress& progress) {
  return Analyze(sequences, nullptr, options, progress);
}

NetworkAnalysis AnalyzeReleasingRows(SequenceSet& sequences, const AnalysisOptions& options,
                                     Progress& progress) {
  // The same rows go in twice, read through the const set and emptied through the pointer, so
  // Analyze may not read their text after encoding.
  return Analyze(sequences, &sequences.rows, options, progress);
}

}  // namespace vek::network
