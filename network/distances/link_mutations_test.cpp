// The mutations along a link under each distance rule, at the input's
// positions when columns were left out on the way in.
#include "network/distances/link_mutations.h"

#include <gtest/gtest.h>

#include <random>

#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"

namespace vek::network {
namespace {

TEST(LinkMutationsTest, EachRuleAtTheInputsPositions) {
  SequenceSet sequences{{"ACGTAC", "ACNTTC", "-CGAAG"}, {{"r"}, {"s"}, {"t"}}, {}};
  struct Case {
    std::size_t a;
    std::size_t b;
    MissingRule rule;
    const char* text;
  };
  const Case cases[] = {
      // The reference's bases stand for '-' and 'N' outside it.
      {0, 1, MissingRule::kReference, "A5T"},
      {1, 2, MissingRule::kReference, "T4A,T5A,C6G"},
      // Pairwise: only where both hold a base.
      {1, 2, MissingRule::kPairwise, "T4A,T5A,C6G"},
      {0, 2, MissingRule::kPairwise, "T4A,C6G"},
      {0, 0, MissingRule::kReference, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MutationText(sequences, RowMutations(sequences, c.a, c.b, c.rule), ","), c.text)
        << c.a << " " << c.b;
  }
  // Columns 2 and 9 of the input were left out: the positions are the input's.
  sequences.sites = {1, 3, 4, 5, 6, 8};
  EXPECT_EQ(MutationText(sequences, RowMutations(sequences, 1, 2, MissingRule::kReference), " "),
            "T5A T6A C8G");
}

// Read from the encoding alone, the mutations are the rows' own for every
// pair under every rule (gaps, N, ambiguity codes, U beside T, lower case,
// invariant columns, rows of unequal length), also once the rows were let
// go of as they were encoded.
TEST(LinkMutationsTest, TheEncodingGivesTheRowsOwn) {
  struct Case {
    MissingRule rule;
    const char* alphabet;
  };
  // Under complete deletion every row holds a base in every column kept.
  const Case cases[] = {{MissingRule::kReference, "ACGTN-RYacgtu?"},
                        {MissingRule::kPairwise, "ACGTUN-Racgtu"},
                        {MissingRule::kComplete, "ACGTU"}};
  std::mt19937_64 random(5);
  WorkerTeam team(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(RuleName(c.rule));
    std::vector<std::string> rows = test::RandomRows(random, 9, 150, c.alphabet);
    for (std::string& row : rows) row.replace(10, 20, std::string(20, 'A'));  // invariant
    rows[4] = rows[1];
    rows[8] += "ACG";
    const SequenceSet set{rows, NumberedNames(rows.size()), {}};
    const EncodedSequences encoded(rows, EncodeOptions{c.rule}, team);
    std::vector<std::string> released = rows;
    const EncodedSequences releasing =
        EncodedSequences::Releasing(released, EncodeOptions{c.rule}, team);
    for (std::size_t a = 0; a < rows.size(); ++a) {
      for (std::size_t b = 0; b < rows.size(); ++b) {
        const std::string expected = MutationText(set, RowMutations(set, a, b, c.rule), ",");
        ASSERT_EQ(MutationText(set, EncodedMutations(encoded, a, b), ","), expected) << a << b;
        ASSERT_EQ(MutationText(set, EncodedMutations(releasing, a, b), ","), expected) << a << b;
      }
    }
  }
}

TEST(LinkMutationsTest, NodeSequencesComparedAsTheyAre) {
  const std::vector<Mutation> mutations = SequenceMutations("ACGT", "aGGTT");
  ASSERT_EQ(mutations.size(), 1U);
  EXPECT_EQ(mutations[0].column, 1U);
  EXPECT_EQ(mutations[0].from, 'C');
  EXPECT_EQ(mutations[0].to, 'G');
}

}  // namespace
}  // namespace vek::network
