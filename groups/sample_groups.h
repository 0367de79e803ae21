#pragma once
// Groups of samples (populations, places, dates): which group each sample
// name belongs to, as a traits table or a NEXUS TRAITS block gives them, and
// how the names of a sequence set are assigned to them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/located_error.h"

namespace vek::groups {

/// The name of the group for samples that no table assigns.
inline constexpr const char* kUnassigned = "unassigned";

/// A fault in a traits file, the input's: its file, line (0 when none) and
/// the name it concerns (empty when none) lead the message, so that what()
/// and Described() both read "FILE:LINE: name `NAME`: MESSAGE".
class TraitsError : public LocatedError {
 public:
  TraitsError(const std::string& file, long line, const std::string& name,
              const std::string& message);
};

/// Samples in one group.
struct GroupCount {
  std::size_t group = 0;  ///< the group's index
  std::uint64_t count = 0;
  bool operator==(const GroupCount&) const = default;
};

/// Samples per group, the groups ascending, none with a count of 0: a
/// sample's groups take room by the groups it is in, not by all there are.
using GroupCounts = std::vector<GroupCount>;

/// `counts` with an entry for each of `groups` groups, 0 for those not in it.
std::vector<std::uint64_t> Dense(const GroupCounts& counts, std::size_t groups);

/// One sample name of a traits file and how many samples of each group it
/// stands for (a table gives 1 in one group; a TRAITS block any counts).
struct TraitEntry {
  std::string name;
  GroupCounts counts;
  long line = 0;  ///< where the name stands in the file
};

/// Groups as a file gives them.
struct TraitTable {
  std::string file;                 ///< for messages
  std::vector<std::string> groups;  ///< in the file's order
  std::vector<TraitEntry> entries;  ///< in the file's order
  std::vector<std::string> notes;   ///< what the reader passed over
};

/// The groups of the members of a sequence set. Members are the names of
/// the set's rows, row by row and each row's names in order.
struct Grouping {
  /// The group names; kUnassigned last when some member has no group.
  /// Empty: no groups were given, and every member is one sample.
  std::vector<std::string> groups;
  /// For each member, the samples it stands for in each group.
  std::vector<GroupCounts> memberCounts;
  /// What the user should know (members without a group).
  std::vector<std::string> notes;
};

/// `grouping` with the groups named in `order` first, in that order, and
/// the others after them in their order; the counts renumbered to match.
/// Throws TraitsError (naming `source`) for a name in `order` that is no
/// group's, or that `order` lists twice.
Grouping InGroupOrder(Grouping grouping, const std::vector<std::string>& order,
                      const std::string& source);

/// Assigns the members of `names` (names[row] every name of a row) to the
/// groups of `table`. A table's name finds the sequence of that name; when
/// none has it, the one whose name reads the same with underscores as
/// blanks, else the one whose name begins with it as its first word (a
/// FASTA header with a description), when only one fits. A member the table does not list, or lists
/// with no sample in any group, counts once in kUnassigned, with a note. A table's name that no
/// sequence has is passed over with a note that counts them (tables often cover more samples than
/// one alignment), and a group left without samples is left out. Throws TraitsError (at the table's
/// line) for a name that fits more than one sequence, or that finds a sequence an earlier line
/// found.
Grouping AssignGroups(const TraitTable& table, const std::vector<std::vector<std::string>>& names);

/// Every member one sample, without groups.
Grouping Ungrouped(const std::vector<std::vector<std::string>>& names);

/// Names between grave accents, separated by commas, up to `most` of them,
/// then how many more.
std::string ListedNames(const std::vector<std::string>& names, std::size_t most = 10);

/// The samples member `m` stands for: the sum of its counts, 1 without groups.
std::uint64_t Samples(const Grouping& grouping, std::size_t member);

}  // namespace vek::groups
