#include "cli/network_choices.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "network_reports/picture_groups.h"

namespace vek::cli {

std::optional<std::pair<double, std::uint32_t>> ParseConnectionLimit(const std::string& text) {
  const char* end = text.data() + text.size();
  std::uint32_t steps = 0;
  const auto [stepsEnd, stepsError] = std::from_chars(text.data(), end, steps);
  if (stepsError == std::errc() && stepsEnd == end) {
    if (steps == 0) return std::nullopt;
    return std::pair{0.0, steps};
  }
  double probability = 0.0;
  const auto [at, error] = std::from_chars(text.data(), end, probability);
  if (error != std::errc() || at != end || !(probability > 0.0 && probability < 1.0)) {
    return std::nullopt;
  }
  return std::pair{probability, 0U};
}

namespace {

/// The misuses of the method's options: a parameter of another method, or
/// an msn option with mjn or tcs.
void AddMethodMisuses(const NetworkChoices& choices, std::vector<std::string>& misuses) {
  const MethodChoice& choice = choices.method;
  if (choice.epsilon && choice.method != NetworkMethod::kMjn) {
    misuses.emplace_back("--epsilon applies to --method mjn");
  }
  if (choice.medianLimit && choice.method != NetworkMethod::kMjn) {
    misuses.emplace_back("--median-limit applies to --method mjn");
  }
  if (choice.connectionLimit && choice.method != NetworkMethod::kTcs) {
    misuses.emplace_back("--connection-limit applies to --method tcs");
  }
  if (choice.resolveLoops && choice.method != NetworkMethod::kTcs) {
    misuses.emplace_back("--resolve-loops applies to --method tcs");
  }
  if (choice.method != NetworkMethod::kMsn &&
      (choices.format->MsnOnly() || choices.trees ||
       choices.sample.missing == network::MissingRule::kPairwise || choices.exactCounts ||
       choices.supportError)) {
    misuses.push_back("--method " +
                      std::string(kMethodNames.at(static_cast<std::size_t>(choice.method))) +
                      " draws one network: --format newick, --trees, --missing pairwise, "
                      "--exact-counts and --support-error apply to --method msn");
  }
}

/// A --colors that names no file is a list: the misuse of one that is none.
void AddColourListMisuse(const std::string& colors, std::vector<std::string>& misuses) {
  std::error_code error;
  if (colors.empty() || std::filesystem::exists(colors, error)) return;
  try {
    static_cast<void>(network::ParseColourList(colors));
  } catch (const network::ColourError& fault) {
    misuses.push_back(std::string(fault.what()) + " (and no file has that name)");
  }
}

}  // namespace

std::vector<std::string> NetworkMisuses(const NetworkChoices& choices) {
  std::vector<std::string> misuses;
  AddMethodMisuses(choices, misuses);
  if (choices.format->graphviz && !GraphvizBuilt()) {
    misuses.push_back("--format " + std::string(choices.format->name) +
                      " needs Graphviz, and this vek was built without it (Debian: "
                      "libgraphviz-dev); text, json, tsv and newick do not need it");
  }
  AddColourListMisuse(choices.colors, misuses);
  for (std::string& misuse : samples::SampleMisuses(choices.sample)) {
    misuses.push_back(std::move(misuse));
  }
  return misuses;
}

std::uint64_t TreesWanted(const NetworkChoices& choices) {
  return choices.trees.value_or(choices.format->trees);
}

Drawing DrawingOf(const NetworkChoices& choices) {
  Drawing drawing{choices.format->name, choices.picture, choices.layout.value_or("")};
  if (choices.layout) drawing.picture.layout = std::string(*choices.layout);
  return drawing;
}

}  // namespace vek::cli
