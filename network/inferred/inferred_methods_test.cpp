// Median joining and statistical parsimony: the properties every network
// they give must have, on random data, and small networks known by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/inferred/median_joining.h"
#include "network/inferred/statistical_parsimony.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

/// The rows as compared: upper case, '-' and 'N' outside the first row read
/// as the first row's character; cut to the shortest row.
std::vector<std::string> Shown(const std::vector<std::string>& rows) {
  std::size_t columns = rows[0].size();
  for (const auto& row : rows) columns = std::min(columns, row.size());
  std::vector<std::string> shown;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string row = rows[r].substr(0, columns);
    for (std::size_t c = 0; c < columns; ++c) {
      char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(row[c])));
      if (r > 0 && (ch == '-' || ch == 'N')) ch = shown[0][c];
      row[c] = ch;
    }
    shown.push_back(row);
  }
  return shown;
}

std::uint32_t Hamming(const std::string& x, const std::string& y) {
  std::uint32_t d = 0;
  for (std::size_t c = 0; c < x.size(); ++c) d += x[c] != y[c] ? 1U : 0U;
  return d;
}

/// The node of each part, by a search over the links.
std::vector<std::size_t> PartOf(const InferredNetwork& network) {
  std::vector<std::size_t> part(network.nodes.size());
  for (std::size_t k = 0; k < part.size(); ++k) part[k] = k;
  bool changed = true;
  while (changed) {
    changed = false;
    for (const InferredLink& link : network.links) {
      const std::size_t low = std::min(part[link.a], part[link.b]);
      if (part[link.a] != low || part[link.b] != low) {
        part[link.a] = part[link.b] = low;
        changed = true;
      }
    }
  }
  return part;
}

std::size_t PartCount(const InferredNetwork& network) {
  const auto part = PartOf(network);
  return std::set<std::size_t>(part.begin(), part.end()).size();
}

/// What every network must have: each row in exactly one observed node with
/// its sequence; each link between two distinct nodes, once, its length the
/// distance between its ends' sequences; the inferred nodes distinct from
/// every other node.
void ExpectSound(const std::vector<std::string>& rows, const InferredNetwork& network) {
  const auto shown = Shown(rows);
  std::vector<int> seen(rows.size(), 0);
  std::set<std::string> sequences;
  for (const InferredNode& node : network.nodes) {
    EXPECT_TRUE(sequences.insert(node.sequence).second) << "two nodes share " << node.sequence;
    EXPECT_EQ(node.inferred(), !node.label.empty());
    for (const std::uint32_t member : node.members) {
      ASSERT_GE(member, 1U);
      ASSERT_LE(member, rows.size());
      ++seen[member - 1];
      EXPECT_EQ(node.sequence, shown[member - 1]) << "row " << member;
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(seen[r], 1) << "row " << r + 1;
  std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const InferredLink& link : network.links) {
    ASSERT_LT(link.a, link.b);
    ASSERT_LT(link.b, network.nodes.size());
    EXPECT_TRUE(pairs.emplace(link.a, link.b).second);
    EXPECT_EQ(link.length, Hamming(network.nodes[link.a].sequence, network.nodes[link.b].sequence));
    EXPECT_GT(link.length, 0U);
  }
  EXPECT_EQ(network.components, PartCount(network));
}

/// Whether m takes, at each position, the state two or three of x, y, z
/// share, or one of their three states where they share none.
template <typename Sequence>
bool IsConsensus(const Sequence& m, const Sequence& x, const Sequence& y, const Sequence& z) {
  for (std::size_t c = 0; c < m.size(); ++c) {
    if (x[c] == y[c] || x[c] == z[c]) {
      if (m[c] != x[c]) return false;
    } else if (y[c] == z[c]) {
      if (m[c] != y[c]) return false;
    } else if (m[c] != x[c] && m[c] != y[c] && m[c] != z[c]) {
      return false;
    }
  }
  return true;
}

/// Every median kept has at least three links (Bandelt et al. 1999 delete
/// the others, and again, until none is left).
void ExpectMediansNeeded(const InferredNetwork& network) {
  std::vector<std::size_t> degree(network.nodes.size(), 0);
  for (const InferredLink& link : network.links) {
    ++degree[link.a];
    ++degree[link.b];
  }
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    if (network.nodes[k].inferred()) {
      EXPECT_GE(degree[k], 3U) << network.nodes[k].label;
    }
  }
}

struct RandomCase {
  std::size_t count;
  std::size_t length;
  double mutations;  // per copy along the tree; 0: independent random rows
  const char* alphabet;
};

constexpr RandomCase kRandomCases[] = {
    {6, 12, 0.0, "AC"},         {10, 8, 0.0, "ACGT"},   {25, 60, 2.0, "ACGT"},
    {40, 200, 1.5, "ACGT"},     {15, 30, 0.0, "AC-N"},  {60, 300, 3.0, "ACGT"},
    {12, 10, 0.0, "ACGTacgtN"}, {80, 500, 1.0, "ACGT"},
};

std::vector<std::string> RowsFor(const RandomCase& c, std::mt19937_64& random) {
  return c.mutations > 0.0 ? test::EvolvedRows(random, c.count, c.length, c.mutations)
                           : test::RandomRows(random, c.count, c.length, c.alphabet);
}

TEST(MedianJoiningTest, RandomNetworksAreSoundConnectedAndKeepOnlyNeededMedians) {
  std::mt19937_64 random(18);
  for (const RandomCase& c : kRandomCases) {
    for (const std::uint32_t epsilon : {0U, 1U, 2U}) {
      // Random rows of four states and a tolerance fill the sequence space.
      if (epsilon > 0 && c.mutations == 0.0 && std::string_view(c.alphabet).size() > 2) continue;
      const auto rows = RowsFor(c, random);
      SCOPED_TRACE(testing::Message() << c.count << " x " << c.length << " epsilon " << epsilon);
      const InferredNetwork network = MedianJoining(rows, MedianJoiningOptions{epsilon});
      EXPECT_EQ(network.method, InferenceMethod::kMedianJoining);
      EXPECT_EQ(network.epsilon, epsilon);
      ExpectSound(rows, network);
      EXPECT_EQ(PartCount(network), 1U);
      ExpectMediansNeeded(network);
      // Medians are numbered in order.
      std::size_t number = 0;
      for (const InferredNode& node : network.nodes) {
        if (node.inferred()) {
          EXPECT_EQ(node.label, "median " + std::to_string(++number));
        }
      }
    }
  }
}

TEST(MedianJoiningTest, EqualsTheMinimumSpanningNetworkWhenEveryInnerNodeIsSampled) {
  std::mt19937_64 random(1999);
  for (const std::size_t count : {5U, 20U, 60U, 150U}) {
    // Each row copies an earlier one with new changes at columns never
    // changed before: a tree whose every node is sampled.
    const std::size_t length = count * 4;
    std::vector<std::string> rows{std::string(length, 'A')};
    std::size_t nextColumn = 0;
    std::poisson_distribution<int> extra(1.0);
    while (rows.size() < count) {
      std::uniform_int_distribution<std::size_t> parent(0, rows.size() - 1);
      std::string row = rows[parent(random)];
      for (int m = 1 + extra(random); m > 0 && nextColumn < length; --m) row[nextColumn++] = 'G';
      rows.push_back(row);
    }
    SCOPED_TRACE(count);
    const InferredNetwork network = MedianJoining(rows, MedianJoiningOptions{0});
    ExpectSound(rows, network);
    EXPECT_EQ(network.nodes.size(), network.ObservedCount());
    const NetworkAnalysis msn = test::Analyze(rows);
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> expected;
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> found;
    for (const NetworkLink& link : msn.network.links)
      expected.emplace(link.a, link.b, link.distance);
    for (const InferredLink& link : network.links)
      found.emplace(link.a + 1, link.b + 1, link.length);
    EXPECT_EQ(found, expected);
  }
}

TEST(MedianJoiningTest, SmallNetworksKnownByHand) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::string> medians;  // their sequences, in order
    std::size_t links;
    std::uint64_t total;
  };
  const Case cases[] = {
      // Three sequences two apart: their consensus is the centre of a star.
      {"star of three", {"CCAA", "CACA", "CAAC"}, {"CAAA"}, 3, 3},
      // A square: two medians would tie; the two sides of length 1 are
      // already there, so none is added.
      {"square", {"AA", "AC", "CA", "CC"}, {}, 4, 4},
      // Two observed cherries: the median of each triplet across them.
      {"two cherries",
       {"AAAAAA", "CCAAAA", "CACAAA", "AAACCA", "AAACAC"},
       {"CAAAAA", "AAACAA"},
       6,
       6},
      // All three states at the first position: each choice not yet in the
      // set is a median, and both keep three links (a triangle with the
      // first sequence).
      {"three states", {"AAA", "CCA", "GAC"}, {"CAA", "GAA"}, 5, 5},
      {"one sequence", {"ACGT", "ACGT"}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InferredNetwork network = MedianJoining(c.rows, MedianJoiningOptions{0});
    ExpectSound(c.rows, network);
    std::vector<std::string> medians;
    for (const InferredNode& node : network.nodes) {
      if (node.inferred()) medians.push_back(node.sequence);
    }
    EXPECT_EQ(medians, c.medians);
    EXPECT_EQ(network.links.size(), c.links);
    EXPECT_EQ(network.TotalLength(), c.total);
  }
}

TEST(MedianJoiningTest, GivesUpPastTheMedianLimit) {
  std::mt19937_64 random(7);
  const auto rows = test::RandomRows(random, 10, 8, "ACGT");
  MedianJoiningOptions options;
  options.epsilon = 1;
  options.medianLimit = 500;
  EXPECT_THROW(MedianJoining(rows, options), MedianLimitError);
  options.epsilon = 0;
  options.medianLimit = 100'000;
  EXPECT_NO_THROW(MedianJoining(rows, options));
}

TEST(MedianJoiningTest, QuasiMediansTakeEachStateWhereAllThreeDiffer) {
  using Codes = std::vector<std::uint8_t>;
  struct Case {
    Codes x, y, z;
    std::set<Codes> medians;  // empty: all 81 consensus vectors
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 1}, {1, 1, 0}, {{0, 1, 1}}},
      {{0, 0}, {1, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
      {{0, 3},
       {1, 4},
       {2, 5},
       {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}}},
      // Every position with three states is varied: 3^4 medians.
      {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Codes> medians;
    EXPECT_TRUE(ForEachQuasiMedian(c.x, c.y, c.z, [&](std::span<const std::uint8_t> m) {
      medians.emplace_back(m.begin(), m.end());
      return true;
    }));
    const std::set<Codes> found(medians.begin(), medians.end());
    EXPECT_EQ(found.size(), medians.size());
    for (const Codes& m : medians) EXPECT_TRUE(IsConsensus(m, c.x, c.y, c.z));
    if (!c.medians.empty()) {
      EXPECT_EQ(found, c.medians);
    } else {
      EXPECT_EQ(found.size(), 81U);
    }
  }
  EXPECT_FALSE(IsConsensus(Codes{1, 1, 0}, Codes{0, 0, 1}, Codes{0, 1, 1}, Codes{1, 1, 0}));
  EXPECT_FALSE(IsConsensus(Codes{3}, Codes{0}, Codes{1}, Codes{2}));
  // A visit that returns false ends the enumeration there.
  std::size_t visits = 0;
  EXPECT_FALSE(ForEachQuasiMedian(Codes{0, 0}, Codes{1, 1}, Codes{2, 2},
                                  [&](std::span<const std::uint8_t>) { return ++visits < 4; }));
  EXPECT_EQ(visits, 4U);
}

/// The shortest path in links from node `from` to every node (SIZE_MAX where
/// none leads).
std::vector<std::size_t> PathLengths(const InferredNetwork& network, std::size_t from) {
  std::vector<std::vector<std::size_t>> around(network.nodes.size());
  for (const InferredLink& link : network.links) {
    around[link.a].push_back(link.b);
    around[link.b].push_back(link.a);
  }
  std::vector<std::size_t> length(network.nodes.size(), SIZE_MAX);
  std::vector<std::size_t> queue{from};
  length[from] = 0;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    for (const std::size_t next : around[queue[k]]) {
      if (length[next] == SIZE_MAX) {
        length[next] = length[queue[k]] + 1;
        queue.push_back(next);
      }
    }
  }
  return length;
}

/// Σ (states - 1) over the columns, within each part: the fewest one-step
/// links that join the part's observed haplotypes.
std::uint64_t LowerBound(const InferredNetwork& network) {
  const auto part = PartOf(network);
  std::uint64_t bound = 0;
  for (const std::size_t p : std::set<std::size_t>(part.begin(), part.end())) {
    for (std::size_t c = 0; c < network.columns; ++c) {
      std::set<char> states;
      for (std::size_t k = 0; k < network.nodes.size(); ++k) {
        if (part[k] == p && !network.nodes[k].inferred())
          states.insert(network.nodes[k].sequence[c]);
      }
      bound += states.size() - 1;
    }
  }
  return bound;
}

/// What a statistical parsimony network must have beyond soundness: every
/// link one mutation; observed haplotypes within the limit in one part; no
/// path between two observed haplotypes shorter than their distance, and
/// one exactly as long between those within the limit; every intermediate
/// between others; the loops counted; at least Σ (states - 1) long.
void ExpectParsimonious(const std::vector<std::string>& rows, const InferredNetwork& network) {
  ExpectSound(rows, network);
  for (const InferredLink& link : network.links) EXPECT_EQ(link.length, 1U);
  for (std::size_t i = 0; i < network.nodes.size(); ++i) {
    if (network.nodes[i].inferred()) continue;
    const auto length = PathLengths(network, i);
    for (std::size_t j = i + 1; j < network.nodes.size(); ++j) {
      if (network.nodes[j].inferred()) continue;
      const std::uint32_t d = Hamming(network.nodes[i].sequence, network.nodes[j].sequence);
      if (d <= network.connectionLimit) {
        EXPECT_NE(length[j], SIZE_MAX) << i + 1 << " and " << j + 1 << " apart";
      }
      if (length[j] != SIZE_MAX) {
        EXPECT_GE(length[j], d) << i + 1 << " and " << j + 1;
      }
    }
  }
  std::vector<std::size_t> degree(network.nodes.size(), 0);
  for (const InferredLink& link : network.links) ++degree[link.a], ++degree[link.b];
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    if (network.nodes[k].inferred()) {
      EXPECT_GE(degree[k], 2U) << network.nodes[k].label;
    }
  }
  EXPECT_EQ(network.links.size() + network.components, network.nodes.size() + network.loops);
  EXPECT_GE(network.TotalLength(), LowerBound(network));
}

TEST(StatisticalParsimonyTest, RandomNetworksAreSoundOneStepLinksConnectedWithinTheLimit) {
  std::mt19937_64 random(1992);
  for (const RandomCase& c : kRandomCases) {
    for (const std::uint32_t steps : {0U, 1U, 3U, 8U}) {
      const auto rows = RowsFor(c, random);
      SCOPED_TRACE(testing::Message() << c.count << " x " << c.length << " steps " << steps);
      StatisticalParsimonyOptions options;
      options.steps = steps;
      const InferredNetwork network = StatisticalParsimony(rows, options);
      const std::uint32_t limit = steps != 0 ? steps : ParsimonyLimit(network.columns, 0.95);
      EXPECT_EQ(network.connectionLimit, limit);
      ExpectParsimonious(rows, network);
      // Held a few pairs at a time, the pairs are found in several rounds:
      // the same network.
      options.pairBudget = 3;
      const InferredNetwork rounds = StatisticalParsimony(rows, options);
      EXPECT_EQ(rounds.nodes.size(), network.nodes.size());
      EXPECT_TRUE(std::equal(
          rounds.links.begin(), rounds.links.end(), network.links.begin(), network.links.end(),
          [](const InferredLink& x, const InferredLink& y) { return x.a == y.a && x.b == y.b; }));
      options.pairBudget = StatisticalParsimonyOptions{}.pairBudget;
      // With the loops broken: a tree of each part, the same parts.
      options.resolveLoops = true;
      const InferredNetwork resolved = StatisticalParsimony(rows, options);
      ExpectParsimonious(rows, resolved);
      EXPECT_EQ(resolved.loops, 0U);
      EXPECT_EQ(resolved.loopsResolved, network.loops);
      EXPECT_EQ(resolved.components, network.components);
      EXPECT_EQ(resolved.links.size() + resolved.components, resolved.nodes.size());
    }
  }
}

TEST(StatisticalParsimonyTest, ATreeWhoseEveryNodeIsSampledIsDrawnAsItIs) {
  std::mt19937_64 random(2000);
  for (const std::size_t count : {5U, 30U, 120U}) {
    // Each row copies an earlier one with one change at a column never
    // changed before: every link of the tree one mutation, every node sampled.
    const std::size_t length = count + 10;
    std::vector<std::string> rows{std::string(length, 'A')};
    while (rows.size() < count) {
      std::uniform_int_distribution<std::size_t> parent(0, rows.size() - 1);
      std::string row = rows[parent(random)];
      row[rows.size() - 1] = "CGT"[random() % 3];
      rows.push_back(row);
    }
    SCOPED_TRACE(count);
    const InferredNetwork network = StatisticalParsimony(rows, StatisticalParsimonyOptions{});
    ExpectParsimonious(rows, network);
    EXPECT_EQ(network.nodes.size(), count);
    EXPECT_EQ(network.links.size(), count - 1);
    EXPECT_EQ(network.TotalLength(), LowerBound(network));
    EXPECT_EQ(network.loops, 0U);
  }
}

TEST(StatisticalParsimonyTest, SmallNetworksKnownByHand) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::uint32_t steps;
    std::size_t intermediates;
    std::size_t components;
    std::size_t loops;
    std::uint64_t length;
  };
  const Case cases[] = {
      {"three steps apart", {"AAAA", "CCCA"}, 3, 2, 1, 0, 3},
      {"beyond the limit", {"AAAA", "CCCA"}, 2, 0, 2, 0, 0},
      // The intermediate on the way to the second serves the third.
      {"shared intermediate", {"AAAA", "CCAA", "CAGA"}, 4, 1, 1, 0, 3},
      // Squares: both ways round one step each are drawn, a loop.
      {"square", {"AA", "AC", "CA", "CC"}, 1, 0, 1, 1, 4},
      {"square of six columns", {"AAAAAA", "AGAAAA", "GAAAAA", "GGAAAA"}, 1, 0, 1, 1, 4},
      {"identical rows", {"ACGT", "acgt", "ACGA"}, 1, 0, 1, 0, 1},
      // The intermediate between the first two lies on the way to the third.
      {"intermediate on the way", {"AAAA", "CCAA", "ACCC"}, 3, 2, 1, 0, 4},
      {"intermediate of three", {"AAAAAA", "GGAAAA", "AGGAAA"}, 3, 1, 1, 0, 3},
      // A square of two-step sides: each side through its own intermediate.
      {"two-step square", {"AAAA", "CCAA", "CCCC", "AACC"}, 2, 4, 1, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StatisticalParsimonyOptions options;
    options.steps = c.steps;
    const InferredNetwork network = StatisticalParsimony(c.rows, options);
    ExpectParsimonious(c.rows, network);
    EXPECT_EQ(network.nodes.size() - network.ObservedCount(), c.intermediates);
    EXPECT_EQ(network.components, c.components);
    EXPECT_EQ(network.loops, c.loops);
    EXPECT_EQ(network.TotalLength(), c.length);
  }
}

TEST(StatisticalParsimonyTest, TheLimitFallsWithTheProbabilityAndGrowsWithTheLength) {
  for (const std::size_t columns : {100U, 300U, 1000U, 3000U}) {
    double last = 1.0;
    for (std::uint32_t j = 1; j < 40; ++j) {
      const double p = ParsimonyProbability(j, columns);
      EXPECT_LT(p, last) << j << " of " << columns;
      EXPECT_GT(p, 0.0);
      last = p;
    }
    EXPECT_GE(ParsimonyLimit(columns, 0.90), ParsimonyLimit(columns, 0.95));
    EXPECT_GE(ParsimonyLimit(columns, 0.95), ParsimonyLimit(columns, 0.99));
    EXPECT_GE(ParsimonyProbability(ParsimonyLimit(columns, 0.95), columns), 0.95);
    EXPECT_LT(ParsimonyProbability(ParsimonyLimit(columns, 0.95) + 1, columns), 0.95);
  }
  EXPECT_LT(ParsimonyLimit(300, 0.95), ParsimonyLimit(3000, 0.95));
  EXPECT_EQ(ParsimonyLimit(1000, 0.95), 13U);
  EXPECT_EQ(ParsimonyLimit(10, 0.999), 1U);
}

}  // namespace
}  // namespace vek::network
