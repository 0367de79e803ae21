#include "network/distances/encoded_sequences.h"

#include <gtest/gtest.h>

#include <random>

#include "network/execution/worker_team.h"
#include "tests/support/network_test_inputs.h"
#include "tests/support/param_names.h"

namespace vek::network {
namespace {

using test::RandomRows;

struct EncodingCase {
  std::string name;
  std::string alphabet;
  std::size_t length;
  MissingRule rule;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

/// Every pair, every kernel, with and without invariant columns: the
/// encoded count equals the direct count; a bounded count is exact up to
/// its bound and above it otherwise.
TEST_P(EncodingTest, CountsEqualADirectCount) {
  const EncodingCase& param = GetParam();
  std::mt19937_64 random(17 + param.length);
  auto rows = RandomRows(random, 9, param.length, param.alphabet);
  // The first row shorter: only the shortest length is compared.
  if (param.length > 0) rows[0].pop_back();
  // Mostly copies of the reference, so that many columns are invariant.
  for (std::size_t r = 5; r < rows.size(); ++r) rows[r] = rows[0] + "A";
  if (param.length > 3) rows[6][1] = 'N', rows[7][2] = '-';
  WorkerTeam team(3);
  for (const KernelChoice kernel : {KernelChoice::kBest, KernelChoice::kPortable}) {
    for (const bool drop : {true, false}) {
      EncodeOptions options{param.rule, drop, kernel};
      const EncodedSequences encoded(rows, options, team);
      EXPECT_EQ(encoded.columns(), param.length == 0 ? 0 : param.length - 1);
      for (std::size_t a = 0; a < rows.size(); ++a) {
        for (std::size_t b = 0; b < rows.size(); ++b) {
          const std::uint32_t direct = DirectDistance(rows, a, b, param.rule);
          ASSERT_EQ(encoded.Distance(a, b), direct) << a << "," << b << " drop " << drop;
          for (const std::uint32_t bound : {0U, direct / 2, direct, direct + 1}) {
            const std::uint32_t bounded = encoded.DistanceUpTo(a, b, bound);
            if (direct <= bound) {
              EXPECT_EQ(bounded, direct);
            } else {
              EXPECT_GT(bounded, bound);
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EncodingTest,
    ::testing::Values(
        EncodingCase{"Empty", "ACGT", 0, MissingRule::kReference},
        EncodingCase{"OneColumn", "AC", 2, MissingRule::kReference},
        EncodingCase{"WordEdge", "ACGT", 65, MissingRule::kReference},
        EncodingCase{"BlockEdge", "ACGT", 257, MissingRule::kReference},
        EncodingCase{"PastOneCheck", "ACGT", 2049, MissingRule::kReference},
        EncodingCase{"LongAndPastTwoChecks", "ACGT-N", 5000, MissingRule::kReference},
        EncodingCase{"OneSymbol", "A", 100, MissingRule::kReference},
        EncodingCase{"AmbiguityCodesCompared", "ACGTRYKMSWN-?", 300, MissingRule::kReference},
        EncodingCase{"ManySymbols", "ACGTRYKMSWBDHVN-?acgtxyz.*!0123456789", 700,
                     MissingRule::kReference},
        EncodingCase{"PairwiseShort", "ACGTN-", 70, MissingRule::kPairwise},
        EncodingCase{"PairwiseAmbiguity", "ACGTURYN-?acgu", 3000, MissingRule::kPairwise}),
    vek::test::CaseName());

TEST(EncodingRulesTest, ReferenceRuleAndPairwiseDeletion) {
  // Column by column: N and - stand for the reference's base in rows 2 and
  // up; under pairwise deletion they and ambiguity codes drop out, U is T.
  const std::vector<std::string> rows = {"ACGTAN", "NCG-AA", "ACRTUA", "GCGTTC"};
  WorkerTeam team(1);
  const EncodedSequences reference(rows, EncodeOptions{MissingRule::kReference}, team);
  const EncodedSequences pairwise(rows, EncodeOptions{MissingRule::kPairwise}, team);
  EXPECT_EQ(reference.Distance(0, 1), 1U);  // column 6: N against A
  EXPECT_EQ(reference.Distance(1, 2), 2U);  // R, U
  EXPECT_EQ(reference.Distance(0, 3), 3U);
  EXPECT_EQ(pairwise.Distance(0, 1), 0U);
  EXPECT_EQ(pairwise.Distance(1, 2), 1U);  // column 5, A against U; R, N and - left out
  EXPECT_EQ(pairwise.Distance(2, 3), 2U);  // columns 1 and 6; U is T
  EXPECT_EQ(pairwise.Distance(1, 3), 2U);  // columns 5 and 6
}

TEST(EncodingRulesTest, DropsOnlyInvariantColumns) {
  const std::vector<std::string> rows = {"AAAAC", "AANAG", "AA-AT", "CAAAA"};
  WorkerTeam team(2);
  const EncodedSequences reference(rows, EncodeOptions{MissingRule::kReference}, team);
  EXPECT_EQ(reference.keptColumns(), 2U);  // columns 1 and 5
  const EncodedSequences pairwise(rows, EncodeOptions{MissingRule::kPairwise}, team);
  EXPECT_EQ(pairwise.keptColumns(), 2U);
}

// Released as they are encoded, a batch of rows at a time, the rows leave
// an encoding the same as the constructor's, and nothing of themselves but
// their count.
TEST(EncodingRulesTest, ReleasingEncodesAlikeAndEmptiesEveryRow) {
  std::mt19937_64 random(3);
  // Rows of unequal length, past several batches of 64.
  std::vector<std::string> rows = RandomRows(random, 200, 90, "ACGTN-R");
  rows[7] += "ACGT";
  rows[150] = rows[3];
  WorkerTeam team(3);
  for (const MissingRule rule : {MissingRule::kReference, MissingRule::kPairwise}) {
    SCOPED_TRACE(RuleName(rule));
    EncodeOptions options{rule};
    options.batchCharacters = 1;
    const EncodedSequences kept(rows, options, team);
    std::vector<std::string> released = rows;
    const EncodedSequences encoded = EncodedSequences::Releasing(released, options, team);
    EXPECT_EQ(released, std::vector<std::string>(rows.size()));
    ASSERT_EQ(encoded.count(), kept.count());
    EXPECT_EQ(encoded.columns(), kept.columns());
    EXPECT_EQ(encoded.keptColumns(), kept.keptColumns());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_TRUE(std::equal(encoded.Row(r), encoded.Row(r) + encoded.stride(), kept.Row(r))) << r;
    }
    EXPECT_EQ(encoded.Distance(0, 199), DirectDistance(rows, 0, 199, rule));
  }
}

}  // namespace
}  // namespace vek::network
