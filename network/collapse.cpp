#include "network/collapse.h"

#include <algorithm>
#include <unordered_map>

namespace vek::network {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

SequenceSet CollapseIdentical(const SequenceSet& sequences, std::size_t& merged) {
  std::size_t columns = sequences.rows.empty() ? 0 : sequences.rows[0].size();
  for (const auto& row : sequences.rows) columns = std::min(columns, row.size());
  std::unordered_map<std::string, std::size_t> groupOf;
  SequenceSet out;
  merged = 0;
  for (std::size_t r = 0; r < sequences.rows.size(); ++r) {
    std::string key(columns, ' ');
    for (std::size_t c = 0; c < columns; ++c) {
      const char own = Upper(sequences.rows[r][c]);
      key[c] = r > 0 && (own == '-' || own == 'N') ? Upper(sequences.rows[0][c]) : own;
    }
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
