// Runs the real vek network with --method mjn and tcs: the inferred nodes in
// every format, the options they share with msn, msn's output untouched by
// the choice, and the refused combinations with their exit status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

using vek::test::ProcessResult;

// Runs the built program on small alignments and compares its exit status, standard output and
// standard error with results worked out by hand. The fixture writes the alignments into a scratch
// directory, and its run helper uses that same directory as the working directory, so the tests
// name files without paths. Most tests parse the JSON output or split the TSV into lines and check
// node numbers, links and mutations. These follow the row order of the alignments, so reordering
// rows there changes the expected values. The parameterized suite at the end reuses the fixture
// for argument lists that must be refused.
class MethodRunTest : public ::testing::Test {
 protected:
  // gtest calls this on a new fixture before each test, including every refusal case, so no test
  // depends on files another one wrote.
  void SetUp() override {
    // Three sequences two apart: median joining adds their consensus.
    dir_.Write("star.fasta", ">x\nCCAA\n>y\nCACA\n>z\nCAAC\n>y2\nCACA\n");
    // Three steps apart: statistical parsimony fills in two intermediates.
    dir_.Write("far.fasta", ">p\nAAAA\n>q\nCCCA\n");
    // The corners of a one-step square, the first three times over: both
    // ways round are drawn, a loop.
    dir_.Write("square.fasta",
               ">a\nAAAAAA\n>a2\nAAAAAA\n>a3\nAAAAAA\n>b\nAGAAAA\n>b2\nAGAAAA\n>c\nGAAAAA\n"
               ">d\nGGAAAA\n");
    // Three ways apart at six positions: 729 quasi-medians to try.
    dir_.Write("three.fasta", ">a\nAAAAAA\n>c\nCCCCCC\n>g\nGGGGGG\n");
  }
  // Output files given with -o also land in the scratch directory, where dir_ can look for them.
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }
  // Splits at newlines. The newline that ends the text adds no extra entry, while a blank line
  // inside it stays as "", which is how the gap between the TSV's node and link tables shows up in
  // expected values.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  vek::test::ScratchDir dir_;
};

// Column by column, CCAA, CACA and CAAC have the majority C, A, A, A, so the median is CAAA. Each
// of the three differs from it at one position, which gives three links of length 1 and a total of
// 3.
TEST_F(MethodRunTest, MedianJoiningJsonListsTheMedianWithItsSequence) {
  // The method is given in capitals and must come back as lower-case mjn, with epsilon 0 when the
  // option is left out.
  const ProcessResult run = Run({"network", "star.fasta", "--method", "MJN", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["method"], nlohmann::json::parse(R"({"name": "mjn", "epsilon": 0})"));
  ASSERT_EQ(json["nodes"].size(), 4U);
  // The identical y and y2 are one node, both named.
  EXPECT_EQ(json["nodes"][1]["members"], nlohmann::json::parse(R"(["y", "y2"])"));
  // Observed nodes come first, in order of first appearance, and the inferred one follows them.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(json["nodes"][k]["inferred"].get<bool>());
  const auto& median = json["nodes"][3];
  EXPECT_TRUE(median["inferred"].get<bool>());
  EXPECT_EQ(median["name"], "median 1");
  EXPECT_EQ(median["sequence"], "CAAA");
  EXPECT_TRUE(median["members"].empty());
  ASSERT_EQ(json["links"].size(), 3U);
  for (const auto& link : json["links"]) {
    // Links number nodes from 1, while the JSON array is indexed from 0, so 4 here is the median
    // at nodes[3].
    EXPECT_EQ(link["b"], 4);
    EXPECT_EQ(link["length"], 1);
  }
  EXPECT_EQ(json["total_length"], 3);
}

TEST_F(MethodRunTest, MedianJoiningPastItsLimitExitsOneNamingTheOption) {
  // Three states at six positions make 3^6 = 729 sequences. Three are the input rows, which leaves
  // 726 medians to add, so a limit of 700 must stop the run.
  const ProcessResult stopped = Run(
      {"network", "three.fasta", "--method", "mjn", "--median-limit", "700", "-o", "three.json"});
  // Status 1 marks a run that started and could not finish; refused arguments give 2, as the cases
  // at the end check.
  EXPECT_EQ(stopped.exitCode, 1) << stopped.err;
  EXPECT_EQ(stopped.out, "");
  EXPECT_NE(stopped.err.find("three.fasta"), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("more than 700 median vectors"), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.err.find("--median-limit"), std::string::npos) << stopped.err;
  // A stopped run must not leave an output file behind.
  EXPECT_FALSE(dir_.Exists("three.json"));
  // Raised, the same run finishes: the whole quasi-median network.
  const ProcessResult done =
      Run({"network", "three.fasta", "--method", "mjn", "--median-limit", "1000000"});
  ASSERT_EQ(done.exitCode, 0) << done.err;
  EXPECT_NE(done.out.find("Inferred nodes: 726 medians"), std::string::npos) << done.out;
}

TEST_F(MethodRunTest, StatisticalParsimonyInEveryFormat) {
  // The limit of 3 has to be given: p and q are three steps apart, and the limit worked out for
  // four columns is lower, as the JSON run below shows.
  const ProcessResult tsv = Run(
      {"network", "far.fasta", "--method", "tcs", "--connection-limit", "3", "--format", "tsv"});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  // The path is AAAA, CAAA, CCAA, CCCA. Mutations read from node a to node b of the row, so the
  // link from q (CCCA) to intermediate 2 (CCAA) is C3A, not A3C.
  EXPECT_EQ(
      Lines(tsv.out),
      (std::vector<std::string>{
          "node\tname\tinferred\tmembers\tsequence", "1\tp\t0\t1\tAAAA", "2\tq\t0\t1\tCCCA",
          "3\tintermediate 1\t1\t0\tCAAA", "4\tintermediate 2\t1\t0\tCCAA", "",
          "a\tb\tname_a\tname_b\tlength\tmutations", "1\t3\tp\tintermediate 1\t1\tA1C",
          "2\t4\tq\tintermediate 2\t1\tC3A", "3\t4\tintermediate 1\tintermediate 2\t1\tA2C"}));
  // Without --connection-limit the limit comes from the default probability of 0.95. It allows one
  // step here, so p and q stay unconnected and form two components.
  const ProcessResult json = Run({"network", "far.fasta", "--method", "tcs", "--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["method"]["name"], "tcs");
  EXPECT_EQ(parsed["method"]["probability"], 0.95);
  EXPECT_EQ(parsed["method"]["connection_limit"], 1) << "4 columns allow one step";
  EXPECT_EQ(parsed["components"], 2);
  // The remark about parts goes to standard error, so standard output remains parseable JSON.
  EXPECT_NE(json.err.find("2 parts"), std::string::npos) << json.err;
#ifdef VEK_HAS_GRAPHVIZ
  const ProcessResult dot = Run(
      {"network", "far.fasta", "--method", "tcs", "--connection-limit", "3", "--format", "dot"});
  ASSERT_EQ(dot.exitCode, 0) << dot.err;
  EXPECT_NE(dot.out.find("fillcolor=\"#222222\""), std::string::npos) << dot.out;
  EXPECT_NE(dot.out.find("pos=\""), std::string::npos);  // laid out
  const ProcessResult svg = Run({"network", "far.fasta", "--method", "tcs", "--connection-limit",
                                 "3", "--format", "svg", "-o", "far.svg"});
  ASSERT_EQ(svg.exitCode, 0) << svg.err;
  EXPECT_NE(svg.err.find("wrote far.svg (4 nodes, 2 inferred, 3 links)"), std::string::npos)
      << svg.err;
#endif
  const ProcessResult text =
      Run({"network", "far.fasta", "--method", "tcs", "--connection-limit", "3"});
  // The newline in the searched text pins the end of the line, so anything added after the count
  // would fail the test.
  EXPECT_NE(text.out.find("Inferred nodes: 2 intermediates\n"), std::string::npos) << text.out;
}

// The corners a, b, c and d have the one-step sides a-b, a-c, b-d and c-d. Four links on four
// nodes are one more than a tree needs, hence one loop, and resolving it must drop exactly one
// link.
TEST_F(MethodRunTest, StatisticalParsimonyDrawsLoopsAndResolvesThemOnRequest) {
  const ProcessResult drawn =
      Run({"network", "square.fasta", "--method", "tcs", "--format", "json"});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  const auto loops = nlohmann::json::parse(drawn.out);
  EXPECT_EQ(loops["links"].size(), 4U);
  EXPECT_EQ(loops["loops"], 1);
  EXPECT_EQ(loops["loops_resolved"], 0);
  EXPECT_NE(drawn.err.find("1 loop drawn (alternative connections of equal length; "
                           "--resolve-loops breaks them)"),
            std::string::npos)
      << drawn.err;
  const ProcessResult text = Run({"network", "square.fasta", "--method", "tcs"});
  EXPECT_NE(text.out.find("Loops (alternative connections of equal length drawn): 1\n"),
            std::string::npos)
      << text.out;
  // Resolved: d (GGAAAA) stays with b, which stands for more sequences than c.
  const ProcessResult resolved = Run(
      {"network", "square.fasta", "--method", "tcs", "--resolve-loops", "--format", "tsv", "-q"});
  ASSERT_EQ(resolved.exitCode, 0) << resolved.err;
  const auto lines = Lines(resolved.out);
  // Seven lines come before the links: the node header, four nodes, the blank line and the link
  // header. No node is inferred, since all four corners are in the input.
  const std::vector<std::string> links(lines.begin() + 7, lines.end());
  // The link c-d is the one that goes: b stands for two sequences and c for one.
  EXPECT_EQ(links, (std::vector<std::string>{"1\t2\ta\tb\t1\tA2G", "1\t3\ta\tc\t1\tA1G",
                                             "2\t4\tb\td\t1\tA1G"}));
  // The note is read from standard error, and this run is made without -q.
  const ProcessResult note =
      Run({"network", "square.fasta", "--method", "tcs", "--resolve-loops", "--format", "json"});
  EXPECT_EQ(nlohmann::json::parse(note.out)["loops_resolved"], 1);
  EXPECT_NE(note.err.find("1 loop resolved by frequency, then topology"), std::string::npos)
      << note.err;
}

// Here b occurs once and c three times, the reverse of the square file, so the link b-d goes and
// c-d stays. If merging the copies lost their counts, b and c would look equally common.
TEST_F(MethodRunTest, CollapsedRowsKeepTheirFrequencyWhenLoopsAreResolved) {
  // The square with c three times over: d stays with c, the commoner of its
  // two neighbours, whether or not c's copies are merged beforehand.
  dir_.Write("common_c.fasta",
             ">a\nAAAAAA\n>b\nAGAAAA\n>c\nGAAAAA\n>c2\nGAAAAA\n>c3\nGAAAAA\n>d\nGGAAAA\n");
  for (const bool collapse : {false, true}) {
    std::vector<std::string> arguments{"network",         "common_c.fasta", "--method", "tcs",
                                       "--resolve-loops", "--format",       "tsv",      "-q"};
    if (collapse) arguments.emplace_back("--collapse");
    const ProcessResult resolved = Run(arguments);
    ASSERT_EQ(resolved.exitCode, 0) << resolved.err;
    const auto lines = Lines(resolved.out);
    // Stops the test before the iterator arithmetic below, which needs at least three lines.
    ASSERT_GE(lines.size(), 3U) << resolved.out;
    // The links are the last table, and a tree on four nodes has three of them, so counting from
    // the end avoids relying on the length of the node table.
    const std::vector<std::string> links(lines.end() - 3, lines.end());
    EXPECT_EQ(links, (std::vector<std::string>{"1\t2\ta\tb\t1\tA2G", "1\t3\ta\tc\t1\tA1G",
                                               "3\t4\tc\td\t1\tA2G"}))
        << "collapse " << collapse;
  }
  // The haplotypes written as NEXUS read back with their counts in TRAITS.
  ASSERT_EQ(Run({"haplotypes", "common_c.fasta", "--format", "nexus", "-o", "common_c.nex", "-q"})
                .exitCode,
            0);
  // H1 to H4 stand for a, b, c and d in order of first appearance. The expected links match those
  // above, with H3 keeping H4 through its count of three against one for H2.
  const ProcessResult nexus = Run(
      {"network", "common_c.nex", "--method", "tcs", "--resolve-loops", "--format", "tsv", "-q"});
  ASSERT_EQ(nexus.exitCode, 0) << nexus.err;
  const auto lines = Lines(nexus.out);
  ASSERT_GE(lines.size(), 3U) << nexus.out;
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"1\t2\tH1\tH2\t1\tA2G", "1\t3\tH1\tH3\t1\tA1G",
                                      "3\t4\tH3\tH4\t1\tA2G"}))
      << nexus.out;
}

// Merging y and y2 beforehand must give the same member list as the run without --collapse in the
// first test, so no name is lost.
TEST_F(MethodRunTest, CollapseAndTheDefaultMethod) {
  const ProcessResult merged =
      Run({"network", "star.fasta", "--method", "mjn", "--collapse", "--format", "json"});
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  EXPECT_EQ(nlohmann::json::parse(merged.out)["nodes"][1]["members"],
            nlohmann::json::parse(R"(["y", "y2"])"));
  // msn is the default, and naming it changes nothing.
  for (const std::string format : {"text", "json", "tsv"}) {
    const ProcessResult plain = Run({"network", "star.fasta", "--format", format});
    const ProcessResult named =
        Run({"network", "star.fasta", "--format", format, "--method", "msn"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(named.out, plain.out) << format;
    // Standard error is compared too, so naming the default method may not add a note either.
    EXPECT_EQ(named.err, plain.err) << format;
  }
}

// One argument list the program must refuse. The arguments follow "network star.fasta", and the
// message is a fragment to be found in standard error, so it can be shorter than the full text.
struct MethodRefusal {
  std::string name;
  std::vector<std::string> arguments;
  std::string message;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const MethodRefusal& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam to a class that already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class MethodRefusedTest : public MethodRunTest,
                          public ::testing::WithParamInterface<MethodRefusal> {};

// Other tests run star.fasta successfully, so the refusal must come from the options. Standard
// output has to stay empty, so nothing is written before the arguments are rejected.
TEST_P(MethodRefusedTest, ExitsWithStatusTwo) {
  std::vector<std::string> arguments = {"network", "star.fasta"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const ProcessResult run = Run(arguments);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The cases cover values out of range or unreadable, and options combined with a method they do
// not apply to. "1.0" is refused as a probability, which must lie below 1, although steps may
// start at 1. LimitWithoutTcs names no method and so tests the option against the default, msn.
INSTANTIATE_TEST_SUITE_P(
    Usage, MethodRefusedTest,
    ::testing::Values(
        MethodRefusal{"UnknownMethod", {"--method", "nj"}, "--method"},
        MethodRefusal{"ProbabilityOne",
                      {"--method", "tcs", "--connection-limit", "1.0"},
                      "--connection-limit: `1.0` is neither a probability between 0 and 1 nor a "
                      "whole number of steps from 1"},
        MethodRefusal{"NoSteps",
                      {"--method", "tcs", "--connection-limit", "0"},
                      "--connection-limit: `0` is neither"},
        MethodRefusal{"Words",
                      {"--method", "tcs", "--connection-limit", "most"},
                      "--connection-limit: `most` is neither"},
        MethodRefusal{"NegativeEpsilon",
                      {"--method", "mjn", "--epsilon", "-1"},
                      "--epsilon: `-1` is not a whole number of differences"},
        MethodRefusal{"Newick", {"--method", "mjn", "--format", "newick"}, "apply to --method msn"},
        MethodRefusal{"Trees", {"--method", "tcs", "--trees", "2"}, "apply to --method msn"},
        MethodRefusal{"EpsilonWithoutMjn",
                      {"--method", "tcs", "--epsilon", "1"},
                      "--epsilon applies to --method mjn"},
        MethodRefusal{"MedianLimitWithoutMjn",
                      {"--method", "tcs", "--median-limit", "10"},
                      "--median-limit applies to --method mjn"},
        MethodRefusal{
            "NoMedianLimit", {"--method", "mjn", "--median-limit", "0"}, "--median-limit"},
        MethodRefusal{"LimitWithoutTcs",
                      {"--connection-limit", "5"},
                      "--connection-limit applies to --method tcs"},
        MethodRefusal{"ResolveLoopsWithoutTcs",
                      {"--method", "mjn", "--resolve-loops"},
                      "--resolve-loops applies to --method tcs"},
        MethodRefusal{
            "Pairwise", {"--method", "tcs", "--missing", "pairwise"}, "apply to --method msn"}),
    vek::test::CaseName());

}  // namespace
}  // namespace vek::network
