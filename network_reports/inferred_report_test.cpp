// The writers of networks with inferred nodes: every format reads back with
// the nodes, their sequences and the links; names never break a line or a
// column; long lists are cut in the text summary only.

#include "network_reports/inferred_report.h"
#ifdef VEK_HAS_GRAPHVIZ
#include "network_reports/inferred_picture.h"
#endif

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "network/inferred/median_joining.h"
#include "network/inferred/statistical_parsimony.h"

namespace vek::network {
namespace {

SequenceSet Named(std::vector<std::string> rows, std::vector<std::string> names) {
  SequenceSet set;
  set.rows = std::move(rows);
  for (auto& name : names) set.names.push_back({std::move(name)});
  return set;
}

template <typename Write>
std::string Written(const InferredReportInput& input, Write write) {
  std::ostringstream out;
  write(input, out);
  return out.str();
}

TEST(InferredReportTest, EveryFormatShowsTheMedianAndItsSequence) {
  const SequenceSet set = Named({"CCAA", "CACA", "CAAC"}, {"tab\there", "quote\"d", "z"});
  const InferredNetwork network = MedianJoining(set.rows, MedianJoiningOptions{});
  const InferredReportInput input{set, network};

  const auto json = nlohmann::json::parse(Written(input, WriteInferredJson));
  EXPECT_EQ(json["nodes"][0]["name"], "tab\there");
  EXPECT_EQ(json["nodes"][1]["members"][0], "quote\"d");
  EXPECT_EQ(json["nodes"][3]["name"], "median 1");
  EXPECT_TRUE(json["nodes"][3]["inferred"].get<bool>());
  EXPECT_EQ(json["nodes"][3]["sequence"], "CAAA");
  EXPECT_EQ(json["method"]["epsilon"], 0);
  EXPECT_EQ(json["positions"], 4);
  EXPECT_EQ(json["variable_positions"], 3);

  const std::string tsv = Written(input, WriteInferredTsv);
  EXPECT_NE(tsv.find("1\ttab\\there\t0\t1\tCCAA\n"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("4\tmedian 1\t1\t0\tCAAA\n"), std::string::npos) << tsv;
  EXPECT_NE(
      tsv.find("\n\na\tb\tname_a\tname_b\tlength\tmutations\n1\t4\ttab\\there\tmedian 1\t1\tC2A\n"),
      std::string::npos)
      << tsv;

  const std::string text = Written(input, WriteInferredText);
  EXPECT_NE(text.find("Inferred nodes: 1 median\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  4  median 1  (inferred)  CAAA\n"), std::string::npos) << text;

#ifdef VEK_HAS_GRAPHVIZ
  const std::string dot = InferredDot(input, PictureOptions{});
  EXPECT_NE(dot.find("n4 [label=\"\", shape=circle"), std::string::npos) << dot;
  EXPECT_NE(dot.find("n1 [label=\"tab\xEF\xBF\xBDhere\""), std::string::npos) << dot;
  EXPECT_NE(dot.find("n2 [label=\"quote\\\"d\""), std::string::npos) << dot;
#endif
}

TEST(InferredReportTest, TheSummaryCutsLongListsTheTableDoesNot) {
  // 120 haplotypes along a line, 2 apart: 119 connections, each with one
  // intermediate.
  std::vector<std::string> rows;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < 120; ++k) {
    std::string row(240, 'A');
    for (std::size_t c = 0; c < 2 * k; ++c) row[c] = 'C';
    rows.push_back(row);
    names.push_back("h" + std::to_string(k + 1));
  }
  const SequenceSet set = Named(rows, names);
  StatisticalParsimonyOptions options;
  options.steps = 2;
  const InferredNetwork network = StatisticalParsimony(set.rows, options);
  ASSERT_EQ(network.nodes.size(), 239U);
  ASSERT_EQ(network.links.size(), 238U);
  const InferredReportInput input{set, network};
  const std::string text = Written(input, WriteInferredText);
  EXPECT_NE(text.find("  ... 139 more nodes (239 in all; --format json or tsv lists them all)"),
            std::string::npos);
  EXPECT_NE(text.find("  ... 138 more links (238 in all; --format json or tsv lists them all)"),
            std::string::npos);
  const std::string tsv = Written(input, WriteInferredTsv);
  std::size_t lines = 0;
  for (const char c : tsv) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 1U + 239U + 1U + 1U + 238U);
  const auto json = nlohmann::json::parse(Written(input, WriteInferredJson));
  EXPECT_EQ(json["method"]["connection_limit"], 2);
  EXPECT_TRUE(json["method"]["probability"].is_null());
  EXPECT_EQ(json["links"].size(), 238U);
}

}  // namespace
}  // namespace vek::network
