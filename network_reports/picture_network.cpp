#include "network_reports/picture_network.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "network/distances/link_mutations.h"
#include "sequences/reference_rule.h"

namespace vek::network {

namespace {

/// The caption's line of figures of a minimum spanning network.
std::string MinimalFigures(const MinimalNetwork& network) {
  // A count of more than 40 digits (10^40 and up) shows as a power of ten.
  const bool whole = network.exact && network.log10TreeCount < 40;
  // An approximate count with the digits its interval allows.
  const std::string count =
      whole ? network.treeCount.get_str()
            : Log10ForReading(network.log10TreeCount, network.log10TreeCountError);
  return "minimal distance sum " + std::to_string(network.minimalSum) + ", " + count +
         (count == "1" ? " minimal tree" : " minimal trees") +
         "; solid: in every minimal tree, dashed: in some; width: share of the trees";
}

/// For each sequence (0-based), the drawn node it belongs to, and the
/// nodes' sequences in order of their first.
std::vector<std::vector<std::uint32_t>> IdenticalSets(const ReportInput& input) {
  const std::size_t n = input.sequences.rows.size();
  std::vector<std::vector<std::uint32_t>> sets;
  std::vector<bool> placed(n, false);
  if (input.analysis.rule == MissingRule::kReference) {
    // The analysis's sets: at distance 0 exactly when alike.
    std::vector<const std::vector<std::uint32_t>*> firstOf(n, nullptr);
    for (const std::vector<std::uint32_t>& set : input.analysis.identical) {
      if (!set.empty() && set.front() >= 1 && set.front() <= n) firstOf[set.front() - 1] = &set;
    }
    for (std::uint32_t k = 1; k <= n; ++k) {
      if (placed[k - 1]) continue;
      if (firstOf[k - 1] == nullptr) {
        sets.push_back({k});
        placed[k - 1] = true;
        continue;
      }
      std::vector<std::uint32_t> set;
      for (const std::uint32_t member : *firstOf[k - 1]) {
        if (member >= 1 && member <= n && !placed[member - 1]) {
          placed[member - 1] = true;
          set.push_back(member);
        }
      }
      sets.push_back(std::move(set));
    }
    return sets;
  }
  // Under the pairwise rule distance 0 is no equivalence: only equal rows,
  // as the analysis found them before the rows went.
  std::vector<std::size_t> setOf(n, 0);
  for (std::uint32_t k = 1; k <= n; ++k) {
    const std::uint32_t first = input.analysis.firstAlike.at(k - 1);
    if (first + 1 == k) {
      setOf[k - 1] = sets.size();
      sets.push_back({k});
    } else {
      sets[setOf[first]].push_back(k);
    }
  }
  return sets;
}

std::vector<GroupShare> SumShares(const PictureGroups& groups,
                                  const std::vector<std::uint32_t>& rows) {
  std::vector<std::uint64_t> counts(groups.names.size(), 0);
  for (const std::uint32_t row : rows) {
    for (const auto& [group, count] : groups.nodes.at(row - 1)) counts.at(group) += count;
  }
  std::vector<GroupShare> shares;
  for (std::size_t g = 0; g < counts.size(); ++g) {
    if (counts[g] > 0) shares.emplace_back(g, counts[g]);
  }
  return shares;
}

}  // namespace

std::uint64_t PictureNetwork::LargestNode() const {
  std::uint64_t largest = 1;
  for (const PictureNode& node : nodes) largest = std::max(largest, node.members);
  return largest;
}

PictureNetwork MinimalPicture(const ReportInput& input, bool withMutations) {
  const MinimalNetwork& network = input.analysis.network;
  PictureNetwork picture;
  picture.groups = input.groups;
  picture.figures = MinimalFigures(network);
  const std::vector<std::vector<std::uint32_t>> sets = IdenticalSets(input);
  std::vector<std::uint32_t> nodeOf(input.sequences.rows.size(), 0);
  picture.nodes.reserve(sets.size());
  for (const std::vector<std::uint32_t>& set : sets) {
    PictureNode node;
    node.number = set.front();
    node.name = DisplayName(input, set.front());
    for (const std::uint32_t row : set) {
      node.members +=
          input.groups != nullptr ? input.groups->Samples(row - 1) : MemberCount(input, row);
      nodeOf[row - 1] = static_cast<std::uint32_t>(picture.nodes.size());
    }
    if (input.groups != nullptr) node.shares = SumShares(*input.groups, set);
    node.rows = set;
    picture.nodes.push_back(std::move(node));
  }
  // The links between two nodes, one each, in the order of their pair.
  std::unordered_map<std::uint64_t, std::size_t> linkOf;
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const NetworkLink& link = network.links[i];
    std::uint32_t a = nodeOf.at(link.a - 1);
    std::uint32_t b = nodeOf.at(link.b - 1);
    if (a == b) continue;  // within a set of identical sequences
    if (a > b) std::swap(a, b);
    const std::uint64_t key = (std::uint64_t{a} << 32U) | b;
    const double support = link.support * static_cast<double>(link.copies);
    const auto [at, added] = linkOf.try_emplace(key, picture.links.size());
    if (added) {
      picture.links.push_back(
          {a, b, link.distance, support, network.InEveryTree(i), i, link.copies});
      continue;
    }
    PictureLink& drawn = picture.links[at->second];
    drawn.support += support;
    drawn.pairs += link.copies;
  }
  for (PictureLink& link : picture.links) {
    if (link.pairs > 1) {
      // A minimal tree holds at most one pair of two sets: their shares add.
      link.support = std::min(1.0, link.support);
      link.every = link.support >= 1 - 1e-9;
    }
  }
  std::sort(picture.links.begin(), picture.links.end(),
            [](const PictureLink& x, const PictureLink& y) {
              return std::pair(x.a, x.b) < std::pair(y.a, y.b);
            });
  if (withMutations) {
    for (PictureLink& link : picture.links) {
      const NetworkLink& pair = network.links.at(link.first);
      link.mutations = MutationText(
          input.sequences, EncodedMutations(*input.analysis.encoded, pair.a - 1, pair.b - 1), " ");
    }
  }
  return picture;
}

PictureNetwork InferredPicture(const InferredReportInput& input, bool withMutations) {
  const InferredNetwork& network = input.network;
  PictureNetwork picture;
  picture.supports = false;
  picture.groups = input.groups;
  picture.figures = MethodText(network) + "; total length " +
                    std::to_string(network.TotalLength()) + "; small dark nodes: inferred";
  picture.nodes.reserve(network.nodes.size());
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    const InferredNode& node = network.nodes[k];
    PictureNode drawn;
    drawn.number = static_cast<std::uint32_t>(k + 1);
    drawn.name = NodeName(input, k);
    drawn.inferred = node.inferred();
    drawn.rows = node.members;
    for (const std::uint32_t row : node.members) {
      drawn.members += input.groups != nullptr ? input.groups->Samples(row - 1)
                                               : input.sequences.names.at(row - 1).size();
    }
    if (input.groups != nullptr) drawn.shares = NodeShares(input, k);
    picture.nodes.push_back(std::move(drawn));
  }
  picture.links.reserve(network.links.size());
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const InferredLink& link = network.links[i];
    picture.links.push_back({link.a, link.b, link.length, 1.0, true, i, 1,
                             withMutations
                                 ? MutationText(input.sequences, LinkMutations(input, link), " ")
                                 : std::string()});
  }
  return picture;
}

}  // namespace vek::network
