#pragma once
// The haplotype table as TSV and the haplotypes as FASTA or NEXUS.

#include <ostream>

#include "groups/haplotypes.h"
#include "network/input/sequence_set.h"

namespace vek::groups {

/// A header line, then one line per haplotype: haplotype (1, 2, ...),
/// representative, frequency (samples), members (separated by commas), and
/// a column of samples per group. Tabs, line ends and backslashes in names
/// are written as \t, \n, \r and \\.
void WriteHaplotypeTsv(const HaplotypeTable& table, std::ostream& out);

/// One record per haplotype: ">H1 count=3 representative=NAME", then the
/// representative's row on one line, as the set holds it.
void WriteHaplotypeFasta(const network::SequenceSet& sequences, const HaplotypeTable& table,
                         std::ostream& out);

/// The haplotypes as NEXUS, as desktop haplotype-network programs read
/// them: a DATA block of the haplotypes H1, H2, ... (each its
/// representative's row over the compared columns, 1 .. the shortest row's
/// length), then a TRAITS block of each haplotype's samples per group. With
/// no groups, one trait, "samples", holds each haplotype's frequency, so
/// that a program that sizes nodes by their traits sizes them right.
void WriteHaplotypeNexus(const network::SequenceSet& sequences, const HaplotypeTable& table,
                         std::ostream& out);

}  // namespace vek::groups
