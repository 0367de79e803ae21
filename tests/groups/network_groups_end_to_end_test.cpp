// Runs the real vek network with groups: the haplotype table as vek
// haplotypes writes it, each node's groups in the JSON as the members give
// them (after --collapse too, and from a NEXUS TRAITS block), the pies of
// the DOT, and the colours' faults with their exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::groups {
namespace {

namespace fs = std::filesystem;
using vek::test::ProcessResult;

// Copies the lakes fixtures into a scratch directory before each test and runs the built vek on
// them there, so the source tree stays untouched by the colour files and outputs the tests add.
// Most expectations rest on two facts of that data: which samples share a haplotype, and which
// group each sample has. The comparisons with vek haplotypes and vek stats need no figures of
// their own, since the other command's output is the expected value. An edit to the fixtures
// therefore breaks the tests with written counts first.
class NetworkGroupsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path fixtures = fs::path(vek::test::SourceDir()) / "tests" / "groups";
    for (const char* name : {"lakes.fasta", "lakes.tsv", "lakes.nex"}) {
      fs::copy(fixtures / name, fs::path(dir_.path()) / name);
    }
  }
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }

  vek::test::ScratchDir dir_;
};

// Gives both commands the same input options and compares their output byte for byte, over two
// choices of trait, the pairwise rule and a NEXUS file.
TEST_F(NetworkGroupsRunTest, HaplotypesFormatIsTheTableOfVekHaplotypes) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"lakes.fasta", "--traits", "lakes.tsv"},
        std::vector<std::string>{"lakes.fasta", "--traits", "lakes.tsv", "--trait", "year"},
        std::vector<std::string>{"lakes.fasta", "--missing", "pairwise"},
        std::vector<std::string>{"lakes.nex"}}) {
    SCOPED_TRACE(extra.front() + " " + std::to_string(extra.size()));
    std::vector<std::string> network{"network", "--format", "haplotypes", "-q"};
    network.insert(network.end(), extra.begin(), extra.end());
    // The table goes to standard output and the sequences to h.fasta, so nothing but the table is
    // left to compare.
    std::vector<std::string> haplotypes{"haplotypes", "--table", "-", "-o", "h.fasta", "-f", "-q"};
    haplotypes.insert(haplotypes.end(), extra.begin(), extra.end());
    const ProcessResult fromNetwork = Run(network);
    const ProcessResult fromHaplotypes = Run(haplotypes);
    ASSERT_EQ(fromNetwork.exitCode, 0) << fromNetwork.err;
    ASSERT_EQ(fromHaplotypes.exitCode, 0) << fromHaplotypes.err;
    EXPECT_EQ(fromNetwork.out, fromHaplotypes.out);
    // Two empty outputs would be equal as well; requiring the header at position 0 rules that out.
    EXPECT_EQ(fromNetwork.out.rfind("haplotype\trepresentative\tfrequency\tmembers", 0), 0U);
  }
}

// `json` with only the members `like` has, object within object and
// element by element: the part of vek stats' figures the network gives.
nlohmann::json Shaped(const nlohmann::json& json, const nlohmann::json& like) {
  // Walks the keys of `like`, so {"a": 1, "b": 2} shaped by {"a": 5} gives {"a": 1}: the keys come
  // from one side and the values from the other. A key that `json` lacks is left out rather than
  // invented, which makes the caller's comparison fail.
  if (like.is_object() && json.is_object()) {
    nlohmann::json kept = nlohmann::json::object();
    for (const auto& [key, value] : like.items()) {
      // The check has to come first: on a const json, operator[] with a key that is not there is
      // undefined.
      if (json.contains(key)) kept[key] = Shaped(json[key], value);
    }
    return kept;
  }
  // Arrays are paired by position, which makes sense only at equal length. With unequal lengths
  // `json` is returned whole below, and the difference shows up in the comparison.
  if (like.is_array() && json.is_array() && like.size() == json.size()) {
    nlohmann::json kept = nlohmann::json::array();
    for (std::size_t i = 0; i < like.size(); ++i) kept.push_back(Shaped(json[i], like[i]));
    return kept;
  }
  // Returns the value from `json`, not from `like`; otherwise the caller would compare the
  // network's figures with themselves.
  return json;
}

// The network's text and json hold the diversity figures exactly as vek
// stats gives them (before its tests and AMOVA), under either distance
// rule, with and without groups.
TEST_F(NetworkGroupsRunTest, DiversityIsVekStatsOwn) {
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"lakes.fasta", "--traits", "lakes.tsv"},
        std::vector<std::string>{"lakes.fasta", "--missing", "pairwise"},
        std::vector<std::string>{"lakes.nex"}}) {
    SCOPED_TRACE(extra.front() + " " + std::to_string(extra.size()));
    std::vector<std::string> network{"network", "-q"};
    network.insert(network.end(), extra.begin(), extra.end());
    std::vector<std::string> stats{"stats", "-q"};
    stats.insert(stats.end(), extra.begin(), extra.end());
    const ProcessResult text = Run(network);
    const ProcessResult statsText = Run(stats);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    ASSERT_EQ(statsText.exitCode, 0) << statsText.err;
    // Marks the end of the part that both commands print. It must be found, since with npos the
    // substr below would take the whole text of stats.
    const std::size_t tests = statsText.out.find("\nNeutrality tests");
    ASSERT_NE(tests, std::string::npos) << statsText.out;
    EXPECT_NE(text.out.find("\nDiversity:\n" + statsText.out.substr(0, tests)), std::string::npos)
        << text.out;
    // Added to the same argument lists, so the JSON runs differ from the text runs in the format
    // alone.
    network.insert(network.end(), {"--format", "json"});
    stats.insert(stats.end(), {"--format", "json"});
    const ProcessResult json = Run(network);
    const ProcessResult statsJson = Run(stats);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    ASSERT_EQ(statsJson.exitCode, 0) << statsJson.err;
    const nlohmann::json diversity = nlohmann::json::parse(json.out)["diversity"];
    // An empty diversity object would shape the stats figures down to an empty object too, and the
    // comparison below would pass with nothing compared.
    ASSERT_TRUE(diversity.contains("all")) << json.out;
    EXPECT_EQ(diversity, Shaped(nlohmann::json::parse(statsJson.out), diversity));
  }
}

TEST_F(NetworkGroupsRunTest, EachNodesGroupsAreItsMembersGroups) {
  struct Case {
    std::vector<std::string> arguments;
    // Entry k holds the expected sample count by group of node k, so the order of the nodes is
    // tested as well.
    std::vector<std::map<std::string, int>> nodes;
  };
  // Without --collapse the eight sequences are eight nodes of one sample each. With it, s1, s2, s7
  // and s8 become one node, three from Lake and one unassigned, and s4 joins s5, which puts River
  // and Sea in one node. In the NEXUS file the counts belong to the taxa, so h1 alone brings three
  // Lake samples and nothing is unassigned.
  const std::vector<Case> cases = {
      {{"lakes.fasta", "--traits", "lakes.tsv"},
       {{{"Lake", 1}},
        {{"Lake", 1}},
        {{"River", 1}},
        {{"River", 1}},
        {{"Sea", 1}},
        {{"Sea", 1}},
        {{"Lake", 1}},
        {{"unassigned", 1}}}},
      {{"lakes.fasta", "--traits", "lakes.tsv", "--collapse"},
       {{{"Lake", 3}, {"unassigned", 1}},
        {{"River", 1}},
        {{"River", 1}, {"Sea", 1}},
        {{"Sea", 1}}}},
      // A TRAITS block counts samples per taxon.
      {{"lakes.nex"}, {{{"Lake", 3}}, {{"River", 1}}, {{"River", 1}, {"Sea", 1}}, {{"Sea", 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    std::vector<std::string> arguments{"network", "--format", "json", "-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["nodes"].size(), c.nodes.size());
    // Adds up the expected counts over the nodes, to check the legend against them: with
    // --collapse, Lake 3, River 1 + 1 = 2, Sea 1 + 1 = 2 and unassigned 1.
    std::map<std::string, int> totals;
    for (std::size_t k = 0; k < c.nodes.size(); ++k) {
      using Counts = std::map<std::string, int>;
      EXPECT_EQ(json["nodes"][k]["groups"].get<Counts>(), c.nodes[k]) << k;
      int samples = 0;
      for (const auto& [group, count] : c.nodes[k]) {
        samples += count;
        totals[group] += count;
      }
      EXPECT_EQ(json["nodes"][k]["samples"], samples);
    }
    for (const auto& group : json["groups"]) {
      EXPECT_EQ(group["samples"], totals[group["name"].get<std::string>()]);
      // Seven characters are # and six hexadecimal digits, the long form of a colour.
      EXPECT_EQ(group["color"].get<std::string>().size(), 7U);
    }
    // A group that the nodes have but the legend lacks leaves totals the larger of the two.
    EXPECT_EQ(json["groups"].size(), totals.size());
    EXPECT_TRUE(json.contains("sequences") && json.contains("links"));
  }
  // Without groups, the JSON is as it was.
  const ProcessResult plain = Run({"network", "lakes.fasta", "--format", "json", "-q"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("groups"));
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("nodes"));
}

// Follows one set of groups through the ways of colouring them: by position from a list, by name
// from a file, and by name with the order given separately.
TEST_F(NetworkGroupsRunTest, ColoursFromAListOrAFile) {
  dir_.Write("colours.txt", "River\t#123456\nLake\t#abc\n");
  // Two colours for four entries: the list is used up after the second, so the third shows the
  // palette and the last the grey of unassigned.
  const ProcessResult listed = Run({"network", "lakes.fasta", "--traits", "lakes.tsv", "--format",
                                    "json", "-q", "--colors", "#010203,#040506"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const auto fromList = nlohmann::json::parse(listed.out)["groups"];
  EXPECT_EQ(fromList[0]["color"], "#010203");
  EXPECT_EQ(fromList[1]["color"], "#040506");
  EXPECT_EQ(fromList[2]["color"], "#E69F00");  // the palette goes on
  EXPECT_EQ(fromList[3]["color"], "#BBBBBB");  // unassigned
  const ProcessResult named = Run({"network", "lakes.fasta", "--traits", "lakes.tsv", "--format",
                                   "json", "-q", "--colors", "colours.txt"});
  ASSERT_EQ(named.exitCode, 0) << named.err;
  const auto fromFile = nlohmann::json::parse(named.out)["groups"];
  // A file by group sets the legend's order too.
  EXPECT_EQ(fromFile[0]["name"], "River");
  EXPECT_EQ(fromFile[0]["color"], "#123456");
  EXPECT_EQ(fromFile[1]["name"], "Lake");
  // The file says #abc: the short form doubles each digit and comes out in upper case.
  EXPECT_EQ(fromFile[1]["color"], "#AABBCC");
  EXPECT_EQ(fromFile[2]["color"], "#E69F00");  // the palette's first
  // --group-order before the file's order; the groups it leaves out after.
  const ProcessResult ordered =
      Run({"network", "lakes.fasta", "--traits", "lakes.tsv", "--format", "json", "-q", "--colors",
           "colours.txt", "--group-order", "Sea,Lake"});
  ASSERT_EQ(ordered.exitCode, 0) << ordered.err;
  const auto byOrder = nlohmann::json::parse(ordered.out)["groups"];
  // Sea and Lake come as --group-order lists them, then River. Lake keeps the file's colour
  // although its place has changed, so colours follow the name and not the position.
  ASSERT_GE(byOrder.size(), 3U);
  EXPECT_EQ(byOrder[0]["name"], "Sea");
  EXPECT_EQ(byOrder[1]["name"], "Lake");
  EXPECT_EQ(byOrder[1]["color"], "#AABBCC");
  EXPECT_EQ(byOrder[2]["name"], "River");
  // A name that matches no group is refused rather than passed over, so a misspelt group cannot
  // silently change the legend.
  const ProcessResult unknown =
      Run({"network", "lakes.fasta", "--traits", "lakes.tsv", "-q", "--group-order", "Pond"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("--group-order: name `Pond`: no group has this name"),
            std::string::npos)
      << unknown.err;
#ifdef VEK_HAS_GRAPHVIZ
  // --collapse matters here: without it a node holds one sample and so one group, and there would
  // be no pie to look for. The merged nodes mix Lake with unassigned and River with Sea.
  const ProcessResult filed = Run({"network", "lakes.fasta", "--traits", "lakes.tsv", "--format",
                                   "dot", "-q", "--colors", "colours.txt", "--collapse"});
  ASSERT_EQ(filed.exitCode, 0) << filed.err;
  EXPECT_NE(filed.out.find("#AABBCC"), std::string::npos);
  EXPECT_NE(filed.out.find("#123456"), std::string::npos);
  EXPECT_NE(filed.out.find("wedged"), std::string::npos);
#endif
}

TEST_F(NetworkGroupsRunTest, InferredNetworksCarryTheirObservedNodesGroups) {
  // Both methods may add nodes that no sequence was observed for, so the number and order of the
  // nodes are left open and the observed ones are found by name.
  for (const char* method : {"mjn", "tcs"}) {
    SCOPED_TRACE(method);
    const ProcessResult json =
        Run({"network", "lakes.nex", "--method", method, "--format", "json", "-q"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto parsed = nlohmann::json::parse(json.out);
    ASSERT_EQ(parsed["groups"].size(), 3U);
    using Counts = std::map<std::string, int>;
    const std::map<std::string, Counts> expected{{"h1", {{"Lake", 3}}},
                                                 {"h2", {{"River", 1}}},
                                                 {"h3", {{"River", 1}, {"Sea", 1}}},
                                                 {"h4", {{"Sea", 1}}}};
    for (const auto& node : parsed["nodes"]) {
      // An inferred node stands for no sample, so it must count 0 and name no group. For an
      // observed node, expected.at throws on an unknown name, which fails the test.
      if (node["inferred"].get<bool>()) {
        EXPECT_EQ(node["samples"], 0);
        EXPECT_TRUE(node["groups"].empty());
      } else {
        EXPECT_EQ(node["groups"].get<Counts>(), expected.at(node["name"].get<std::string>()));
      }
    }
#ifdef VEK_HAS_GRAPHVIZ
    const ProcessResult dot = Run({"network", "lakes.nex", "--method", method, "--format", "dot",
                                   "-q", "--colors", "#111111,#222222,#333333"});
    ASSERT_EQ(dot.exitCode, 0) << dot.err;
    // This is h3, one River and one Sea sample: River takes the second colour with a share of 1/2
    // = 0.5, and in a Graphviz colour list the last colour without a share takes what remains.
    EXPECT_NE(dot.out.find("fillcolor=\"#222222;0.5:#333333\""), std::string::npos) << dot.out;
    EXPECT_NE(dot.out.find("legend_group2"), std::string::npos);
    // nop2 makes Graphviz draw the positions already in the file instead of laying the graph out
    // again.
    EXPECT_NE(dot.out.find("layout=nop2"), std::string::npos);
#endif
  }
}

// Separates the two failing exit statuses: 2 where the option's own text is wrong, 1 where the
// option can be read but a file's content or the groups do not fit it.
TEST_F(NetworkGroupsRunTest, BadColoursAndMisusedOptions) {
  // The first line is a good colour, so the message must count lines and point at the second.
  dir_.Write("bad.txt", "#123456\ntealish\n");
  dir_.Write("stranger.txt", "Pond\t#123456\n");
  struct Case {
    const char* title;
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  // The first value names no file, so it is read as a list, and the message says so in case a file
  // was meant. stranger.txt is well formed; it fails only once its names are matched with the
  // groups of the samples.
  const std::vector<Case> cases = {
      {"a list with a bad colour",
       {"--colors", "#123456,tealish"},
       2,
       "vek network: --colors: `tealish` is not a colour (#RRGGBB or #RGB in hexadecimal digits, "
       "or a CSS colour name) "
       "(and no file has that name)\n"},
      {"a file with a bad colour",
       {"--colors", "bad.txt"},
       1,
       "vek network: bad.txt:2: `tealish` is not a colour"},
      {"a colour for a group there is not",
       {"--colors", "stranger.txt"},
       1,
       "vek network: --colors: no group is named `Pond`\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> arguments{"network",  "lakes.fasta", "--traits", "lakes.tsv",
                                       "--format", "json",        "-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Compares the start of standard error, as the message for bad.txt is given in part. On a
    // shorter output substr returns what there is, and the comparison fails without throwing.
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    // A refused run must leave standard output empty, so that no partial JSON reaches a reader.
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vek::groups
