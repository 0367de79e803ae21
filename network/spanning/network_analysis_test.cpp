/*
 * Tests the analysis mostly by comparing two routes to the same answer: with and without sharing
 * identical sequences, with different link searches, and with member links spelled out or folded
 * into one. Small hand-worked inputs fix the absolute numbers that such a comparison cannot.
 * AnalyzeWith runs a case and ExpectSameNetwork compares two results; random inputs use fixed
 * seeds, so a failing round can be repeated.
 */
#include "network/spanning/network_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/execution/progress.h"
#include "network/input/input_error.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

// The names are the row numbers, which is why the refusals expected below read sequence 3 (`3`).
// The tile options keep their defaults.
NetworkAnalysis AnalyzeWith(const std::vector<std::string>& rows, MissingRule rule,
                            bool shareIdentical, TablePolicy table = TablePolicy::kAuto,
                            std::uint64_t spelledOutLinks = kSpelledOutLinks) {
  SequenceSet set;
  set.rows = rows;
  set.names = NumberedNames(rows.size());
  AnalysisOptions options;
  options.rule = rule;
  options.threads = 2;
  options.table = table;
  options.shareIdentical = shareIdentical;
  options.spelledOutLinks = spelledOutLinks;
  QuietProgress quiet;
  return AnalyzeSequences(set, options, quiet);
}

/// Rows with copies: `distinct` random rows, then each further row a copy
/// of one of them, some copies spelled with '-', 'N' or lower case.
std::vector<std::string> RowsWithCopies(std::mt19937_64& random, std::size_t distinct,
                                        std::size_t count, std::size_t length) {
  std::vector<std::string> rows = test::RandomRows(random, distinct, length, "ACG");
  while (rows.size() < count) {
    // Drawn from the first `distinct` positions, which after some insertions may hold copies too,
    // so a changed copy can be copied again.
    std::string copy = rows[random() % distinct];
    if (random() % 3 == 0) {
      const std::size_t at = random() % length;
      // Under the reference rule a missing base reads as the first row's, so blanking a position
      // where the two agree leaves the copy identical; elsewhere it could become another sequence.
      if (copy[at] == rows[0][at]) copy[at] = random() % 2 == 0 ? '-' : 'n';
    }
    if (random() % 4 == 0) copy[random() % length] |= 0x20;  // lower case
    // Inserted after row 0, so the reference never moves, and up to the very end.
    rows.insert(rows.begin() + 1 + static_cast<std::ptrdiff_t>(random() % rows.size()), copy);
  }
  return rows;
}

/// Everything the reports read, alike.
void ExpectSameNetwork(const NetworkAnalysis& shared, const NetworkAnalysis& full) {
  const MinimalNetwork& x = shared.network;
  const MinimalNetwork& y = full.network;
  EXPECT_EQ(x.minimalSum, y.minimalSum);
  EXPECT_EQ(x.exact, y.exact);
  EXPECT_EQ(x.treeCount, y.treeCount);
  // Logarithms and supports are floating-point and may be reached by different sums, so they get a
  // tolerance; the counts must match exactly.
  EXPECT_NEAR(x.log10TreeCount, y.log10TreeCount, 1e-9);
  EXPECT_EQ(x.groupCount, y.groupCount);
  EXPECT_EQ(shared.identical, full.identical);
  ASSERT_EQ(x.links.size(), y.links.size());
  for (std::size_t i = 0; i < x.links.size(); ++i) {
    SCOPED_TRACE("link " + std::to_string(x.links[i].a) + "-" + std::to_string(x.links[i].b));
    EXPECT_EQ(x.links[i].a, y.links[i].a);
    EXPECT_EQ(x.links[i].b, y.links[i].b);
    EXPECT_EQ(x.links[i].distance, y.links[i].distance);
    EXPECT_NEAR(x.links[i].support, y.links[i].support, 1e-12);
    EXPECT_EQ(x.LinkTrees(i), y.LinkTrees(i));
    if (const auto trees = x.LinkTrees(i)) {
      EXPECT_NEAR(x.LinkTreesLog10(i), std::log10(trees->get_d()), 1e-9);
    }
    EXPECT_EQ(x.InEveryTree(i), y.InEveryTree(i));
  }
  // Listing every tree grows with their number, so it is kept to small exact counts.
  if (y.exact && y.treeCount <= 5000) {
    EXPECT_EQ(test::ListAll(x), test::ListAll(y));
  }
}

TEST(SharedIdenticalTest, EqualsTheCountOverEverySequence) {
  std::mt19937_64 random(16);
  for (int round = 0; round < 60; ++round) {
    // Gives 2 to 6 base rows, 1 to 7 more rows and 3 to 6 columns.
    const std::size_t distinct = 2 + round % 5;
    const std::size_t count = distinct + 1 + static_cast<std::size_t>(round % 7);
    const auto rows = RowsWithCopies(random, distinct, count, 3 + round % 4);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectSameNetwork(AnalyzeWith(rows, MissingRule::kReference, true),
                      AnalyzeWith(rows, MissingRule::kReference, false));
    ExpectSameNetwork(AnalyzeWith(rows, MissingRule::kReference, true, TablePolicy::kNever),
                      AnalyzeWith(rows, MissingRule::kReference, false, TablePolicy::kNever));
  }
}

// A group of k equal sequences is a complete graph with k^(k-2) trees. Each tree uses k - 1 of its
// k(k-1)/2 links, so by symmetry a link lies in 2/k of them: 4 of 10 for k = 5, 2 of 3 for k = 3.
TEST(SharedIdenticalTest, LinksInsideAGroupOfKHoldTwoKthsOfItsTrees) {
  // Five copies of one sequence, three of another, one alone.
  const std::vector<std::string> rows{"AAAA", "AAAA", "CCAA", "AAAA", "CCAA",
                                      "AA-A", "CCAA", "aaaa", "CCAT"};
  const NetworkAnalysis analysis = AnalyzeWith(rows, MissingRule::kReference, true);
  const MinimalNetwork& net = analysis.network;
  ASSERT_EQ(analysis.identical.size(), 2U);
  EXPECT_EQ(analysis.identical[0], (std::vector<std::uint32_t>{1, 2, 4, 6, 8}));
  EXPECT_EQ(analysis.identical[1], (std::vector<std::uint32_t>{3, 5, 7}));
  // 5^3 trees inside the first group, 3 inside the second, 5 * 3 links of
  // length 2 between them, 3 of length 1 to the last.
  EXPECT_EQ(net.treeCount, 125 * 3 * 15 * 3);
  std::size_t inside = 0;
  for (const NetworkLink& link : net.links) {
    if (link.distance != 0) continue;
    ++inside;
    const auto& group = analysis.identical[0];
    const bool first = std::find(group.begin(), group.end(), link.a) != group.end();
    EXPECT_DOUBLE_EQ(link.support, first ? 2.0 / 5 : 2.0 / 3) << link.a << "-" << link.b;
  }
  // All pairs within a group are links: 5 * 4 / 2 = 10 and 3 * 2 / 2 = 3.
  EXPECT_EQ(inside, 10U + 3U);
  EXPECT_EQ(net.links.size(), 13U + 15U + 3U);
}

// Sharing has to fall back to every sequence when groups touch at distance 0, and may keep the
// groups otherwise; both paths must give the same result.
TEST(SharedIdenticalTest, PairwiseIdentityThatIsNoEquivalence) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  };
  // An N is at distance 0 from both an A and a C, which differ: the copies
  // of "ANA" and of "AAA" are one block of length 0. Copies without such a
  // bridge are shared as under the reference rule.
  const std::vector<Case> cases{
      {"bridged", {"AAA", "ANA", "ACA", "ANA", "AAA", "GGA"}},
      {"apart", {"AAA", "ACA", "AAA", "ACA", "GGA", "AAA"}},
      {"bridged by a gap", {"AAT", "A-T", "ACT", "A-T", "ACT", "GGT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameNetwork(AnalyzeWith(c.rows, MissingRule::kPairwise, true),
                      AnalyzeWith(c.rows, MissingRule::kPairwise, false));
  }
  // Some random sets hold a sequence without a base, or pairs without a
  // shared base that leave a sequence unjoined: both ways refuse them alike.
  std::mt19937_64 random(61);
  int compared = 0;
  for (int round = 0; round < 40; ++round) {
    // Half the letters are missing ones over 3 columns, so both refusals and distances of 0
    // between different rows can come up.
    std::vector<std::string> rows = test::RandomRows(random, 3 + round % 4, 3, "ACN-");
    const std::size_t copies = 1 + round % 4;
    for (std::size_t c = 0; c < copies; ++c) rows.push_back(rows[random() % rows.size()]);
    SCOPED_TRACE("round " + std::to_string(round));
    std::string refusal;
    try {
      // The run without sharing decides first whether the set is refused, and its message is what
      // the shared run must repeat.
      AnalyzeWith(rows, MissingRule::kPairwise, false);
    } catch (const InputError& error) {
      refusal = error.what();
    }
    if (!refusal.empty()) {
      EXPECT_THROW(
          {
            try {
              AnalyzeWith(rows, MissingRule::kPairwise, true);
            } catch (const InputError& error) {
              EXPECT_EQ(error.what(), refusal);
              // Passed on so that EXPECT_THROW still sees it after the message was compared.
              throw;
            }
          },
          InputError);
      continue;
    }
    ++compared;
    ExpectSameNetwork(AnalyzeWith(rows, MissingRule::kPairwise, true),
                      AnalyzeWith(rows, MissingRule::kPairwise, false));
  }
  // Guards against a test that passes because nearly all of its 40 rounds were refused.
  EXPECT_GE(compared, 20);
}

TEST(SharedIdenticalTest, BeyondTheLimitOneLinkStandsForItsMemberPairs) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 30; ++round) {
    const auto rows = RowsWithCopies(random, 2 + round % 4, 6 + round % 5, 4);
    SCOPED_TRACE("round " + std::to_string(round));
    const NetworkAnalysis full = AnalyzeWith(rows, MissingRule::kReference, true);
    // A limit of 0 asks for folding at once, where the run above keeps the default limit.
    const NetworkAnalysis compact =
        AnalyzeWith(rows, MissingRule::kReference, true, TablePolicy::kAuto, 0);
    const MinimalNetwork& x = compact.network;
    const MinimalNetwork& y = full.network;
    EXPECT_EQ(x.spelledOut, x.links.size() == y.links.size());
    EXPECT_EQ(x.treeCount, y.treeCount);
    EXPECT_EQ(compact.identical, full.identical);
    // Each member pair of a link between groups is a link of the full
    // network with the same distance, support and count.
    std::vector<std::uint32_t> groupOf(rows.size() + 1, 0);
    // Sequences are 1-based, so slot 0 stays unused. A sequence without copies is its own group,
    // and the others take the first member of their set, the number a folded link carries.
    for (std::uint32_t s = 1; s <= rows.size(); ++s) groupOf[s] = s;
    for (const auto& set : compact.identical) {
      for (const std::uint32_t s : set) groupOf[s] = set.front();
    }
    std::uint64_t pairs = 0;
    for (std::size_t i = 0; i < x.links.size(); ++i) {
      const NetworkLink& link = x.links[i];
      std::uint64_t found = 0;
      for (std::size_t j = 0; j < y.links.size(); ++j) {
        const NetworkLink& other = y.links[j];
        // Both directions count, since group order need not follow member order: with groups {1,
        // 5} and {3}, the member link 3-5 belongs to the group link 1-3 turned round.
        const bool same = (groupOf[other.a] == link.a && groupOf[other.b] == link.b) ||
                          (groupOf[other.a] == link.b && groupOf[other.b] == link.a);
        if (!same) continue;
        ++found;
        EXPECT_EQ(other.distance, link.distance);
        EXPECT_NEAR(other.support, link.support, 1e-12);
        EXPECT_EQ(y.LinkTrees(j), x.LinkTrees(i));
        EXPECT_EQ(y.InEveryTree(j), x.InEveryTree(i));
      }
      // `copies` has to equal the number of member pairs: groups of 2 and 3 give 6.
      EXPECT_EQ(found, link.copies) << link.a << "-" << link.b;
      pairs += link.copies;
    }
    std::uint64_t inside = 0;
    for (const NetworkLink& link : y.links) inside += link.distance == 0 ? 1 : 0;
    // Links inside a group belong to no folded link and make up the rest.
    EXPECT_EQ(pairs + inside, y.links.size());
    if (!x.spelledOut) {
      EXPECT_THROW(test::ListAll(x), std::runtime_error);
    }
  }
}

/// Links as (a, b, distance), 1-based.
std::vector<std::array<std::uint32_t, 3>> LinksOf(const NetworkAnalysis& analysis) {
  std::vector<std::array<std::uint32_t, 3>> links;
  for (const NetworkLink& link : analysis.network.links)
    links.push_back({link.a, link.b, link.distance});
  std::sort(links.begin(), links.end());
  return links;
}

// Each case runs with and without sharing and with both non-tile searches, and must give the same
// links, counts or refusal each time.
TEST(UncomparablePairsTest, NoDistanceNoLinkAndRefusedWhenUnjoined) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string refusal;  // "" when analysed
    std::vector<std::array<std::uint32_t, 3>> links;
    std::uint64_t minimalSum;
    std::uint64_t treeCount;
    std::vector<SequencePair> uncomparable;
  };
  // In the fifth case the four links form the ring 1-2-4-3, and dropping any one leaves a tree,
  // hence 4. In the last, 1-2 is in every tree, while 3 and 4 may each hang from 1 or 2: 2 * 2 = 4
  // trees of length 0 + 1 + 2 = 3.
  const std::vector<Case> cases{
      {"an all-missing sequence",
       {"ACGT", "ACGA", "NN-?"},
       "sequence 3 (`3`) has no position with a base",
       {},
       0,
       0,
       {}},
      {"disjoint known halves alone",
       {"AC--", "--GT"},
       "sequence 2 (`2`) cannot be joined to the others",
       {},
       0,
       0,
       {}},
      {"two parts that share no base",
       {"ACNN", "AGNN", "NNGT", "NNGA"},
       "sequence 3 (`3`) cannot be joined to the others",
       {},
       0,
       0,
       {}},
      // Without the rule, 2 and 3 would be at 0 and 1-3 no link.
      {"disjoint halves joined through a third",
       {"ACGT", "AC--", "--GA"},
       "",
       {{{1, 2, 0}}, {{1, 3, 1}}},
       1,
       1,
       {{2, 3}}},
      // 2 and 3 are encoded alike (no base where the columns vary), yet
      // share no base: never one group, never a link between them.
      {"alike over the varying columns, nothing shared",
       {"AAC", "ANN", "NAN", "AAG"},
       "",
       {{{1, 2, 0}}, {{1, 3, 0}}, {{2, 4, 0}}, {{3, 4, 0}}},
       0,
       4,
       {{2, 3}}},
      {"a normal pairwise case",
       {"ACGT", "ACNT", "AGGT", "TCGA"},
       "",
       {{{1, 2, 0}}, {{1, 3, 1}}, {{1, 4, 2}}, {{2, 3, 1}}, {{2, 4, 2}}},
       3,
       4,
       {}},
  };
  for (const Case& c : cases) {
    for (const bool share : {true, false}) {
      for (const TablePolicy table : {TablePolicy::kAlways, TablePolicy::kNever}) {
        SCOPED_TRACE(std::string(c.name) + (share ? ", shared" : "") +
                     (table == TablePolicy::kAlways ? ", table" : ", on the fly"));
        if (!c.refusal.empty()) {
          try {
            AnalyzeWith(c.rows, MissingRule::kPairwise, share, table);
            // Reached only when nothing was thrown; without it a missing refusal would pass.
            ADD_FAILURE() << "not refused";
          } catch (const InputError& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
          }
          continue;
        }
        const NetworkAnalysis analysis = AnalyzeWith(c.rows, MissingRule::kPairwise, share, table);
        EXPECT_EQ(LinksOf(analysis), c.links);
        EXPECT_EQ(analysis.network.minimalSum, c.minimalSum);
        EXPECT_EQ(analysis.network.treeCount, c.treeCount);
        EXPECT_EQ(analysis.uncomparablePairs, c.uncomparable.size());
        EXPECT_EQ(analysis.firstUncomparable, c.uncomparable);
      }
    }
  }
  // The reference rule is not affected: an all-missing row reads as the
  // reference.
  const NetworkAnalysis reference =
      AnalyzeWith({"ACGT", "ACGA", "NN-N"}, MissingRule::kReference, true);
  EXPECT_EQ(reference.uncomparablePairs, 0U);
  EXPECT_EQ(reference.identical, (std::vector<std::vector<std::uint32_t>>{{1, 3}}));
}

TEST(UncomparablePairsTest, TheWarningNamesTheFirstPairsAndCountsAll) {
  SequenceSet set;
  // The first and last rows have every base, so they join the four quarter rows and nothing is
  // refused.
  set.rows = {"ACGTACGT", "AC------", "--GT----", "----AC--", "------GT", "ACGTACGA"};
  set.names = {{"ref"}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
  AnalysisOptions options;
  options.rule = MissingRule::kPairwise;
  QuietProgress quiet;
  const NetworkAnalysis analysis = AnalyzeSequences(set, options, quiet);
  // a, b, c and d share no base with each other: 6 pairs.
  EXPECT_EQ(analysis.uncomparablePairs, 6U);
  EXPECT_EQ(UncomparableWarning(analysis, set),
            "warning: 6 pairs of sequences share no position where both have a base; under "
            "--missing pairwise they have no distance and no link: sequence 2 (`a`) and sequence "
            "3 (`b`), sequence 2 (`a`) and sequence 4 (`c`), sequence 2 (`a`) and sequence 5 "
            "(`d`), sequence 3 (`b`) and sequence 4 (`c`), sequence 3 (`b`) and sequence 5 (`d`) "
            "and 1 more");
  // Under the reference rule missing bases are filled from the first row, so every pair has a
  // distance and the warning is empty.
  options.rule = MissingRule::kReference;
  EXPECT_EQ(UncomparableWarning(AnalyzeSequences(set, options, quiet), set), "");
}

// With a single group there are no links between groups to search, so the whole network comes from
// the group itself.
TEST(SharedIdenticalTest, EverySequenceAlikeIsOneCompleteBlock) {
  const std::vector<std::string> rows(7, "ACGT");
  const NetworkAnalysis shared = AnalyzeWith(rows, MissingRule::kReference, true);
  EXPECT_EQ(shared.network.treeCount, 16807);  // 7^5
  ExpectSameNetwork(shared, AnalyzeWith(rows, MissingRule::kReference, false));
}

}  // namespace
}  // namespace vek::network
