#pragma once
// Haplotypes: the sequences without a difference between them under the
// distance rule in force, with their members and the members' groups.

#include <cstdint>
#include <string>
#include <vector>

#include "groups/sample_groups.h"
#include "network/distances/encoded_sequences.h"
#include "network/input/sequence_set.h"

namespace vek::groups {

/// A row as the distance rule compares it, one character per compared
/// column: under kReference, a '-' or 'N' outside the reference becomes the
/// reference's character; under kPairwise, A, C, G and T stay (U becomes T)
/// and every other character becomes kNotCompared. Upper case throughout.
inline constexpr char kNotCompared = '\0';
std::string ComparedRow(const network::SequenceSet& sequences, std::size_t row,
                        network::MissingRule rule);
/// The same over the first `columns` columns: ComparedColumns of the rows,
/// found once for many rows.
std::string ComparedRow(const network::SequenceSet& sequences, std::size_t row,
                        network::MissingRule rule, std::size_t columns);

/// ComparedRow of every row.
std::vector<std::string> ComparedRows(const network::SequenceSet& sequences,
                                      network::MissingRule rule);

struct Haplotype {
  std::size_t row = 0;               ///< its first row in the set (0-based)
  std::string representative;        ///< that row's first name
  std::vector<std::size_t> rows;     ///< every row, ascending
  std::vector<std::string> members;  ///< every name of those rows, in row order
  std::uint64_t frequency = 0;       ///< the samples the members stand for
  GroupCounts counts;                ///< those samples per group
};

/// Under the pairwise rule, a row that fitted more than one haplotype.
struct MultipleFit {
  std::string name;           ///< its first name
  std::size_t sequences = 0;  ///< the sequences alike with it that followed it
  std::size_t haplotype = 0;  ///< the haplotype joined (an index into the table)
  std::size_t fits = 0;       ///< how many it fitted
};

struct HaplotypeTable {
  std::vector<std::string> groups;        ///< as in the grouping
  std::vector<Haplotype> haplotypes;      ///< in order of their first row
  std::vector<std::size_t> haplotypeOf;   ///< for each row, its haplotype
  std::vector<MultipleFit> multipleFits;  ///< under kPairwise, in the order they were placed
};

/// The haplotypes of `sequences`, in time linear in the rows. Under
/// kReference (and kComplete) the rows alike as ComparedRow gives them are
/// one haplotype, and `row` is the first. Under kPairwise two rows that
/// differ where both hold a base are never one haplotype: the rows without a
/// missing cell are grouped by identity, the others placed against them as
/// PlaceUnderPairwiseRule says (one that fits several joins the one with the
/// most samples, then the first, and is listed in multipleFits), and `row`
/// is the row a haplotype began with (one without a missing cell where there
/// is one). The rows are compared over the shortest row's length.
HaplotypeTable FindHaplotypes(const network::SequenceSet& sequences, network::MissingRule rule,
                              const Grouping& grouping);

/// The note for the rows in table.multipleFits (naming the rule and each
/// row, the first ten of them); empty when there are none.
std::string MultipleFitNote(const HaplotypeTable& table);

/// The set with each haplotype of `table` (found in `sequences`) as one
/// row: the haplotype's `row`, with every member's name.
network::SequenceSet MergedHaplotypes(const network::SequenceSet& sequences,
                                      const HaplotypeTable& table);

}  // namespace vek::groups
