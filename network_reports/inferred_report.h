#pragma once
// The writers of a network with inferred nodes (vek network --method mjn or
// tcs): thin steps over the computed InferredNetwork. Nodes are numbered
// from 1, the observed ones first; an inferred node is named by its label
// ("median 1", "intermediate 1", ...), an observed one by its first
// member's first name.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "network/distances/link_mutations.h"
#include "network/inferred/inferred_network.h"
#include "network/input/sequence_set.h"
#include "network_reports/picture_groups.h"

namespace vek::network {

struct InferredReportInput {
  const SequenceSet& sequences;
  const InferredNetwork& network;
  /// The samples' groups, per sequence; null when none were given.
  const PictureGroups* groups = nullptr;
};

/// The samples of node `index` (0-based) per group: its members' together,
/// the groups ascending; none for an inferred node or without groups.
std::vector<GroupShare> NodeShares(const InferredReportInput& input, std::size_t index);

/// The name of node `index` (0-based).
/// Where the ends of `link` differ, from its first end's base to its
/// second's.
std::vector<Mutation> LinkMutations(const InferredReportInput& input, const InferredLink& link);

/// The method and its parameters, as the text and the caption name them.
std::string MethodText(const InferredNetwork& network);

const std::string& NodeName(const InferredReportInput& input, std::size_t index);

/// The figures, then the nodes with their sequences and the links, each up
/// to kTextRows rows, then the notes.
void WriteInferredText(const InferredReportInput& input, std::ostream& out);

/// One JSON object: method (name and its parameters), positions,
/// variable_positions, with groups the groups (name, color, samples),
/// nodes (id, name, inferred, members, sequence; with groups samples and
/// groups, a map of each group's samples), links
/// (a, b as node ids, length, mutations as "A12G" strings), total_length, components, loops (tcs:
/// the loops drawn; 0 for mjn), loops_resolved (tcs: those --resolve-loops broke), notes.
void WriteInferredJson(const InferredReportInput& input, std::ostream& out);

/// Two tab-separated tables, a blank line between them: the nodes (node,
/// name, inferred, members, sequence), then the links (a, b, name_a,
/// name_b, length, mutations: "A12G" separated by commas); names escaped as
/// EscapedName does.
void WriteInferredTsv(const InferredReportInput& input, std::ostream& out);

}  // namespace vek::network
