// The haplotypes as NEXUS, read back by vek's own TRAITS reader: the
// haplotypes' counts per group, labels that need quotes whole, and the
// frequencies as the one trait where there are no groups.
#include "groups/haplotype_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "groups/nexus_traits.h"

namespace vek::groups {
namespace {

using Counts = std::vector<std::uint64_t>;

HaplotypeTable TwoHaplotypes(std::vector<std::string> groups) {
  HaplotypeTable table;
  table.groups = std::move(groups);
  Haplotype first;
  first.row = 0;
  first.frequency = 3;
  first.counts = {{0, 2}, {1, 1}};
  Haplotype second;
  second.row = 2;
  second.frequency = 1;
  second.counts = {{1, 1}};
  table.haplotypes = {first, second};
  return table;
}

TEST(HaplotypeNexusTest, TraitsReadBackAsWritten) {
  const network::SequenceSet sequences{{"ACGTA", "ACGTA", "ACCTAGG"}, {{"a"}, {"b"}, {"c"}}};
  std::ostringstream out;
  WriteHaplotypeNexus(sequences, TwoHaplotypes({"Lake 'Tahoe'", "River_2"}), out);
  const std::string text = out.str();
  EXPECT_NE(text.find("DIMENSIONS NTAX=2 NCHAR=5;"), std::string::npos) << text;
  EXPECT_NE(text.find("    H2 ACCTA\n"), std::string::npos) << "cut to the compared columns";

  const std::optional<TraitTable> traits = FindTraitsBlock(text, "h.nex");
  ASSERT_TRUE(traits.has_value()) << text;
  EXPECT_EQ(traits->groups, (std::vector<std::string>{"Lake 'Tahoe'", "River_2"}));
  ASSERT_EQ(traits->entries.size(), 2U);
  EXPECT_EQ(traits->entries[0].name, "H1");
  EXPECT_EQ(Dense(traits->entries[0].counts, 2), (Counts{2, 1}));
  EXPECT_EQ(Dense(traits->entries[1].counts, 2), (Counts{0, 1}));
}

TEST(HaplotypeNexusTest, WithoutGroupsTheFrequencyIsTheOneTrait) {
  const network::SequenceSet sequences{{"ACGTA", "ACGTA", "ACCTA"}, {{"a"}, {"b"}, {"c"}}};
  std::ostringstream out;
  WriteHaplotypeNexus(sequences, TwoHaplotypes({}), out);
  const std::optional<TraitTable> traits = FindTraitsBlock(out.str(), "h.nex");
  ASSERT_TRUE(traits.has_value());
  EXPECT_EQ(traits->groups, (std::vector<std::string>{"samples"}));
  EXPECT_EQ(Dense(traits->entries[0].counts, 1), (Counts{3}));
  EXPECT_EQ(Dense(traits->entries[1].counts, 1), (Counts{1}));
}

}  // namespace
}  // namespace vek::groups
