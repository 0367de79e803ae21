// vek network --format graphml read back by the graph libraries people
// open it with (networkx and igraph, where Python has them): the same
// nodes, links, lengths and group counts as the JSON of the same run, and
// names with markup in them whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::network {
namespace {

namespace fs = std::filesystem;
using vek::test::ProcessResult;

/// Reads a GraphML file with networkx and igraph and prints what the test
/// compares, as JSON: per node (in file order) its attributes, per edge its
/// ends and attributes, and igraph's node and edge counts.
constexpr const char* kReader = R"(
import json, sys
import networkx as nx
import igraph
g = nx.read_graphml(sys.argv[1])
h = igraph.Graph.Read_GraphML(sys.argv[1])
print(json.dumps({
    "nodes": [dict(d, id=n) for n, d in g.nodes(data=True)],
    "edges": [dict(d, a=a, b=b) for a, b, d in g.edges(data=True)],
    "igraph": [h.vcount(), h.ecount()],
}))
)";

/// A Python that has networkx and igraph, or "" when there is none.
std::string PythonWithGraphLibraries() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    const ProcessResult result =
        vek::test::RunProcess(python, {"-c", "import networkx, igraph"}, ".", "");
    if (result.exitCode == 0) return python;
  }
  return "";
}

class GraphmlRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = PythonWithGraphLibraries();
    if (python_.empty()) {
      GTEST_SKIP() << "no Python with networkx and igraph (Debian: python3-networkx "
                      "python3-igraph)";
    }
  }
  ProcessResult Vek(const std::vector<std::string>& arguments) {
    return vek::test::RunProcess(vek::test::ProgramPath("vek"), arguments, dir_.path(), "");
  }
  nlohmann::json ReadBack(const std::string& file) {
    const ProcessResult read =
        vek::test::RunProcess(python_, {"-c", kReader, file}, dir_.path(), "");
    EXPECT_EQ(read.exitCode, 0) << read.err;
    return nlohmann::json::parse(read.out);
  }
  nlohmann::json Json(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = arguments;
    all.insert(all.end(), {"--format", "json", "-q"});
    const ProcessResult run = Vek(all);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(dir_.path()) / name, std::ios::binary) << text;
  }

  std::string python_;
  vek::test::ScratchDir dir_;
};

// The spanning network of the grouped example: every sequence a node with
// its groups, every link an edge with the JSON's distance and support.
TEST_F(GraphmlRunTest, TheSpanningNetworkAsTheJsonHasIt) {
  const std::string examples = vek::test::SourceDir() + "/examples/";
  const std::vector<std::string> input = {"network", examples + "sceloporus.nex", "--traits",
                                          examples + "sceloporus.tsv"};
  std::vector<std::string> graphml = input;
  graphml.insert(graphml.end(), {"--format", "graphml", "-o", "out.graphml", "-q"});
  const ProcessResult run = Vek(graphml);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json read = ReadBack("out.graphml");
  const nlohmann::json json = Json(input);

  ASSERT_EQ(read["nodes"].size(), json["sequences"].size());
  EXPECT_EQ(read["igraph"][0], json["sequences"].size());
  for (std::size_t k = 0; k < read["nodes"].size(); ++k) {
    const nlohmann::json& node = read["nodes"][k];
    EXPECT_EQ(node["id"], "n" + std::to_string(k + 1));
    EXPECT_EQ(node["name"], json["sequences"][k]);
    EXPECT_EQ(node["inferred"], false);
    EXPECT_EQ(node["samples"], json["nodes"][k]["samples"]);
    for (const auto& [group, count] : json["nodes"][k]["groups"].items()) {
      EXPECT_EQ(node["group:" + group], count) << group;
    }
  }
  ASSERT_EQ(read["edges"].size(), json["links"].size());
  EXPECT_EQ(read["igraph"][1], json["links"].size());
  // networkx gives the edges by their nodes, not in the file's order.
  std::map<std::pair<std::string, std::string>, const nlohmann::json*> links;
  for (const nlohmann::json& link : json["links"]) {
    links[{"n" + std::to_string(link["a"].get<int>()),
           "n" + std::to_string(link["b"].get<int>())}] = &link;
  }
  for (const nlohmann::json& edge : read["edges"]) {
    std::pair<std::string, std::string> ends{edge["a"], edge["b"]};
    if (links.count(ends) == 0) std::swap(ends.first, ends.second);
    ASSERT_EQ(links.count(ends), 1U) << ends.first << " " << ends.second;
    const nlohmann::json& link = *links[ends];
    EXPECT_EQ(edge["length"], link["distance"]);
    EXPECT_DOUBLE_EQ(edge["support"].get<double>(), link["support"].get<double>());
    if (edge["in_every_tree"].get<bool>()) {
      EXPECT_EQ(link["support"].get<double>(), 1.0);
    }
  }
}

// A network with inferred nodes: the observed and inferred nodes and the
// links as the JSON numbers them; names with markup and accents whole.
TEST_F(GraphmlRunTest, InferredNodesAndNamesWithMarkup) {
  Write("marked.fasta",
        ">a<b>&\"c'\nACGTACGTAA\n>caf\xC3\xA9\nACGTACGTCC\n>third\nACGTACCTAA\n"
        ">fourth\nTCGTACGTAA\n");
  for (const char* method : {"tcs", "mjn"}) {
    SCOPED_TRACE(method);
    const ProcessResult run = Vek({"network", "marked.fasta", "--method", method, "--format",
                                   "graphml", "-o", "out.graphml", "-f", "-q"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json read = ReadBack("out.graphml");
    const nlohmann::json json = Json({"network", "marked.fasta", "--method", method});
    ASSERT_EQ(read["nodes"].size(), json["nodes"].size());
    for (std::size_t k = 0; k < read["nodes"].size(); ++k) {
      EXPECT_EQ(read["nodes"][k]["name"], json["nodes"][k]["name"]);
      EXPECT_EQ(read["nodes"][k]["inferred"], json["nodes"][k]["inferred"]);
    }
    EXPECT_EQ(read["nodes"][0]["name"], "a<b>&\"c'");
    EXPECT_EQ(read["nodes"][1]["name"], "caf\xC3\xA9");
    ASSERT_EQ(read["edges"].size(), json["links"].size());
    long total = 0;
    for (const nlohmann::json& edge : read["edges"]) total += edge["length"].get<long>();
    EXPECT_EQ(total, json["total_length"].get<long>());
  }
}

}  // namespace
}  // namespace vek::network
