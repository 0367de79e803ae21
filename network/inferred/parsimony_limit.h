#pragma once
// The connection limit of statistical parsimony (Templeton, Crandall and
// Sing 1992, eq. 7): the probability that two haplotypes j steps apart over
// S compared columns are joined parsimoniously, and the largest j for which
// it is at least a given probability.

#include <cstddef>
#include <cstdint>

namespace vek::network {

/// P_j = 1 - E[q] under L(q) = (2q)^(j-1) (1-q)^(2m+1) (1-q/2) (2-3q/2)^(j-1)
/// (1-2q(1-q/2)), q over [0, 1], m = columns - step: the probability that the
/// step-th difference between two haplotypes is a single change. 0 when
/// `step` is 0 or more than `columns`.
double StepProbability(std::uint32_t step, std::size_t columns);

/// The probability of parsimony for `differences` steps over `columns`
/// columns: P_1 P_2 ... P_j (1 for no difference).
double ParsimonyProbability(std::uint32_t differences, std::size_t columns);

/// The largest number of steps whose probability of parsimony over
/// `columns` columns is at least `probability`; 1 when even one step falls
/// short (a network joins at least the haplotypes one mutation apart).
std::uint32_t ParsimonyLimit(std::size_t columns, double probability);

}  // namespace vek::network
