#pragma once
// The residue characters of a nucleotide alignment and what they mean.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "alignment/alignment.h"

namespace vek::alignment {

namespace internal {

inline constexpr unsigned char kBaseClass = 1;
inline constexpr unsigned char kAmbiguityClass = 2;
inline constexpr unsigned char kResidueClass = 4;

/// For each byte what it is as a residue, looked up once per residue.
inline constexpr std::array<unsigned char, 256> kResidueClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (char c : std::string_view("ACGTU")) {
    classes[static_cast<unsigned char>(c)] = kBaseClass | kResidueClass;
  }
  for (char c : std::string_view("RYSWKMBDHV")) {
    classes[static_cast<unsigned char>(c)] = kAmbiguityClass | kResidueClass;
  }
  for (char c : std::string_view("N?-")) classes[static_cast<unsigned char>(c)] = kResidueClass;
  return classes;
}();

constexpr bool IsOfClass(char residue, unsigned char residueClass) {
  return (kResidueClasses[static_cast<unsigned char>(residue)] & residueClass) != 0;
}

}  // namespace internal

/// A, C, G, T or U.
constexpr bool IsBase(char residue) { return internal::IsOfClass(residue, internal::kBaseClass); }
/// An IUPAC code for two or more bases other than N: R Y S W K M B D H V.
constexpr bool IsAmbiguityCode(char residue) {
  return internal::IsOfClass(residue, internal::kAmbiguityClass);
}
/// A residue an import accepts: a base, an ambiguity code, N, '?' or '-'
/// (upper case).
constexpr bool IsResidue(char residue) {
  return internal::IsOfClass(residue, internal::kResidueClass);
}

/// The length of the run of residues (IsResidue) at the start of `text`:
/// where the first byte that is none is, or text.size(). Sixteen bytes are
/// looked up at a time, with one test for them all.
std::size_t ResiduePrefixLength(std::string_view text);

/// The fault of `character`, which is no residue (IsResidue), at `site`
/// (from 1) of `sequence`: "`X` at site N is neither a base, ...", a single
/// byte that does not show told by its code ("byte 9").
AlignmentError NotAResidue(std::string_view character, std::size_t site, std::int64_t line,
                           std::int64_t column, const std::string& sequence);
/// Throws NotAResidue for the first residue of `alignment` that is not one,
/// with its sequence's line.
void CheckResidues(const Alignment& alignment);

/// Bit set of bases: A 1, C 2, G 4, T (or U) 8.
using BaseSet = unsigned;
/// The IUPAC letter for a set of one or more bases (N for all four); `u`
/// chooses U over T for the single base. '\0' for the empty set.
char IupacCode(BaseSet bases, bool u = false);

/// The message for a byte that is no residue, at `site` (from 1) of its
/// sequence: "`!` at site 4 is neither ...", a byte outside printable ASCII
/// by its number.
std::string NotAResidue(char c, std::size_t site);

/// `c` in upper case when it is a letter, else unchanged.
constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

namespace internal {

/// For each byte the residue it stands for (ResidueOfByte).
constexpr std::array<char, 256> ResiduesOfBytes() {
  std::array<char, 256> residues{};
  for (std::size_t b = 0; b < residues.size(); ++b) {
    const char upper = UpperCase(static_cast<char>(b));
    if (upper == 'X') {
      residues[b] = 'N';
    } else if (IsResidue(upper)) {
      residues[b] = upper;
    }
  }
  return residues;
}

inline constexpr std::array<char, 256> kResiduesOfBytes = ResiduesOfBytes();

}  // namespace internal

/// The residue a byte of a file stands for, in upper case; X (any base, as
/// NEXUS defines it) is read as N. '\0' for a byte that is no residue.
constexpr char ResidueOfByte(char c) {
  return internal::kResiduesOfBytes[static_cast<unsigned char>(c)];
}

}  // namespace vek::alignment
