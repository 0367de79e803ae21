// Runs the real vek stats and vek haplotypes on a small alignment with its
// groups as a TSV table, a CSV table and a NEXUS TRAITS block: the figures
// against a direct computation of the fixture, the files as written, and
// bad input and usage with their exit status and message.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::groups {
namespace {

namespace fs = std::filesystem;
using vek::test::ProcessResult;

/// lakes.fasta: s1 s2 s7 and s8 (a gap where s1 has G) are one haplotype,
/// s4 and s5 another, s3 and s6 one each; lakes.tsv puts s1 s2 s7 in Lake,
/// s3 s4 in River, s5 s6 in Sea and leaves s8 out.
/// lakes.nex with its TRAITS block's DIMENSIONS and TRAITLABELS lines
/// replaced by `settings` after the MATRIX.
std::string LabelsLate(std::string text, const std::string& settings) {
  for (const std::string line : {"  Dimensions NTraits=3;\n", "  TraitLabels Lake River Sea;\n"}) {
    const std::size_t at = text.find(line);
    if (at == std::string::npos) return "";
    text.erase(at, line.size());
  }
  return text.insert(text.rfind("END;"), settings);
}

class GroupsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path fixtures = fs::path(vek::test::SourceDir()) / "tests" / "groups";
    for (const char* name : {"lakes.fasta", "lakes.tsv", "lakes.csv", "lakes.nex"}) {
      fs::copy(fixtures / name, fs::path(dir_.path()) / name);
    }
  }
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }

  vek::test::ScratchDir dir_;
};

TEST_F(GroupsRunTest, StatsAgainstADirectComputation) {
  // By hand over the 28 pairs of lakes.fasta: 38 differences; under the
  // pairwise rule s8's gap leaves one site out of its 7 pairs (273 sites
  // compared). Haplotype counts 4, 1, 2, 1.
  struct Case {
    const char* rule;
    double pi;
    double lbar;
  };
  for (const Case c :
       {Case{"reference", 38.0 / 280.0, 10.0}, Case{"pairwise", 38.0 / 273.0, 9.75}}) {
    SCOPED_TRACE(c.rule);
    const ProcessResult run = Run(
        {"stats", "lakes.fasta", "--traits", "lakes.tsv", "--format", "json", "--missing", c.rule});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "vek stats: lakes.tsv: groups from column `site` of 2 group columns (--trait "
              "chooses another)\n"
              "vek stats: lakes.tsv: 1 sample has no group and counts as `unassigned`: `s8`\n");
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["rule"], c.rule);
    const auto& all = json["all"];
    EXPECT_EQ(all["sequences"], 8);
    EXPECT_EQ(all["haplotypes"], 4);
    EXPECT_EQ(all["sites"], 10);
    EXPECT_EQ(all["segregating_sites"], 3);
    // sum p^2 = 22/64, sum p^3 = 74/512.
    EXPECT_NEAR(all["haplotype_diversity"].get<double>(), 8.0 / 7.0 * (1 - 22.0 / 64), 1e-12);
    EXPECT_NEAR(all["haplotype_diversity_variance"].get<double>(),
                2.0 / 56 * (12 * (74.0 / 512 - 22.0 * 22 / 4096) + 22.0 / 64 - 22.0 * 22 / 4096),
                1e-12);
    EXPECT_NEAR(all["mean_pairwise_differences"].get<double>(), 38.0 / 28.0, 1e-12);
    EXPECT_NEAR(all["nucleotide_diversity"].get<double>(), c.pi, 1e-12);
    EXPECT_NEAR(all["mean_compared_sites"].get<double>(), c.lbar, 1e-12);
    EXPECT_NEAR(all["tajima_d"].get<double>(), 0.7116857281369353, 1e-12);
    ASSERT_EQ(json["groups"].size(), 4U);
    const std::vector<std::pair<std::string, int>> groups = {
        {"Lake", 3}, {"River", 2}, {"Sea", 2}, {"unassigned", 1}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
      EXPECT_EQ(json["groups"][g]["group"], groups[g].first);
      EXPECT_EQ(json["groups"][g]["sequences"], groups[g].second);
    }
    EXPECT_EQ(json["groups"][0]["haplotype_diversity"], 0.0);
    EXPECT_EQ(json["groups"][1]["mean_pairwise_differences"], 1.0);
    EXPECT_TRUE(json["groups"][3]["haplotype_diversity"].is_null());
  }
}

TEST_F(GroupsRunTest, GroupsFromEachSource) {
  // The CSV (CR LF, a quoted name) lists s8 in River; the TRAITS block
  // stands h1 for 3 Lake samples and h3 for a River and a Sea sample.
  const ProcessResult csv =
      Run({"stats", "lakes.fasta", "--traits", "lakes.csv", "--format", "json", "--trait", "SITE"});
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  const auto fromCsv = nlohmann::json::parse(csv.out);
  ASSERT_EQ(fromCsv["groups"].size(), 3U);
  EXPECT_EQ(fromCsv["groups"][1]["sequences"], 3);
  const ProcessResult year =
      Run({"stats", "lakes.fasta", "--traits", "lakes.tsv", "--trait", "year", "--format", "json"});
  ASSERT_EQ(year.exitCode, 0) << year.err;
  const auto byYear = nlohmann::json::parse(year.out);
  ASSERT_EQ(byYear["groups"].size(), 3U);
  EXPECT_EQ(byYear["groups"][0]["group"], "2001");
  EXPECT_EQ(byYear["groups"][0]["sequences"], 4);

  const ProcessResult nexus = Run({"stats", "lakes.nex", "--format", "json"});
  ASSERT_EQ(nexus.exitCode, 0) << nexus.err;
  const auto fromBlock = nlohmann::json::parse(nexus.out);
  EXPECT_EQ(fromBlock["all"]["sequences"], 7);
  EXPECT_EQ(fromBlock["all"]["haplotypes"], 4);
  ASSERT_EQ(fromBlock["groups"].size(), 3U);
  EXPECT_EQ(fromBlock["groups"][0]["sequences"], 3);
  EXPECT_EQ(fromBlock["groups"][0]["haplotypes"], 1);
  EXPECT_EQ(fromBlock["groups"][1]["haplotypes"], 2);

  // The labels after the matrix, and no NTRAITS: the same groups and counts.
  dir_.Write("late.nex", LabelsLate(dir_.Read("lakes.nex"), "  TraitLabels Lake River Sea;\n"));
  for (const char* command : {"stats", "network"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments = {command, "lakes.nex", "--format", "json", "-o", "-"};
    if (std::string(command) == "stats") arguments.resize(4);
    const ProcessResult first = Run(arguments);
    arguments[1] = "late.nex";
    const ProcessResult after = Run(arguments);
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, first.out);
  }
}

TEST_F(GroupsRunTest, ASequenceFileWithItsNames) {
  // The programs' input: rows as they read them, names beside; c's '-'
  // stands for the reference's base, so a and c are one haplotype.
  dir_.Write("small.chr", "ACGTAC\r\nACGTTC\r\nAC-TAC\r\nTCGTAC\r\n");
  dir_.Write("small.names", "a\nb\nc\nd\n");
  dir_.Write("pops.tsv", "name\tpop\na\tX\nb\tX\nc\tY\nd\tY\n");
  const ProcessResult run = Run({"stats", "small.chr", "--traits", "pops.tsv", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["all"]["sequences"], 4);
  EXPECT_EQ(json["all"]["haplotypes"], 3);
  EXPECT_EQ(json["all"]["segregating_sites"], 2);
  // Distances a-b 1, a-c 0, a-d 1, b-c 1, b-d 2, c-d 1: 6 over 6 pairs.
  EXPECT_EQ(json["all"]["mean_pairwise_differences"], 1.0);
  EXPECT_EQ(json["groups"][1]["group"], "Y");
  EXPECT_EQ(json["groups"][1]["mean_pairwise_differences"], 1.0);
  const ProcessResult haplotypes = Run({"haplotypes", "small.chr", "--table", "-", "-o", "s.fa"});
  ASSERT_EQ(haplotypes.exitCode, 0) << haplotypes.err;
  EXPECT_EQ(
      haplotypes.out,
      "haplotype\trepresentative\tfrequency\tmembers\n1\ta\t2\ta,c\n2\tb\t1\tb\n3\td\t1\td\n");
  // Options for alignments do not apply to it.
  const ProcessResult reference = Run({"stats", "small.chr", "--reference", "b"});
  EXPECT_EQ(reference.exitCode, 2);
  EXPECT_EQ(reference.err,
            "vek stats: --reference, --reference-gaps, --ambiguous and --input-format apply to "
            "alignments; `small.chr` is a sequence file, read as the programs read it\n");
}

TEST_F(GroupsRunTest, HaplotypesAsFastaAndTable) {
  const ProcessResult run = Run(
      {"haplotypes", "lakes.fasta", "--traits", "lakes.csv", "-o", "h.fasta", "--table", "h.tsv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "vek haplotypes: wrote h.fasta (4 haplotypes of 8 samples)\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir_.Read("h.fasta"),
            ">H1 count=4 representative=s1\nACGTACGTAC\n"
            ">H2 count=1 representative=s3\nACGTACGTTC\n"
            ">H3 count=2 representative=s4\nACGAACGTTC\n"
            ">H4 count=1 representative=s6\nTCGAACGTTC\n");
  EXPECT_EQ(dir_.Read("h.tsv"),
            "haplotype\trepresentative\tfrequency\tmembers\tLake\tRiver\tSea\n"
            "1\ts1\t4\ts1,s2,s7,s8\t3\t1\t0\n"
            "2\ts3\t1\ts3\t0\t1\t0\n"
            "3\ts4\t2\ts4,s5\t0\t1\t1\n"
            "4\ts6\t1\ts6\t0\t0\t1\n");
  // The table alone to standard output, from the TRAITS block's counts.
  const ProcessResult block =
      Run({"haplotypes", "lakes.nex", "-o", "n.fasta", "--table", "-", "-q"});
  ASSERT_EQ(block.exitCode, 0) << block.err;
  EXPECT_EQ(block.err, "");
  EXPECT_EQ(block.out,
            "haplotype\trepresentative\tfrequency\tmembers\tLake\tRiver\tSea\n"
            "1\th1\t3\th1\t3\t0\t0\n2\th2\t1\th2\t0\t1\t0\n3\th3\t2\th3\t0\t1\t1\n"
            "4\th4\t1\th4\t0\t0\t1\n");
}

// A table usually covers more samples than one alignment: its names that no
// sequence has are counted in a note, and a group left without samples is
// left out.
TEST_F(GroupsRunTest, ATableNameWithoutASequenceIsANote) {
  dir_.Write("more.tsv", "name\tsite\ns1\tLake\nzz\tSea\nyy\tLake\n");
  const ProcessResult run =
      Run({"haplotypes", "lakes.fasta", "--traits", "more.tsv", "-o", "h.fa", "--table", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("more.tsv: 2 samples name no sequence here and are passed over: `zz`, "
                         "`yy`"),
            std::string::npos)
      << run.err;
  const std::string header = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(header, "haplotype\trepresentative\tfrequency\tmembers\tLake\tunassigned");
}

TEST_F(GroupsRunTest, BadInputAndUsage) {
  dir_.Write("twice.csv", "name,site\ns1,Lake\ns2,Lake\ns1,Sea\n");
  dir_.Write("taken.fasta", "old");
  dir_.Write("unequal.fasta", ">a\nACGT\n>b\nAC\n");
  dir_.Write("escape.tsv", "name\tsite\ns1\tLake\ns2\t\x1B]0;owned\x07\n");
  dir_.Write("late.nex", LabelsLate(dir_.Read("lakes.nex"),
                                    "  Dimensions NTraits=3;\n  TraitLabels Lake River;\n"));
  struct Case {
    const char* title;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a name listed twice",
       {"haplotypes", "lakes.fasta", "--traits", "twice.csv", "-o", "x.fa"},
       1,
       "vek haplotypes: twice.csv:4: name `s1`: listed twice, first on line 2\n"},
      {"no such column",
       {"stats", "lakes.fasta", "--traits", "lakes.tsv", "--trait", "place"},
       1,
       "vek stats: lakes.tsv:1: no column `place`; the group columns are `site`, `year`\n"},
      {"rows of unequal length",
       {"stats", "unequal.fasta"},
       1,
       "vek stats: unequal.fasta:3: sequence `b`: the sequences are not of one length"},
      {"fewer labels after the matrix than it has columns",
       {"haplotypes", "late.nex", "--table", "-", "-o", "x.fa"},
       1,
       "vek haplotypes: late.nex:22: 2 TRAITLABELS where NTRAITS is 3\n"},
      {"a control byte in a group's name",
       {"stats", "lakes.fasta", "--traits", "escape.tsv"},
       1,
       "vek stats: escape.tsv:3: the control byte 0x1B belongs in no traits table (only tab, CR "
       "and LF are read)\n"},
      {"no input",
       {"haplotypes", "none.fasta"},
       1,
       "vek haplotypes: none.fasta: cannot open: No such file or directory\n"},
      {"no traits file",
       {"stats", "lakes.fasta", "--traits", "none.tsv"},
       1,
       "vek stats: none.tsv: cannot open: No such file or directory\n"},
      {"--trait without --traits",
       {"stats", "lakes.fasta", "--trait", "site"},
       2,
       "vek: --trait requires --traits\n"},
      {"an unknown format",
       {"stats", "lakes.fasta", "--format", "xml"},
       2,
       "vek: --format: `xml` is none of text, json, tsv, svg"},
      {"an unknown rule",
       {"haplotypes", "lakes.fasta", "--missing", "any"},
       2,
       "vek: --missing: `any` is none of reference, pairwise, complete\n"},
      {"an existing output",
       {"haplotypes", "lakes.fasta", "-o", "taken.fasta"},
       2,
       "vek haplotypes: `taken.fasta` exists; --force replaces it\n"},
      {"the input as output",
       {"stats", "lakes.fasta", "-o", "lakes.fasta", "-f"},
       2,
       "vek stats: `lakes.fasta` is the input; it is never overwritten\n"},
      {"both to standard output",
       {"haplotypes", "lakes.fasta", "--table", "-"},
       2,
       "vek haplotypes: the FASTA and the table cannot both go to standard output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const ProcessResult run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(dir_.Read("taken.fasta"), "old");
  EXPECT_FALSE(dir_.Exists("x.fa"));
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{
                                "escape.tsv", "lakes.csv", "lakes.fasta", "lakes.nex", "lakes.tsv",
                                "late.nex", "taken.fasta", "twice.csv", "unequal.fasta"}));
}

}  // namespace
}  // namespace vek::groups
