// The NEXUS TRAITS block: labels, counts per taxon with either separator,
// quoted names and comments, the block found in a whole file with its
// lines, and its faults.
#include "groups/nexus_traits.h"

#include <gtest/gtest.h>

namespace vek::groups {
namespace {

using Counts = std::vector<std::uint64_t>;

TEST(NexusTraitsTest, ReadsLabelsAndCountsPerTaxon) {
  const std::string block =
      "BEGIN TRAITS;\n"
      "  Dimensions NTraits=3;\n"
      "  Format labels=yes missing=? separator=Comma;\n"
      "  TraitLabels Lake River Sea_shore;\n"
      "  Matrix\n"
      "seq1 3,0,1\n"
      "'seq ''2''_x' 0,2,?  [a comment]\n"
      "seq3 0 , 0 , 5\n"
      ";\n"
      "END;\n";
  const TraitTable table = ReadTraitsBlock(block, "in.nex", 10);
  EXPECT_EQ(table.groups, (std::vector<std::string>{"Lake", "River", "Sea shore"}));
  ASSERT_EQ(table.entries.size(), 3U);
  EXPECT_EQ(table.entries[0].name, "seq1");
  EXPECT_EQ(Dense(table.entries[0].counts, 3), (Counts{3, 0, 1}));
  EXPECT_EQ(table.entries[0].counts, (GroupCounts{{0, 3}, {2, 1}})) << "no zero counts kept";
  EXPECT_EQ(table.entries[0].line, 15);
  EXPECT_EQ(table.entries[1].name, "seq '2'_x") << "an underscore in quotes stays";
  EXPECT_EQ(Dense(table.entries[1].counts, 3), (Counts{0, 2, 0}));
  EXPECT_EQ(Dense(table.entries[2].counts, 3), (Counts{0, 0, 5}));
  EXPECT_EQ(table.entries[2].line, 17);
}

TEST(NexusTraitsTest, BlanksSeparateValuesAndLabelsMayBeMissing) {
  const TraitTable table =
      ReadTraitsBlock("dimensions ntraits=2; matrix a 1 0\nb 0 1; end;", "in.nex");
  EXPECT_EQ(table.groups, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(table.entries.size(), 2U);
  EXPECT_EQ(Dense(table.entries[1].counts, 2), (Counts{0, 1}));
  EXPECT_EQ(table.entries[1].line, 2);
}

TEST(NexusTraitsTest, LabelsAndCountMayFollowTheMatrix) {
  // As read with the labels first: the matrix waits for the whole block.
  const std::string labelsFirst = "TraitLabels X Y Z;\nMatrix\na 1,0,2\nb 0,3,0\n;\nEND;";
  for (const char* text : {"Matrix\na 1,0,2\nb 0,3,0\n;\nTraitLabels X Y Z;\nEND;",
                           "Matrix\na 1,0,2\nb 0,3,0\n;\nDimensions NTraits=3;\nTraitLabels X "
                           "Y Z;\nEND;"}) {
    SCOPED_TRACE(text);
    const TraitTable table = ReadTraitsBlock(text, "in.nex");
    EXPECT_EQ(table.groups, (std::vector<std::string>{"X", "Y", "Z"}));
    ASSERT_EQ(table.entries.size(), 2U);
    EXPECT_EQ(Dense(table.entries[0].counts, 3), (Counts{1, 0, 2}));
    EXPECT_EQ(Dense(table.entries[1].counts, 3), (Counts{0, 3, 0}));
    EXPECT_EQ(table.entries[1].line, 3);
  }
  EXPECT_EQ(ReadTraitsBlock(labelsFirst, "in.nex").groups,
            (std::vector<std::string>{"X", "Y", "Z"}));
}

TEST(NexusTraitsTest, FoundInAWholeFileAtItsLines) {
  const std::string file =
      "#NEXUS\n"
      "[ begin traits; in a comment ]\n"
      "BEGIN DATA;\n"
      "  DIMENSIONS NTAX=2 NCHAR=4;\n"
      "  FORMAT DATATYPE=DNA;\n"
      "  MATRIX\n"
      "  a ACGT\n"
      "  b ACGA\n"
      "  ;\n"
      "END;\n"
      "\n"
      "Begin Traits;\n"
      "  TraitLabels X Y;\n"
      "  Matrix\n"
      "  a 1,0\n"
      "  b 0,2\n"
      "  ;\n"
      "End;\n";
  const auto table = FindTraitsBlock(file, "in.nex");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->groups, (std::vector<std::string>{"X", "Y"}));
  ASSERT_EQ(table->entries.size(), 2U);
  EXPECT_EQ(table->entries[0].line, 15);
  EXPECT_EQ(Dense(table->entries[1].counts, 2), (Counts{0, 2}));
  EXPECT_FALSE(FindTraitsBlock("#NEXUS\nBEGIN DATA; MATRIX a AC; END;\n", "in.nex").has_value());
}

TEST(NexusTraitsTest, FaultsNameTheLineAndTheTaxon) {
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"no matrix", "TraitLabels X Y;\nEND;", "in.nex:1: the TRAITS block has no MATRIX"},
      {"no labels", "Matrix a 1;", "in.nex:1: the MATRIX needs TRAITLABELS or NTRAITS"},
      {"labels and count differ", "Dimensions NTraits=3;\nTraitLabels X Y;\nMatrix a 1 0 0;",
       "in.nex:3: 2 TRAITLABELS where NTRAITS is 3"},
      {"late labels and count differ", "Dimensions NTraits=3;\nMatrix a 1 0 0;\nTraitLabels X Y;",
       "in.nex:3: 2 TRAITLABELS where NTRAITS is 3"},
      {"bad count", "Dimensions NTraits=x;", "in.nex:1: NTRAITS needs a whole number above 0"},
      {"more traits than values", "Dimensions NTraits=88883888;\nMatrix a 1;",
       "in.nex:2: NTRAITS is 88883888, more than the MATRIX holds values"},
      {"short row", "TraitLabels X Y;\nMatrix\na 1,0\nb 1\n;",
       "in.nex:4: name `b`: 1 value where NTRAITS is 2"},
      {"long row", "TraitLabels X Y;\nMatrix\na 1,0\nb 1,0,\n2\n;",
       "in.nex:4: name `b`: more values than NTRAITS, 2"},
      {"not a count", "TraitLabels X Y;\nMatrix\na 1,0\nb 1,-2\n;",
       "in.nex:4: name `b`: `-2` is not a count of samples"},
      {"fraction", "TraitLabels X;\nMatrix\na 0.5\n;",
       "in.nex:3: name `a`: `0.5` is not a count of samples"},
      {"too many", "TraitLabels X;\nMatrix\na 1000000001;",
       "in.nex:3: name `a`: `1000000001` samples: at most 1000000000 are counted"},
      {"beyond 64 bits", "TraitLabels X;\nMatrix\na 99999999999999999999;",
       "in.nex:3: name `a`: `99999999999999999999` is not a count of samples"},
      {"listed twice", "TraitLabels X;\nMatrix\na 1\nb 2\na 3;",
       "in.nex:5: name `a`: listed twice, first on line 3"},
      {"unclosed quote", "TraitLabels X;\nMatrix\n'a 1;", "in.nex:3: a quote is not closed"},
      {"unclosed comment", "TraitLabels X;\n[ Matrix\na 1;", "in.nex:2: a comment is not closed"},
  };
  for (const auto& [title, text, message] : cases) {
    SCOPED_TRACE(title);
    try {
      static_cast<void>(ReadTraitsBlock(text, "in.nex"));
      ADD_FAILURE() << "no error";
    } catch (const TraitsError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(NexusTraitsTest, CountsAddUpPerMemberAndZeroCountsAreUnassigned) {
  const TraitTable table = ReadTraitsBlock("TraitLabels X Y;\nMatrix\na 3,1\nb 0,0\n;", "in.nex");
  const Grouping grouping = AssignGroups(table, {{"a"}, {"b"}});
  EXPECT_EQ(grouping.groups, (std::vector<std::string>{"X", "Y", "unassigned"}));
  EXPECT_EQ(grouping.memberCounts, (std::vector<GroupCounts>{{{0, 3}, {1, 1}}, {{2, 1}}}));
  EXPECT_EQ(Samples(grouping, 0), 4U);
  EXPECT_EQ(Samples(grouping, 1), 1U);
}

}  // namespace
}  // namespace vek::groups
