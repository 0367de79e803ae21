#include "network/input/collapse.h"

#include <unordered_map>

#include "sequences/reference_rule.h"

namespace vek::network {

SequenceSet CollapseIdentical(const SequenceSet& sequences, std::size_t& merged) {
  std::unordered_map<std::string, std::size_t> groupOf;
  SequenceSet out;
  out.sites = sequences.sites;
  merged = 0;
  const std::size_t columns = ComparedColumns(sequences.rows);
  for (std::size_t r = 0; r < sequences.rows.size(); ++r) {
    std::string key = RowUnderReferenceRule(sequences.rows, r, columns);
    const auto [entry, added] = groupOf.try_emplace(std::move(key), out.rows.size());
    if (added) {
      out.rows.push_back(sequences.rows[r]);
      out.names.push_back(sequences.names[r]);
    } else {
      auto& names = out.names[entry->second];
      names.insert(names.end(), sequences.names[r].begin(), sequences.names[r].end());
      ++merged;
    }
  }
  return out;
}

}  // namespace vek::network
