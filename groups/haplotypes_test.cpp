// Haplotypes under both distance rules, with members, frequencies and
// counts per group; the table and FASTA as written.
#include "groups/haplotypes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "groups/haplotype_report.h"
#include "groups/traits_table.h"

namespace vek::groups {
namespace {

using network::MissingRule;
using Rows = std::vector<std::size_t>;

network::SequenceSet Set(std::vector<std::string> rows,
                         std::vector<std::vector<std::string>> names = {}) {
  network::SequenceSet set;
  set.rows = std::move(rows);
  set.names = names.empty() ? network::NumberedNames(set.rows.size()) : std::move(names);
  return set;
}

std::vector<Rows> RowsOf(const HaplotypeTable& table) {
  std::vector<Rows> rows;
  for (const Haplotype& haplotype : table.haplotypes) rows.push_back(haplotype.rows);
  return rows;
}

TEST(HaplotypesTest, ComparedRowsFollowTheRule) {
  const network::SequenceSet set = Set({"ACGTA", "a-NuR", "NNGTT"});
  EXPECT_EQ(ComparedRow(set, 1, MissingRule::kReference), "ACGUR");
  EXPECT_EQ(ComparedRow(set, 2, MissingRule::kReference), "ACGTT");
  EXPECT_EQ(ComparedRow(set, 0, MissingRule::kReference), "ACGTA")
      << "in the reference a '-' or N is its own character";
  EXPECT_EQ(ComparedRow(set, 1, MissingRule::kPairwise), std::string("A\0\0T\0", 5));
  EXPECT_EQ(ComparedRow(Set({"NN", "AC"}), 0, MissingRule::kReference), "NN");
}

TEST(HaplotypesTest, IdentityUnderEachRule) {
  struct Case {
    const char* title;
    std::vector<std::string> rows;
    MissingRule rule;
    std::vector<Rows> expected;
  };
  const std::vector<Case> cases = {
      {"reference: - and N stand for the reference's base",
       {"ACGT", "A-GT", "ACNT", "ACGA", "acga"},
       MissingRule::kReference,
       {{0, 1, 2}, {3, 4}}},
      {"reference: N is the reference's base, not a match for every base",
       {"ACGT", "ACGA", "ACGN"},
       MissingRule::kReference,
       {{0, 2}, {1}}},
      {"pairwise: a row missing a base where two others differ joins one, the first",
       {"ACGT", "ACGA", "ACGN"},
       MissingRule::kPairwise,
       {{0, 2}, {1}}},
      {"pairwise: rows that differ where both hold a base are never joined through another",
       {"ACGT", "ACNA", "ACCA", "ACGA", "TTTT"},
       MissingRule::kPairwise,
       {{0}, {1, 2}, {3}, {4}}},
      {"pairwise: the chain of a row with N between two that differ",
       {"ACGTACGT", "ACGTNCGT", "ACGTTCGT", "ACGTTCGT"},
       MissingRule::kPairwise,
       {{0}, {1, 2, 3}}},
      {"pairwise: U and T are one base",
       {"ACGU", "ACGT", "ACGG"},
       MissingRule::kPairwise,
       {{0, 1}, {2}}},
      {"pairwise: a row without a base is alike with none, not even its like",
       {"ACGT", "NNNN", "ACGA", "----"},
       MissingRule::kPairwise,
       {{0}, {1}, {2}, {3}}},
      {"pairwise: rows that share no column with a base are not alike",
       {"ACNN", "NNGT", "ACGT"},
       MissingRule::kPairwise,
       {{0, 1, 2}}},
      {"pairwise: disjoint halves without a bridge stay apart",
       {"ACNN", "NNGT", "TTTT"},
       MissingRule::kPairwise,
       {{0}, {1}, {2}}},
      {"all distinct", {"AA", "AC", "CA"}, MissingRule::kReference, {{0}, {1}, {2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const network::SequenceSet set = Set(c.rows);
    const HaplotypeTable table = FindHaplotypes(set, c.rule, Ungrouped(set.names));
    EXPECT_EQ(RowsOf(table), c.expected);
    for (std::size_t h = 0; h < table.haplotypes.size(); ++h) {
      for (const std::size_t r : table.haplotypes[h].rows) EXPECT_EQ(table.haplotypeOf[r], h);
      // Rows of one haplotype are at distance 0 (under the pairwise rule:
      // they differ nowhere both hold a base).
      for (const std::size_t a : table.haplotypes[h].rows) {
        for (const std::size_t b : table.haplotypes[h].rows)
          EXPECT_EQ(network::DirectDistance(set.rows, a, b, c.rule), 0U) << a << " " << b;
      }
      // Under the reference rule rows of different haplotypes are never at
      // distance 0; under the pairwise rule a row may fit several, and
      // joins one.
      for (std::size_t g = 0; g < table.haplotypes.size(); ++g) {
        if (g == h || c.rule == MissingRule::kPairwise) continue;
        for (const std::size_t a : table.haplotypes[h].rows) {
          for (const std::size_t b : table.haplotypes[g].rows) {
            const std::string ra = ComparedRow(set, a, c.rule);
            const std::string rb = ComparedRow(set, b, c.rule);
            bool share = c.rule == MissingRule::kReference;
            for (std::size_t k = 0; k < ra.size(); ++k) {
              share = share || (ra[k] != kNotCompared && rb[k] != kNotCompared);
            }
            if (share) {
              EXPECT_NE(network::DirectDistance(set.rows, a, b, c.rule), 0U) << a << " " << b;
            }
          }
        }
      }
    }
  }
}

TEST(HaplotypesTest, ARowThatFitsSeveralJoinsTheLargestThenTheFirstWithANote) {
  struct Case {
    const char* title;
    std::vector<std::string> rows;
    std::vector<std::vector<std::string>> names;
    std::vector<Rows> expected;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"the most samples",
       {"ACGTACGT", "ACGTNCGT", "ACGTTCGT", "ACGTTCGT"},
       {{"a"}, {"b"}, {"c"}, {"d"}},
       {{0}, {1, 2, 3}},
       "under --missing pairwise, 1 sequence fits more than one haplotype (differing from none of "
       "their members where both hold a base); each joins the one with the most samples, then the "
       "one with the first row: `b` joined H2 of 2 that fit"},
      {"samples counted by names: merged rows weigh more",
       {"AC", "AG", "A-", "A-"},
       {{"a"}, {"b", "b2"}, {"x"}, {"y"}},
       {{0}, {1, 2, 3}},
       "under --missing pairwise, 2 sequences fit more than one haplotype (differing from none of "
       "their members where both hold a base); each joins the one with the most samples, then the "
       "one with the first row: `x` (with 1 alike) joined H2 of 2 that fit"},
      {"a tie: the first",
       {"AC", "AG", "AN"},
       {{"a"}, {"b"}, {"c"}},
       {{0, 2}, {1}},
       "`c` joined H1"},
      {"one fit: no note", {"AC", "AG", "NC"}, {{"a"}, {"b"}, {"c"}}, {{0, 2}, {1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const network::SequenceSet set = Set(c.rows, c.names);
    const HaplotypeTable table = FindHaplotypes(set, MissingRule::kPairwise, Ungrouped(set.names));
    EXPECT_EQ(RowsOf(table), c.expected);
    const std::string note = MultipleFitNote(table);
    if (c.note.empty()) {
      EXPECT_EQ(note, "");
    } else {
      EXPECT_NE(note.find(c.note), std::string::npos) << note;
    }
  }
  // The haplotype is written as the row it began with, without a missing
  // cell, and merged so.
  const network::SequenceSet set = Set({"ACGTNCGT", "ACGTTCGT", "ACGTACGT"}, {{"n"}, {"t"}, {"a"}});
  const HaplotypeTable table = FindHaplotypes(set, MissingRule::kPairwise, Ungrouped(set.names));
  ASSERT_EQ(RowsOf(table), (std::vector<Rows>{{0, 1}, {2}}));
  EXPECT_EQ(table.haplotypes[0].row, 1U);
  EXPECT_EQ(table.haplotypes[0].representative, "t");
  const network::SequenceSet merged = MergedHaplotypes(set, table);
  EXPECT_EQ(merged.rows, (std::vector<std::string>{"ACGTTCGT", "ACGTACGT"}));
  EXPECT_EQ(merged.names, (std::vector<std::vector<std::string>>{{"n", "t"}, {"a"}}));
}

TEST(HaplotypesTest, MembersFrequenciesAndCountsPerGroup) {
  // Row 1 was merged from a and b; rows 1 and 3 are one haplotype.
  const network::SequenceSet set =
      Set({"ACGT", "ACGA", "AC-T"}, {{"a", "b"}, {"c"}, {"d", "e", "f"}});
  const TraitTable traits =
      ReadTraitsTable("name\tsite\na\tLake\nb\tRiver\nc\tLake\nd\tLake\ne\tRiver\n", "t.tsv", "");
  const HaplotypeTable table =
      FindHaplotypes(set, MissingRule::kReference, AssignGroups(traits, set.names));
  EXPECT_EQ(table.groups, (std::vector<std::string>{"Lake", "River", "unassigned"}));
  ASSERT_EQ(table.haplotypes.size(), 2U);
  const Haplotype& first = table.haplotypes[0];
  EXPECT_EQ(first.representative, "a");
  EXPECT_EQ(first.members, (std::vector<std::string>{"a", "b", "d", "e", "f"}));
  EXPECT_EQ(first.frequency, 5U);
  EXPECT_EQ(first.counts, (GroupCounts{{0, 2}, {1, 2}, {2, 1}}));
  EXPECT_EQ(table.haplotypes[1].counts, (GroupCounts{{0, 1}}));

  std::ostringstream tsv;
  WriteHaplotypeTsv(table, tsv);
  EXPECT_EQ(tsv.str(),
            "haplotype\trepresentative\tfrequency\tmembers\tLake\tRiver\tunassigned\n"
            "1\ta\t5\ta,b,d,e,f\t2\t2\t1\n"
            "2\tc\t1\tc\t1\t0\t0\n");
  std::ostringstream fasta;
  WriteHaplotypeFasta(set, table, fasta);
  EXPECT_EQ(fasta.str(),
            ">H1 count=5 representative=a\nACGT\n>H2 count=1 representative=c\nACGA\n");
}

TEST(HaplotypesTest, GroupCountsOfATraitsBlockAddUp) {
  // A taxon standing for several samples: its counts make the frequency.
  const network::SequenceSet set = Set({"AC", "AG", "AC"}, {{"x"}, {"y"}, {"z"}});
  TraitTable traits;
  traits.file = "in.nex";
  traits.groups = {"P", "Q"};
  traits.entries = {{"x", {{0, 3}, {1, 1}}, 1}, {"y", {{1, 2}}, 2}, {"z", {{0, 1}}, 3}};
  const HaplotypeTable table =
      FindHaplotypes(set, MissingRule::kReference, AssignGroups(traits, set.names));
  ASSERT_EQ(table.haplotypes.size(), 2U);
  EXPECT_EQ(table.haplotypes[0].frequency, 5U);
  EXPECT_EQ(table.haplotypes[0].counts, (GroupCounts{{0, 4}, {1, 1}})) << "x and z added up";
  EXPECT_EQ(table.haplotypes[1].frequency, 2U);
}

TEST(HaplotypesTest, NamesAreEscapedInTheTableAndCleanInFasta) {
  const network::SequenceSet set = Set({"AC", "AG"}, {{"a\tb"}, {"c\\d\ne"}});
  const HaplotypeTable table = FindHaplotypes(set, MissingRule::kReference, Ungrouped(set.names));
  std::ostringstream tsv;
  WriteHaplotypeTsv(table, tsv);
  EXPECT_EQ(tsv.str(),
            "haplotype\trepresentative\tfrequency\tmembers\n"
            "1\ta\\tb\t1\ta\\tb\n2\tc\\\\d\\ne\t1\tc\\\\d\\ne\n");
  std::ostringstream fasta;
  WriteHaplotypeFasta(set, table, fasta);
  EXPECT_EQ(fasta.str(),
            ">H1 count=1 representative=a b\nAC\n>H2 count=1 representative=c\\d e\nAG\n");
}

}  // namespace
}  // namespace vek::groups
