/*
 * Finds the columns where two aligned sequences differ, working from the rows, from their encoding
 * or from two plain strings, and spells such a list out as text. Rows and encoding go through the
 * same treatment of undetermined bases and of U, so that both give the same list; a change to one
 * must be made to the other. Columns stay 0-based until MutationText turns them into the input's
 * positions.
 */
#include "network/distances/link_mutations.h"

#include <algorithm>

#include "sequences/reference_rule.h"

namespace vek::network {

std::vector<Mutation> RowMutations(const SequenceSet& sequences, std::size_t a, std::size_t b,
                                   MissingRule rule) {
  return RowMutations(sequences, a, b, rule, ComparedColumns(sequences.rows));
}

std::vector<Mutation> RowMutations(const SequenceSet& sequences, std::size_t a, std::size_t b,
                                   MissingRule rule, std::size_t columns) {
  const std::vector<std::string>& rows = sequences.rows;
  // Row 0 is the reference. at() throws for a row that does not exist, but the columns below are
  // read unchecked, so `columns` must not exceed the length of these three rows.
  const std::string& reference = rows.at(0);
  const std::string& first = rows.at(a);
  const std::string& second = rows.at(b);
  std::vector<Mutation> mutations;
  for (std::size_t c = 0; c < columns; ++c) {
    char x = 0;
    char y = 0;
    if (rule == MissingRule::kReference) {
      x = UnderReferenceRule(first[c], reference[c], a);
      y = UnderReferenceRule(second[c], reference[c], b);
    } else {
      x = UpperCase(first[c]);
      y = UpperCase(second[c]);
      if (!IsDeterminedBase(x) || !IsDeterminedBase(y)) continue;
      // Done after upper-casing, so 'u' beside 'T' becomes T beside T and is no mutation.
      if (x == 'U') x = 'T';
      if (y == 'U') y = 'T';
    }
    if (x != y) mutations.push_back(Mutation{c, x, y});
  }
  return mutations;
}

std::vector<Mutation> EncodedMutations(const EncodedSequences& encoded, std::size_t a,
                                       std::size_t b) {
  std::vector<Mutation> mutations;
  const bool reference = encoded.rule() == MissingRule::kReference;
  // Here i counts the encoding's kept columns, which is why KeptColumn translates it before it is
  // stored.
  for (const std::size_t i : encoded.Differences(a, b)) {
    char x = encoded.Shown(a, i);
    char y = encoded.Shown(b, i);
    if (!reference) {
      // As RowMutations compares them outside the reference rule.
      if (!IsDeterminedBase(x) || !IsDeterminedBase(y)) continue;
      if (x == 'U') x = 'T';
      if (y == 'U') y = 'T';
    }
    if (x != y) mutations.push_back(Mutation{encoded.KeptColumn(i), x, y});
  }
  return mutations;
}

std::vector<Mutation> SequenceMutations(std::string_view a, std::string_view b) {
  std::vector<Mutation> mutations;
  // What the longer sequence has beyond the shorter is ignored: "ACGT" and "aGGTT" differ only at
  // column 1.
  const std::size_t columns = std::min(a.size(), b.size());
  for (std::size_t c = 0; c < columns; ++c) {
    const char x = UpperCase(a[c]);
    const char y = UpperCase(b[c]);
    if (x != y) mutations.push_back(Mutation{c, x, y});
  }
  return mutations;
}

std::string MutationText(const SequenceSet& sequences, const std::vector<Mutation>& mutations,
                         std::string_view separator) {
  std::string text;
  for (std::size_t m = 0; m < mutations.size(); ++m) {
    if (m > 0) text += separator;
    text += mutations[m].from;
    text += std::to_string(sequences.Site(mutations[m].column));
    text += mutations[m].to;
  }
  return text;
}

}  // namespace vek::network
