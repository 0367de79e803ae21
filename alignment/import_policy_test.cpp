#include "alignment/import_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::alignment {
namespace {

using Names = std::vector<std::vector<std::string>>;

Alignment Make(const std::vector<std::pair<std::string, std::string>>& rows) {
  Alignment alignment;
  long line = 1;
  for (const auto& [name, residues] : rows) alignment.sequences.push_back({name, residues, line++});
  return alignment;
}

/// Runs the import, expecting an AlignmentError, and returns it.
AlignmentError ErrorOf(const Alignment& alignment, const ImportOptions& options) {
  try {
    ImportAlignment(alignment, options);
  } catch (const AlignmentError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return AlignmentError("");
}

bool Mentions(const std::vector<std::string>& notes, const std::string& part) {
  for (const std::string& note : notes) {
    if (note.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ImportPolicyTest, PlainAlignmentPassesUnchanged) {
  ImportResult result = ImportAlignment(Make({{"a", "ACGT"}, {"b", "ACGA"}, {"c", "TCG-"}}), {});
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGT", "ACGA", "TCG-"}));
  EXPECT_EQ(result.names, (Names{{"a"}, {"b"}, {"c"}}));
  EXPECT_EQ(result.sites, (std::vector<long>{1, 2, 3, 4}));
  EXPECT_FALSE(result.sitesChanged);
  EXPECT_TRUE(result.notes.empty());
}

TEST(ImportPolicyTest, ReferenceGapsAndAmbiguitiesAreDroppedWithTheirPositions) {
  Alignment alignment = Make({{"ref", "A-CNG?TRA"}, {"b", "AACCGGTTT"}, {"c", "ATCAGCTAC"}});
  ImportResult result = ImportAlignment(alignment, {});
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGTA", "ACGTT", "ACGTC"}));
  EXPECT_EQ(result.sites, (std::vector<long>{1, 3, 5, 7, 9}));
  EXPECT_TRUE(result.sitesChanged);
  EXPECT_TRUE(Mentions(result.notes, "dropped 4 columns")) << result.notes.front();
  EXPECT_TRUE(Mentions(result.notes, "(2, 4, 6, 8)")) << result.notes.front();
}

TEST(ImportPolicyTest, ReferenceGapsKeptAreWrittenAsN) {
  ImportOptions options;
  options.referenceGaps = ReferenceGaps::kKeep;
  ImportResult result =
      ImportAlignment(Make({{"ref", "A-CR"}, {"b", "AACA"}, {"c", "A-GG"}}), options);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ANCN", "AACA", "A-GG"}));
  EXPECT_FALSE(result.sitesChanged);
  EXPECT_TRUE(Mentions(result.notes, "counts as a difference from every base"));
}

TEST(ImportPolicyTest, AmbiguityCodesOutsideTheReference) {
  Alignment alignment = Make({{"ref", "ACGTA"}, {"b", "RC?TT"}, {"c", "TCGYN"}});
  ImportResult mapped = ImportAlignment(alignment, {});
  EXPECT_EQ(mapped.rows, (std::vector<std::string>{"ACGTA", "NCNTT", "TCGNN"}));
  EXPECT_TRUE(Mentions(mapped.notes, "wrote 3 ambiguity codes and ?s outside the reference as N"));

  ImportOptions keep;
  keep.ambiguous = Ambiguous::kKeep;
  ImportResult kept = ImportAlignment(alignment, keep);
  // '?' is no letter the programs could compare: it is N either way.
  EXPECT_EQ(kept.rows, (std::vector<std::string>{"ACGTA", "RCNTT", "TCGYN"}));
  EXPECT_TRUE(Mentions(kept.notes, "kept 2 ambiguity codes"));
  EXPECT_TRUE(Mentions(kept.notes, "wrote 1 ambiguity code or ? outside the reference as N"));
}

TEST(ImportPolicyTest, ReferenceChosenByName) {
  Alignment alignment =
      Make({{"Tarsius syrichta", "ACGT"}, {"Homo sapiens", "ACGA"}, {"Pan paniscus", "TCGA"}});
  for (const char* name : {"Homo sapiens", "Homo_sapiens", "homo SAPIENS", "Homo"}) {
    ImportOptions options;
    options.reference = name;
    ImportResult result = ImportAlignment(alignment, options);
    EXPECT_EQ(result.names, (Names{{"Homo sapiens"}, {"Tarsius syrichta"}, {"Pan paniscus"}}))
        << name;
    EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGA", "ACGT", "TCGA"})) << name;
  }
}

TEST(ImportPolicyTest, UnknownOrAmbiguousReferenceIsRefused) {
  Alignment alignment = Make({{"Homo sapiens", "ACGT"}, {"Homo erectus", "ACGA"}, {"Pan", "TCGA"}});
  ImportOptions options;
  options.reference = "Gorilla";
  try {
    ImportAlignment(alignment, options);
    FAIL() << "no error";
  } catch (const ReferenceNotFound& error) {
    EXPECT_STREQ(error.what(),
                 "no sequence is named `Gorilla`; the names are `Homo sapiens`, `Homo erectus`, "
                 "`Pan`");
  }
  options.reference = "Homo";
  try {
    ImportAlignment(alignment, options);
    FAIL() << "no error";
  } catch (const ReferenceNotFound& error) {
    EXPECT_NE(std::string(error.what()).find("names 2 sequences"), std::string::npos);
  }
}

/// Past five groups, or five members of a group, the refusal counts the
/// rest: a large file's refusal stays a line to read.
TEST(ImportPolicyTest, ARefusalOfManyIdenticalNamesTheFirstAndCountsTheRest) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Seven pairs of twins, and one row with six copies.
  for (int g = 0; g < 7; ++g) {
    std::string row = "AAAAAAAA";
    row[static_cast<std::size_t>(g)] = 'C';
    rows.push_back({"t" + std::to_string(g) + "a", row});
    rows.push_back({"t" + std::to_string(g) + "b", row});
  }
  for (int c = 0; c < 6; ++c) rows.push_back({"g" + std::to_string(c), "GGGGGGGG"});
  const std::string message = ErrorOf(Make(rows), {}).what();
  EXPECT_NE(message.find("`t4a` (line 9), `t4b` (line 10), and 3 more groups;"), std::string::npos)
      << message;
  EXPECT_EQ(message.find("`t5a`"), std::string::npos) << message;
  // The group of six, had it come first, would name five and count one.
  rows.erase(rows.begin(), rows.begin() + 14);
  rows.insert(rows.begin(), {"r", "TTTTTTTT"});
  const std::string six = ErrorOf(Make(rows), {}).what();
  EXPECT_NE(six.find("`g4` (line 6), and 1 more of its group; the programs"), std::string::npos)
      << six;
}

TEST(ImportPolicyTest, IdenticalUnderTheProgramsRuleAreRefusedInGroups) {
  // b differs from a only by a gap and an N, which stand for the
  // reference's base; d matches c; e differs from a in its last column.
  Alignment alignment =
      Make({{"a", "ACGTA"}, {"b", "A-GNA"}, {"c", "TCGTA"}, {"d", "TCGTA"}, {"e", "ACGTT"}});
  AlignmentError error = ErrorOf(alignment, {});
  EXPECT_STREQ(error.what(),
               "identical sequences, where - and N stand for the reference's base: `a` (line 1), "
               "`b` (line 2); `c` (line 3), `d` (line 4); the programs stop at a distance of 0, "
               "--collapse merges each group into one sequence");
  EXPECT_EQ(error.sequence(), "b");
  EXPECT_EQ(error.line(), 2);

  ImportOptions collapse;
  collapse.identical = Identical::kMerge;
  ImportResult result = ImportAlignment(alignment, collapse);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGTA", "TCGTA", "ACGTT"}));
  EXPECT_EQ(result.names, (Names{{"a", "b"}, {"c", "d"}, {"e"}}));
  EXPECT_TRUE(Mentions(result.notes, "merged 2 identical sequences"));

  // Kept apart, every sequence has its own row as the import writes it.
  ImportOptions keep;
  keep.identical = Identical::kKeep;
  result = ImportAlignment(alignment, keep);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGTA", "A-GNA", "TCGTA", "TCGTA", "ACGTT"}));
  EXPECT_EQ(result.names, (Names{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}));
  EXPECT_FALSE(Mentions(result.notes, "merged"));
}

TEST(ImportPolicyTest, AnAmbiguityMappedToNCanMakeADuplicate) {
  // c's R becomes N, which stands for the reference's T.
  Alignment alignment = Make({{"a", "ACGT"}, {"b", "ACGA"}, {"c", "ACGR"}});
  EXPECT_NE(std::string(ErrorOf(alignment, {}).what()).find("`a` (line 1), `c` (line 3);"),
            std::string::npos);
  ImportOptions keep;
  keep.ambiguous = Ambiguous::kKeep;
  EXPECT_EQ(ImportAlignment(alignment, keep).rows.size(), 3U);
}

TEST(ImportPolicyTest, AnNInTheReferenceIsAnOrdinaryLetterWhenKept) {
  // With the reference's N kept, b's A there is a difference and c's gap is
  // not: b and c differ.
  ImportOptions options;
  options.referenceGaps = ReferenceGaps::kKeep;
  ImportResult result =
      ImportAlignment(Make({{"ref", "ANGT"}, {"b", "TAGT"}, {"c", "T-GT"}}), options);
  EXPECT_EQ(result.rows.size(), 3U);
}

TEST(ImportPolicyTest, VariableSitesOnly) {
  ImportOptions options;
  options.sites = Sites::kVariable;
  ImportResult result = ImportAlignment(
      Make({{"ref", "ACG-TAC"}, {"b", "ACGAT-T"}, {"c", "TCGA-NG"}, {"d", "ACCAT?C"}}), options);
  // Column 4 is dropped (gap in the reference); of the rest, 1, 3 and 7
  // differ somewhere; 2, 5, 6 differ nowhere (gaps, N and ? stand for the
  // reference's base).
  EXPECT_EQ(result.sites, (std::vector<long>{1, 3, 7}));
  EXPECT_EQ(result.rows, (std::vector<std::string>{"AGC", "AGT", "TGG", "ACC"}));
  EXPECT_TRUE(result.sitesChanged);
  EXPECT_TRUE(Mentions(result.notes, "kept the 3 of 6 columns"));
}

TEST(ImportPolicyTest, CompleteDeletionBeforeTheVariableSitesAndTheMerging) {
  // Column 1 (the reference's gap), 3 (N), 4 (R) and 6 (?) go; ref and b,
  // and c and d, differ only in columns dropped, so they merge; of the
  // columns left only 5 differs from the reference.
  const Alignment alignment =
      Make({{"ref", "-ACGTA"}, {"b", "AANGTA"}, {"c", "TACRCA"}, {"d", "AACGC?"}});
  ImportOptions options;
  options.missing = MissingColumns::kComplete;
  options.identical = Identical::kMerge;
  options.sites = Sites::kVariable;
  const ImportResult result = ImportAlignment(alignment, options);
  EXPECT_EQ(result.incompleteColumns, 4U);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"T", "C"}));
  EXPECT_EQ(result.names, (Names{{"ref", "b"}, {"c", "d"}}));
  EXPECT_EQ(result.sites, (std::vector<long>{5}));
  EXPECT_TRUE(Mentions(result.notes,
                       "complete deletion: kept 2 of 6 columns; dropped 4 columns "
                       "where some sequence has a gap, N, ? or an ambiguity code "
                       "(1, 3-4, 6)"));
  EXPECT_FALSE(Mentions(result.notes, "where the reference `ref` has a gap"))
      << "the reference's gap is one of the columns dropped, told once";
  // Nothing left is refused, naming the option.
  options.sites = Sites::kAll;
  const AlignmentError error = ErrorOf(Make({{"ref", "AC"}, {"b", "-N"}}), options);
  EXPECT_NE(std::string(error.what()).find("--missing complete"), std::string::npos);
  // A complete reference is not to blame: each column has its hole in
  // another sequence, and the one with the fewest bases is named.
  const AlignmentError holed =
      ErrorOf(Make({{"ref", "ACGT"}, {"b", "-CGT"}, {"c", "AN?T"}, {"d", "ACG-"}}), options);
  EXPECT_EQ(holed.line(), 3);
  EXPECT_EQ(holed.sequence(), "c");
  EXPECT_NE(std::string(holed.what()).find("holds a base in 2 of 4 columns, the fewest"),
            std::string::npos)
      << holed.what();
}

TEST(ImportPolicyTest, ColumnLimitBoundsTheComparison) {
  // b and c differ only in the last column, which the program does not use.
  Alignment alignment = Make({{"a", "AAAAA"}, {"b", "ACCCA"}, {"c", "ACCCT"}});
  ImportOptions options;
  options.maxColumns = 4;
  options.target = "VEK6WIN";
  AlignmentError error = ErrorOf(alignment, options);
  EXPECT_NE(std::string(error.what()).find("`b` (line 2), `c` (line 3)"), std::string::npos);
  EXPECT_EQ(std::string(error.what())
                .rfind("identical sequences within the first 4 columns, which VEK6WIN compares "
                       "(they differ beyond: `b`'s group at column 5), where",
                       0),
            0U)
      << error.what();
  options.identical = Identical::kMerge;
  ImportResult result = ImportAlignment(alignment, options);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"AAAAA", "ACCCA"}));
  EXPECT_TRUE(Mentions(result.notes, "VEK6WIN uses only the first 4"));
  // Without the limit they differ.
  options.maxColumns.reset();
  EXPECT_EQ(ImportAlignment(alignment, options).rows.size(), 3U);
}

TEST(ImportPolicyTest, UIsT) {
  // A file that mixes the letters is written with T only: b and c are one.
  Alignment mixed = Make({{"a", "ACGU"}, {"b", "ACUA"}, {"c", "ACTA"}});
  EXPECT_NE(std::string(ErrorOf(mixed, {}).what()).find("`b` (line 2), `c` (line 3)"),
            std::string::npos);
  ImportOptions merge;
  merge.identical = Identical::kMerge;
  ImportResult result = ImportAlignment(mixed, merge);
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGT", "ACTA"}));
  EXPECT_TRUE(Mentions(result.notes, "wrote 2 Us as T"));
  // An RNA file keeps its U.
  result = ImportAlignment(Make({{"a", "ACGU"}, {"b", "ACUA"}}), {});
  EXPECT_EQ(result.rows, (std::vector<std::string>{"ACGU", "ACUA"}));
  EXPECT_TRUE(result.notes.empty());
}

TEST(ImportPolicyTest, SequenceLimitAfterMerging) {
  Alignment alignment = Make({{"a", "AAA"}, {"b", "CAA"}, {"c", "GAA"}, {"d", "GAA"}});
  ImportOptions options;
  options.maxSequences = 2;
  options.target = "vek5";
  options.identical = Identical::kMerge;
  EXPECT_STREQ(ErrorOf(alignment, options).what(),
               "3 sequences after merging, but vek5 reads at most 2; choose fewer sequences");
  options.maxSequences = 3;
  EXPECT_EQ(ImportAlignment(alignment, options).rows.size(), 3U);
  options.maxSequences.reset();
  options.identical = Identical::kRefuse;
  alignment.sequences.pop_back();
  EXPECT_EQ(ImportAlignment(alignment, options).rows.size(), 3U);
}

TEST(ImportPolicyTest, AlignmentsTheProgramsCannotUse) {
  struct Case {
    Alignment alignment;
    const char* message;
  };
  const Case cases[] = {
      {Make({}), "the alignment holds no sequence"},
      {Make({{"a", ""}, {"b", ""}}), "the alignment has no sites"},
      {Make({{"a", "ACGT"}}), "only one sequence"},
      {Make({{"a", "ACGT"}, {"b", "ACG"}}), "`a` (line 1) has 4 sites, `b` (line 2) 3"},
      {Make({{"a", "ACGT"}, {"b", "ACXT"}}), "`X` at site 3"},
      {Make({{"a", "--NN"}, {"b", "ACGT"}}), "no column is left"},
      {Make({{"a", "ACGT"}, {"b", "AC-T"}, {"c", "NNNN"}}), "identical"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(std::string(ErrorOf(c.alignment, {}).what()).find(c.message), std::string::npos)
        << c.message;
  }
  ImportOptions collapse;
  collapse.identical = Identical::kMerge;
  EXPECT_NE(std::string(ErrorOf(Make({{"a", "ACGT"}, {"b", "AC-T"}}), collapse).what())
                .find("all sequences are identical to the reference"),
            std::string::npos);
}

TEST(ImportPolicyTest, PositionRanges) {
  EXPECT_EQ(PositionRanges({}), "");
  EXPECT_EQ(PositionRanges({7}), "7");
  EXPECT_EQ(PositionRanges({3, 4, 5, 9, 11, 12}), "3-5, 9, 11-12");
  EXPECT_EQ(PositionRanges({1, 3, 5, 7, 8}, 2), "1, 3, and 3 more");
}

}  // namespace
}  // namespace vek::alignment
