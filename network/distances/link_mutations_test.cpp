// The mutations along a link under each distance rule, at the input's
// positions when columns were left out on the way in.
#include "network/distances/link_mutations.h"

#include <gtest/gtest.h>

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

TEST(LinkMutationsTest, NodeSequencesComparedAsTheyAre) {
  const std::vector<Mutation> mutations = SequenceMutations("ACGT", "aGGTT");
  ASSERT_EQ(mutations.size(), 1U);
  EXPECT_EQ(mutations[0].column, 1U);
  EXPECT_EQ(mutations[0].from, 'C');
  EXPECT_EQ(mutations[0].to, 'G');
}

}  // namespace
}  // namespace vek::network
