#pragma once
// Sequences as bit planes, for counting differences a word at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "network/distances/difference_kernels.h"

namespace vek::network {

class WorkerTeam;

/// How a position that holds no determined base is compared.
enum class MissingRule {
  /// The two programs' rule: in every row but the first, a '-' or an 'N'
  /// stands for the reference's character at that column; every other
  /// character is compared as it is.
  kReference,
  /// Pairwise deletion: for each pair, the positions where either sequence
  /// holds anything but A, C, G or T (U is read as T) are left out.
  kPairwise,
  /// Complete deletion: only the columns where every sequence holds a base
  /// are kept (before any comparison, as the input is read), so no cell is
  /// missing and the rest are compared as they are.
  kComplete,
};

/// The rule's name as --missing spells it: reference, pairwise or complete.
const char* RuleName(MissingRule rule);

/// The characters of rows encoded at a time.
inline constexpr std::size_t kEncodeBatchCharacters = std::size_t{64} << 20;

struct EncodeOptions {
  MissingRule rule = MissingRule::kReference;
  /// Leave out the columns at which no pair can differ; no distance changes.
  bool dropInvariantColumns = true;
  KernelChoice kernel = KernelChoice::kBest;
  /// The characters of rows encoded at a time (64 rows at least): when the
  /// rows are released, about what goes back to the system at once. Only
  /// the memory's course depends on it.
  std::size_t batchCharacters = kEncodeBatchCharacters;
};

/// What a process needs besides the rows' words to compare rows encoded by
/// another: every figure of their layout.
struct EncodedLayout {
  std::uint64_t columns = 0;
  std::uint64_t keptColumns = 0;
  std::uint64_t planes = 1;
  std::uint64_t masked = 0;
  std::uint64_t blocks = 0;
  std::uint64_t stride = 0;
  std::uint64_t rule = 0;
  std::uint64_t portable = 0;
};

/// Whether `upper` (an upper-case character) is a determined base under the
/// pairwise rule.
bool IsDeterminedBase(char upper);

class EncodedSequences {
 public:
  /// Encodes columns 1 .. the shortest row's length of `rows`. Characters are
  /// compared without regard to case.
  EncodedSequences(std::span<const std::string> rows, const EncodeOptions& options,
                   WorkerTeam& team);
  /// Encodes `rows` alike, emptying each row once it is encoded (the
  /// reference, which every row is compared with, last) and handing its
  /// memory back to the system: the rows and their encoding are never held
  /// whole at once. Their count stays.
  static EncodedSequences Releasing(std::span<std::string> rows, const EncodeOptions& options,
                                    WorkerTeam& team);

  /// `count` rows encoded elsewhere as `layout` says, their words (stride
  /// words a row) in `words`. They are compared as there; what reads the
  /// characters back (KeptColumn, Differences, Shown) is not for them.
  static EncodedSequences FromWords(const EncodedLayout& layout, std::size_t count,
                                    std::unique_ptr<std::uint64_t[]> words);
  EncodedLayout layout() const;

  std::size_t count() const { return count_; }
  /// Columns compared: the length of the shortest row.
  std::size_t columns() const { return columns_; }
  /// Columns encoded: those at which some pair may differ.
  std::size_t keptColumns() const { return keptColumns_; }
  int planes() const { return planes_; }
  bool masked() const { return masked_; }
  /// No distance exceeds this.
  std::uint32_t largestPossible() const { return static_cast<std::uint32_t>(keptColumns_); }

  /// Differences between sequences a and b (0-based).
  std::uint32_t Distance(std::size_t a, std::size_t b) const {
    return kernel_(Row(a), Row(b), blocks_, UINT32_MAX);
  }
  /// The distance when it is at most `bound`; otherwise some value above
  /// `bound`, found without comparing every column.
  std::uint32_t DistanceUpTo(std::size_t a, std::size_t b, std::uint32_t bound) const {
    return kernel_(Row(a), Row(b), blocks_, bound);
  }

  const std::uint64_t* Row(std::size_t k) const { return bits_.get() + k * stride_; }
  /// Whether rows a and b are encoded alike: then every sequence is as far
  /// from a as from b (and a from b at distance 0).
  bool SameRow(std::size_t a, std::size_t b) const;
  /// A hash of row k's encoding; rows encoded alike hash alike.
  std::uint64_t RowHash(std::size_t k) const;
  /// The rows `keep` (0-based), in that order, encoded as here.
  EncodedSequences Subset(std::span<const std::uint32_t> keep) const;
  std::size_t blocks() const { return blocks_; }
  /// Words per row.
  std::size_t stride() const { return stride_; }
  DifferenceKernel kernel() const { return kernel_; }

  MissingRule rule() const { return rule_; }
  /// The compared column (0-based) that encoded column `i` stands for.
  std::size_t KeptColumn(std::size_t i) const { return kept_[i]; }
  /// The encoded columns (0-based, ascending) where rows a and b differ as
  /// the rule compares them: under the pairwise rule only those where both
  /// hold a base.
  std::vector<std::size_t> Differences(std::size_t a, std::size_t b) const;
  /// The character row k holds at encoded column i as the rule compares it
  /// (upper case; under the reference rule a '-' or 'N' outside the
  /// reference as the reference's character, under the pairwise rule U as
  /// T); '\0' where it holds no base under the pairwise rule.
  char Shown(std::size_t k, std::size_t i) const;

 private:
  std::size_t count_ = 0;
  std::size_t columns_ = 0;
  std::size_t keptColumns_ = 0;
  int planes_ = 1;
  bool masked_ = false;
  std::size_t blocks_ = 0;
  std::size_t stride_ = 0;
  DifferenceKernel kernel_ = nullptr;
  KernelChoice choice_ = KernelChoice::kBest;
  MissingRule rule_ = MissingRule::kReference;
  std::vector<std::size_t> kept_;
  /// The character of each symbol code.
  std::array<char, 256> symbols_{};
  /// stride_ words a row; pages are touched only as rows are encoded.
  std::unique_ptr<std::uint64_t[]> bits_;

  EncodedSequences() = default;
  /// The constructor's work; with `release` (the same rows), Releasing's.
  EncodedSequences(std::span<const std::string> rows, const EncodeOptions& options,
                   WorkerTeam& team, std::span<std::string> release);
  /// The constructor's phases, in its order: the symbols numbered (their
  /// codes by byte), the columns kept, every row encoded (and released).
  std::array<int, 256> NumberSymbols(std::span<const std::string> rows, WorkerTeam& team);
  std::vector<std::size_t> KeptColumns(std::span<const std::string> rows,
                                       const std::array<int, 256>& code,
                                       const EncodeOptions& options, WorkerTeam& team) const;
  void EncodeRows(std::span<const std::string> rows, const std::array<int, 256>& code,
                  const EncodeOptions& options, WorkerTeam& team, std::span<std::string> release);
  /// Encodes row r of `rows` by the symbol codes `code`.
  void EncodeRow(std::span<const std::string> rows, std::size_t r,
                 const std::array<int, 256>& code);
};

/// The distance between rows a and b by a direct count, column by column,
/// under `rule`: the reference for the encoded one.
std::uint32_t DirectDistance(std::span<const std::string> rows, std::size_t a, std::size_t b,
                             MissingRule rule);

}  // namespace vek::network
