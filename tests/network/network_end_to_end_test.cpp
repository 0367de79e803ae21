// Runs the real vek network: every output format read back, the results
// against the programs and a direct count, and bad inputs and usage with
// their exit status, message and no file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "network/distances/encoded_sequences.h"
#include "tests/network/newick_reader.h"
#include "tests/support/param_names.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

namespace fs = std::filesystem;
using vek::test::ProcessResult;
using vek::test::ScratchDir;

#ifdef VEK_HAS_GRAPHVIZ
constexpr bool kGraphvizBuilt = true;
#else
constexpr bool kGraphvizBuilt = false;
#endif

fs::path Fixtures() { return fs::path(vek::test::SourceDir()) / "tests" / "network"; }

ProcessResult Vek(const std::vector<std::string>& arguments, const std::string& directory = ".") {
  return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, directory, "");
}

/// A fresh directory holding copies of the fixtures.
class NetworkRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(Fixtures())) {
      if (entry.is_regular_file() && entry.path().extension() != ".cpp" &&
          entry.path().extension() != ".h") {
        fs::copy(entry.path(), fs::path(dir_.path()) / entry.path().filename());
      }
    }
  }
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return Vek(arguments, dir_.path());
  }
  std::vector<std::string> Entries() const { return dir_.Entries(); }

  ScratchDir dir_;
};

// Progress goes to standard error when it is a terminal, never elsewhere and
// never with --quiet. VEK_PROGRESS_DELAY=0 draws each step at its start.
TEST_F(NetworkRunTest, ProgressOnATerminalOnly) {
  const std::string primates = vek::test::SourceDir() + "/examples/primates12.chr";
  ASSERT_EQ(::setenv("VEK_PROGRESS_DELAY", "0", 1), 0);
  struct Case {
    const char* name;
    bool terminal;
    std::vector<std::string> arguments;
    bool shown;
  };
  const std::vector<Case> cases{
      {"on a terminal", true, {"network", primates, "-o", "out.txt"}, true},
      {"on a terminal, quiet", true, {"network", primates, "-o", "out.txt", "-f", "-q"}, false},
      {"on a pipe", false, {"network", primates, "-o", "out.txt", "-f"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vek::test::ProcessOptions options;
    options.directory = dir_.path();
    options.pseudoTerminal = c.terminal;
    options.errorOnTerminal = c.terminal;
    vek::test::ChildProcess child(vek::test::ProgramPath("vek"), c.arguments, options);
    const ProcessResult result = child.Finish();
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::string seen = result.out + result.err;
    for (const char* step : {"\rdistances ", "\rlinks ", "\rcounting "}) {
      EXPECT_EQ(seen.find(step) != std::string::npos, c.shown) << step << " in " << seen;
    }
    EXPECT_EQ(seen.find("100.0 %"), std::string::npos) << seen;
  }
  ASSERT_EQ(::unsetenv("VEK_PROGRESS_DELAY"), 0);
}

TEST_F(NetworkRunTest, PrimatesAsTheProgramsSeeThem) {
  const std::string primates = vek::test::SourceDir() + "/examples/primates12.chr";
  const ProcessResult text = Run({"network", primates});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Minimal distance sum: 1626\n"), std::string::npos);
  EXPECT_NE(text.out.find("Minimal trees: 1\n"), std::string::npos);
  EXPECT_NE(text.out.find("   1  Homo_sapiens\n"), std::string::npos)
      << "names from primates12.names";
  EXPECT_EQ(text.err, "");
  // The programs on the same file: the same sum and count.
  const ProcessResult programs = vek::test::RunProcess(vek::test::ProgramPath("VEK6WIN"),
                                                       {primates, "p.out", "-o"}, dir_.path(), "");
  ASSERT_EQ(programs.exitCode, 0);
  const std::string results = dir_.Read("p.out");
  EXPECT_NE(results.find("Minimal distance sum = 1626"), std::string::npos);
  EXPECT_NE(results.find("Tree #   1 of   1."), std::string::npos);
}

// An input without end is refused once it has given a quarter of the
// memory there is, with exit status 3 (the memory's) and the input named; a
// colour file or a traits table past its 16 MiB, with exit status 1.
TEST_F(NetworkRunTest, EndlessInputIsRefusedWithinItsBound) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "an address-space limit cannot hold under the address sanitizer";
#else
  dir_.Write("two.fasta", ">a\nACGT\n>b\nACGA\n");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const std::string memory =
      "/dev/zero: cannot read: larger than the 134217728 bytes that can be read (a quarter of "
      "the memory this process may use)\n";
  const std::string small =
      "/dev/zero: cannot read: larger than the 16 MiB that a colour, traits or names file may "
      "have\n";
  const std::vector<Case> cases = {
      {{"network", "/dev/zero"}, 3, "vek network: " + memory},
      {{"import", "/dev/zero"}, 3, "vek import: cannot read `/dev/zero`: larger than the"},
      {{"stats", "/dev/zero"}, 3, "vek stats: " + memory},
      {{"network", "two.fasta", "--colors", "/dev/zero"}, 1, "vek network: " + small},
      {{"stats", "two.fasta", "--traits", "/dev/zero"}, 1, "vek stats: " + small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
    vek::test::ProcessOptions options;
    options.directory = dir_.path();
    options.addressSpaceLimit = std::int64_t{512} << 20;
    const ProcessResult run =
        vek::test::RunProcess(vek::test::ProgramPath("vek"), c.arguments, options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // A FIFO whose writer never stops, as a colour file: read up to its bound.
  const std::string fifo = dir_.PathOf("colours.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string block(std::size_t{1} << 16, '#');
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::_exit(0);
  }
  const ProcessResult run = Run({"network", "two.fasta", "--colors", "colours.fifo"});
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err,
            "vek network: colours.fifo: cannot read: larger than the 16 MiB that a colour, "
            "traits or names file may have\n");
#endif
}

// vek import writes the names beside its output by the rule vek network
// looks for them by, for any output name; a name without the .chr
// extension is still read as a sequence file, since it begins no alignment.
TEST_F(NetworkRunTest, NamesSurviveImportForAnyOutputName) {
  dir_.Write("in.fasta", ">human\nACGTACGT\n>chimp\nACGTACGA\n>gorilla\nACGTTCGA\n");
  fs::create_directory(fs::path(dir_.path()) / "d");
  fs::create_directory(fs::path(dir_.path()) / "d.chr");
  struct Case {
    std::string output;
    std::string names;
  };
  const std::vector<Case> cases = {
      {"plain.chr", "plain.names"},
      {"d/.chr", "d/.chr.names"},
      {"x.CHR", "x.names"},
      {"a.b.chr", "a.b.names"},
      {"out", "out.names"},
      {"d.chr/out", "d.chr/out.names"},
      {"a.chr.txt", "a.chr.txt.names"},
      {"d/y.Chr", "d/y.names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const ProcessResult import = Run({"import", "in.fasta", "-o", c.output});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    EXPECT_EQ(dir_.Read(c.names), "human\nchimp\ngorilla\n");
    const ProcessResult run = Run({"network", c.output, "--format", "json", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["sequences"],
              (std::vector<std::string>{"human", "chimp", "gorilla"}));
  }
}

// A name's tab, non-ASCII letters and backslashes survive vek import's names
// file and come back whole in vek network, a byte order mark is passed over.
TEST_F(NetworkRunTest, NamesWithTabsAndLettersSurviveTheNamesFile) {
  dir_.Write("names.fasta",
             "\xEF\xBB\xBF>caf\xC3\xA9\tau lait\nACGTACGT\n>\xC3\x85ngstr\xC3\xB6m\nACGTACGA\n"
             ">back\\slash\\t\nACGTTCGA\n");
  const ProcessResult import = Run({"import", "names.fasta", "-o", "names.chr"});
  ASSERT_EQ(import.exitCode, 0) << import.err;
  EXPECT_EQ(dir_.Read("names.names"),
            "caf\xC3\xA9\\tau lait\n\xC3\x85ngstr\xC3\xB6m\nback\\\\slash\\\\t\n");
  const std::vector<std::string> names{"caf\xC3\xA9\tau lait", "\xC3\x85ngstr\xC3\xB6m",
                                       "back\\slash\\t"};
  for (const std::string input : {"names.chr", "names.fasta"}) {
    SCOPED_TRACE(input);
    const ProcessResult run = Run({"network", input, "--format", "json", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["sequences"], names);
  }
}

// --trees all says how much it is about to list; --trees N and --quiet do
// not; so does a count too large to write out.
TEST_F(NetworkRunTest, TreesAllStatesItsSize) {
  std::string equidistant;
  for (int s = 0; s < 13; ++s) {
    std::string row(13, 'A');
    row[static_cast<std::size_t>(s)] = 'C';
    equidistant += ">s" + std::to_string(s) + "\n" + row + "\n";
  }
  dir_.Write("equidistant.fasta", equidistant);
  const std::string ties =
      "vek network: --trees all lists 648 minimal trees of 7 links each, 4536 links in all; "
      "--trees N lists the first N\n";
  const ProcessResult all = Run({"network", "ties.fasta", "--format", "newick", "--trees", "ALL"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.err.find(ties), std::string::npos) << all.err;
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 648);
  for (const std::vector<std::string>& quiet : {std::vector<std::string>{"--trees", "648"},
                                                std::vector<std::string>{"--trees", "all", "-q"}}) {
    std::vector<std::string> arguments = {"network", "ties.fasta", "--format", "newick"};
    arguments.insert(arguments.end(), quiet.begin(), quiet.end());
    const ProcessResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("--trees all lists"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, all.out);
  }
  // 13^11 trees, told before the first is written (to a full device, which
  // ends the listing at once).
  const ProcessResult huge = Run(
      {"network", "equidistant.fasta", "--trees", "all", "--format", "newick", "-o", "/dev/full"});
  EXPECT_EQ(huge.exitCode, 1) << huge.err;
  EXPECT_TRUE(
      huge.err.starts_with("vek network: --trees all lists 1792160394037 minimal trees of "
                           "12 links each, about 10^13.3 links in all; --trees N lists "
                           "the first N\n"))
      << huge.err;
}

TEST_F(NetworkRunTest, JsonReadsBackAndTheDistancesAreDirectCounts) {
  for (const std::string missing : {"reference", "pairwise"}) {
    const ProcessResult run = Run({"network", "ties.fasta", "--format", "json", "--trees", "all",
                                   "--missing", missing, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["sequences"].size(), 8U);
    EXPECT_EQ(json["sequences"][0], "ref one");
    // The rows as the import writes them: '?' and R as N, columns kept.
    const std::vector<std::string> rows = {"ACGTACGTAC", "ACGTACGTAA", "ACGTACGTCC", "ACGTACGAAC",
                                           "ACGTAC-TAC", "ACGTACGTAN", "NCGTACGTCA", "ACGNACCTAC"};
    const MissingRule rule =
        missing == "pairwise" ? MissingRule::kPairwise : MissingRule::kReference;
    std::uint64_t sum = 0;
    for (const auto& link : json["links"]) {
      const auto a = link["a"].get<std::size_t>();
      const auto b = link["b"].get<std::size_t>();
      EXPECT_LT(a, b);
      EXPECT_EQ(link["distance"].get<std::uint32_t>(), DirectDistance(rows, a - 1, b - 1, rule))
          << a << "-" << b;
    }
    // Every listed tree: 7 edges of the links, summing to the minimal sum;
    // as many trees as counted.
    const auto count = std::stoull(json["tree_count"].get<std::string>());
    ASSERT_EQ(json["trees"].size(), count);
    for (const auto& tree : json["trees"]) {
      ASSERT_EQ(tree.size(), 7U);
      sum = 0;
      for (const auto& edge : tree) {
        const auto k = edge[0].get<std::size_t>();
        const auto j = edge[1].get<std::size_t>();
        EXPECT_GT(k, j);
        sum += DirectDistance(rows, k - 1, j - 1, rule);
      }
      EXPECT_EQ(sum, json["minimal_sum"].get<std::uint64_t>());
    }
  }
}

// Under --missing pairwise a pair without a position where both have a
// base has no distance: no link, a warning that names it; a sequence with no
// base at all is refused.
TEST_F(NetworkRunTest, PairsWithoutASharedBaseUnderPairwiseDeletion) {
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(fs::path(dir_.path()) / name, std::ios::binary) << text;
  };
  write("halves.fasta", ">ref\nACGTACGT\n>left\nACGT----\n>right\nNNNNACGA\n>other\nTCGTACGT\n");
  const ProcessResult run =
      Run({"network", "halves.fasta", "--missing", "pairwise", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("vek network: warning: 1 pair of sequences shares no position where "
                         "both have a base; under --missing pairwise it has no distance and no "
                         "link: sequence 2 (`left`) and sequence 3 (`right`)\n"),
            std::string::npos)
      << run.err;
  const auto json = nlohmann::json::parse(run.out);
  std::vector<std::array<std::uint32_t, 3>> links;
  for (const auto& link : json["links"]) {
    links.push_back({link["a"].get<std::uint32_t>(), link["b"].get<std::uint32_t>(),
                     link["distance"].get<std::uint32_t>()});
  }
  // left is at 0 from ref, right at 1 from ref and from other; left and
  // right have no distance, so no link (not one of length 0).
  const std::vector<std::array<std::uint32_t, 3>> expected{
      {1, 2, 0}, {1, 3, 1}, {1, 4, 1}, {2, 4, 1}, {3, 4, 1}};
  EXPECT_EQ(links, expected);
  EXPECT_EQ(json["minimal_sum"].get<std::uint64_t>(), 2U);

  // The reference rule reads the gaps and Ns as the reference's bases.
  const ProcessResult reference = Run({"network", "halves.fasta", "--format", "json"});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_EQ(reference.err.find("warning"), std::string::npos) << reference.err;

  write("empty.fasta", ">ref\nACGTACGT\n>none\nNN?-?-NN\n>other\nTCGTACGT\n");
  const auto before = Entries();
  const ProcessResult refused =
      Run({"network", "empty.fasta", "--missing", "pairwise", "-o", "out.json"});
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("empty.fasta: sequence 2 (`none`) has no position with a base"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Entries(), before);
}

// 2,048 sequences at the corners of an 11-cube, every link of length 1: one
// block past the dense factorisation, so the supports are estimated. Every
// format says so and gives each support's error; each is near the exact
// 2047 / (11 * 1024), within a few stated errors.
TEST_F(NetworkRunTest, EstimatedSupportsCarryTheirErrorInEveryFormat) {
  {
    std::ofstream fasta(fs::path(dir_.path()) / "cube.fasta", std::ios::binary);
    for (int x = 0; x < 2048; ++x) {
      fasta << ">c" << x << "\n";
      for (int bit = 0; bit < 11; ++bit) fasta << (((x >> bit) & 1) != 0 ? 'C' : 'A');
      fasta << "\n";
    }
  }
  const double exact = 2047.0 / (11.0 * 1024.0);
  const ProcessResult json = Run({"network", "cube.fasta", "--format", "json", "--quiet"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_FALSE(parsed["tree_count_exact"].get<bool>());
  EXPECT_GE(parsed["support_projections"].get<std::uint64_t>(), 128U);
  std::size_t within = 0;
  for (const auto& link : parsed["links"]) {
    const double error = link.at("support_error").get<double>();
    EXPECT_GT(error, 0.0);
    EXPECT_LT(error, 0.03 * exact);
    if (std::fabs(link["support"].get<double>() - exact) <= 2.0 * error) ++within;
  }
  ASSERT_EQ(parsed["links"].size(), 11264U);
  EXPECT_GE(static_cast<double>(within), 0.9 * 11264.0);

  const ProcessResult tsv = Run({"network", "cube.fasta", "--format", "tsv", "--quiet"});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
  std::istringstream lines(tsv.out);
  std::string header;
  std::getline(lines, header);
  EXPECT_NE(header.find("\tsupport_error\ttrees_log10_error"), std::string::npos) << header;
  std::string first;
  std::getline(lines, first);
  std::vector<std::string> fields;
  std::istringstream split(first);
  for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
  ASSERT_EQ(fields.size(), 13U) << first;  // the mutations last
  EXPECT_GT(std::stod(fields[10]), 0.0);
  EXPECT_GT(std::stod(fields[11]), 0.0);

  const ProcessResult text = Run({"network", "cube.fasta", "--quiet"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Supports: 11264 estimated by up to "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" \u00b1 0.00"), std::string::npos);
}

// The diversity figures at any size: 6,000 sequences (above the old limit
// of 5,000), in the text summary and in the JSON, as vek stats gives them.
TEST_F(NetworkRunTest, DiversityAtAnySize) {
  {
    std::ofstream fasta(fs::path(dir_.path()) / "many.fasta", std::ios::binary);
    std::uint32_t state = 7;
    for (int s = 0; s < 6000; ++s) {
      fasta << ">m" << s << "\n";
      for (int c = 0; c < 16; ++c) {
        state = state * 1103515245U + 12345U;
        fasta << "ACGT"[(state >> 16) & 3U];
      }
      fasta << "\n";
    }
  }
  const ProcessResult stats =
      Run({"stats", "many.fasta", "--format", "json", "--replicates", "0", "-q"});
  ASSERT_EQ(stats.exitCode, 0) << stats.err;
  const auto expected = nlohmann::json::parse(stats.out);
  const ProcessResult json = Run({"network", "many.fasta", "--format", "json", "--quiet"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto diversity = nlohmann::json::parse(json.out)["diversity"];
  ASSERT_FALSE(diversity.is_null());
  // vek stats reports more beside them: every diversity figure as it does.
  EXPECT_EQ(diversity["rule"], expected["rule"]);
  ASSERT_FALSE(diversity["all"].empty());
  for (const auto& [key, value] : diversity["all"].items()) {
    EXPECT_EQ(value, expected["all"][key]) << key;
  }
  EXPECT_EQ(diversity["all"]["sequences"].get<std::uint64_t>(), 6000U);
  const ProcessResult text = Run({"network", "many.fasta", "--quiet"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Mean pairwise differences: "), std::string::npos);
  EXPECT_EQ(text.out.find("left out above"), std::string::npos);
}

// --exact-counts says how many digits it writes, and past a gigabyte writes
// them only with --force: 2,000 identical sequences have 2000^1998 trees,
// 6,593 digits for each of their 1,999,000 links in tsv (13 GB).
TEST_F(NetworkRunTest, ExactCountsPastAGigabyteNeedForce) {
  {
    std::ofstream fasta(fs::path(dir_.path()) / "same.fasta", std::ios::binary);
    for (int x = 0; x < 2000; ++x) fasta << ">s" << x << "\nACGT\n";
  }
  const auto before = Entries();
  const ProcessResult refused =
      Run({"network", "same.fasta", "--exact-counts", "--format", "tsv", "-o", "same.tsv"});
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_NE(refused.err.find("--exact-counts: the counts' digits take about 1317"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find(" MB of digits; --force writes them all the same"), std::string::npos)
      << refused.err;
  EXPECT_EQ(Entries(), before);
  // In text only the first rows' counts are written: a few hundred kB.
  const ProcessResult text = Run({"network", "same.fasta", "--exact-counts", "-o", "same.txt"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.err.find("--exact-counts: the counts' digits take about 0.66"), std::string::npos)
      << text.err;
}

TEST_F(NetworkRunTest, NewickLinesRootedAtTheReference) {
  const ProcessResult run = Run({"network", "four.chr", "--format", "newick", "--trees", "all"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const auto tree = test::NewickReader(line).Read();
    EXPECT_EQ(tree.root, "w");
    EXPECT_EQ(tree.edges.size(), 4U);
    for (const auto& [parent, child, length] : tree.edges) {
      // z1 and z2 are identical; every other link is 2 long.
      const bool twins = (parent == "z1" && child == "z2") || (parent == "z2" && child == "z1");
      EXPECT_EQ(length, twins ? 0U : 2U) << parent << " " << child;
    }
  }
  // z1-z2 in every tree; then w, x, y and {z1, z2}, every two 2 apart, the
  // last joined by two links to each: det [[4,-1,-1],[-1,4,-1],[-1,-1,4]].
  EXPECT_EQ(count, 50U);
  // Without --trees, the first tree only.
  const ProcessResult first = Run({"network", "four.chr", "--format", "newick"});
  EXPECT_EQ(first.out, run.out.substr(0, run.out.find('\n') + 1));
}

TEST_F(NetworkRunTest, CollapseSizesTheMergedNode) {
  if (!kGraphvizBuilt) {
    GTEST_SKIP() << "vek is built without Graphviz";
  }
  const ProcessResult run =
      Run({"network", "four.chr", "--collapse", "--format", "dot", "--trees", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("z1\\n(2)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("pos=\""), std::string::npos);  // laid out
  EXPECT_NE(run.err.find("merged 1 identical sequence"), std::string::npos) << run.err;
  const ProcessResult text = Run({"network", "four.chr", "--collapse"});
  EXPECT_NE(text.out.find("Minimal trees: 16\n"), std::string::npos) << text.out;
}

TEST_F(NetworkRunTest, SvgFileRendersAndTheTableHasOneLinePerLink) {
  if (!kGraphvizBuilt) {
    GTEST_SKIP() << "vek is built without Graphviz";
  }
  const ProcessResult svg = Run({"network", "ties.fasta", "--format", "svg", "-o", "ties.svg"});
  ASSERT_EQ(svg.exitCode, 0) << svg.err;
  EXPECT_EQ(svg.out, "");
  EXPECT_NE(svg.err.find("wrote ties.svg (8 sequences, 17 links, 648 minimal trees)"),
            std::string::npos)
      << svg.err;
  const fs::path file = fs::path(dir_.path()) / "ties.svg";
  ASSERT_TRUE(fs::exists(file));
  const ProcessResult tsv = Run({"network", "ties.fasta", "--format", "tsv", "--quiet"});
  std::istringstream lines(tsv.out);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 1U + 17U);
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed";
  const std::string png = (fs::path(dir_.path()) / "ties.png").string();
  ASSERT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + file.string() + "'").c_str()), 0);
  std::ifstream picture(png, std::ios::binary);
  std::string signature(8, '\0');
  picture.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

// The pictures are laid out by Graphviz: a vek built without it refuses them
// as bad usage, naming the library, and leaves no file.
TEST_F(NetworkRunTest, PictureFormatsNeedGraphviz) {
  const auto before = Entries();
  for (const std::string format : {"dot", "svg", "png", "pdf"}) {
    const ProcessResult run =
        Run({"network", "four.chr", "--format", format, "-o", "net." + format});
    if (kGraphvizBuilt) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.exitCode, 2) << format;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("vek network: --format " + format + " needs Graphviz"),
              std::string::npos)
        << run.err;
  }
  if (!kGraphvizBuilt) {
    EXPECT_EQ(Entries(), before);
  }
}

// Graphviz failing to lay a network out is no fault of the input or the
// command line: exit 4, Graphviz's message, no file, for each method's
// picture and for a page laid out by Graphviz. Pointed at an empty plugin
// directory, Graphviz has no layout engine.
TEST_F(NetworkRunTest, AGraphvizFailureExitsWithFour) {
  if (!kGraphvizBuilt) GTEST_SKIP() << "vek is built without Graphviz";
  const std::string plugins = dir_.PathOf("no_plugins");
  ASSERT_TRUE(fs::create_directory(plugins));
  const auto before = Entries();
  ASSERT_EQ(::setenv("GVBINDIR", plugins.c_str(), 1), 0);
  const std::vector<std::vector<std::string>> cases{
      {"--format", "svg", "-o", "net.svg"},
      {"--format", "dot", "--method", "mjn"},
      {"--format", "html", "--layout", "neato", "-o", "net.html"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> arguments{"network", "four.chr", "-q"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 4) << options[1] << ": " << run.err;
    EXPECT_EQ(run.err.rfind("vek network: Graphviz: layout neato failed", 0), 0U) << run.err;
    EXPECT_EQ(run.out, "");
  }
  ASSERT_EQ(::unsetenv("GVBINDIR"), 0);
  EXPECT_EQ(Entries(), before);
}

TEST_F(NetworkRunTest, PngAndPdfComeStraightFromTheLibrary) {
  if (!kGraphvizBuilt) GTEST_SKIP() << "vek is built without Graphviz";
  for (const auto& [format, signature] :
       {std::pair<std::string, std::string>{"png", "\x89PNG\r\n\x1a\n"}, {"pdf", "%PDF-"}}) {
    const std::string name = "ties." + format;
    const ProcessResult run =
        Run({"network", "ties.fasta", "--format", format, "--labels", "NUMBERS", "-q", "-o", name});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream picture(fs::path(dir_.path()) / name, std::ios::binary);
    std::string start(signature.size(), '\0');
    picture.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, signature) << format;
  }
}

TEST_F(NetworkRunTest, FigureOptionsReachThePicture) {
  if (!kGraphvizBuilt) GTEST_SKIP() << "vek is built without Graphviz";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> present;  // in the laid-out DOT
    std::vector<std::string> absent;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {"label=w,", "fontsize=11,", "width=0.75", "splines=true"}, {"label=1,"}},
           {{"--labels", "numbers"}, {"label=1,", "label=\"4\\n(2)\""}, {"label=w,"}},
           {{"--labels", "None"}, {"shape=circle", "fixedsize=true"}, {"label=w,", "label=1,"}},
           {{"--font-size", "20"}, {"fontsize=20,", "fontsize=18.1818,"}, {"fontsize=11,"}},
           {{"--node-scale", "2"}, {"width=1.5", "height=1,"}, {"width=0.75"}},
           {{"--splines", "straight"}, {"splines=line"}, {"splines=true"}},
           {{"--splines", "curved", "--layout", "fdp"}, {"splines=true"}, {}},
           {{"--title", "Lakes"}, {"label=Lakes,"}, {}},
           {{"--caption", "Cyt b", "--footer", "off"},
            {"label=\"Cyt b\""},
            {"share of the trees", "total length"}},
       }) {
    // One picture path: every method honours every option alike.
    for (const std::string method : {"msn", "mjn", "tcs"}) {
      std::vector<std::string> arguments = {"network", "four.chr", "--format", "dot",
                                            "-q",      "--method", method};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const ProcessResult run = Run(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::string shown = method + " " + (c.options.empty() ? "defaults" : c.options.front());
      for (const std::string& part : c.present) {
        EXPECT_NE(run.out.find(part), std::string::npos) << shown << ": " << part << "\n"
                                                         << run.out;
      }
      for (const std::string& part : c.absent) {
        EXPECT_EQ(run.out.find(part), std::string::npos) << shown << ": " << part;
      }
    }
  }
}

// --link-labels mutations: every link of every method labelled with where
// its ends differ, at the input's positions, instead of its length.
TEST_F(NetworkRunTest, LinksLabelledWithTheirMutations) {
  if (!kGraphvizBuilt) GTEST_SKIP() << "vek is built without Graphviz";
  for (const std::string method : {"msn", "mjn", "tcs"}) {
    SCOPED_TRACE(method);
    std::vector<std::string> arguments = {"network", "four.chr", "--method", method, "-q"};
    if (method == "tcs") arguments.insert(arguments.end(), {"--connection-limit", "2"});
    std::vector<std::string> asJson = arguments;
    asJson.insert(asJson.end(), {"--format", "json"});
    const ProcessResult json = Run(asJson);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto links = nlohmann::json::parse(json.out)["links"];
    ASSERT_FALSE(links.empty());
    arguments.insert(arguments.end(), {"--format", "dot", "--link-labels", "mutations"});
    const ProcessResult dot = Run(arguments);
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    for (const auto& link : links) {
      std::string text;
      for (const auto& mutation : link["mutations"]) {
        text += (text.empty() ? "" : " ") + mutation.get<std::string>();
      }
      if (text.empty()) continue;  // a link of length 0 is not drawn
      const bool quoted = text.find(' ') != std::string::npos;
      EXPECT_NE(dot.out.find("label=" + (quoted ? "\"" + text + "\"" : text)), std::string::npos)
          << text;
    }
  }
}

TEST_F(NetworkRunTest, ThePictureAndThePageAreTheSameBytesEveryTime) {
  if (!kGraphvizBuilt) GTEST_SKIP() << "vek is built without Graphviz";
  const std::string source = vek::test::SourceDir();
  for (const std::string method : {"msn", "mjn", "tcs"}) {
    for (const std::string format : {"svg", "html"}) {
      const std::vector<std::string> arguments = {"network",  source + "/examples/sceloporus.nex",
                                                  "--traits", source + "/examples/sceloporus.tsv",
                                                  "--method", method,
                                                  "--format", format,
                                                  "-q"};
      const ProcessResult first = Run(arguments);
      ASSERT_EQ(first.exitCode, 0) << first.err;
      // The layout's last bits vary between runs; what is drawn must not.
      for (int again = 0; again < (format == "svg" ? 5 : 1); ++again) {
        const ProcessResult run = Run(arguments);
        EXPECT_TRUE(run.out == first.out) << method << " " << format << " run " << again + 2;
      }
    }
    // A page laid out by Graphviz: its positions too.
    const std::vector<std::string> arguments = {"network",  source + "/examples/sceloporus.nex",
                                                "--method", method,
                                                "--layout", "sfdp",
                                                "--format", "html",
                                                "-q"};
    const ProcessResult first = Run(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("<script id=\"vek-positions\" type=\"application/json\">[["),
              std::string::npos);
    for (int again = 0; again < 3; ++again) {
      EXPECT_TRUE(Run(arguments).out == first.out) << method << " positions, run " << again + 2;
    }
  }
}

struct Refusal {
  std::string name;
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;
  bool picture = false;  ///< asks for dot or svg, which need Graphviz
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class NetworkRefusalTest : public NetworkRunTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(NetworkRefusalTest, ExitsWithAMessageAndLeavesNoFile) {
  if (GetParam().picture && !kGraphvizBuilt) {
    GTEST_SKIP() << "vek is built without Graphviz";
  }
  std::vector<std::string> arguments = {"network"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto before = Entries();
  const ProcessResult run = Run(arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NetworkRefusalTest,
    ::testing::Values(
        Refusal{"MissingInput", {"none.fasta", "-o", "out.json"}, 1, "none.fasta"},
        Refusal{"LineFeedOnly",
                {"lf_only.chr", "-o", "out.txt"},
                1,
                "lf_only.chr:1:5: illegal character `chr(10)`"},
        Refusal{"OneSequence", {"one.fasta", "-o", "out.txt"}, 1, "only one sequence"},
        Refusal{"NeitherAlignmentNorSequenceFile",
                {"notes.txt"},
                1,
                "notes.txt:1:5: illegal character `chr(32)` in sequence 1 (read as a sequence "
                "file: it begins no FASTA, NEXUS or PHYLIP alignment)"},
        Refusal{"UnknownFormat", {"four.chr", "--format", "gif"}, 2, "--format"},
        Refusal{"BadTreeCount",
                {"four.chr", "--trees", "many"},
                2,
                "--trees: `many` is neither a number nor all"},
        Refusal{"OutputExists", {"four.chr", "-o", "four.names"}, 2, "is the input"},
        Refusal{"ReplaceWithoutForce",
                {"ties.fasta", "-o", "four.chr"},
                2,
                "exists; --force replaces it"},
        Refusal{"MissingDirectory",
                {"four.chr", "-o", "no/such/dir/out.svg", "--format", "svg"},
                1,
                "no/such/dir/out.svg",
                true},
        Refusal{"AlignmentOptionOnSequenceFile",
                {"four.chr", "--reference", "x"},
                2,
                "apply to alignments"},
        Refusal{"UnknownReference",
                {"ties.fasta", "--reference", "nobody"},
                2,
                "no sequence is named `nobody`"},
        Refusal{"UnknownLabels", {"four.chr", "--labels", "initials"}, 2, "--labels"},
        Refusal{"FontSizeTooSmall", {"four.chr", "--font-size", "0"}, 2, "--font-size"},
        Refusal{"NodeScaleNotANumber", {"four.chr", "--node-scale", "big"}, 2, "--node-scale"},
        Refusal{"FontSizeNaN",
                {"four.chr", "--font-size", "nan"},
                2,
                "--font-size: takes a number from 4 to 72, not `nan`"},
        Refusal{"NodeScaleTooLarge", {"four.chr", "--node-scale", "11"}, 2, "from 0.1 to 10"},
        Refusal{"UnknownSplines", {"four.chr", "--splines", "wavy"}, 2, "--splines"},
        Refusal{"UnknownLayout",
                {"four.chr", "--format", "svg", "--layout", "nolayout", "-o", "x.svg"},
                2,
                "--layout: `nolayout` is none of neato, sfdp, fdp, circo, twopi, dot",
                true}),
    vek::test::CaseName());

// A link's mutations stand at the input's positions, also where columns were
// dropped on the way in, from an alignment and from a sequence file alike.
TEST_F(NetworkRunTest, MutationsAtTheInputsPositions) {
  dir_.Write("m.fasta", ">r\nACGTACGT\n>s\nAC-TACGA\n>t\nACGTTCGT\n");
  dir_.Write("m.chr", "ACGTACGT\r\nAC-TACGA\r\nACGTTCGT\r\n");
  for (const char* input : {"m.fasta", "m.chr"}) {
    for (const char* rule : {"reference", "complete"}) {
      SCOPED_TRACE(std::string(input) + " " + rule);
      const ProcessResult run =
          Run({"network", input, "--missing", rule, "--format", "json", "-q"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto links = nlohmann::json::parse(run.out)["links"];
      ASSERT_EQ(links.size(), 2U);
      EXPECT_EQ(links[0]["mutations"], nlohmann::json::array({"T8A"}));
      EXPECT_EQ(links[1]["mutations"], nlohmann::json::array({"A5T"}));
    }
  }
}

}  // namespace
}  // namespace vek::network
