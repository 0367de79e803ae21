// Runs the real vek stats for its tests, mismatch distribution and AMOVA on
// lakes.fasta: the TSV table against the JSON, the AMOVA's sums of squares
// worked by hand, the same seed giving the same figures on any thread
// count, the mismatch table and plot, the three-level AMOVA, and misuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::statistics {
namespace {

namespace fs = std::filesystem;
using vek::test::ProcessResult;

/// lakes.fasta and lakes.tsv (see groups_end_to_end_test.cpp): under the
/// reference rule s1 s2 s7 s8 are one haplotype L, s3, s4 = s5, s6 the
/// others; Lake = {s1, s2, s7}, River = {s3, s4}, Sea = {s5, s6}, s8
/// unassigned. Distances L-s3 1, L-s4 2, L-s6 3, s3-s4 1, s3-s6 2, s4-s6 1.
class StatisticsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path fixtures = fs::path(vek::test::SourceDir()) / "tests" / "groups";
    for (const char* name : {"lakes.fasta", "lakes.tsv"}) {
      fs::copy(fixtures / name, fs::path(dir_.path()) / name);
    }
    dir_.Write("waters.tsv",
               "sample\tsite\twater\ns1\tLake\tfresh\ns2\tLake\tfresh\ns3\tRiver\tfresh\n"
               "s4\tRiver\tfresh\ns5\tSea\tsalt\ns6\tSea\tsalt\ns7\tLake\tfresh\n");
  }
  ProcessResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"stats", "lakes.fasta", "-q"});
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }

  vek::test::ScratchDir dir_;
};

std::vector<std::vector<std::string>> Table(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    rows.push_back(fields);
  }
  return rows;
}

TEST_F(StatisticsRunTest, TheTableHoldsTheJsonFigures) {
  const std::vector<std::string> common{"--traits", "lakes.tsv",      "--replicates",
                                        "200",      "--permutations", "200"};
  std::vector<std::string> tsvArguments = common;
  tsvArguments.insert(tsvArguments.end(), {"--format", "tsv"});
  std::vector<std::string> jsonArguments = common;
  jsonArguments.insert(jsonArguments.end(), {"--format", "json"});
  const ProcessResult tsv = Run(tsvArguments);
  const ProcessResult json = Run(jsonArguments);
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto table = Table(tsv.out);
  const nlohmann::json figures = nlohmann::json::parse(json.out);
  ASSERT_EQ(table.size(), 6U);  // header, all, Lake, River, Sea, unassigned
  const std::vector<std::string>& header = table[0];
  EXPECT_EQ(header[0], "group");
  EXPECT_GT(header.size(), 25U);
  const std::vector<std::string> groups{"all", "Lake", "River", "Sea", "unassigned"};
  for (std::size_t r = 1; r < table.size(); ++r) {
    SCOPED_TRACE(groups[r - 1]);
    ASSERT_EQ(table[r].size(), header.size());
    EXPECT_EQ(table[r][0], groups[r - 1]);
    const nlohmann::json& set = r == 1 ? figures["all"] : figures["groups"][r - 2];
    for (std::size_t c = 1; c < header.size(); ++c) {
      SCOPED_TRACE(header[c]);
      ASSERT_TRUE(set.contains(header[c]));
      if (table[r][c] == "NA") {
        EXPECT_TRUE(set[header[c]].is_null());
      } else {
        EXPECT_EQ(std::stod(table[r][c]), set[header[c]].get<double>());
      }
    }
  }
  // Each name once in each set: the diversity figures are not written again.
  std::size_t named = 0;
  for (std::size_t at = json.out.find("\"sequences\": "); at != std::string::npos;
       at = json.out.find("\"sequences\": ", at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, 5U);
  const nlohmann::json& all = figures["all"];
  EXPECT_EQ(all["mismatch_observed"], nlohmann::json::parse("[7, 8, 9, 4]"));
  EXPECT_DOUBLE_EQ(all["mismatch_mean"].get<double>(), 38.0 / 28.0);
  EXPECT_EQ(all["sites"], 10);
  // Fs of all: 8 samples, 4 haplotypes, theta = k = 38/28; D's p-values.
  EXPECT_LT(all["fu_fs"].get<double>(), 0.0);
  EXPECT_GT(all["tajima_d_p_beta"].get<double>(), 0.0);
  EXPECT_LE(all["tajima_d_p_beta"].get<double>(), 1.0);
  EXPECT_TRUE(figures["groups"][0]["tajima_d"].is_null());  // Lake: S = 0
  // The AMOVA over Lake, River and Sea (s8 has no group): 30 differences
  // over 7 samples, 0 + 1/2 + 1/2 within; n = 16/7.
  const nlohmann::json& amova = figures["amova"];
  ASSERT_FALSE(amova.is_null());
  EXPECT_NEAR(amova["sources"][0]["ssd"].get<double>(), 30.0 / 7.0 - 1.0, 1e-12);
  EXPECT_NEAR(amova["sources"][1]["ssd"].get<double>(), 1.0, 1e-12);
  EXPECT_NEAR(amova["sources"][2]["ssd"].get<double>(), 30.0 / 7.0, 1e-12);
  EXPECT_NEAR(amova["sources"][0]["component"].get<double>(), 19.5 / 32.0, 1e-12);
  EXPECT_NEAR(amova["sources"][1]["component"].get<double>(), 0.25, 1e-12);
  EXPECT_NEAR(amova["phi_st"].get<double>(), (19.5 / 32.0) / (19.5 / 32.0 + 0.25), 1e-12);
  EXPECT_GT(amova["phi_st_p"].get<double>(), 0.0);
  ASSERT_EQ(figures["pairwise_phi_st"].size(), 3U);
  EXPECT_EQ(figures["pairwise_phi_st"][0]["a"], "Lake");
  EXPECT_EQ(figures["pairwise_phi_st"][0]["b"], "River");
}

TEST_F(StatisticsRunTest, TheSeedNotTheThreadsDecides) {
  const auto run = [&](const char* threads, const char* seed) {
    const ProcessResult r = Run({"--traits", "lakes.tsv", "--format", "json", "--replicates", "300",
                                 "--threads", threads, "--seed", seed});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  };
  const std::string one = run("1", "5");
  EXPECT_EQ(run("4", "5"), one);
  const std::string other = run("4", "6");
  EXPECT_NE(other, one);
  EXPECT_EQ(nlohmann::json::parse(other)["simulations"]["seed"], 6);
  // The default seed is written down.
  const ProcessResult text = Run({"--replicates", "10"});
  EXPECT_NE(text.out.find("10 replicates, seed 20260101"), std::string::npos) << text.out;
}

TEST_F(StatisticsRunTest, MismatchTableAndPlot) {
  const ProcessResult run = Run({"--traits", "lakes.tsv", "--format", "svg", "-o", "plot.svg",
                                 "--mismatch", "mismatch.tsv", "--replicates", "20"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string svg = dir_.Read("plot.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0U);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  std::size_t panels = 0;
  for (std::size_t at = svg.find("pairwise differences"); at != std::string::npos;
       at = svg.find("pairwise differences", at + 1)) {
    ++panels;
  }
  EXPECT_EQ(panels, 4U);  // all, Lake, River, Sea; unassigned has no pair
  EXPECT_NE(svg.find("no pair of samples"), std::string::npos);
  const auto table = Table(dir_.Read("mismatch.tsv"));
  ASSERT_GE(table.size(), 5U);
  EXPECT_EQ(table[0], (std::vector<std::string>{"group", "differences", "observed", "frequency",
                                                "expected"}));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table[1 + i][0], "all");
    EXPECT_EQ(table[1 + i][1], std::to_string(i));
    EXPECT_EQ(table[1 + i][2], std::to_string(std::vector<int>{7, 8, 9, 4}[i]));
  }
}

#ifdef VEK_HAS_CAIRO
TEST_F(StatisticsRunTest, PngAndPdfPlots) {
  struct Case {
    const char* format;
    std::string begins;
    std::string ends;
  };
  for (const Case& c : {Case{"png", "\x89PNG\r\n", std::string("IEND\xae\x42\x60\x82", 8)},
                        Case{"pdf", "%PDF-", "%%EOF\n"}}) {
    SCOPED_TRACE(c.format);
    const std::string file = std::string("plot.") + c.format;
    const ProcessResult run =
        Run({"--traits", "lakes.tsv", "--format", c.format, "-o", file, "--replicates", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = dir_.Read(file);
    EXPECT_EQ(bytes.rfind(c.begins, 0), 0U);
    ASSERT_GE(bytes.size(), c.ends.size());
    EXPECT_EQ(bytes.substr(bytes.size() - c.ends.size()), c.ends);
    // A device that takes nothing: the one failed write, reported.
    const ProcessResult full = Run({"--format", c.format, "-o", "/dev/full", "--replicates", "5"});
    EXPECT_EQ(full.exitCode, 1);
    // (A sanitizer build reports the font library's suppressed leaks after it.)
    const std::string message = "vek stats: cannot write `/dev/full`: No space left on device\n";
    EXPECT_EQ(full.err.substr(0, message.size()), message);
  }
}
#endif

TEST_F(StatisticsRunTest, ThreeLevels) {
  const ProcessResult run = Run({"--traits", "waters.tsv", "--trait", "site", "--region", "water",
                                 "--format", "json", "--permutations", "50"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json figures = nlohmann::json::parse(run.out);
  EXPECT_EQ(figures["regions"], nlohmann::json::parse(R"(["fresh", "salt"])"));
  const nlohmann::json& amova = figures["region_amova"];
  ASSERT_EQ(amova["sources"].size(), 4U);
  // fresh = {L L L s3 s4}: 10 differences over 5; salt = {s5 s6}: 1 over 2.
  EXPECT_NEAR(amova["sources"][0]["ssd"].get<double>(), 30.0 / 7.0 - 2.5, 1e-12);
  EXPECT_NEAR(amova["sources"][1]["ssd"].get<double>(), 1.5, 1e-12);
  EXPECT_NEAR(amova["sources"][2]["ssd"].get<double>(), 1.0, 1e-12);
  for (const char* phi : {"phi_st", "phi_sc", "phi_ct", "phi_st_p", "phi_sc_p", "phi_ct_p"}) {
    EXPECT_TRUE(amova[phi].is_number()) << phi;
  }
  // The groups are the same as without regions.
  EXPECT_EQ(figures["amova"]["phi_st"].get<double>(),
            nlohmann::json::parse(Run({"--traits", "waters.tsv", "--trait", "site", "--format",
                                       "json", "--permutations", "50"})
                                      .out)["amova"]["phi_st"]
                .get<double>());
}

TEST_F(StatisticsRunTest, TooManySamplesToSimulate) {
  // A TRAITS block may count any number of samples: a set beyond what the
  // simulations take has no Fs and no simulated p-values, with a note; the
  // counts stay whole numbers.
  const fs::path fixtures = fs::path(vek::test::SourceDir()) / "tests" / "groups";
  std::string nexus = vek::test::ReadFileOrEmpty((fixtures / "lakes.nex").string());
  const std::size_t at = nexus.find("h1 3,0,0");
  ASSERT_NE(at, std::string::npos);
  nexus.replace(at, 8, "h1 300000,0,0");
  dir_.Write("many.nex", nexus);
  const ProcessResult run = vek::test::RunProcess(
      vek::test::ProgramPath("vek"),
      {"stats", "many.nex", "--format", "tsv", "--permutations", "5"}, dir_.path(), "");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("vek stats: `Lake` has 300000 samples, more than the 200000 Fs and the "
                         "simulations take: they have no value\n"),
            std::string::npos)
      << run.err;
  const auto table = Table(run.out);
  ASSERT_EQ(table.size(), 5U);
  const auto column = [&](const std::string& name) {
    for (std::size_t c = 0; c < table[0].size(); ++c) {
      if (table[0][c] == name) return c;
    }
    return table[0].size();
  };
  EXPECT_EQ(table[2][column("sequences")], "300000");
  EXPECT_EQ(table[2][column("fu_fs")], "NA");
  EXPECT_EQ(table[2][column("tajima_d_p_simulated")], "NA");
  EXPECT_EQ(table[3][column("fu_fs")], "0");  // River: 2 samples, 2 haplotypes, k = 1
}

TEST_F(StatisticsRunTest, Misuse) {
  struct Case {
    const char* title;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a group in two regions",
       {"--traits", "lakes.tsv", "--region", "year"},
       1,
       "vek stats: lakes.tsv: population `Lake` has samples in the regions `2001` and `2002`\n"},
      {"regions without a table", {"--region", "water"}, 2, "vek: --region requires --traits\n"},
      {"both tables to standard output",
       {"--mismatch", "-"},
       2,
       "vek stats: --mismatch - and the figures cannot both go to standard output\n"},
      {"an unknown theta", {"--theta", "w"}, 2, "vek: --theta: `w` is none of pi, segregating\n"},
      {"a region column that is not there",
       {"--traits", "lakes.tsv", "--region", "lake"},
       1,
       "vek stats: lakes.tsv:1: no column `lake`; the group columns are `site`, `year`\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const ProcessResult run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vek::statistics
