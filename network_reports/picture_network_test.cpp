// The network as pictures and pages draw it: identical sequences one node
// (by the analysis's sets, or under the pairwise rule by equal rows), one
// link per two nodes with its pairs' supports added, the links within a set
// left out; an inferring method's network as it is.
#include "network_reports/picture_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "network/inferred/statistical_parsimony.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

struct Sample {
  SequenceSet sequences;
  NetworkAnalysis analysis;
  [[nodiscard]] ReportInput Input() const { return ReportInput{sequences, analysis, 0}; }
};

Sample Of(std::vector<std::string> rows, MissingRule rule = MissingRule::kReference) {
  Sample s;
  s.sequences.rows = std::move(rows);
  s.sequences.names = NumberedNames(s.sequences.rows.size());
  s.analysis = test::Analyze(s.sequences.rows, rule);
  return s;
}

TEST(MinimalPictureTest, IdenticalSequencesAreOneNodeTheirLinksOne) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    MissingRule rule;
    std::vector<std::vector<std::uint32_t>> nodes;  // each node's rows
  };
  const std::vector<Case> cases = {
      {"none identical",
       {"AAAA", "CAAA", "ACAA", "AACA"},
       MissingRule::kReference,
       {{1}, {2}, {3}, {4}}},
      {"a pair and a triple",
       {"AAAA", "CAAA", "AAAA", "CCAA", "CAAA", "CAAA"},
       MissingRule::kReference,
       {{1, 3}, {2, 5, 6}, {4}}},
      // A '-' outside the reference reads as its base: identical to it.
      {"alike by the reference", {"ACGT", "A-GT", "CCGT"}, MissingRule::kReference, {{1, 2}, {3}}},
      // Under the pairwise rule only equal rows are one node.
      {"pairwise", {"ACGT", "ACNT", "ACNT", "CCGT"}, MissingRule::kPairwise, {{1}, {2, 3}, {4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sample s = Of(c.rows, c.rule);
    const PictureNetwork picture = MinimalPicture(s.Input());
    ASSERT_EQ(picture.nodes.size(), c.nodes.size());
    std::vector<std::uint32_t> nodeOf(c.rows.size() + 1);
    for (std::size_t k = 0; k < c.nodes.size(); ++k) {
      EXPECT_EQ(picture.nodes[k].rows, c.nodes[k]);
      EXPECT_EQ(picture.nodes[k].members, c.nodes[k].size());
      EXPECT_EQ(picture.nodes[k].number, c.nodes[k].front());
      EXPECT_FALSE(picture.nodes[k].inferred);
      for (const std::uint32_t row : c.nodes[k]) nodeOf[row] = static_cast<std::uint32_t>(k);
    }
    // Each drawn link: the sum of the supports of the links between its two
    // nodes' sequences, its pairs counted; none within a node.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<double, std::uint64_t>> expected;
    for (const NetworkLink& link : s.analysis.network.links) {
      std::uint32_t a = nodeOf[link.a];
      std::uint32_t b = nodeOf[link.b];
      if (a == b) continue;
      if (a > b) std::swap(a, b);
      expected[{a, b}].first += link.support * static_cast<double>(link.copies);
      expected[{a, b}].second += link.copies;
    }
    ASSERT_EQ(picture.links.size(), expected.size());
    auto want = expected.begin();
    for (const PictureLink& link : picture.links) {
      EXPECT_EQ(std::pair(link.a, link.b), want->first);  // in ascending order
      EXPECT_NEAR(link.support, std::min(1.0, want->second.first), 1e-12);
      EXPECT_EQ(link.pairs, want->second.second);
      EXPECT_EQ(link.every, link.support >= 1 - 1e-9);
      EXPECT_EQ(link.length, s.analysis.network.links[link.first].distance);
      ++want;
    }
    EXPECT_TRUE(picture.supports);
    EXPECT_EQ(picture.figures.rfind("minimal distance sum ", 0), 0U);
  }
}

TEST(MinimalPictureTest, ALinkToATwinPairIsInEveryTreeThoughNeitherPairIs) {
  // Two copies of AAAA, one CAAA: each pair's link in half the trees, the
  // drawn link in all of them.
  const Sample s = Of({"AAAA", "AAAA", "CAAA"});
  for (const NetworkLink& link : s.analysis.network.links) {
    if (link.distance == 1) {
      EXPECT_NEAR(link.support, 0.5, 1e-12);
    }
  }
  const PictureNetwork picture = MinimalPicture(s.Input());
  ASSERT_EQ(picture.links.size(), 1U);
  EXPECT_TRUE(picture.links[0].every);
  EXPECT_EQ(picture.links[0].pairs, 2U);
  EXPECT_EQ(picture.nodes[0].members, 2U);
}

TEST(MinimalPictureTest, GroupsAddUpOverTheNodesSequences) {
  Sample s = Of({"AAAA", "CAAA", "AAAA"});
  PictureGroups groups{{"A", "B"}, {"#E69F00", "#56B4E9"}, {{{0, 2}}, {{1, 1}}, {{0, 1}, {1, 3}}}};
  const ReportInput input{s.sequences, s.analysis, 0, false, &groups};
  const PictureNetwork picture = MinimalPicture(input);
  ASSERT_EQ(picture.nodes.size(), 2U);
  EXPECT_EQ(picture.nodes[0].shares, (std::vector<GroupShare>{{0, 3}, {1, 3}}));
  EXPECT_EQ(picture.nodes[0].members, 6U);  // by samples
  EXPECT_EQ(picture.nodes[1].members, 1U);
  EXPECT_EQ(picture.LargestNode(), 6U);
}

TEST(InferredPictureTest, TheNetworkAsItIsItsObservedNodesByTheirMembers) {
  SequenceSet set;
  set.rows = {"AAAA", "CCAA", "AACC"};
  set.names = {{"x", "x2"}, {"y"}, {"z"}};  // x merged from two
  StatisticalParsimonyOptions options;
  options.steps = 2;
  const InferredNetwork network = StatisticalParsimony(set.rows, options);
  const PictureNetwork picture = InferredPicture(InferredReportInput{set, network});
  ASSERT_EQ(picture.nodes.size(), network.nodes.size());
  ASSERT_EQ(picture.links.size(), network.links.size());
  EXPECT_FALSE(picture.supports);
  for (std::size_t k = 0; k < network.nodes.size(); ++k) {
    EXPECT_EQ(picture.nodes[k].inferred, network.nodes[k].inferred());
    EXPECT_EQ(picture.nodes[k].number, k + 1);
  }
  EXPECT_EQ(picture.nodes[0].members, 2U);
  EXPECT_EQ(picture.nodes[0].name, "x");
  std::size_t inferred = 0;
  for (const PictureNode& node : picture.nodes) inferred += node.inferred ? 1 : 0;
  EXPECT_GT(inferred, 0U);
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    EXPECT_EQ(picture.links[i].a, network.links[i].a);
    EXPECT_EQ(picture.links[i].b, network.links[i].b);
    EXPECT_EQ(picture.links[i].length, network.links[i].length);
    EXPECT_TRUE(picture.links[i].every);
  }
  EXPECT_NE(picture.figures.find("statistical parsimony"), std::string::npos);
}

}  // namespace
}  // namespace vek::network
