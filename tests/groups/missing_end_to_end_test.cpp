// Missing data through the real vek: the pairwise haplotypes (a sequence
// with an N between two that differ), complete deletion in every command
// that compares, and the note on the cells the reference fills.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::groups {
namespace {

using vek::test::ProcessResult;

// Runs the built vek as a separate process on small alignments that the tests write into a scratch
// directory, then checks its exit status, standard output and standard error. gtest makes a new
// fixture object for each test, so no test sees files left by another. The tests pass bare file
// names, which must match the names given to dir_.Write, because the process is given dir_.path().
// The expected figures follow by hand from the short sequences, so changing one letter of an input
// means working them out again.
class MissingRunTest : public ::testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }
  // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one. After a failed run the parse is skipped, since nlohmann's parse
  // throws on text that is not JSON, and the caller gets a null value.
  nlohmann::json Json(const std::vector<std::string>& arguments) {
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
  }

  vek::test::ScratchDir dir_;
};

// The rows differ in column 5 alone: A, N, T, T. Where both hold a base, b differs from neither a
// nor c, yet a and c differ, so having no difference is not transitive and b has to be given to
// one side. c and d are two samples against a's one, so b joins them in H2.
constexpr const char* kChain = ">a\nACGTACGT\n>b\nACGTNCGT\n>c\nACGTTCGT\n>d\nACGTTCGT\n";
constexpr const char* kChainNote =
    "under --missing pairwise, 1 sequence fits more than one haplotype (differing from none of "
    "their members where both hold a base); each joins the one with the most samples, then the one "
    "with the first row: `b` joined H2 of 2 that fit\n";

// Holds stats, haplotypes and network to one partition of the same file, {a} and {b, c, d}, so a
// command that grouped by a rule of its own would fail here.
TEST_F(MissingRunTest, ASequenceBetweenTwoThatDifferJoinsOneOfThemInEveryCommand) {
  dir_.Write("chain.fasta", kChain);
  // a and c differ where both hold a base: two haplotypes, S = 1, so Hd > 0.
  const ProcessResult stats =
      Run({"stats", "chain.fasta", "--missing", "pairwise", "--format", "json"});
  ASSERT_EQ(stats.exitCode, 0) << stats.err;
  EXPECT_EQ(stats.err, std::string("vek stats: ") + kChainNote);
  const auto all = nlohmann::json::parse(stats.out)["all"];
  EXPECT_EQ(all["haplotypes"], 2);
  EXPECT_EQ(all["segregating_sites"], 1);
  // Haplotype diversity is n/(n-1) times 1 minus the sum of squared frequencies: with n = 4 and
  // frequencies 1/4 and 3/4 that is 4/3 * 6/16 = 0.5. Had b joined a, two haplotypes of two would
  // give 2/3, so this figure also tells where b went.
  EXPECT_NEAR(all["haplotype_diversity"].get<double>(), 4.0 / 3.0 * (1 - 1.0 / 16 - 9.0 / 16),
              1e-12);

  // b is the first row among H2's members, but c represents it because b has the N. The members
  // keep the order of the input, and the FASTA below must carry c's sequence.
  const std::string table =
      "haplotype\trepresentative\tfrequency\tmembers\n1\ta\t1\ta\n2\tc\t3\tb,c,d\n";
  const ProcessResult haplotypes =
      Run({"haplotypes", "chain.fasta", "--missing", "pairwise", "-o", "h.fasta", "--table", "-"});
  ASSERT_EQ(haplotypes.exitCode, 0) << haplotypes.err;
  EXPECT_EQ(haplotypes.out, table);
  EXPECT_EQ(dir_.Read("h.fasta"),
            ">H1 count=1 representative=a\nACGTACGT\n>H2 count=3 representative=c\nACGTTCGT\n");
  // Searched for, not compared whole as for stats above, so other messages may stand beside the
  // note.
  EXPECT_NE(haplotypes.err.find(std::string("vek haplotypes: ") + kChainNote), std::string::npos)
      << haplotypes.err;
  const ProcessResult format =
      Run({"network", "chain.fasta", "--missing", "pairwise", "--format", "haplotypes", "-q"});
  ASSERT_EQ(format.exitCode, 0) << format.err;
  EXPECT_EQ(format.out, table);
  EXPECT_EQ(format.err, "") << "-q silences the note";

  // --collapse merges by the same rule, never by the default one.
  const auto collapsed =
      Json({"network", "chain.fasta", "--missing", "pairwise", "--collapse", "--format", "json"});
  EXPECT_EQ(collapsed["members"], nlohmann::json::parse(R"([["a"], ["b", "c", "d"]])"));
  EXPECT_EQ(collapsed["minimal_sum"], 1);
  EXPECT_EQ(collapsed["diversity"]["all"]["haplotypes"], 2);
  // Both rules end with two haplotypes here, so only the member lists can show which rule
  // --collapse followed.
  const auto byDefault = Json({"network", "chain.fasta", "--collapse", "--format", "json"});
  EXPECT_EQ(byDefault["members"], nlohmann::json::parse(R"([["a", "b"], ["c", "d"]])"))
      << "under the reference rule b's N is a's A";
  // A sequence file alike, its merge told once.
  dir_.Write("chain.chr", "ACGTACGT\r\nACGTNCGT\r\nACGTTCGT\r\nACGTTCGT\r\n");
  // These rows carry no names, so the sequences go by row number and b is `2`. Four rows become
  // two haplotypes, hence the 2 merged sequences in the message. Comparing the whole of standard
  // error fixes the order of the two messages and that neither is repeated.
  const ProcessResult chr =
      Run({"network", "chain.chr", "--missing", "pairwise", "--collapse", "--format", "json"});
  ASSERT_EQ(chr.exitCode, 0) << chr.err;
  EXPECT_EQ(nlohmann::json::parse(chr.out)["members"],
            nlohmann::json::parse(R"([["1"], ["2", "3", "4"]])"));
  EXPECT_EQ(chr.err,
            "vek network: chain.chr: under --missing pairwise, 1 sequence fits more than one "
            "haplotype (differing from none of their members where both hold a base); each joins "
            "the one with the most samples, then the one with the first row: `2` joined H2 of 2 "
            "that fit\n"
            "vek network: chain.chr: merged 2 sequences into the haplotypes of --missing pairwise "
            "(no two members differ where both hold a base); each haplotype is written as its "
            "first sequence without a missing cell, where it has one\n");
}

TEST_F(MissingRunTest, CompleteDeletionKeepsTheColumnsWhereEverySequenceHoldsABase) {
  struct Case {
    const char* title;
    const char* file;
    const char* text;
    // left + dropped must equal the length of the alignment, because the message about the columns
    // kept is checked against that sum.
    int left;
    int dropped;
    int minimalSum;
    int segregating;
    int haplotypes;
  };
  // mixed.fasta keeps columns 2, 4, 6, 7, 9 and 10: CGACTA, CGATTA, CGACAA, CGACTC, CGACTT. Four
  // rows are one step from the first, so the sum is 4; the last column holds A, C and T, so 3
  // varying columns make 5 haplotypes. rows.chr keeps columns 1, 2 and 4: ACT three times and TCA,
  // two differences apart, provided acgtA reads as upper case.
  const std::vector<Case> cases = {
      // Columns 1 (R), 3 (the reference's gap), 5 (N, ?) and 8 (-) go.
      {"gaps, N, ? and codes, the reference's own gap too", "mixed.fasta",
       ">ref\nAC-GTACGTA\n>b\nACTGNATGTA\n>c\nACTG?ACGAA\n>d\nRCTGTAC-TC\n>e\nACTGTACGTT\n", 6, 4,
       4, 3, 5},
      {"nothing missing: every column", "plain.fasta", ">r\nACGT\n>s\nACGA\n>t\nTCGA\n", 4, 0, 2, 2,
       3},
      {"a sequence file, an N in its reference and lower case", "rows.chr",
       "ACGTN\r\nacgtA\r\nAC-TA\r\nTCGAA\r\n", 3, 2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dir_.Write(c.file, c.text);
    const auto network =
        Json({"network", c.file, "--missing", "complete", "--format", "json", "-q"});
    EXPECT_EQ(network["distance_rule"], "complete");
    EXPECT_EQ(network["positions"], c.left);
    EXPECT_EQ(network["complete_deletion"]["columns_left"], c.left);
    EXPECT_EQ(network["complete_deletion"]["columns_dropped"], c.dropped);
    EXPECT_EQ(network["minimal_sum"], c.minimalSum);
    const auto stats = Json({"stats", c.file, "--missing", "complete", "--format", "json", "-q"});
    EXPECT_EQ(stats["complete_deletion"]["columns_dropped"], c.dropped);
    EXPECT_EQ(stats["all"]["sites"], c.left);
    EXPECT_EQ(stats["all"]["segregating_sites"], c.segregating);
    EXPECT_EQ(stats["all"]["haplotypes"], c.haplotypes);
    // This run goes without -q, because the line on standard error about the columns kept is
    // checked too.
    const ProcessResult text = Run({"network", c.file, "--missing", "complete"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Distances: complete deletion (" + std::to_string(c.left) +
                            " columns left, " + std::to_string(c.dropped) + " dropped"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.err.find("complete deletion: kept " + std::to_string(c.left) + " of " +
                            std::to_string(c.left + c.dropped) + " columns"),
              std::string::npos)
        << text.err;
  }
  // The inferring methods take the same columns.
  const auto mjn = Json({"network", "mixed.fasta", "--missing", "complete", "--method", "mjn",
                         "--format", "json", "-q"});
  // Json returns null after a failed run, and null counts as empty, so this also fails then.
  EXPECT_FALSE(mjn.empty());
  // Nothing left is refused, with no output.
  dir_.Write("holes.fasta", ">r\nACGT\n>s\nN-AC\n>t\nA?RN\n");
  // Each column has a hole in some row: N in the first, - and ? in the second, the code R in the
  // third and N in the fourth.
  for (const char* command : {"network", "stats", "haplotypes"}) {
    const ProcessResult refused = Run({command, "holes.fasta", "--missing", "complete"});
    EXPECT_EQ(refused.exitCode, 1) << command;
    EXPECT_NE(refused.err.find("no column is left to compare"), std::string::npos) << refused.err;
  }
}

TEST_F(MissingRunTest, ANoteWhenTheReferenceFillsMoreThanFivePerCentOfTheCells) {
  // 4 sequences of 10 columns: 40 cells.
  struct Case {
    const char* title;
    const char* text;
    std::vector<std::string> options;
    std::string note;  ///< empty: none
  };
  // `two` has a gap in s and an N in t: 2 of 40 cells, exactly 5 %, which must not set off the
  // note. `three` adds the Y in u: 3 of 40, 7.5 %. The 40 includes the reference's own row; over
  // the other 30 cells `two` would already be at 6.7 % and get a note.
  const char* const two = ">r\nACGTACGTAC\n>s\nACGT-CGTAC\n>t\nACNTACGTAA\n>u\nACGTACGTCC\n";
  const char* const three = ">r\nACGTACGTAC\n>s\nACGT-CGTAC\n>t\nACNTACGTAA\n>u\nACGTAYGTCC\n";
  const std::string note =
      "7.5 % of the cells compared (3 of 40) are gaps or N that stand for the reference's base; "
      "--missing complete (only the columns where every sequence holds a base) or --missing "
      "pairwise (each pair over the columns where both hold one) leaves them out instead";
  const std::vector<Case> cases = {
      {"5 % exactly: no note", two, {}, ""},
      {"7.5 %, an ambiguity code read as N among them", three, {}, note},
      {"-q silences it", three, {"-q"}, ""},
      {"not under pairwise", three, {"--missing", "pairwise"}, ""},
      {"not under complete", three, {"--missing", "complete"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    dir_.Write("in.fasta", c.text);
    for (const char* command : {"stats", "network", "haplotypes"}) {
      std::vector<std::string> arguments{command, "in.fasta"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const ProcessResult run = Run(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string prefix = std::string("vek ") + command + ": in.fasta: ";
      // Looks for the phrase instead of an empty standard error, because --missing complete
      // without -q writes its own message there.
      if (c.note.empty()) {
        EXPECT_EQ(run.err.find("of the cells compared"), std::string::npos) << run.err;
      } else {
        EXPECT_NE(run.err.find(prefix + c.note + "\n"), std::string::npos) << run.err;
      }
    }
  }
}

}  // namespace
}  // namespace vek::groups
