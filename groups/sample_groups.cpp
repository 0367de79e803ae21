#include "groups/sample_groups.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/text.h"

namespace vek::groups {

namespace {

std::string Where(const std::string& file, long line, const std::string& name) {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!name.empty()) text += "name " + Quoted(name) + ": ";
  return text;
}

/// The sequences' names, found by a table's name: exactly, else with
/// underscores and blanks alike (NEXUS reads an unquoted _ as a blank), else
/// by the first word of the sequence's name (FASTA headers with a
/// description), as long as one sequence's name alone fits.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<std::vector<std::string>>& names) {
    std::size_t member = 0;
    for (const auto& rowNames : names) {
      for (const std::string& name : rowNames) {
        if (exact_.try_emplace(name, member).second) {
          Add(loose_, Loose(name), member);
          Add(word_, FirstWord(Loose(name)), member);
        }
        names_.push_back(name);
        ++member;
      }
    }
  }

  /// The first member of the name `name` stands for; none when no name
  /// fits. Throws TraitsError when several fit.
  std::optional<std::size_t> Find(const TraitEntry& entry, const std::string& file) const {
    if (const auto exact = exact_.find(entry.name); exact != exact_.end()) return exact->second;
    for (const auto* keys : {&loose_, &word_}) {
      const auto found = keys->find(Loose(entry.name));
      if (found == keys->end()) continue;
      const std::vector<std::size_t>& fits = found->second;
      if (fits.size() > 1) {
        std::vector<std::string> fitting;
        fitting.reserve(fits.size());
        for (const std::size_t member : fits) fitting.push_back(names_[member]);
        throw TraitsError(file, entry.line, entry.name,
                          "fits more than one sequence: " + ListedNames(fitting));
      }
      return fits.front();
    }
    return std::nullopt;
  }

 private:
  static std::string Loose(std::string name) {
    for (char& c : name) {
      if (c == '_') c = ' ';
    }
    return name;
  }
  static std::string FirstWord(const std::string& name) {
    const std::size_t end = name.find_first_of(" \t");
    return end == std::string::npos ? name : name.substr(0, end);
  }
  /// Each key with the first members of the names it fits.
  using Keys = std::unordered_map<std::string, std::vector<std::size_t>>;
  static void Add(Keys& keys, const std::string& key, std::size_t member) {
    if (!key.empty()) keys[key].push_back(member);
  }

  std::unordered_map<std::string, std::size_t> exact_;
  Keys loose_;
  Keys word_;
  std::vector<std::string> names_;  ///< each member's name
};

/// `grouping` without the groups that none of its members is in (a table
/// that covers more samples than the sequences), the others in their order.
Grouping WithoutEmptyGroups(Grouping grouping) {
  std::vector<bool> used(grouping.groups.size(), false);
  for (const GroupCounts& counts : grouping.memberCounts) {
    for (const GroupCount& entry : counts) used.at(entry.group) = true;
  }
  std::vector<std::size_t> renumbered(grouping.groups.size(), 0);
  std::vector<std::string> kept;
  for (std::size_t g = 0; g < grouping.groups.size(); ++g) {
    renumbered[g] = kept.size();
    if (used[g]) kept.push_back(std::move(grouping.groups[g]));
  }
  if (kept.size() == grouping.groups.size()) {
    grouping.groups = std::move(kept);
    return grouping;
  }
  grouping.groups = std::move(kept);
  for (GroupCounts& counts : grouping.memberCounts) {
    for (GroupCount& entry : counts) entry.group = renumbered[entry.group];
  }
  return grouping;
}

}  // namespace

TraitsError::TraitsError(const std::string& file, long line, const std::string& name,
                         const std::string& message)
    : LocatedError(Location{}, Where(file, line, name) + message) {}

Grouping AssignGroups(const TraitTable& table, const std::vector<std::vector<std::string>>& names) {
  const NameIndex index(names);
  std::size_t members = 0;
  for (const auto& rowNames : names) members += rowNames.size();
  Grouping grouping;
  grouping.groups = table.groups;
  grouping.memberCounts.assign(members, GroupCounts{});
  std::vector<long> listedOn(members, 0);
  std::vector<bool> listed(members, false);
  std::vector<std::string> absent;  // the table's names that no sequence has
  for (const TraitEntry& entry : table.entries) {
    const std::optional<std::size_t> fits = index.Find(entry, table.file);
    if (!fits) {
      absent.push_back(entry.name);
      continue;
    }
    const std::size_t found = *fits;
    if (listed[found]) {
      throw TraitsError(
          table.file, entry.line, entry.name,
          "names the sequence that line " + std::to_string(listedOn[found]) + " names");
    }
    grouping.memberCounts[found] = entry.counts;
    listed[found] = true;
    listedOn[found] = entry.line;
  }
  // Each member's first member of its name.
  std::vector<std::size_t> firstOf;
  {
    std::unordered_map<std::string, std::size_t> first;
    for (const auto& rowNames : names) {
      for (const std::string& name : rowNames) {
        firstOf.push_back(first.try_emplace(name, firstOf.size()).first->second);
      }
    }
  }
  // A name that two rows hold is one sample per row: each gets the counts.
  std::size_t member = 0;
  std::vector<std::string> missing;
  bool anyMissing = false;
  std::vector<std::size_t> unassigned;
  for (const auto& rowNames : names) {
    for (const std::string& name : rowNames) {
      const std::size_t first = firstOf[member];
      if (first != member) {
        grouping.memberCounts[member] = grouping.memberCounts[first];
        listed[member] = listed[first];
      }
      if (!listed[member] || grouping.memberCounts[member].empty()) {
        anyMissing = true;
        missing.push_back(name);
        unassigned.push_back(member);
      }
      ++member;
    }
  }
  if (anyMissing) {
    std::size_t column = grouping.groups.size();
    for (std::size_t g = 0; g < grouping.groups.size(); ++g) {
      if (grouping.groups[g] == kUnassigned) column = g;
    }
    if (column == grouping.groups.size()) grouping.groups.emplace_back(kUnassigned);
    for (const std::size_t m : unassigned) grouping.memberCounts[m] = {{column, 1}};
    grouping.notes.push_back(table.file + ": " + std::to_string(missing.size()) +
                             (missing.size() == 1 ? " sample has no group and counts as "
                                                  : " samples have no group and count as ") +
                             Quoted(kUnassigned) + ": " + ListedNames(missing));
  }
  if (!absent.empty()) {
    grouping.notes.push_back(table.file + ": " + std::to_string(absent.size()) +
                             (absent.size() == 1 ? " sample names no sequence here and is"
                                                 : " samples name no sequence here and are") +
                             " passed over: " + ListedNames(absent));
  }
  return WithoutEmptyGroups(std::move(grouping));
}

Grouping InGroupOrder(Grouping grouping, const std::vector<std::string>& order,
                      const std::string& source) {
  const std::size_t count = grouping.groups.size();
  std::vector<std::size_t> renumbered(count, count);  // count: not placed yet
  std::vector<std::string> ordered;
  ordered.reserve(count);
  for (const std::string& name : order) {
    const auto found = std::find(grouping.groups.begin(), grouping.groups.end(), name);
    if (found == grouping.groups.end()) {
      throw TraitsError(source, 0, name,
                        "no group has this name; the groups are " + ListedNames(grouping.groups));
    }
    const auto g = static_cast<std::size_t>(found - grouping.groups.begin());
    if (renumbered[g] != count) throw TraitsError(source, 0, name, "listed twice");
    renumbered[g] = ordered.size();
    ordered.push_back(name);
  }
  for (std::size_t g = 0; g < count; ++g) {
    if (renumbered[g] != count) continue;
    renumbered[g] = ordered.size();
    ordered.push_back(grouping.groups[g]);
  }
  grouping.groups = std::move(ordered);
  for (GroupCounts& counts : grouping.memberCounts) {
    for (GroupCount& entry : counts) entry.group = renumbered[entry.group];
    std::sort(counts.begin(), counts.end(),
              [](const GroupCount& a, const GroupCount& b) { return a.group < b.group; });
  }
  return grouping;
}

Grouping Ungrouped(const std::vector<std::vector<std::string>>& names) {
  Grouping grouping;
  for (const auto& rowNames : names) {
    grouping.memberCounts.insert(grouping.memberCounts.end(), rowNames.size(), GroupCounts{});
  }
  return grouping;
}

std::string ListedNames(const std::vector<std::string>& names, std::size_t most) {
  std::string text;
  for (std::size_t k = 0; k < names.size() && k < most; ++k) {
    text += (k == 0 ? "" : ", ") + Quoted(names[k]);
  }
  if (names.size() > most) text += ", and " + std::to_string(names.size() - most) + " more";
  return text;
}

std::uint64_t Samples(const Grouping& grouping, std::size_t member) {
  if (grouping.groups.empty()) return 1;
  std::uint64_t samples = 0;
  for (const GroupCount& entry : grouping.memberCounts.at(member)) samples += entry.count;
  return samples;
}

std::vector<std::uint64_t> Dense(const GroupCounts& counts, std::size_t groups) {
  std::vector<std::uint64_t> dense(groups, 0);
  for (const GroupCount& entry : counts) dense.at(entry.group) += entry.count;
  return dense;
}

}  // namespace vek::groups
