#include "alignment/import_policy.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "alignment/complete_columns.h"
#include "alignment/residue.h"
#include "base/text.h"
#include "sequences/reference_rule.h"

namespace vek::alignment {

namespace {

constexpr std::size_t kListedNames = 10;

std::string Counted(std::size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string NameAndLine(const Sequence& sequence) {
  return Quoted(sequence.name) +
         (sequence.line > 0 ? " (line " + std::to_string(sequence.line) + ")" : "");
}

std::string FirstWord(const std::string& name) { return name.substr(0, name.find_first_of(" \t")); }

/// The index of the reference: the name as it is, else with underscores
/// and blanks alike and case ignored, else the first word of the names.
std::size_t FindReference(const Alignment& alignment, const std::string& wanted) {
  if (wanted.empty()) return 0;
  const std::vector<Sequence>& sequences = alignment.sequences;
  const std::vector<std::function<bool(const std::string&)>> rules = {
      [&](const std::string& name) { return name == wanted; },
      [&](const std::string& name) { return NormalisedName(name) == NormalisedName(wanted); },
      [&](const std::string& name) { return FirstWord(name) == wanted; },
  };
  for (const auto& matches : rules) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
      if (matches(sequences[i].name)) found.push_back(i);
    }
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      std::string which;
      for (std::size_t i : found) which += (which.empty() ? "" : ", ") + NameAndLine(sequences[i]);
      throw ReferenceNotFound("the reference " + Quoted(wanted) + " names " +
                              std::to_string(found.size()) + " sequences: " + which +
                              "; give the whole name");
    }
  }
  std::string names;
  for (std::size_t i = 0; i < sequences.size() && i < kListedNames; ++i) {
    names += (i == 0 ? "" : ", ") + Quoted(sequences[i].name);
  }
  if (sequences.size() > kListedNames) {
    names += " and " + std::to_string(sequences.size() - kListedNames) + " more";
  }
  throw ReferenceNotFound("no sequence is named " + Quoted(wanted) + "; the names are " + names);
}

/// The first column from `from` on where the rows of a group differ (as the
/// programs compare them); nullopt when they never do.
std::optional<std::size_t> FirstDifference(const std::vector<std::string>& rows,
                                           const std::vector<std::size_t>& group,
                                           std::size_t from) {
  for (std::size_t k = from; k < rows[0].size(); ++k) {
    auto compared = [&](std::size_t r) { return UnderReferenceRule(rows[r][k], rows[0][k], r); };
    char first = compared(group.front());
    for (std::size_t r : group) {
      if (compared(r) != first) return k;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string PositionRanges(const std::vector<long>& positions, std::size_t maxRanges) {
  std::string text;
  std::size_t ranges = 0;
  std::size_t i = 0;
  while (i < positions.size()) {
    std::size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    if (ranges == maxRanges) {
      text += ", and " + std::to_string(positions.size() - i) + " more";
      break;
    }
    text += (ranges == 0 ? "" : ", ") + std::to_string(positions[i]);
    if (j > i) text += "-" + std::to_string(positions[j]);
    ++ranges;
    i = j + 1;
  }
  return text;
}

namespace {

/// The alignment as the programs can take it: two or more sequences of one
/// length, with sites, of residues they read.
void CheckImportable(const Alignment& alignment) {
  const std::vector<Sequence>& sequences = alignment.sequences;
  if (sequences.empty()) throw AlignmentError("the alignment holds no sequence");
  CheckEqualLengths(alignment);
  if (sequences.front().residues.empty()) throw AlignmentError("the alignment has no sites");
  if (sequences.size() == 1) {
    throw AlignmentError("the alignment holds only one sequence; the programs compare two or more",
                         sequences.front().line, 0, sequences.front().name);
  }
  CheckResidues(alignment);
}

/// The reference first, the others in their order.
std::vector<Sequence*> ReferenceFirst(Alignment& alignment, const std::string& wanted) {
  std::vector<Sequence>& sequences = alignment.sequences;
  const std::size_t referenceIndex = FindReference(alignment, wanted);
  std::vector<Sequence*> order{&sequences[referenceIndex]};
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    if (i != referenceIndex) order.push_back(&sequences[i]);
  }
  return order;
}

/// The columns kept for the reference's residues: where it has a base,
/// and where it has none under ReferenceGaps::kKeep or complete deletion
/// (which leaves them out with the others that miss a base). Notes the
/// columns where it has none.
std::vector<std::size_t> ReferenceColumns(const Sequence& reference, const ImportOptions& options,
                                          std::vector<std::string>& notes) {
  const bool complete = options.missing == MissingColumns::kComplete;
  std::vector<long> unsure;
  std::vector<std::size_t> columns;
  columns.reserve(reference.residues.size());
  for (std::size_t c = 0; c < reference.residues.size(); ++c) {
    bool base = IsBase(reference.residues[c]);
    if (!base && !complete) unsure.push_back(static_cast<long>(c) + 1);
    if (base || complete || options.referenceGaps == ReferenceGaps::kKeep) columns.push_back(c);
  }
  if (unsure.empty()) return columns;
  std::string what = Counted(unsure.size(), "column", "columns") + " where the reference " +
                     Quoted(reference.name) + " has a gap, N, ? or an ambiguity code (" +
                     PositionRanges(unsure) + ")";
  if (options.referenceGaps == ReferenceGaps::kDrop) {
    notes.push_back("dropped " + what + "; --reference-gaps keep writes them as N instead");
  } else {
    notes.push_back("wrote the reference's residue as N in " + what +
                    ": an N in the reference counts as a difference from every base of the other "
                    "sequences in that column");
  }
  return columns;
}

/// The counts of what MappedRows writes otherwise than it is read.
enum class MappedCount : unsigned char { kNone, kUWrittenAsT, kMappedToN, kKeptCode };

/// What MappedRows writes for a residue and what it counts.
struct MappedResidue {
  char residue = '\0';
  MappedCount count = MappedCount::kNone;
};

/// For each residue what MappedRows writes for it, in the reference's row
/// or another's.
std::array<MappedResidue, 256> ResidueMapping(bool reference, bool uAsT,
                                              const ImportOptions& options) {
  std::array<MappedResidue, 256> mapping{};
  for (std::size_t b = 0; b < mapping.size(); ++b) {
    const auto residue = static_cast<char>(b);
    MappedResidue& mapped = mapping[b];
    mapped.residue = residue;
    if (uAsT && residue == 'U') {
      mapped = {'T', MappedCount::kUWrittenAsT};
    } else if (reference) {
      if (!IsBase(residue)) mapped.residue = 'N';
    } else if (residue == '?') {
      mapped = {'N', MappedCount::kMappedToN};
    } else if (IsAmbiguityCode(residue)) {
      mapped = options.ambiguous == Ambiguous::kToN
                   ? MappedResidue{'N', MappedCount::kMappedToN}
                   : MappedResidue{residue, MappedCount::kKeptCode};
    }
  }
  return mapping;
}

/// The rows over the kept columns, with the residues mapped; each
/// sequence's residues go once its row is made.
std::vector<std::string> MappedRows(const std::vector<Sequence*>& order,
                                    const std::vector<std::size_t>& columns,
                                    const ImportOptions& options, std::vector<std::string>& notes) {
  // U is T: in a file that holds both, every U is written as T, so that the
  // programs see one letter for the base; an RNA file keeps its U.
  bool holdsT = false;
  bool holdsU = false;
  for (const Sequence* sequence : order) {
    holdsT = holdsT || sequence->residues.find('T') != std::string::npos;
    holdsU = holdsU || sequence->residues.find('U') != std::string::npos;
  }
  const bool uAsT = holdsT && holdsU;
  const std::array<MappedResidue, 256> forReference = ResidueMapping(true, uAsT, options);
  const std::array<MappedResidue, 256> forOthers = ResidueMapping(false, uAsT, options);
  // Indexed by MappedCount.
  std::array<std::size_t, 4> counts{};
  std::vector<std::string> rows;
  rows.reserve(order.size());
  for (std::size_t r = 0; r < order.size(); ++r) {
    const std::array<MappedResidue, 256>& mapping = r == 0 ? forReference : forOthers;
    std::string row(columns.size(), '\0');
    // Through pointers of their own, which a byte written cannot move.
    const char* const residues = order[r]->residues.data();
    const std::size_t* const column = columns.data();
    char* const mappedRow = row.data();
    // Every column kept: the columns are the sites themselves.
    const bool everyColumn = columns.size() == order[r]->residues.size();
    for (std::size_t k = 0; k < row.size(); ++k) {
      const char residue = residues[everyColumn ? k : column[k]];
      const MappedResidue mapped = mapping[static_cast<unsigned char>(residue)];
      mappedRow[k] = mapped.residue;
      if (mapped.count != MappedCount::kNone) ++counts[static_cast<std::size_t>(mapped.count)];
    }
    rows.push_back(std::move(row));
    std::string().swap(order[r]->residues);
  }
  const std::size_t uWrittenAsT = counts[static_cast<std::size_t>(MappedCount::kUWrittenAsT)];
  const std::size_t mappedToN = counts[static_cast<std::size_t>(MappedCount::kMappedToN)];
  const std::size_t keptCodes = counts[static_cast<std::size_t>(MappedCount::kKeptCode)];
  if (uWrittenAsT > 0) {
    notes.push_back("wrote " + Counted(uWrittenAsT, "U", "Us") +
                    " as T: the file holds both letters, and U is T");
  }
  if (mappedToN > 0) {
    notes.push_back(
        "wrote " + Counted(mappedToN, "ambiguity code or ?", "ambiguity codes and ?s") +
        " outside the reference as N, which never counts as a difference" +
        (options.ambiguous == Ambiguous::kToN ? "; --ambiguous keep keeps the letters" : ""));
  }
  if (keptCodes > 0) {
    notes.push_back("kept " + Counted(keptCodes, "ambiguity code", "ambiguity codes") +
                    " outside the reference: each counts as a difference from every "
                    "other letter, its own bases included");
  }
  return rows;
}

/// Complete deletion: only the columns where every row holds a base, the
/// rows and `columns` cut down to them.
void KeepCompleteColumns(std::vector<std::string>& rows, std::vector<std::size_t>& columns,
                         const std::vector<Sequence*>& order, ImportResult& result) {
  const std::vector<std::size_t> kept = CompleteColumns(rows);
  const std::size_t total = columns.size();
  if (kept.empty() && total > 0) {
    // No sequence is to blame alone: the one with the fewest bases is named.
    std::size_t sparsest = 0;
    std::size_t fewest = columns.size() + 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto bases = static_cast<std::size_t>(
          std::count_if(rows[r].begin(), rows[r].end(), [](char c) { return IsBase(c); }));
      if (bases < fewest) fewest = bases, sparsest = r;
    }
    throw AlignmentError(
        "no column is left to compare: every column holds a gap, N, ? or an "
        "ambiguity code in some sequence (--missing complete keeps only the "
        "columns where every sequence holds a base); this sequence holds a "
        "base in " +
            std::to_string(fewest) + " of " + Counted(columns.size(), "column", "columns") +
            ", the fewest",
        order[sparsest]->line, 0, order[sparsest]->name);
  }
  result.incompleteColumns = columns.size() - kept.size();
  std::vector<long> dropped;
  for (const std::size_t k : ColumnsLeftOut(kept, columns.size()))
    dropped.push_back(static_cast<long>(columns[k]) + 1);
  result.notes.push_back(CompleteDeletionNote(columns.size(), dropped));
  KeepColumns(rows, kept);
  std::vector<std::size_t> narrowed;
  narrowed.reserve(kept.size());
  for (const std::size_t k : kept) narrowed.push_back(columns[k]);
  columns = std::move(narrowed);
}

/// Sites::kVariable: only the columns where some row differs from the
/// reference, the rows and `columns` cut down to them.
void KeepVariableColumns(std::vector<std::string>& rows, std::vector<std::size_t>& columns,
                         std::vector<std::string>& notes) {
  std::vector<std::size_t> variable;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    char base = rows[0][k];
    for (std::size_t r = 1; r < rows.size(); ++r) {
      if (UnderReferenceRule(rows[r][k], base, r) != base) {
        variable.push_back(k);
        break;
      }
    }
  }
  notes.push_back("kept the " + std::to_string(variable.size()) + " of " +
                  Counted(columns.size(), "column", "columns") +
                  " where some sequence differs from the reference");
  for (std::string& row : rows) {
    std::string narrowed;
    narrowed.reserve(variable.size());
    for (std::size_t k : variable) narrowed += row[k];
    row = std::move(narrowed);
  }
  std::vector<std::size_t> narrowed;
  narrowed.reserve(variable.size());
  for (const std::size_t k : variable) narrowed.push_back(columns[k]);
  columns = std::move(narrowed);
}

/// Each kept column's original position; refuses an import that keeps none.
void SetSites(ImportResult& result, const std::vector<std::size_t>& columns, std::size_t length,
              const ImportOptions& options, const Sequence& reference) {
  result.sites.reserve(columns.size());
  for (std::size_t c : columns) result.sites.push_back(static_cast<long>(c) + 1);
  result.sitesChanged = result.sites.size() != length;
  if (result.sites.empty()) {
    throw AlignmentError(
        std::string("no column is left to compare: every column was dropped") +
            (options.missing == MissingColumns::kComplete
                 ? " (--missing complete keeps only the columns where every sequence holds a base)"
                 : ""),
        reference.line, 0, reference.name);
  }
}

/// The programs compare the first maxColumns columns: how many that is.
std::size_t ComparedCount(const std::vector<std::string>& rows, const ImportOptions& options,
                          std::vector<std::string>& notes) {
  std::size_t compared = rows[0].size();
  if (options.maxColumns && compared > static_cast<std::size_t>(*options.maxColumns)) {
    compared = static_cast<std::size_t>(*options.maxColumns);
    notes.push_back(
        "the rows have " + std::to_string(rows[0].size()) + " columns; " + options.target +
        " uses only the first " + std::to_string(compared) +
        (options.sites == Sites::kVariable
             ? ""
             : " (--sites variable keeps only the columns where some sequence differs from the "
               "reference)"));
  }
  return compared;
}

/// Groups of rows without a difference over the compared columns, in order
/// of their first rows: found by a hash of each row as compared, and the
/// rows of one hash compared whole as the rule shows them (one row's copy
/// at a time).
std::vector<std::vector<std::size_t>> IdenticalContents(const std::vector<std::string>& rows,
                                                        std::size_t compared) {
  std::vector<std::vector<std::size_t>> contents;
  std::unordered_map<std::size_t, std::vector<std::size_t>> contentsOfHash;
  contentsOfHash.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string shown = RowUnderReferenceRule(rows, r, compared);
    std::vector<std::size_t>& candidates = contentsOfHash[std::hash<std::string>{}(shown)];
    bool placed = false;
    for (const std::size_t g : candidates) {
      if (RowUnderReferenceRule(rows, contents[g].front(), compared) == shown) {
        contents[g].push_back(r);
        placed = true;
        break;
      }
    }
    if (!placed) {
      candidates.push_back(contents.size());
      contents.push_back({r});
    }
  }
  return contents;
}

/// Groups, and members of a group, that a refusal names; the rest it counts.
constexpr std::size_t kNamedGroups = 5;
constexpr std::size_t kNamedMembers = 5;

/// ", and N more" (`what` the plural noun) when `all` exceeds `named`.
std::string AndMore(std::size_t all, std::size_t named, const char* what) {
  if (all <= named) return "";
  return ", and " + std::to_string(all - named) + " more " + what;
}

/// Refuses the groups of identical rows, naming the first groups and their
/// first members (and, when the programs compare only the first columns,
/// where each named group differs beyond them).
[[noreturn]] void RefuseIdentical(const std::vector<const std::vector<std::size_t>*>& groups,
                                  const std::vector<std::string>& rows,
                                  const std::vector<Sequence*>& order, std::size_t compared,
                                  const std::vector<long>& sites, const ImportOptions& options) {
  const std::size_t named = std::min(groups.size(), kNamedGroups);
  std::string listed;
  for (std::size_t g = 0; g < named; ++g) {
    const std::vector<std::size_t>& group = *groups[g];
    std::string members;
    for (std::size_t m = 0; m < std::min(group.size(), kNamedMembers); ++m)
      members += (members.empty() ? "" : ", ") + NameAndLine(*order[group[m]]);
    listed += (listed.empty() ? "" : "; ") + members +
              AndMore(group.size(), kNamedMembers, "of its group");
  }
  listed += AndMore(groups.size(), named, "groups");
  const Sequence& second = *order[groups.front()->at(1)];
  std::string within = "identical sequences";
  if (compared < rows[0].size()) {
    within += " within the first " + std::to_string(compared) + " columns, which " +
              options.target + " compares";
    std::string beyond;
    for (std::size_t g = 0; g < named; ++g) {
      const auto* group = groups[g];
      std::optional<std::size_t> differs = FirstDifference(rows, *group, compared);
      if (!differs) continue;
      beyond += (beyond.empty() ? "" : ", ") + Quoted(order[group->at(0)]->name) +
                "'s group at column " + std::to_string(sites[*differs]);
    }
    if (!beyond.empty()) within += " (they differ beyond: " + beyond + ")";
  }
  throw AlignmentError(
      within + ", where - and N stand for the reference's base: " + listed +
          "; the programs stop at a distance of 0, --collapse merges each group into one "
          "sequence",
      second.line, 0, second.name);
}

/// Identical::kKeep: every row with its own name.
void KeepEveryRow(std::vector<std::string>& rows, const std::vector<Sequence*>& order,
                  const ImportOptions& options, ImportResult& result) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    result.rows.push_back(std::move(rows[r]));
    result.names.push_back({order[r]->name});
  }
  if (options.maxSequences &&
      result.rows.size() > static_cast<std::size_t>(*options.maxSequences)) {
    throw AlignmentError(std::to_string(result.rows.size()) + " sequences, but " + options.target +
                         " reads at most " + std::to_string(*options.maxSequences) +
                         "; choose fewer sequences");
  }
}

/// Identical::kMerge: each group as its first row, with every name of the
/// group.
void MergeIdentical(std::vector<std::string>& rows,
                    const std::vector<std::vector<std::size_t>>& contents,
                    const std::vector<const std::vector<std::size_t>*>& groups,
                    const std::vector<Sequence*>& order, const ImportOptions& options,
                    ImportResult& result) {
  std::size_t merged = 0;
  for (const std::vector<std::size_t>& group : contents) {
    result.rows.push_back(std::move(rows[group.front()]));
    std::vector<std::string> names;
    names.reserve(group.size());
    for (std::size_t r : group) names.push_back(order[r]->name);
    merged += group.size() - 1;
    result.names.push_back(std::move(names));
  }
  if (merged > 0) {
    std::string listed;
    for (const auto* group : groups) {
      std::string members;
      for (std::size_t r : *group)
        members += (members.empty() ? "" : ", ") + Quoted(order[r]->name);
      listed += (listed.empty() ? "" : "; ") + members;
    }
    result.notes.push_back("merged " +
                           Counted(merged, "identical sequence", "identical sequences") +
                           " into the first of its group: " + listed);
  }
  const Sequence& reference = *order.front();
  if (result.rows.size() < 2) {
    throw AlignmentError("all sequences are identical to the reference; nothing is left to compare",
                         reference.line, 0, reference.name);
  }
  if (options.maxSequences &&
      result.rows.size() > static_cast<std::size_t>(*options.maxSequences)) {
    throw AlignmentError(std::to_string(result.rows.size()) + " sequences" +
                         (merged > 0 ? " after merging" : "") + ", but " + options.target +
                         " reads at most " + std::to_string(*options.maxSequences) +
                         "; choose fewer sequences");
  }
}

}  // namespace

ImportResult ImportAlignment(const Alignment& alignment, const ImportOptions& options) {
  return ImportAlignment(Alignment(alignment), options);
}

ImportResult ImportAlignment(Alignment&& alignment, const ImportOptions& options) {
  CheckImportable(alignment);
  const std::size_t length = alignment.sequences.front().residues.size();
  const std::vector<Sequence*> order = ReferenceFirst(alignment, options.reference);
  const Sequence& reference = *order.front();

  ImportResult result;
  std::vector<std::size_t> columns = ReferenceColumns(reference, options, result.notes);
  std::vector<std::string> rows = MappedRows(order, columns, options, result.notes);
  if (options.missing == MissingColumns::kComplete)
    KeepCompleteColumns(rows, columns, order, result);
  if (options.sites == Sites::kVariable) KeepVariableColumns(rows, columns, result.notes);
  SetSites(result, columns, length, options, reference);
  const std::size_t compared = ComparedCount(rows, options, result.notes);

  const std::vector<std::vector<std::size_t>> contents = IdenticalContents(rows, compared);
  std::vector<const std::vector<std::size_t>*> groups;
  for (const std::vector<std::size_t>& content : contents) {
    if (content.size() > 1) groups.push_back(&content);
  }
  if (!groups.empty() && options.identical == Identical::kRefuse)
    RefuseIdentical(groups, rows, order, compared, result.sites, options);
  if (options.identical == Identical::kKeep) {
    KeepEveryRow(rows, order, options, result);
  } else {
    MergeIdentical(rows, contents, groups, order, options, result);
  }
  return result;
}

}  // namespace vek::alignment
