#pragma once
// The formats of `vek network`, one row each: the name --format takes, and
// all that the format decides: whether Graphviz lays it out, the diversity
// figures and tree counts it writes, the trees it lists by default, and its
// writer for each kind of network.

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "groups/haplotypes.h"
#include "network_reports/inferred_report.h"
#include "network_reports/picture_options.h"
#include "network_reports/report_input.h"

namespace vek::cli {

/// --layout: the Graphviz layout engines offered, by their Graphviz names.
inline constexpr std::array<std::string_view, 6> kLayoutNames{"neato", "sfdp",  "fdp",
                                                              "circo", "twopi", "dot"};

/// How the writers that draw are to draw.
struct Drawing {
  std::string_view format;          ///< the format's name, Graphviz's renderer for a picture
  network::PictureOptions picture;  ///< the picture's options, --layout among them
  std::string_view layout;          ///< --layout for a page; empty: not given
};

using SpanningWriter = void (*)(const network::ReportInput& input, const Drawing& drawing,
                                std::ostream& out);
using InferredWriter = void (*)(const network::InferredReportInput& input, const Drawing& drawing,
                                std::ostream& out);
using TableWriter = void (*)(const groups::HaplotypeTable& table, std::ostream& out);

/// The diversity figures (as vek stats gives them) a format writes beside
/// the minimum spanning network.
enum class DiversityFigures { kNone, kText, kJson };

/// The links whose tree counts a format writes, with --exact-counts each in
/// full: none, the first rows of the text, or every link.
enum class CountedLinks { kNone, kFirstRows, kEvery };

struct NetworkFormat {
  std::string_view name;
  /// Laid out by Graphviz: the format needs it, and its time is the drawing.
  bool graphviz = false;
  DiversityFigures diversity = DiversityFigures::kNone;
  CountedLinks countedLinks = CountedLinks::kNone;
  /// The trees listed without --trees.
  std::uint64_t trees = 0;
  /// The haplotype table, written in place of any network; null for a
  /// network's format.
  TableWriter table = nullptr;
  /// The writers of the minimum spanning network and of the network of
  /// --method mjn or tcs; both null for the table and for the pictures of a
  /// vek built without Graphviz.
  SpanningWriter spanning = nullptr;
  InferredWriter inferred = nullptr;

  /// Whether only the minimum spanning network is written this way (newick:
  /// its listed trees).
  bool MsnOnly() const { return spanning != nullptr && inferred == nullptr; }
};

/// Every format, in the order --format lists them; the first is the default.
std::span<const NetworkFormat> NetworkFormats();

/// Whether this vek was built with Graphviz, which the graphviz formats
/// need.
bool GraphvizBuilt();

}  // namespace vek::cli
