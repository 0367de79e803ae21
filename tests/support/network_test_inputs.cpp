/*
 * Makes sequence rows for the network tests and computes reference answers by direct means, next
 * to thin wrappers that run the real analysis and collect its trees. The random generators draw
 * from the caller's engine, so the order of calls decides the rows. BruteForceMinimalTrees takes a
 * distance matrix and returns its trees in ComesBefore order.
 */
#include "tests/support/network_test_inputs.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "network/execution/progress.h"
#include "network/spanning/minimal_links.h"

namespace vek::network::test {

std::vector<std::string> RandomRows(std::mt19937_64& random, std::size_t count, std::size_t length,
                                    const std::string& alphabet) {
  // The alphabet must not be empty, or the upper bound wraps around. A letter listed twice is
  // drawn twice as often.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::vector<std::string> rows(count, std::string(length, ' '));
  for (auto& row : rows) {
    for (auto& c : row) c = alphabet[pick(random)];
  }
  return rows;
}

std::vector<std::string> EvolvedRows(std::mt19937_64& random, std::size_t count, std::size_t length,
                                     double mutations) {
  static const std::string kBases = "ACGT";
  std::vector<std::string> rows = RandomRows(random, 1, length, kBases);
  std::poisson_distribution<int> changes(mutations);
  std::uniform_int_distribution<std::size_t> column(0, length - 1);
  std::uniform_int_distribution<int> base(0, 3);
  // Each new row copies a random earlier one, so the rows form a random descent tree. The first
  // row is there even when count is 0.
  while (rows.size() < count) {
    std::uniform_int_distribution<std::size_t> parent(0, rows.size() - 1);
    std::string row = rows[parent(random)];
    // A draw may hit the same column again or pick the base already there, so a row can differ
    // from its parent in fewer places than drawn.
    for (int m = changes(random); m > 0; --m)
      row[column(random)] = kBases[static_cast<std::size_t>(base(random))];
    rows.push_back(std::move(row));
  }
  return rows;
}

Square DirectDistances(const std::vector<std::string>& rows, MissingRule rule) {
  Square d(rows.size(), std::vector<std::uint32_t>(rows.size(), 0));
  for (std::size_t a = 0; a < rows.size(); ++a) {
    for (std::size_t b = 0; b < rows.size(); ++b) d[a][b] = DirectDistance(rows, a, b, rule);
  }
  return d;
}

std::uint64_t PairNumberOf(const TreeEdge& edge) { return PairNumber(edge.k, edge.j); }

// The highest differing edge decides: {(2,1),(3,2)} comes before {(3,1),(3,2)}, as (3,2) ties and
// (2,1) is the lower pair. Equal trees give false, as std::sort requires.
bool ComesBefore(const Tree& x, const Tree& y) {
  // Both ascending: compare from the top.
  auto i = x.rbegin();
  auto j = y.rbegin();
  while (i != x.rend() && j != y.rend()) {
    if (*i != *j) return PairNumberOf(*i) < PairNumberOf(*j);
    ++i;
    ++j;
  }
  return j != y.rend();
}

std::vector<Tree> BruteForceMinimalTrees(const Square& distances) {
  const std::size_t n = distances.size();
  std::vector<TreeEdge> pairs;  // ascending pair number
  for (std::uint32_t k = 2; k <= n; ++k) {
    for (std::uint32_t j = 1; j < k; ++j) pairs.push_back(TreeEdge{k, j});
  }
  std::vector<Tree> best;
  std::uint64_t bestSum = UINT64_MAX;
  Tree chosen;
  // Tries every set of n - 1 pairs, so it suits only small n: 4 sequences have 6 pairs and 20
  // sets, of which 16 are trees.
  std::function<void(std::size_t)> choose = [&](std::size_t from) {
    if (chosen.size() == n - 1) {
      std::vector<std::uint32_t> root(n);
      std::iota(root.begin(), root.end(), 0U);
      std::function<std::uint32_t(std::uint32_t)> find = [&](std::uint32_t x) {
        return root[x] == x ? x : root[x] = find(root[x]);
      };
      std::uint64_t sum = 0;
      for (const TreeEdge& e : chosen) {
        const std::uint32_t x = find(e.k - 1);
        const std::uint32_t y = find(e.j - 1);
        // Both ends are already connected, so this edge closes a cycle. A set of n - 1 edges
        // without a cycle spans all n sequences.
        if (x == y) return;
        root[x] = y;
        sum += distances[e.k - 1][e.j - 1];
      }
      if (sum < bestSum) {
        bestSum = sum;
        best.clear();
      }
      if (sum == bestSum) best.push_back(chosen);
      return;
    }
    // Stops once too few pairs remain to fill the set. Going on from p + 1 keeps each set
    // ascending and yields it once.
    for (std::size_t p = from; p + (n - 1 - chosen.size()) <= pairs.size(); ++p) {
      chosen.push_back(pairs[p]);
      choose(p + 1);
      chosen.pop_back();
    }
  };
  // Fewer than two sequences give an empty list.
  if (n >= 2) choose(0);
  std::sort(best.begin(), best.end(), ComesBefore);
  return best;
}

NetworkAnalysis Analyze(const std::vector<std::string>& rows, MissingRule rule, TablePolicy table,
                        int threads) {
  SequenceSet set;
  set.rows = rows;
  set.names = NumberedNames(rows.size());
  AnalysisOptions options;
  options.rule = rule;
  options.table = table;
  options.threads = threads;
  QuietProgress quiet;
  return AnalyzeSequences(set, options, quiet);
}

std::vector<Tree> ListAll(const MinimalNetwork& network, std::uint64_t limit) {
  std::vector<Tree> trees;
  // The span owns nothing, so each tree is copied out.
  ListMinimalTrees(network, limit, [&](std::span<const TreeEdge> tree) {
    trees.emplace_back(tree.begin(), tree.end());
    return true;
  });
  return trees;
}

}  // namespace vek::network::test
