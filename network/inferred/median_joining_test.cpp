// Median joining on the networks worked out from Bandelt, Forster and Roehl
// (1999): the four binary sequences of their Table 1 at epsilon 0, 1 and 2,
// a four-sequence case whose medians keep only because none is deleted for
// more than having fewer than three links, and the limit on medians tried.

#include "network/inferred/median_joining.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

struct Expected {
  std::uint32_t epsilon;
  std::vector<std::string> medians;  // in the order added
  std::size_t links;
  std::uint64_t total;
};

std::vector<std::string> MediansOf(const InferredNetwork& network) {
  std::vector<std::string> medians;
  for (const InferredNode& node : network.nodes) {
    if (node.inferred()) medians.push_back(node.sequence);
  }
  return medians;
}

void ExpectNetwork(const std::vector<std::string>& rows, const Expected& want) {
  SCOPED_TRACE(testing::Message() << "epsilon " << want.epsilon);
  const InferredNetwork network = MedianJoining(rows, MedianJoiningOptions{want.epsilon});
  EXPECT_EQ(MediansOf(network), want.medians);
  EXPECT_EQ(network.links.size(), want.links);
  EXPECT_EQ(network.TotalLength(), want.total);
  EXPECT_EQ(network.components, 1U);
}

TEST(MedianJoiningPaperTest, TableOneAtEpsilonZeroOneAndTwo) {
  // Table 1's characters 1-9 as A (0) and G (1). Their splits: 1 parts
  // {B, C}, 2-4 {B, D} and 5-6 {C, D}, pairwise incompatible; 7 is C's
  // alone, 8-9 D's alone.
  const std::vector<std::string> rows = {"AAAAAAAAA", "GGGGAAAAA", "GAAAGGGAA", "AGGGGGAGG"};
  const Expected cases[] = {
      // The spanning network A-B, A-C, B-D; the cheapest triplet A, B, C
      // (cost 7) gives 100000000, which joins A, B and C: the most
      // parsimonious tree, length 12.
      {0, {"GAAAAAAAA"}, 4, 12},
      // The tolerance admits A, B, D's median 011100000 (cost 8) too; in the
      // network relaxed by 1 both keep four links each.
      {1, {"GAAAAAAAA", "AGGGAAAAA"}, 10, 32},
      // All four triplets are feasible (costs 7 to 9), then the triplets of
      // medians: every vertex of the cube of the three splits, that is the
      // whole median network's six medians, in the network relaxed by 2.
      {2, {"GAAAAAAAA", "AGGGAAAAA", "AAAAGGAAA", "GGGGGGAAA", "GAAAGGAAA", "AGGGGGAAA"}, 34, 105},
  };
  for (const Expected& want : cases) ExpectNetwork(rows, want);
}

TEST(MedianJoiningPaperTest, MediansWithThreeLinksStayWhateverTheirNeighbours) {
  const std::vector<std::string> rows = {"GTAAAGACAAAAA", "GAACAAGAAAACC", "ATGAAAGAAAGAC",
                                         "GAAAGAACGGAAC"};
  const InferredNetwork network = MedianJoining(rows, MedianJoiningOptions{0});
  // Four medians on a square, each with one of the sequences hanging from
  // it, every median with three links: 16 in all, where the plain network
  // of the four is 33.
  EXPECT_EQ(MediansOf(network), (std::vector<std::string>{"GTAAAAGAAAAAC", "GAAAAAACAAAAC",
                                                          "GAAAAAGAAAAAC", "GTAAAAACAAAAC"}));
  EXPECT_EQ(network.links.size(), 8U);
  EXPECT_EQ(network.TotalLength(), 16U);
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

TEST(MedianJoiningPaperTest, EveryQuasiMedianOfATripletIsTried) {
  // Six positions where the three sequences differ all three ways: 3^6 = 729
  // quasi-medians, each at the same connection cost 12; a limit below them
  // stops the run.
  const std::vector<std::string> rows = {"AAAAAA", "CCCCCC", "GGGGGG"};
  MedianJoiningOptions options;
  options.medianLimit = 700;
  EXPECT_THROW(MedianJoining(rows, options), MedianLimitError);
  options.medianLimit = 1'000'000;
  const InferredNetwork network = MedianJoining(rows, options);
  // All 729 are added (three of them are the sequences themselves), and
  // the network of the 729 is every one-step link between them: the whole
  // quasi-median network, 729 x 6 x 2 / 2 links.
  EXPECT_EQ(MediansOf(network).size(), 726U);
  EXPECT_EQ(network.links.size(), 4374U);
  EXPECT_EQ(network.TotalLength(), 4374U);
}

TEST(MedianJoiningPaperTest, DivergentRandomDataEndsAtTheLimitOrBelowIt) {
  // Random sequences of four states, which a tolerance would fill out
  // without bound: the run either finishes or gives up at the limit.
  std::mt19937_64 random(40);
  struct Case {
    std::size_t count, length;
    std::uint32_t epsilon;
  };
  for (const Case c : {Case{40, 30, 1}, Case{15, 20, 0}, Case{15, 20, 1}}) {
    const auto rows = test::RandomRows(random, c.count, c.length, "ACGT");
    MedianJoiningOptions options;
    options.epsilon = c.epsilon;
    options.medianLimit = 200'000;
    try {
      const InferredNetwork network = MedianJoining(rows, options);
      EXPECT_EQ(network.components, 1U);
    } catch (const MedianLimitError& error) {
      EXPECT_EQ(error.limit(), 200'000U);
    }
  }
}

}  // namespace
}  // namespace vek::network
