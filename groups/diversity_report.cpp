#include "groups/diversity_report.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/text.h"

namespace vek::groups {

/// Six significant digits, for reading.
std::string Readable(double value) {
  std::array<char, 32> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.6g", value);
  return length > 0 ? std::string(text.data(), static_cast<std::size_t>(length)) : "?";
}

std::string JsonNumber(const std::optional<double>& value) {
  if (!value || !std::isfinite(*value)) return "null";
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), *value);
  if (error != std::errc()) return "null";
  return {text.data(), end};
}

namespace {

std::string ReadableOr(const std::optional<double>& value, const char* without) {
  return value ? Readable(*value) : without;
}

}  // namespace

void WriteFiguresText(const DiversityFigures& f, const std::string& indent, std::ostream& out) {
  out << indent << "Sequences: " << f.sequences << "\n"
      << indent << "Haplotypes: " << f.haplotypes << "\n"
      << indent << "Sites compared: " << f.sites << "\n"
      << indent << "Segregating sites: " << f.segregatingSites << "\n";
  if (!f.haplotypeDiversity) {
    out << indent << "(diversity needs at least two sequences)\n";
    return;
  }
  out << indent << "Haplotype diversity: " << Readable(*f.haplotypeDiversity) << " (variance "
      << Readable(*f.haplotypeDiversityVariance) << ", SD "
      << Readable(std::sqrt(*f.haplotypeDiversityVariance)) << ")\n"
      << indent << "Mean pairwise differences: ";
  if (f.meanDifferences) {
    out << Readable(*f.meanDifferences) << " (variance " << Readable(*f.meanDifferencesVariance)
        << ", SD " << Readable(std::sqrt(*f.meanDifferencesVariance)) << ")\n";
  } else {
    out << "no pair has a site compared\n";
  }
  if (f.nucleotideDiversity) {
    out << indent << "Nucleotide diversity: " << Readable(*f.nucleotideDiversity)
        << " per site (variance " << Readable(*f.nucleotideDiversityVariance) << ", SD "
        << Readable(std::sqrt(*f.nucleotideDiversityVariance)) << "; "
        << Readable(*f.meanComparedSites) << " sites compared per pair)\n";
  } else {
    out << indent << "Nucleotide diversity: no site compared\n";
  }
  out << indent
      << "Tajima's D: " << ReadableOr(f.tajimaD, "none (needs 4 sequences and a segregating site)")
      << "\n";
}

void WriteFiguresJson(const DiversityFigures& f, const std::string& indent, std::ostream& out) {
  out << indent << "\"sequences\": " << f.sequences << ",\n"
      << indent << "\"haplotypes\": " << f.haplotypes << ",\n"
      << indent << "\"sites\": " << f.sites << ",\n"
      << indent << "\"segregating_sites\": " << f.segregatingSites << ",\n"
      << indent << "\"haplotype_diversity\": " << JsonNumber(f.haplotypeDiversity) << ",\n"
      << indent << "\"haplotype_diversity_variance\": " << JsonNumber(f.haplotypeDiversityVariance)
      << ",\n"
      << indent << "\"mean_pairwise_differences\": " << JsonNumber(f.meanDifferences) << ",\n"
      << indent
      << "\"mean_pairwise_differences_variance\": " << JsonNumber(f.meanDifferencesVariance)
      << ",\n"
      << indent << "\"mean_compared_sites\": " << JsonNumber(f.meanComparedSites) << ",\n"
      << indent << "\"nucleotide_diversity\": " << JsonNumber(f.nucleotideDiversity) << ",\n"
      << indent
      << "\"nucleotide_diversity_variance\": " << JsonNumber(f.nucleotideDiversityVariance) << ",\n"
      << indent << "\"tajima_d\": " << JsonNumber(f.tajimaD) << ",\n"
      << indent << "\"tajima_terms\": ";
  if (!f.tajima) {
    out << "null\n";
    return;
  }
  const TajimaTerms& t = *f.tajima;
  out << "{\"a1\": " << JsonNumber(t.a1) << ", \"a2\": " << JsonNumber(t.a2)
      << ", \"b1\": " << JsonNumber(t.b1) << ", \"b2\": " << JsonNumber(t.b2)
      << ", \"c1\": " << JsonNumber(t.c1) << ", \"c2\": " << JsonNumber(t.c2)
      << ", \"e1\": " << JsonNumber(t.e1) << ", \"e2\": " << JsonNumber(t.e2) << "}\n";
}

void WriteDiversityText(const Diversity& diversity, std::ostream& out) {
  out << "Distance rule: " << network::RuleName(diversity.rule) << "\n";
  if (diversity.rule == network::MissingRule::kComplete) {
    out << "Complete deletion: " << diversity.all.sites << " columns left, "
        << diversity.incompleteColumns
        << " dropped (a gap, N, ? or an ambiguity code in some sequence)\n";
  }
  WriteFiguresText(diversity.all, "", out);
  for (const GroupDiversity& group : diversity.groups) {
    out << "\nGroup " << Quoted(EscapedName(group.group)) << ":\n";
    WriteFiguresText(group.figures, "  ", out);
  }
}

void WriteDiversityJson(const Diversity& diversity, std::ostream& out) {
  out << "{\n  \"rule\": \"" << network::RuleName(diversity.rule) << "\",\n";
  if (diversity.rule == network::MissingRule::kComplete) {
    out << "  \"complete_deletion\": {\"columns_left\": " << diversity.all.sites
        << ", \"columns_dropped\": " << diversity.incompleteColumns << "},\n";
  }
  out << "  \"all\": {\n";
  WriteFiguresJson(diversity.all, "    ", out);
  out << "  },\n  \"groups\": [";
  for (std::size_t g = 0; g < diversity.groups.size(); ++g) {
    out << (g == 0 ? "\n" : ",\n")
        << "    {\n      \"group\": " << JsonString(diversity.groups[g].group) << ",\n";
    WriteFiguresJson(diversity.groups[g].figures, "      ", out);
    out << "    }";
  }
  out << (diversity.groups.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace vek::groups
