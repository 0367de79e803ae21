#include "statistics/statistics_report.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "groups/diversity_report.h"

namespace vek::statistics {

namespace {

using groups::JsonNumber;
using groups::Readable;

const char* ThetaName(ThetaSource theta) {
  return theta == ThetaSource::kPi ? "pi" : "segregating";
}

std::optional<double> Sd(const std::optional<double>& variance) {
  if (!variance) return std::nullopt;
  return std::sqrt(*variance);
}

/// The table's columns: a name and the figure of a set.
struct Column {
  const char* name;
  std::function<std::optional<double>(const SetStatistics&)> value;
};

std::optional<double> Count(std::uint64_t value) { return static_cast<double>(value); }

const std::vector<Column>& Columns() {
  using S = SetStatistics;
  static const std::vector<Column> columns = {
      {"sequences", [](const S& s) { return Count(s.diversity.sequences); }},
      {"haplotypes", [](const S& s) { return Count(s.diversity.haplotypes); }},
      {"sites", [](const S& s) { return Count(s.diversity.sites); }},
      {"mean_compared_sites", [](const S& s) { return s.diversity.meanComparedSites; }},
      {"segregating_sites", [](const S& s) { return Count(s.diversity.segregatingSites); }},
      {"haplotype_diversity", [](const S& s) { return s.diversity.haplotypeDiversity; }},
      {"haplotype_diversity_sd",
       [](const S& s) { return Sd(s.diversity.haplotypeDiversityVariance); }},
      {"mean_pairwise_differences", [](const S& s) { return s.diversity.meanDifferences; }},
      {"mean_pairwise_differences_sd",
       [](const S& s) { return Sd(s.diversity.meanDifferencesVariance); }},
      {"nucleotide_diversity", [](const S& s) { return s.diversity.nucleotideDiversity; }},
      {"nucleotide_diversity_sd",
       [](const S& s) { return Sd(s.diversity.nucleotideDiversityVariance); }},
      {"tajima_d", [](const S& s) { return s.neutrality.tajimaD; }},
      {"tajima_d_p_beta",
       [](const S& s) {
         return s.tajimaPValues ? std::optional<double>(s.tajimaPValues->beta) : std::nullopt;
       }},
      {"tajima_d_p_normal",
       [](const S& s) {
         return s.tajimaPValues ? std::optional<double>(s.tajimaPValues->normal) : std::nullopt;
       }},
      {"tajima_d_p_simulated", [](const S& s) { return s.simulated.tajimaD.value; }},
      {"fu_fs", [](const S& s) { return s.neutrality.fuFs; }},
      {"fu_fs_p_simulated", [](const S& s) { return s.simulated.fuFs.value; }},
      {"r2", [](const S& s) { return s.neutrality.r2; }},
      {"r2_p_simulated", [](const S& s) { return s.simulated.r2.value; }},
      {"simulation_theta", [](const S& s) { return s.theta; }},
      {"mismatch_mean", [](const S& s) { return s.mismatch.mean; }},
      {"mismatch_variance", [](const S& s) { return s.mismatch.variance; }},
      {"expansion_tau",
       [](const S& s) {
         return s.mismatch.fit ? std::optional<double>(s.mismatch.fit->expansion.tau)
                               : std::nullopt;
       }},
      {"expansion_theta0",
       [](const S& s) {
         return s.mismatch.fit ? std::optional<double>(s.mismatch.fit->expansion.theta0)
                               : std::nullopt;
       }},
      {"expansion_theta1",
       [](const S& s) {
         return s.mismatch.fit ? std::optional<double>(s.mismatch.fit->expansion.theta1)
                               : std::nullopt;
       }},
      {"mismatch_ssd",
       [](const S& s) {
         return s.mismatch.fit ? std::optional<double>(s.mismatch.fit->ssd) : std::nullopt;
       }},
      {"mismatch_ssd_p", [](const S& s) { return s.mismatch.ssdPValue.value; }},
      {"raggedness", [](const S& s) { return s.mismatch.raggedness; }},
      {"raggedness_p", [](const S& s) { return s.mismatch.raggednessPValue.value; }},
  };
  return columns;
}

/// A figure for the table and the JSON: a whole number in its digits
/// (300000, not the shortest 3e+05), any other as JsonNumber writes it.
std::string FigureNumber(const std::optional<double>& value) {
  if (value && std::isfinite(*value) && std::fabs(*value) < 1e15 && *value == std::floor(*value)) {
    return std::to_string(static_cast<long long>(*value));
  }
  return JsonNumber(value);
}

std::string TsvNumber(const std::optional<double>& value) {
  const std::string number = FigureNumber(value);
  return number == "null" ? "NA" : number;
}

std::vector<const SetStatistics*> Sets(const Statistics& s) {
  std::vector<const SetStatistics*> sets{&s.all};
  for (const SetStatistics& g : s.groups) sets.push_back(&g);
  return sets;
}

std::string ReadableOr(const std::optional<double>& value, const std::string& without = "none") {
  return value ? Readable(*value) : without;
}

std::string PText(const SimulatedPValue& p) {
  if (!p.value) return "";
  return ", p = " + Readable(*p.value) + " (" + std::to_string(p.replicates) + " replicates)";
}

void WriteSetText(const SetStatistics& s, const std::string& indent, std::ostream& out) {
  out << indent << "Tajima's D: " << ReadableOr(s.neutrality.tajimaD);
  if (s.tajimaPValues) {
    out << ", p = " << Readable(s.tajimaPValues->beta) << " (beta), "
        << Readable(s.tajimaPValues->normal) << " (normal)";
    if (s.simulated.tajimaD.value) {
      out << ", " << Readable(*s.simulated.tajimaD.value) << " (coalescent, "
          << s.simulated.tajimaD.replicates << " replicates)";
    }
  }
  out << "\n"
      << indent << "Fu's Fs: " << ReadableOr(s.neutrality.fuFs) << PText(s.simulated.fuFs) << "\n"
      << indent << "R2: " << ReadableOr(s.neutrality.r2) << PText(s.simulated.r2) << "\n";
  if (s.theta) out << indent << "Theta of the simulations: " << Readable(*s.theta) << "\n";
  const MismatchFigures& m = s.mismatch;
  if (!m.fit) {
    out << indent << "Mismatch distribution: no pair\n";
    return;
  }
  out << indent << "Mismatch distribution: mean " << Readable(*m.mean) << ", variance "
      << Readable(*m.variance) << "; pairs at 0, 1, ... differences:";
  for (const double c : m.observed) out << " " << Readable(c);
  out << "\n"
      << indent << "Sudden expansion: tau " << Readable(m.fit->expansion.tau) << ", theta0 "
      << Readable(m.fit->expansion.theta0) << ", theta1 " << Readable(m.fit->expansion.theta1)
      << "; SSD " << Readable(m.fit->ssd) << PText(m.ssdPValue) << "\n"
      << indent << "Raggedness: " << Readable(*m.raggedness) << PText(m.raggednessPValue) << "\n";
}

void WriteAmovaText(const Amova& a, const std::string& title, std::ostream& out) {
  out << "\n" << title << " (" << a.permutations << " permutations):\n";
  out << "  source\tdf\tSSD\tcomponent\t% of variation\n";
  for (const AmovaSource& s : a.sources) {
    out << "  " << s.source << "\t" << Readable(s.df) << "\t" << Readable(s.ssd) << "\t"
        << Readable(s.component) << "\t" << Readable(s.percent) << "\n";
  }
  const auto phi = [&](const char* name, const PermutedPhi& p) {
    out << "  " << name << " = " << Readable(p.value);
    if (p.p) out << ", p = " << Readable(*p.p);
    out << "\n";
  };
  if (a.phiCT) phi("PhiCT", *a.phiCT);
  if (a.phiSC) phi("PhiSC", *a.phiSC);
  phi("PhiST", a.phiST);
}

void WriteAmovaJson(const std::optional<Amova>& a, std::ostream& out) {
  if (!a) {
    out << "null";
    return;
  }
  out << "{\"permutations\": " << a->permutations << ", \"sources\": [";
  for (std::size_t i = 0; i < a->sources.size(); ++i) {
    const AmovaSource& s = a->sources[i];
    out << (i == 0 ? "" : ", ") << "{\"source\": " << JsonString(s.source)
        << ", \"df\": " << JsonNumber(s.df) << ", \"ssd\": " << JsonNumber(s.ssd)
        << ", \"component\": " << JsonNumber(s.component)
        << ", \"percent\": " << JsonNumber(s.percent) << "}";
  }
  out << "]";
  const auto phi = [&](const char* name, const std::optional<PermutedPhi>& p) {
    if (!p) return;
    out << ", \"" << name << "\": " << JsonNumber(p->value) << ", \"" << name
        << "_p\": " << JsonNumber(p->p);
  };
  phi("phi_st", a->phiST);
  phi("phi_sc", a->phiSC);
  phi("phi_ct", a->phiCT);
  out << "}";
}

}  // namespace

void WriteStatisticsText(const Statistics& s, std::ostream& out) {
  groups::Diversity diversity;
  diversity.rule = s.rule;
  diversity.incompleteColumns = s.incompleteColumns;
  diversity.all = s.all.diversity;
  for (const SetStatistics& g : s.groups) diversity.groups.push_back({g.name, g.diversity});
  groups::WriteDiversityText(diversity, out);
  out << "\nNeutrality tests and mismatch distribution (" << s.simulations.replicates
      << " replicates, seed " << s.simulations.seed << ", theta from "
      << (s.theta == ThetaSource::kPi ? "pi" : "the segregating sites") << "):\n";
  WriteSetText(s.all, "", out);
  for (const SetStatistics& g : s.groups) {
    out << "\nGroup " << Quoted(EscapedName(g.name)) << ":\n";
    WriteSetText(g, "  ", out);
  }
  if (s.amova) {
    WriteAmovaText(*s.amova,
                   "AMOVA over " + std::to_string(s.populations.size()) + " groups, " +
                       std::to_string(s.amovaSites) + " sites that differ",
                   out);
  }
  if (!s.pairwise.empty()) {
    out << "\nPairwise PhiST (p):\n";
    for (const PairwisePhi& p : s.pairwise) {
      out << "  " << Quoted(s.populations[p.a]) << " " << Quoted(s.populations[p.b]) << ": ";
      if (p.phiST) {
        out << Readable(p.phiST->value);
        if (p.phiST->p) out << " (" << Readable(*p.phiST->p) << ")";
      } else {
        out << "none";
      }
      out << "\n";
    }
  }
  if (s.regionAmova) {
    WriteAmovaText(*s.regionAmova, "AMOVA over " + std::to_string(s.regions.size()) + " regions",
                   out);
  }
}

void WriteStatisticsJson(const Statistics& s, std::ostream& out) {
  const auto writeSet = [&](const SetStatistics& set, const std::string& indent) {
    std::ostringstream figures;
    groups::WriteFiguresJson(set.diversity, indent, figures);
    std::string text = std::move(figures).str();
    if (!text.empty() && text.back() == '\n') text.pop_back();
    out << text;
    for (const Column& column : Columns()) {
      if (text.find(std::string("\"") + column.name + "\": ") != std::string::npos) {
        continue;  // the diversity figures have it
      }
      out << ",\n" << indent << "\"" << column.name << "\": " << FigureNumber(column.value(set));
    }
    out << ",\n" << indent << "\"mismatch_observed\": [";
    for (std::size_t i = 0; i < set.mismatch.observed.size(); ++i) {
      out << (i == 0 ? "" : ", ") << FigureNumber(set.mismatch.observed[i]);
    }
    out << "],\n" << indent << "\"mismatch_expected\": [";
    if (set.mismatch.fit) {
      const std::vector<double> expected =
          ExpectedMismatch(set.mismatch.fit->expansion, set.mismatch.observed.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        out << (i == 0 ? "" : ", ") << JsonNumber(expected[i]);
      }
    }
    out << "]\n";
  };
  out << "{\n  \"rule\": \"" << network::RuleName(s.rule) << "\",\n";
  if (s.rule == network::MissingRule::kComplete) {
    out << "  \"complete_deletion\": {\"columns_left\": " << s.all.diversity.sites
        << ", \"columns_dropped\": " << s.incompleteColumns << "},\n";
  }
  out << "  \"simulations\": {\"replicates\": " << s.simulations.replicates
      << ", \"seed\": " << s.simulations.seed << ", \"theta\": \"" << ThetaName(s.theta)
      << "\", \"permutations\": " << s.permutations << "},\n  \"all\": {\n";
  writeSet(s.all, "    ");
  out << "  },\n  \"groups\": [";
  for (std::size_t g = 0; g < s.groups.size(); ++g) {
    out << (g == 0 ? "\n" : ",\n") << "    {\n      \"group\": " << JsonString(s.groups[g].name)
        << ",\n";
    writeSet(s.groups[g], "      ");
    out << "    }";
  }
  out << (s.groups.empty() ? "],\n" : "\n  ],\n");
  out << "  \"amova_sites\": " << s.amovaSites << ",\n  \"amova\": ";
  WriteAmovaJson(s.amova, out);
  out << ",\n  \"pairwise_phi_st\": [";
  for (std::size_t i = 0; i < s.pairwise.size(); ++i) {
    const PairwisePhi& p = s.pairwise[i];
    out << (i == 0 ? "\n" : ",\n") << "    {\"a\": " << JsonString(s.populations[p.a])
        << ", \"b\": " << JsonString(s.populations[p.b]) << ", \"phi_st\": "
        << JsonNumber(p.phiST ? std::optional<double>(p.phiST->value) : std::nullopt)
        << ", \"phi_st_p\": " << JsonNumber(p.phiST ? p.phiST->p : std::nullopt) << "}";
  }
  out << (s.pairwise.empty() ? "],\n" : "\n  ],\n") << "  \"regions\": [";
  for (std::size_t r = 0; r < s.regions.size(); ++r) {
    out << (r == 0 ? "" : ", ") << JsonString(s.regions[r]);
  }
  out << "],\n  \"region_amova\": ";
  WriteAmovaJson(s.regionAmova, out);
  out << "\n}\n";
}

void WriteStatisticsTsv(const Statistics& s, std::ostream& out) {
  out << "group";
  for (const Column& column : Columns()) out << "\t" << column.name;
  out << "\n";
  for (const SetStatistics* set : Sets(s)) {
    out << EscapedName(set->name);
    for (const Column& column : Columns()) out << "\t" << TsvNumber(column.value(*set));
    out << "\n";
  }
}

void WriteMismatchTsv(const Statistics& s, std::ostream& out) {
  out << "group\tdifferences\tobserved\tfrequency\texpected\n";
  for (const SetStatistics* set : Sets(s)) {
    const MismatchFigures& m = set->mismatch;
    const std::vector<double> f = Frequencies(m.observed);
    const std::vector<double> expected =
        m.fit ? ExpectedMismatch(m.fit->expansion, m.observed.size()) : std::vector<double>{};
    for (std::size_t i = 0; i < f.size(); ++i) {
      out << EscapedName(set->name) << "\t" << i << "\t" << TsvNumber(m.observed[i]) << "\t"
          << TsvNumber(f[i]) << "\t"
          << TsvNumber(i < expected.size() ? std::optional<double>(expected[i]) : std::nullopt)
          << "\n";
    }
  }
}

}  // namespace vek::statistics
