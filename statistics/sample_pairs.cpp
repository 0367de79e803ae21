#include "statistics/sample_pairs.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>

#include "network/distances/encoded_sequences.h"

namespace vek::statistics {

namespace {

/// A distinct compared row and its samples in each set (sets ascending).
struct DistinctRow {
  std::string_view row;
  std::vector<std::pair<std::size_t, double>> weights;
};

bool HasBase(std::string_view row) {
  return std::any_of(row.begin(), row.end(), [](char c) { return c != groups::kNotCompared; });
}

bool ShareBase(std::string_view a, std::string_view b) {
  for (std::size_t c = 0; c < a.size() && c < b.size(); ++c) {
    if (a[c] != groups::kNotCompared && b[c] != groups::kNotCompared) return true;
  }
  return false;
}

void Add(std::vector<double>& histogram, std::size_t at, double pairs) {
  if (histogram.size() <= at) histogram.resize(at + 1, 0.0);
  histogram[at] += pairs;
}

/// The distinct rows of `compared` and their samples per set.
std::vector<DistinctRow> DistinctRows(const std::vector<std::string>& compared,
                                      const std::vector<std::vector<groups::RowWeight>>& sets) {
  std::unordered_map<std::string_view, std::size_t> indexOf;
  std::vector<DistinctRow> rows;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    for (const groups::RowWeight& sample : sets[s]) {
      if (sample.weight == 0) continue;
      const std::string_view row = compared.at(sample.row);
      const auto [entry, added] = indexOf.try_emplace(row, rows.size());
      if (added) rows.push_back({row, {}});
      auto& weights = rows[entry->second].weights;
      if (weights.empty() || weights.back().first != s) weights.emplace_back(s, 0.0);
      weights.back().second += static_cast<double>(sample.weight);
    }
  }
  return rows;
}

/// The columns, of the first `length`, with two bases somewhere.
std::vector<std::size_t> VariableColumns(const std::vector<DistinctRow>& rows, std::size_t length) {
  std::vector<std::size_t> columns;
  for (std::size_t c = 0; c < length; ++c) {
    char seen = groups::kNotCompared;
    for (const DistinctRow& r : rows) {
      const char ch = r.row[c];
      if (ch == groups::kNotCompared) continue;
      if (seen == groups::kNotCompared) {
        seen = ch;
      } else if (ch != seen) {
        columns.push_back(c);
        break;
      }
    }
  }
  return columns;
}

/// The singletons of set `s`: per column, the characters seen once in its
/// samples; their samples by how many each has.
std::vector<SingletonCount> CountSingletons(const std::vector<DistinctRow>& rows,
                                            const std::vector<std::size_t>& columns,
                                            std::size_t s) {
  std::vector<std::size_t> mine;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const auto& [set, weight] : rows[r].weights) {
      if (set == s) mine.push_back(r);
    }
  }
  const auto weightIn = [&](std::size_t r) {
    for (const auto& [set, weight] : rows[r].weights) {
      if (set == s) return weight;
    }
    return 0.0;
  };
  std::vector<std::uint64_t> own(rows.size(), 0);
  std::array<double, 256> count{};
  for (const std::size_t c : columns) {
    count.fill(0);
    int kinds = 0;
    for (const std::size_t r : mine) {
      const auto byte = static_cast<unsigned char>(rows[r].row[c]);
      if (rows[r].row[c] == groups::kNotCompared) continue;
      if (count.at(byte) == 0) ++kinds;
      count.at(byte) += weightIn(r);
    }
    if (kinds < 2) continue;
    for (const std::size_t r : mine) {
      const auto byte = static_cast<unsigned char>(rows[r].row[c]);
      if (rows[r].row[c] != groups::kNotCompared && count.at(byte) == 1) ++own[r];
    }
  }
  std::map<std::uint64_t, std::uint64_t> byCount;
  for (const std::size_t r : mine) {
    byCount[own[r]] += static_cast<std::uint64_t>(weightIn(r));
  }
  std::vector<SingletonCount> singletons;
  singletons.reserve(byCount.size());
  for (const auto& [number, samples] : byCount) singletons.push_back({number, samples});
  return singletons;
}

/// The rows cut to `length`, as the network's encoder reads them.
std::vector<std::string> EncoderRows(const std::vector<DistinctRow>& rows, std::size_t length,
                                     network::MissingRule rule) {
  std::vector<std::string> distinct;
  distinct.reserve(rows.size());
  for (const DistinctRow& r : rows) {
    std::string row(r.row.substr(0, length));
    // A compared row's '-' or 'N' (the reference's own) is a character like
    // any other, not the encoder's stand-in for the first row's.
    if (rule == network::MissingRule::kReference) {
      for (char& c : row) {
        if (c == '-') c = '\x01';
        if (c == 'N') c = '\x02';
      }
    }
    distinct.push_back(std::move(row));
  }
  return distinct;
}

/// The pairs of each set by their distance: within a distinct row at 0,
/// between two at their distance, counted by the network's kernels (under
/// the pairwise rule the compared rows' kNotCompared is no base, as any
/// character but A, C, G and T).
void CountPairs(const std::vector<DistinctRow>& rows, std::size_t length, network::MissingRule rule,
                network::WorkerTeam& team, std::vector<SetPairs>& result) {
  const std::size_t setCount = result.size();
  const network::EncodedSequences encoded(EncoderRows(rows, length, rule),
                                          {rule, true, network::KernelChoice::kBest}, team);
  const std::size_t workers = static_cast<std::size_t>(team.size());
  std::vector<std::vector<std::vector<double>>> partial(workers,
                                                        std::vector<std::vector<double>>(setCount));
  network::ParallelFor(team, rows.size(), 16, [&](std::size_t begin, std::size_t end, int w) {
    std::vector<std::vector<double>>& mine = partial[static_cast<std::size_t>(w)];
    for (std::size_t u = begin; u < end; ++u) {
      const DistinctRow& a = rows[u];
      if (HasBase(a.row)) {
        for (const auto& [set, weight] : a.weights) Add(mine[set], 0, weight * (weight - 1) / 2);
      }
      for (std::size_t v = u + 1; v < rows.size(); ++v) {
        const DistinctRow& b = rows[v];
        const std::uint32_t d = encoded.Distance(u, v);
        if (d == 0 && rule == network::MissingRule::kPairwise && !ShareBase(a.row, b.row)) {
          continue;
        }
        // Both lists ascend by set.
        auto x = a.weights.begin();
        auto y = b.weights.begin();
        while (x != a.weights.end() && y != b.weights.end()) {
          if (x->first < y->first) {
            ++x;
          } else if (y->first < x->first) {
            ++y;
          } else {
            Add(mine[x->first], d, x->second * y->second);
            ++x;
            ++y;
          }
        }
      }
    }
  });
  for (std::size_t s = 0; s < setCount; ++s) {
    for (const auto& worker : partial) {
      for (std::size_t i = 0; i < worker[s].size(); ++i) Add(result[s].mismatch, i, worker[s][i]);
    }
  }
}

}  // namespace

std::vector<SetPairs> CountSetPairs(const std::vector<std::string>& compared,
                                    const std::vector<std::vector<groups::RowWeight>>& sets,
                                    network::MissingRule rule, network::WorkerTeam& team) {
  std::vector<SetPairs> result(sets.size());
  const std::vector<DistinctRow> rows = DistinctRows(compared, sets);
  std::size_t length = rows.empty() ? 0 : rows[0].row.size();
  for (const DistinctRow& r : rows) length = std::min(length, r.row.size());
  const std::vector<std::size_t> columns = VariableColumns(rows, length);
  for (std::size_t s = 0; s < sets.size(); ++s)
    result[s].singletons = CountSingletons(rows, columns, s);
  CountPairs(rows, length, rule, team, result);
  return result;
}

}  // namespace vek::statistics
