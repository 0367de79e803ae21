#pragma once
// The result as one JSON object: sequences (and members when merged),
// positions, distance_rule, minimal_sum, tree_count (its digits as a string
// when it has at most 15 or every digit is asked for, else null),
// tree_count_exact, tree_count_text (as the summary shows it),
// tree_count_log10, identical (the groups of identical sequences, when
// there are any), links (a, b, distance, trees as tree_count, trees_log10,
// support, mutations) and the listed trees. Always valid UTF-8: a byte of a name that
// is not is written as U+FFFD.

#include <ostream>
#include <vector>

#include "network/distances/link_mutations.h"
#include "network_reports/report_input.h"

namespace vek::network {

void WriteJsonReport(const ReportInput& input, std::ostream& out);

/// `  "groups": [{"name": ..., "color": ..., "samples": ...}, ...],` and a
/// line end: the groups in their order, with their colours and samples.
void WriteJsonGroupList(const PictureGroups& groups, std::ostream& out);

/// `{"NAME": COUNT, ...}`: each share's group by name.
void WriteJsonGroupCounts(const PictureGroups& groups, const std::vector<GroupShare>& shares,
                          std::ostream& out);

/// `["A12G", ...]`: each mutation with the input's position.
void WriteJsonMutations(const SequenceSet& sequences, const std::vector<Mutation>& mutations,
                        std::ostream& out);

}  // namespace vek::network
