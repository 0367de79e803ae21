#pragma once
// vek network's options as the command line fills them, and the one check of
// what the parser cannot see.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/network_formats.h"
#include "cli/output_options.h"
#include "network_reports/picture_options.h"
#include "samples/sample_input.h"

namespace vek::cli {

/// --method: the minimum spanning network, or a method that infers
/// unsampled haplotypes.
enum class NetworkMethod { kMsn, kMjn, kTcs };

/// The methods' names, in the order of the enum.
inline constexpr std::array<std::string_view, 3> kMethodNames{"msn", "mjn", "tcs"};

/// --method and its parameters.
struct MethodChoice {
  NetworkMethod method = NetworkMethod::kMsn;
  std::optional<std::uint32_t> epsilon;  // mjn only; 0 when not given
  /// mjn only: the median vectors tried before giving up.
  std::optional<std::size_t> medianLimit;
  /// tcs only: a probability of parsimony (0 < p < 1, steps 0) or a number
  /// of steps (probability 0); 0.95 when not given.
  std::optional<std::pair<double, std::uint32_t>> connectionLimit;
  bool resolveLoops = false;  // tcs only
};

/// --connection-limit: a probability of parsimony (0 < p < 1) and no steps,
/// or a whole number of steps (at least 1) and no probability; nullopt for
/// anything else.
std::optional<std::pair<double, std::uint32_t>> ParseConnectionLimit(const std::string& text);

struct NetworkChoices {
  /// INPUT, --missing, --traits, --trait, --group-order and the alignment
  /// options.
  samples::SampleChoices sample;
  OutputChoices output;  ///< -o, -f and -q
  const NetworkFormat* format = NetworkFormats().data();
  /// --trees: a count, network::kAllTrees for all; not given: the format's.
  std::optional<std::uint64_t> trees;
  /// --layout; not given: the default for the network's size.
  std::optional<std::string_view> layout;
  int threads = 0;
  bool exactCounts = false;
  /// --support-error: the relative standard error that estimated supports
  /// aim for.
  std::optional<double> supportError;
  MethodChoice method;
  /// The picture (dot, svg, png, pdf).
  network::PictureOptions picture;
  /// --colors: a colour file, or a list c1,c2,...; empty: the default palette.
  std::string colors;
};

/// Every misuse of `choices` that the parser does not see, in the order
/// they are told: a parameter of another method, an msn option with mjn or
/// tcs, a picture without Graphviz, a --colors list that is none, the
/// alignment options for a sequence file.
std::vector<std::string> NetworkMisuses(const NetworkChoices& choices);

/// The trees to list: --trees, else the format's default.
std::uint64_t TreesWanted(const NetworkChoices& choices);

/// How the writers that draw are to draw, from the picture's options and
/// --layout.
Drawing DrawingOf(const NetworkChoices& choices);

}  // namespace vek::cli
