#include "statistics/population_statistics.h"

#include <future>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "groups/haplotypes.h"
#include "network/execution/worker_team.h"
#include "statistics/sample_pairs.h"
#include "statistics/site_categories.h"

namespace vek::statistics {

namespace {

/// Purposes of the seeds, per set.
constexpr std::uint64_t kNeutralitySeeds = 100;
constexpr std::uint64_t kMismatchSeeds = 100000;
constexpr std::uint64_t kAmovaSeed = 1;

/// The samples of a set.
std::uint64_t SamplesOf(const std::vector<groups::RowWeight>& set) {
  std::uint64_t n = 0;
  for (const groups::RowWeight& sample : set) n += sample.weight;
  return n;
}

/// The mismatch figures of set `index`, which need no diversity figure.
MismatchFigures SetMismatch(const SetPairs& pairs, std::uint64_t n, std::size_t index,
                            const StatisticsSettings& settings, network::WorkerTeam& team) {
  return AnalyseMismatch(pairs.mismatch, n,
                         {n <= kMostSimulatedSamples ? settings.simulations.replicates : 0,
                          SeedFor(settings.simulations.seed, kMismatchSeeds + index)},
                         team);
}

SetStatistics SetFigures(const std::string& name, const groups::DiversityFigures& diversity,
                         const SetPairs& pairs, MismatchFigures mismatch, std::size_t index,
                         const StatisticsSettings& settings, network::WorkerTeam& team,
                         std::vector<std::string>& notes) {
  SetStatistics set;
  set.name = name;
  set.diversity = diversity;
  set.mismatch = std::move(mismatch);
  const std::uint64_t n = diversity.sequences;
  const bool simulated = n <= kMostSimulatedSamples;
  if (!simulated) {
    notes.push_back("`" + name + "` has " + std::to_string(n) + " samples, more than the " +
                    std::to_string(kMostSimulatedSamples) +
                    " Fs and the simulations take: they have no value");
  }
  const auto s = static_cast<double>(diversity.segregatingSites);
  if (diversity.tajimaD) {
    set.tajimaPValues = TajimaDPValues(*diversity.tajimaD, n, *diversity.tajima);
  }
  set.neutrality.tajimaD = diversity.tajimaD;
  if (diversity.meanDifferences) {
    const double k = *diversity.meanDifferences;
    if (simulated) set.neutrality.fuFs = FuFs(n, k, diversity.haplotypes);
    set.neutrality.r2 = R2(pairs.singletons, k, s);
    if (settings.theta == ThetaSource::kPi) {
      set.theta = k;
    } else if (diversity.tajima) {
      set.theta = s / diversity.tajima->a1;
    }
  }
  if (simulated && set.theta && *set.theta > 0) {
    set.simulated =
        SimulateNeutrality(n, *set.theta, set.neutrality,
                           {settings.simulations.replicates,
                            SeedFor(settings.simulations.seed, kNeutralitySeeds + index)},
                           team);
  }
  return set;
}

/// The AMOVA, the pairwise PhiST and, with regions, the three-level AMOVA
/// of the samples of `grouping` (members in the order of the rows' names,
/// member m in row memberRow[m]).
void Differentiate(const std::vector<std::string>& compared,
                   const std::vector<std::size_t>& memberRow, const groups::Grouping& grouping,
                   const std::optional<groups::Grouping>& regions, std::uint64_t allSamples,
                   const StatisticsSettings& settings, network::WorkerTeam& team,
                   Statistics& result, std::vector<std::string>& notes) {
  // The AMOVA over the distinct compared rows.
  std::vector<std::uint32_t> populationOfGroup(grouping.groups.size(), 0);
  for (std::size_t g = 0; g < grouping.groups.size(); ++g) {
    if (grouping.groups[g] == groups::kUnassigned) continue;
    populationOfGroup[g] = static_cast<std::uint32_t>(result.populations.size());
    result.populations.push_back(grouping.groups[g]);
  }
  if (result.populations.size() < 2) return;
  if (allSamples > kMostPermutedSamples) {
    notes.push_back("the AMOVA permutes each sample, and there are more than " +
                    std::to_string(kMostPermutedSamples) + ": it has no value");
    return;
  }
  std::unordered_map<std::string_view, std::uint32_t> distinctOf;
  std::vector<std::string_view> distinct;
  std::vector<double> distinctWeight;
  AmovaSamples samples;
  samples.populations = result.populations.size();
  std::vector<std::int64_t> regionOfPopulation(samples.populations, -1);
  std::vector<std::int64_t> regionOfSample;
  for (std::size_t member = 0; member < memberRow.size(); ++member) {
    const std::string_view row = compared.at(memberRow[member]);
    const auto [entry, added] =
        distinctOf.try_emplace(row, static_cast<std::uint32_t>(distinct.size()));
    if (added) {
      distinct.push_back(row);
      distinctWeight.push_back(0);
    }
    for (const groups::GroupCount& count : grouping.memberCounts.at(member)) {
      if (grouping.groups[count.group] == groups::kUnassigned) continue;
      const std::uint32_t population = populationOfGroup[count.group];
      std::int64_t region = -1;
      if (regions) {
        // A sample without one region takes no part in the three levels.
        const groups::GroupCounts& theirs = regions->memberCounts.at(member);
        if (theirs.size() == 1 && regions->groups[theirs[0].group] != groups::kUnassigned) {
          region = static_cast<std::int64_t>(theirs[0].group);
          const std::int64_t before = regionOfPopulation[population];
          if (before >= 0 && before != region) {
            throw RegionError("population `" + result.populations[population] +
                              "` has samples in the regions `" +
                              regions->groups[static_cast<std::size_t>(before)] + "` and `" +
                              regions->groups[theirs[0].group] + "`");
          }
          regionOfPopulation[population] = region;
        }
      }
      for (std::uint64_t c = 0; c < count.count; ++c) {
        samples.rowOf.push_back(entry->second);
        samples.populationOf.push_back(population);
        regionOfSample.push_back(region);
      }
      distinctWeight[entry->second] += static_cast<double>(count.count);
    }
  }
  const SiteCategories categories(distinct, distinctWeight);
  samples.categories = &categories;
  result.amovaSites = categories.columns();
  const Replication permutations{settings.permutations,
                                 SeedFor(settings.simulations.seed, kAmovaSeed)};
  result.amova = ComputeAmova(samples, permutations, team);
  result.pairwise = ComputePairwisePhi(samples, permutations, team);
  if (regions) {
    // The regions that hold a population, in the regions' order.
    std::vector<std::int64_t> indexOfRegion(regions->groups.size(), -1);
    for (const std::int64_t region : regionOfPopulation) {
      if (region >= 0) indexOfRegion[static_cast<std::size_t>(region)] = 0;
    }
    for (std::size_t r = 0; r < regions->groups.size(); ++r) {
      if (indexOfRegion[r] < 0) continue;
      indexOfRegion[r] = static_cast<std::int64_t>(result.regions.size());
      result.regions.push_back(regions->groups[r]);
    }
    AmovaSamples nested;
    nested.categories = &categories;
    nested.groups = result.regions.size();
    // Only the populations with a region, numbered again.
    std::vector<std::int64_t> renumbered(samples.populations, -1);
    for (std::size_t p = 0; p < samples.populations; ++p) {
      if (regionOfPopulation[p] < 0) continue;
      renumbered[p] = static_cast<std::int64_t>(nested.populations++);
      nested.groupOfPopulation.push_back(static_cast<std::uint32_t>(
          indexOfRegion[static_cast<std::size_t>(regionOfPopulation[p])]));
    }
    for (std::size_t i = 0; i < samples.rowOf.size(); ++i) {
      const std::int64_t p = renumbered[samples.populationOf[i]];
      if (p < 0 || regionOfSample[i] < 0) continue;
      nested.rowOf.push_back(samples.rowOf[i]);
      nested.populationOf.push_back(static_cast<std::uint32_t>(p));
    }
    result.regionAmova = ComputeAmova(nested, permutations, team);
  }
}

}  // namespace

Statistics ComputeStatistics(const network::SequenceSet& sequences, network::MissingRule rule,
                             const groups::Grouping& grouping,
                             const std::optional<groups::Grouping>& regions,
                             const StatisticsSettings& settings) {
  Statistics result;
  result.rule = rule;
  result.theta = settings.theta;
  result.simulations = settings.simulations;
  result.permutations = settings.permutations;
  network::WorkerTeam team(network::ResolveThreadCount(settings.threads));
  // The diversity figures on a thread of their own, beside what does not
  // need them (the pairs, the mismatch bootstrap, the AMOVA).
  std::future<groups::Diversity> diversityLater;
  const auto diversityOf = [&] { return groups::ComputeDiversity(sequences, rule, grouping); };
  try {
    diversityLater = std::async(std::launch::async, diversityOf);
  } catch (const std::system_error&) {
    diversityLater = std::async(std::launch::deferred, diversityOf);  // no thread to be had
  }
  const std::vector<std::string> compared = groups::ComparedRows(sequences, rule);

  // The samples of every set: all, then each group; and for the AMOVA, each
  // member's row.
  std::vector<std::vector<groups::RowWeight>> sets(1 + grouping.groups.size());
  std::vector<std::size_t> memberRow;
  for (std::size_t r = 0; r < sequences.rows.size(); ++r) {
    for (std::size_t k = 0; k < sequences.names.at(r).size(); ++k) {
      const std::size_t member = memberRow.size();
      memberRow.push_back(r);
      sets[0].push_back({r, groups::Samples(grouping, member)});
      if (grouping.groups.empty()) continue;
      for (const groups::GroupCount& entry : grouping.memberCounts.at(member)) {
        sets.at(1 + entry.group).push_back({r, entry.count});
      }
    }
  }
  const std::vector<SetPairs> pairs = CountSetPairs(compared, sets, rule, team);
  std::vector<MismatchFigures> mismatch;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    mismatch.push_back(SetMismatch(pairs[s], SamplesOf(sets[s]), s, settings, team));
  }
  std::vector<std::string> differentiationNotes;
  Differentiate(compared, memberRow, grouping, regions, SamplesOf(sets[0]), settings, team, result,
                differentiationNotes);

  const groups::Diversity diversity = diversityLater.get();
  if (!diversity.haplotypeNote.empty()) result.notes.push_back(diversity.haplotypeNote);
  result.all = SetFigures("all", diversity.all, pairs[0], std::move(mismatch[0]), 0, settings, team,
                          result.notes);
  for (std::size_t g = 0; g < diversity.groups.size(); ++g) {
    result.groups.push_back(SetFigures(diversity.groups[g].group, diversity.groups[g].figures,
                                       pairs[1 + g], std::move(mismatch[1 + g]), 1 + g, settings,
                                       team, result.notes));
  }
  result.notes.insert(result.notes.end(), differentiationNotes.begin(), differentiationNotes.end());
  return result;
}

}  // namespace vek::statistics
