#pragma once
// A network with inferred sequences: the observed haplotypes and the
// sequences a method adds between them (median vectors, intermediate
// haplotypes), joined by links with their lengths in differences.

#include <cstdint>
#include <string>
#include <vector>

namespace vek::network {

enum class InferenceMethod {
  kMedianJoining,         ///< mjn: median vectors of feasible triplets
  kStatisticalParsimony,  ///< tcs: joined within the connection limit, one step per link
};

struct InferredNode {
  /// 1-based sequence numbers of the observed sequences the node stands for,
  /// ascending (several when identical); empty for an inferred node.
  std::vector<std::uint32_t> members;
  /// The node's characters over the compared columns, '-' and 'N' outside
  /// the reference read as the reference's base.
  std::string sequence;
  /// "median 1", "intermediate 1", ... for an inferred node; empty for an
  /// observed one (its members' names name it).
  std::string label;

  bool inferred() const { return members.empty(); }
};

struct InferredLink {
  std::uint32_t a = 0;  ///< 0-based node indices, a < b
  std::uint32_t b = 0;
  std::uint32_t length = 0;  ///< differences between the ends' sequences
};

struct InferredNetwork {
  InferenceMethod method = InferenceMethod::kMedianJoining;
  /// mjn: the tolerance.
  std::uint32_t epsilon = 0;
  /// tcs: the probability of parsimony asked for (0 when a number of steps
  /// was given) and the connection limit in steps.
  double probability = 0.0;
  std::uint32_t connectionLimit = 0;
  /// Columns compared, and of them those where some node differs.
  std::size_t columns = 0;
  std::size_t variableColumns = 0;
  /// The observed nodes first, in order of their first member, then the
  /// inferred ones in order of their numbers.
  std::vector<InferredNode> nodes;
  /// In ascending (a, b).
  std::vector<InferredLink> links;
  /// Connected parts (tcs: more than one when some haplotypes lie beyond the
  /// limit).
  std::size_t components = 1;
  /// tcs: the loops drawn (links - nodes + parts: the equal-length
  /// alternative connections kept), and those broken by --resolve-loops.
  std::size_t loops = 0;
  std::size_t loopsResolved = 0;
  std::vector<std::string> notes;

  std::size_t ObservedCount() const;
  std::uint64_t TotalLength() const;
};

/// The connected parts of `network`'s nodes over its links.
std::size_t CountParts(const InferredNetwork& network);

/// "mjn" or "tcs".
const char* MethodName(InferenceMethod method);

}  // namespace vek::network
