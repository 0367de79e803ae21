#include "cli/vek_app.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace vek::cli {
namespace {

struct VekRun {
  int code;
  std::string out;
  std::string err;
};

VekRun RunWith(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  int code = RunVek(arguments, out, err);
  return {code, out.str(), err.str()};
}

TEST(VekAppTest, VersionAndHelp) {
  VekRun version = RunWith({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "vek " VEK_VERSION "\n");

  VekRun help = RunWith({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("import"), std::string::npos);
  EXPECT_EQ(help.err, "");

  VekRun importHelp = RunWith({"import", "--help"});
  EXPECT_EQ(importHelp.code, 0);
  for (const char* option :
       {"--output", "--input-format", "--format", "--reference", "--reference-gaps", "--ambiguous",
        "--collapse", "--sites", "--for", "--force"}) {
    EXPECT_NE(importHelp.out.find(option), std::string::npos) << option;
  }
  // The exit statuses, out of memory among them.
  EXPECT_NE(help.out.find("3 out of memory"), std::string::npos) << help.out;
}

bool NetworkBuilt() { return RunWith({"--help"}).out.find("network") != std::string::npos; }

TEST(VekAppTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--frobnicate"},
      {"import"},
      {"import", "a.fasta", "--format", "genbank"},
      {"import", "a.fasta", "--for", "VEK7"},
      {"import", "a.fasta", "--sites", "some"},
      {"import", "a.fasta", "--reference-gaps"},
      {"import", "a.fasta", "b.fasta"},
      // A value's index in the table is no value.
      {"import", "a.fasta", "--ambiguous", "1"},
      {"import", "a.fasta", "--input-format", "0"},
      {"import", "a.fasta", "--for", "vek6"},
  };
  for (const auto& arguments : cases) {
    VekRun run = RunWith(arguments);
    std::string joined;
    for (const auto& a : arguments) joined += a + " ";
    EXPECT_EQ(run.code, 2) << joined;
    EXPECT_EQ(run.out, "") << joined;
    EXPECT_NE(run.err, "") << joined;
  }
}

TEST(VekAppTest, NetworkUsageErrorsExitWithTwo) {
  if (!NetworkBuilt()) GTEST_SKIP() << "vek network is not built";
  const std::vector<std::vector<std::string>> cases = {
      {"network", "a.chr", "--format", "gif"},
      {"network", "a.chr", "--layout", "spring"},
      {"network", "a.chr", "--missing", "some"},
      {"network", "a.chr", "--trees", "many"},
      {"network", "a.chr", "--trees", "-1"},
      {"network", "a.chr", "--trees", "99999999999999999999999"},
      {"network", "a.fasta", "--input-format", "genbank"},
  };
  for (const auto& arguments : cases) {
    VekRun run = RunWith(arguments);
    EXPECT_EQ(run.code, 2) << arguments[2] << " " << arguments[3];
    EXPECT_EQ(run.out, "") << arguments[3];
    EXPECT_EQ(run.err.rfind("vek: ", 0), 0U) << run.err;
  }
}

// The misuses the parser cannot see are all told, each on its line in the
// order of the options' checks, with status 2, before any input is read:
// none of these inputs exists.
TEST(VekAppTest, EveryMisuseIsToldBeforeAnyInputIsRead) {
  if (!NetworkBuilt()) GTEST_SKIP() << "vek network, stats and haplotypes are not built";
  const std::string sequenceFile =
      "--reference, --reference-gaps, --ambiguous and --input-format apply to alignments; "
      "`none.chr` is a sequence file, read as the programs read it\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Case cases[] = {
      {{"network", "none.chr", "--epsilon", "1", "--connection-limit", "5", "--reference", "x"},
       "vek network: --epsilon applies to --method mjn\n"
       "vek network: --connection-limit applies to --method tcs\n"
       "vek network: " +
           sequenceFile},
      {{"network", "none.fasta", "--method", "tcs", "--resolve-loops", "--median-limit", "9",
        "--format", "newick", "--colors", "#12345,navy"},
       "vek network: --median-limit applies to --method mjn\n"
       "vek network: --method tcs draws one network: --format newick, --trees, --missing "
       "pairwise, --exact-counts and --support-error apply to --method msn\n"
       "vek network: --colors: `#12345` is not a colour (#RRGGBB or #RGB in hexadecimal digits, "
       "or a CSS colour name) (and no file has that name)\n"},
      {{"stats", "none.chr", "--mismatch", "-", "--ambiguous", "keep"},
       "vek stats: --mismatch - and the figures cannot both go to standard output\n"
       "vek stats: " +
           sequenceFile},
      {{"haplotypes", "none.chr", "--table", "-", "--input-format", "fasta"},
       "vek haplotypes: the FASTA and the table cannot both go to standard output\n"
       "vek haplotypes: " +
           sequenceFile},
  };
  for (const Case& c : cases) {
    const VekRun run = RunWith(c.arguments);
    EXPECT_EQ(run.code, 2) << c.arguments[0] << ": " << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

/// An alignment with an ambiguity code and a gap in the reference, so that
/// --ambiguous and --reference-gaps each change what is written.
constexpr const char* kAlignment = ">a\nAC-GTA\n>b\nACTGRC\n>c\nTCTGAA\n";

/// What `vek import` leaves for `options`: the exit status, the messages
/// with the directory's name taken out, and the files.
std::string ImportWith(const std::vector<std::string>& options) {
  test::ScratchDir dir;
  dir.Write("in.fasta", kAlignment);
  std::vector<std::string> arguments{"import", dir.PathOf("in.fasta"), "-q"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  VekRun run = RunWith(arguments);
  std::string left = std::to_string(run.code) + "\n" + run.out + run.err;
  for (const std::string& name : dir.Entries()) left += name + ":\n" + dir.Read(name);
  return left;
}

// An option's value in any letter case means what it means in lower case,
// and the old spelling of the input format means the new one.
TEST(VekAppTest, OptionValuesInAnyCaseMeanTheSame) {
  struct Case {
    std::vector<std::string> lower;
    std::vector<std::string> other;
  };
  const Case cases[] = {
      {{"--ambiguous", "keep"}, {"--ambiguous", "KEEP"}},
      {{"--ambiguous", "n"}, {"--ambiguous", "N"}},
      {{"--reference-gaps", "keep"}, {"--reference-gaps", "Keep"}},
      {{"--sites", "variable"}, {"--sites", "VARIABLE"}},
      {{"--for", "vek5"}, {"--for", "VEK5"}},
      {{"--input-format", "fasta"}, {"--input-format", "FASTA"}},
      {{"--input-format", "fasta"}, {"--format", "Fasta"}},
  };
  for (const Case& c : cases) {
    const std::string lower = ImportWith(c.lower);
    EXPECT_EQ(lower.rfind("0\n", 0), 0U) << lower;
    EXPECT_EQ(ImportWith(c.other), lower) << c.other[0] << " " << c.other[1];
  }
  // And each of these options changes what is written, so the comparisons
  // above see their values.
  EXPECT_NE(ImportWith({"--ambiguous", "KEEP"}), ImportWith({}));
  EXPECT_NE(ImportWith({"--reference-gaps", "KEEP"}), ImportWith({}));
  EXPECT_NE(ImportWith({"--sites", "VARIABLE"}), ImportWith({"--reference-gaps", "keep"}));
}

TEST(VekAppTest, NetworkOptionValuesInAnyCaseMeanTheSame) {
  if (!NetworkBuilt()) GTEST_SKIP() << "vek network is not built";
  test::ScratchDir dir;
  dir.Write("in.fasta", kAlignment);
  const std::string input = dir.PathOf("in.fasta");
  const std::vector<std::vector<std::string>> pairs[] = {
      {{"--format", "json"}, {"--format", "JSON"}},
      {{"--missing", "pairwise"}, {"--missing", "PairWise"}},
      {{"--trees", "all"}, {"--trees", "ALL"}},
      {{"--ambiguous", "keep"}, {"--ambiguous", "KEEP"}},
#ifdef VEK_HAS_GRAPHVIZ
      {{"--format", "dot", "--layout", "circo"}, {"--format", "DOT", "--layout", "CIRCO"}},
#endif
  };
  for (const auto& pair : pairs) {
    std::vector<VekRun> runs;
    for (const auto& options : pair) {
      std::vector<std::string> arguments{"network", input, "-q"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      runs.push_back(RunWith(arguments));
    }
    EXPECT_EQ(runs[0].code, 0) << runs[0].err;
    EXPECT_EQ(runs[1].code, 0) << runs[1].err;
    EXPECT_EQ(runs[1].out, runs[0].out) << pair[1][1];
  }
  EXPECT_NE(RunWith({"network", input, "-q", "--ambiguous", "KEEP"}).out,
            RunWith({"network", input, "-q"}).out);
}

// Faults found after parsing reach the one catch ladder: the message names
// the subcommand and the file, the status tells whose fault it is.
TEST(VekAppTest, FaultsAfterParsingAreToldWithTheirStatus) {
  test::ScratchDir dir;
  dir.Write("in.fasta", kAlignment);
  dir.Write("same.chr", "ACGT\r\nACGT\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  ///< after the scratch directory's path
    int code;
  };
  const Case cases[] = {
      {{"import", "in.fasta", "--reference", "z"},
       "/in.fasta: no sequence is named `z`; the names are `a`, `b`, `c`\n",
       2},
      {{"import", "in.fasta", "--input-format", "nexus"}, "/in.fasta", 1},
      {{"network", "in.fasta", "--reference", "z"},
       "/in.fasta: no sequence is named `z`; the names are `a`, `b`, `c`\n",
       2},
      {{"network", "same.chr", "--collapse"},
       "/same.chr: all sequences are identical; nothing is left to compare\n",
       1},
      {{"network", "none.chr"}, "/none.chr: cannot open", 1},
  };
  for (const Case& c : cases) {
    if (c.arguments[0] == "network" && !NetworkBuilt()) continue;
    std::vector<std::string> arguments = c.arguments;
    arguments[1] = dir.PathOf(arguments[1]);
    const VekRun run = RunWith(arguments);
    const std::string prefix = "vek " + c.arguments[0] + ": " + dir.path();
    EXPECT_EQ(run.code, c.code) << arguments[1] << ": " << run.err;
    EXPECT_EQ(run.err.rfind(prefix + c.message, 0), 0U) << run.err;
  }
}

// Out of memory is told as such, with its own exit status: the network of
// many long sequences under a small address-space limit, in a child.
TEST(VekAppTest, OutOfMemoryExitsWithThree) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  if (!NetworkBuilt()) GTEST_SKIP() << "vek network is not built";
  test::ScratchDir dir;
  // 2,000 sequences, each with one C of its own among As: every two at
  // distance 2, one tie block of 1,999,000 links, far more than the file.
  std::string fasta;
  for (int s = 0; s < 2000; ++s) {
    fasta += ">s" + std::to_string(s) + "\n";
    std::string row(2000, 'A');
    row[static_cast<std::size_t>(s)] = 'C';
    fasta += row + "\n";
  }
  dir.Write("big.fasta", fasta);
  const std::string input = dir.PathOf("big.fasta");
  const std::string errors = dir.PathOf("errors.txt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // What the process holds now, and 24 MiB more: enough to read the
    // 4 MB file, not to hold the links.
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    std::string unit;
    while (status >> key && key != "VmSize:") status.ignore(1 << 20, '\n');
    status >> kib >> unit;
    const auto limit = static_cast<rlim_t>((kib + 24L * 1024) * 1024);
    rlimit space{limit, limit};
    if (kib == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(100);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunVek({"network", input, "-q", "--threads", "1"}, out, err);
    std::ofstream(errors) << err.str();
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(dir.Read("errors.txt"), "vek network: out of memory\n");
#endif
}

}  // namespace
}  // namespace vek::cli
