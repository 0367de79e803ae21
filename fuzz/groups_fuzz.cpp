// The readers of groups on arbitrary bytes: traits tables (TSV and CSV), the
// TRAITS block of a NEXUS text (alone and found in a whole file) and colour
// files, then the assignment of a table's names to sequences. The only
// failures allowed are TraitsError and ColourError; what is read holds no
// control byte but tab and line ends where the file's rules refuse them,
// names that are UTF-8 and distinct, group indices within the groups,
// counts within their bound, and colours in one form.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "groups/nexus_traits.h"
#include "groups/sample_groups.h"
#include "groups/traits_table.h"
#include "network_reports/picture_groups.h"

namespace {

using namespace vek::groups;

bool HasForbiddenControl(std::string_view text) {
  for (char c : text) {
    if (vek::IsForbiddenControl(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

/// What every table must hold, from either reader; `fromTable`: a traits
/// table, whose names and groups are UTF-8 without control bytes and whose
/// entries are one sample each.
void CheckTable(const TraitTable& table, bool fromTable) {
  std::set<std::string> names;
  for (const TraitEntry& entry : table.entries) {
    if (!names.insert(entry.name).second) std::abort();
    if (fromTable &&
        (entry.name.empty() || !vek::IsUtf8(entry.name) || HasForbiddenControl(entry.name) ||
         entry.counts.size() != 1 || entry.counts[0].count != 1)) {
      std::abort();
    }
    std::size_t previous = 0;
    for (std::size_t k = 0; k < entry.counts.size(); ++k) {
      const GroupCount& count = entry.counts[k];
      if (count.group >= table.groups.size() || count.count == 0 || count.count > 1'000'000'000) {
        std::abort();
      }
      if (k > 0 && count.group <= previous) std::abort();
      previous = count.group;
    }
  }
  if (fromTable) {
    for (const std::string& group : table.groups) {
      if (group.empty() || !vek::IsUtf8(group) || HasForbiddenControl(group)) {
        std::abort();
      }
    }
  }
  // Each entry's own name finds its own sequence; a few names of no entry
  // are unassigned.
  std::vector<std::vector<std::string>> members;
  for (const TraitEntry& entry : table.entries) members.push_back({entry.name});
  members.push_back({"no such sample"});
  try {
    const Grouping grouping = AssignGroups(table, members);
    if (grouping.memberCounts.size() != members.size()) std::abort();
    for (const GroupCounts& counts : grouping.memberCounts) {
      for (const GroupCount& count : counts) {
        if (count.group >= grouping.groups.size()) std::abort();
      }
    }
  } catch (const TraitsError&) {
    // Two names that read alike (`a_b` and `a b`) may find one sequence.
  }
}

void ReadTable(std::string_view text) {
  for (const char* column : {"", "site"}) {
    try {
      CheckTable(ReadTraitsTable(text, "t.tsv", column), true);
    } catch (const TraitsError&) {
    }
  }
}

void ReadBlock(std::string_view text) {
  try {
    CheckTable(ReadTraitsBlock(text, "in.nex", 3), false);
  } catch (const TraitsError&) {
  }
  try {
    if (auto table = FindTraitsBlock(text, "in.nex")) CheckTable(*table, false);
  } catch (const TraitsError&) {
  }
}

void ReadColours(std::string_view text) {
  vek::network::ColourChoice choice;
  try {
    choice = vek::network::ParseColourFile(text, "c.txt");
  } catch (const vek::network::ColourError&) {
    return;
  }
  if (choice.Empty()) std::abort();
  std::set<std::string> groups;
  auto checkColour = [](const std::string& colour) {
    if (colour.size() != 7 || colour[0] != '#') std::abort();
  };
  for (const std::string& colour : choice.ordered) checkColour(colour);
  for (const auto& [group, colour] : choice.named) {
    checkColour(colour);
    if (!groups.insert(group).second) std::abort();
    if (!vek::IsUtf8(group) || HasForbiddenControl(group)) std::abort();
  }
  try {
    if (vek::network::AssignColours({"a", "b", kUnassigned}, choice).size() != 3) std::abort();
  } catch (const vek::network::ColourError&) {
    // A named group that is none of these.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadTable(text);
  ReadBlock(text);
  ReadColours(text);
  return 0;
}
