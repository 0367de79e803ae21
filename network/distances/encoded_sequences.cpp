/*
 * Turns rows of characters into bit planes that a kernel compares 64 columns at a time, and reads
 * differences and characters back from them. Construction runs in a fixed order: symbols get
 * codes, the codes show which columns vary, and the kept columns fix the row layout before rows
 * are encoded in parallel. Under the pairwise rule an extra mask plane marks the cells that hold a
 * base. Unused bits stay zero, which counting, row equality and hashing all rely on. A direct
 * character count gives the same distances without any encoding.
 */
#include "network/distances/encoded_sequences.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "base/memory_limit.h"
#include "network/execution/worker_team.h"
#include "sequences/reference_rule.h"

namespace vek::network {

namespace {

constexpr std::size_t kBitsPerWord = 64;
constexpr std::size_t kRowsPerPiece = 64;

/// The character row r shows at column c under the reference rule.
char Effective(std::span<const std::string> rows, std::size_t r, std::size_t c) {
  return UnderReferenceRule(rows[r][c], rows[0][c], r);
}

/// The pairwise rule's code: 0 .. 3 for a determined base, -1 otherwise.
int BaseCode(char upper) {
  // Only upper case is recognised, so callers fold the character first. U shares T's code, so the
  // two never count as different.
  switch (upper) {
    case 'A':
      return 0;
    case 'C':
      return 1;
    case 'G':
      return 2;
    case 'T':
    case 'U':
      return 3;
    default:
      return -1;
  }
}

}  // namespace

bool IsDeterminedBase(char upper) { return BaseCode(upper) >= 0; }

const char* RuleName(MissingRule rule) {
  switch (rule) {
    case MissingRule::kPairwise:
      return "pairwise";
    case MissingRule::kComplete:
      return "complete";
    case MissingRule::kReference:
      // Leaves the switch for the shared return, which also gives a value outside the enumeration
      // a name.
      break;
  }
  return "reference";
}

EncodedSequences::EncodedSequences(std::span<const std::string> rows, const EncodeOptions& options,
                                   WorkerTeam& team)
    : EncodedSequences(rows, options, team, {}) {}

// The same strings are passed twice: as the read-only input and as the span through which they are
// emptied.
EncodedSequences EncodedSequences::Releasing(std::span<std::string> rows,
                                             const EncodeOptions& options, WorkerTeam& team) {
  return EncodedSequences(rows, options, team, rows);
}

EncodedSequences::EncodedSequences(std::span<const std::string> rows, const EncodeOptions& options,
                                   WorkerTeam& team, std::span<std::string> release)
    : count_(rows.size()), rule_(options.rule) {
  // The order matters: the column count has to be taken while the rows are whole, masked_ steers
  // every later phase, the numbering sets planes_, and keptColumns_ must be known before
  // EncodeRows computes the stride.
  columns_ = ComparedColumns(rows);
  masked_ = options.rule == MissingRule::kPairwise;
  const std::array<int, 256> code = NumberSymbols(rows, team);
  kept_ = KeptColumns(rows, code, options, team);
  keptColumns_ = kept_.size();
  EncodeRows(rows, code, options, team, release);
}

// The symbol codes: under the pairwise rule the four bases; otherwise every
// character that occurs, numbered in byte order.
std::array<int, 256> EncodedSequences::NumberSymbols(std::span<const std::string> rows,
                                                     WorkerTeam& team) {
  std::array<int, 256> code{};
  code.fill(-1);
  int symbols = 4;
  if (masked_) {
    // Lower-case bytes get -1 here, which is why the pairwise paths apply UpperCase before looking
    // up a code.
    for (int c = 0; c < 256; ++c)
      code[static_cast<std::size_t>(c)] = BaseCode(static_cast<char>(c));
    for (std::size_t k = 0; k < 4; ++k) symbols_[k] = "ACGT"[k];
  } else {
    // One table per worker, so marking needs no synchronisation; the tables are merged below.
    std::vector<std::array<bool, 256>> seen(static_cast<std::size_t>(team.size()));
    ParallelFor(team, count_, kRowsPerPiece, [&](std::size_t begin, std::size_t end, int worker) {
      auto& mine = seen[static_cast<std::size_t>(worker)];
      for (std::size_t r = begin; r < end; ++r) {
        for (std::size_t c = 0; c < columns_; ++c) {
          mine[static_cast<unsigned char>(Effective(rows, r, c))] = true;
        }
      }
    });
    symbols = 0;
    // Walking the bytes in order makes the codes independent of how the rows were split among the
    // workers. symbols_ is the inverse of code and lets Shown turn a code back into its character.
    for (int c = 0; c < 256; ++c) {
      const bool any = std::any_of(seen.begin(), seen.end(),
                                   [c](const auto& s) { return s[static_cast<std::size_t>(c)]; });
      if (any) {
        symbols_[static_cast<std::size_t>(symbols)] = static_cast<char>(c);
        code[static_cast<std::size_t>(c)] = symbols++;
      }
    }
  }
  // The highest code is symbols - 1, and its bit width is the number of planes: 4 symbols need 2,
  // 5 need 3, 256 need 8. A single symbol would give 0 and is raised to 1; the inner max keeps an
  // empty input from turning -1 into a huge unsigned number.
  planes_ = std::max(
      1, static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(symbols, 1) - 1))));
  return code;
}

// The columns kept: where two rows may differ.
std::vector<std::size_t> EncodedSequences::KeptColumns(std::span<const std::string> rows,
                                                       const std::array<int, 256>& code,
                                                       const EncodeOptions& options,
                                                       WorkerTeam& team) const {
  const bool pairwise = masked_;
  std::vector<std::size_t> kept;
  if (options.dropInvariantColumns && count_ > 0) {
    // first[c]: the code of the first row with a code at column c (-1 none);
    // a column varies when some row shows another code.
    std::vector<int> first(columns_, -1);
    std::vector<std::uint8_t> varies(columns_, 0);
    // Stops at the first row with a code. Outside the pairwise rule that is row 0, since every
    // character shown was numbered; under it, rows without a base at this column are passed over.
    for (std::size_t c = 0; c < columns_; ++c) {
      for (std::size_t r = 0; r < count_; ++r) {
        const char shown = pairwise ? UpperCase(rows[r][c]) : Effective(rows, r, c);
        const int k = code[static_cast<unsigned char>(shown)];
        if (k >= 0) {
          first[c] = k;
          break;
        }
      }
    }
    std::vector<std::vector<std::uint8_t>> local(static_cast<std::size_t>(team.size()));
    ParallelFor(team, count_, kRowsPerPiece, [&](std::size_t begin, std::size_t end, int worker) {
      auto& mine = local[static_cast<std::size_t>(worker)];
      // A worker may get several pieces, so its marks are set up only once; assigning each time
      // would erase those of earlier pieces.
      if (mine.empty()) mine.assign(columns_, 0);
      for (std::size_t r = begin; r < end; ++r) {
        for (std::size_t c = 0; c < columns_; ++c) {
          const char shown = pairwise ? UpperCase(rows[r][c]) : Effective(rows, r, c);
          const int k = code[static_cast<unsigned char>(shown)];
          // Comparing with the first code is enough: if two rows differ from each other, at least
          // one differs from it. For the rows AAAAC, AANAG, AA-AT and CAAAA this marks columns 0
          // and 4 only, as N and - never differ from the A above them.
          if (k >= 0 && k != first[c]) mine[c] = 1;
        }
      }
    });
    for (const auto& mine : local) {
      // A worker that received no piece has an empty vector, which must not be indexed.
      if (mine.empty()) continue;
      for (std::size_t c = 0; c < columns_; ++c) varies[c] |= mine[c];
    }
    for (std::size_t c = 0; c < columns_; ++c) {
      if (varies[c] != 0) kept.push_back(c);
    }
  } else {
    kept.resize(columns_);
    for (std::size_t c = 0; c < columns_; ++c) kept[c] = c;
  }
  return kept;
}

// Every row encoded, a batch of rows at a time; released, each row goes once
// encoded (the reference, which every row reads, at the end) and a batch's
// memory back to the system before the next.
void EncodedSequences::EncodeRows(std::span<const std::string> rows,
                                  const std::array<int, 256>& code, const EncodeOptions& options,
                                  WorkerTeam& team, std::span<std::string> release) {
  // Both divisions round up: 65 kept columns take 2 words, and the words then fill whole blocks of
  // kLanes. A block stores kLanes words of plane 0, then of plane 1 and so on, with the mask words
  // last.
  const std::size_t words = (keptColumns_ + kBitsPerWord - 1) / kBitsPerWord;
  blocks_ = (words + kLanes - 1) / kLanes;
  const std::size_t planesStored = static_cast<std::size_t>(planes_) + (masked_ ? 1 : 0);
  const std::size_t blockWords = kLanes * planesStored;
  stride_ = blocks_ * blockWords;
  // Not written before each row is encoded: the pages come as the rows go.
  bits_ = std::make_unique_for_overwrite<std::uint64_t[]>(stride_ * count_);
  choice_ = options.kernel;
  kernel_ = SelectDifferenceKernel(planes_, masked_, choice_);

  // At least 64 rows, however long they are; the inner max avoids dividing by zero when there are
  // no columns. The default of 67,108,864 characters gives batches of 67,108 rows at 1,000
  // columns.
  const std::size_t batch =
      std::max(kRowsPerPiece, options.batchCharacters / std::max<std::size_t>(columns_, 1));
  for (std::size_t first = 0; first < count_; first += batch) {
    const std::size_t size = std::min(batch, count_ - first);
    ParallelFor(team, size, kRowsPerPiece, [&](std::size_t begin, std::size_t end, int) {
      // begin and end count from the start of the batch, hence the offset first.
      for (std::size_t r = first + begin; r < first + end; ++r) {
        EncodeRow(rows, r, code);
        // Swapping with a temporary frees the buffer, whereas clear() would keep its capacity. Row
        // 0 is spared because other workers may still be reading it.
        if (!release.empty() && r > 0) std::string().swap(release[r]);
      }
    });
    if (!release.empty()) GiveBackFreedMemory();
  }
  if (!release.empty() && count_ > 0) {
    std::string().swap(release[0]);
    GiveBackFreedMemory();
  }
}

void EncodedSequences::EncodeRow(std::span<const std::string> rows, std::size_t r,
                                 const std::array<int, 256>& code) {
  const bool pairwise = masked_;
  const std::size_t blockWords = kLanes * (static_cast<std::size_t>(planes_) + (masked_ ? 1 : 0));
  std::uint64_t* row = bits_.get() + r * stride_;
  // The buffer comes uninitialised and bits are only OR-ed in below. Clearing the whole stride
  // also zeroes the padding after the last column, which would otherwise add false differences.
  std::fill(row, row + stride_, std::uint64_t{0});
  for (std::size_t i = 0; i < keptColumns_; ++i) {
    const char shown = pairwise ? UpperCase(rows[r][kept_[i]]) : Effective(rows, r, kept_[i]);
    const int k = code[static_cast<unsigned char>(shown)];
    const std::size_t word = i / kBitsPerWord;
    const std::uint64_t bit = std::uint64_t{1} << (i % kBitsPerWord);
    // Points at this column's word in plane 0; the same word of plane p lies p * kLanes further
    // on. Encoded column 130 is bit 2 of word 2.
    std::uint64_t* block = row + (word / kLanes) * blockWords + word % kLanes;
    if (k < 0) continue;  // pairwise: the mask bit stays clear
    for (int plane = 0; plane < planes_; ++plane) {
      // Code 2 (G under the pairwise rule) is binary 10, so it sets its bit in plane 1 and leaves
      // plane 0 clear.
      if (((k >> plane) & 1) != 0) block[static_cast<std::size_t>(plane) * kLanes] |= bit;
    }
    if (masked_) block[static_cast<std::size_t>(planes_) * kLanes] |= bit;
  }
}

bool EncodedSequences::SameRow(std::size_t a, std::size_t b) const {
  // Compares whole strides, mask and padding included. Cells without a base have all their bits
  // clear, so an N and a - match under the pairwise rule.
  return std::equal(Row(a), Row(a) + stride_, Row(b));
}

std::uint64_t EncodedSequences::RowHash(std::size_t k) const {
  // FNV-1a over the words, then a final mix.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const std::uint64_t* row = Row(k);
  for (std::size_t i = 0; i < stride_; ++i) {
    hash = (hash ^ row[i]) * 0x100000001b3ULL;
    // Runs after each word: the multiplication carries changes only towards higher bits, and this
    // folds them back into the lower ones. Different rows can still share a hash, so equality
    // needs SameRow.
    hash ^= hash >> 29;
  }
  return hash;
}

// Copies words without encoding again, so the layout stays that of the full set, even where a kept
// column no longer varies among the chosen rows. Indices must be below count_; a repeated one
// yields a repeated row.
EncodedSequences EncodedSequences::Subset(std::span<const std::uint32_t> keep) const {
  EncodedSequences out;
  out.count_ = keep.size();
  out.columns_ = columns_;
  out.keptColumns_ = keptColumns_;
  out.planes_ = planes_;
  out.masked_ = masked_;
  out.blocks_ = blocks_;
  out.stride_ = stride_;
  out.kernel_ = kernel_;
  out.choice_ = choice_;
  out.rule_ = rule_;
  out.kept_ = kept_;
  out.symbols_ = symbols_;
  out.bits_ = std::make_unique_for_overwrite<std::uint64_t[]>(stride_ * keep.size());
  for (std::size_t i = 0; i < keep.size(); ++i) {
    std::copy(Row(keep[i]), Row(keep[i]) + stride_, out.bits_.get() + i * stride_);
  }
  return out;
}

EncodedSequences EncodedSequences::FromWords(const EncodedLayout& layout, std::size_t count,
                                             std::unique_ptr<std::uint64_t[]> words) {
  EncodedSequences out;
  out.count_ = count;
  out.columns_ = layout.columns;
  out.keptColumns_ = layout.keptColumns;
  out.planes_ = static_cast<int>(layout.planes);
  out.masked_ = layout.masked != 0;
  out.blocks_ = layout.blocks;
  out.stride_ = layout.stride;
  out.choice_ = layout.portable != 0 ? KernelChoice::kPortable : KernelChoice::kBest;
  // The kernel is selected anew because a function pointer has no meaning in another process; the
  // layout carries only the choice that leads to it.
  out.kernel_ = SelectDifferenceKernel(out.planes_, out.masked_, out.choice_);
  out.rule_ = static_cast<MissingRule>(layout.rule);
  // Takes ownership of the buffer, which must hold stride * count words in the layout described.
  out.bits_ = std::move(words);
  return out;
}

EncodedLayout EncodedSequences::layout() const {
  // The values are matched to EncodedLayout's fields by position, so their order must follow the
  // struct's; two swapped figures would still compile.
  return EncodedLayout{columns_,
                       keptColumns_,
                       static_cast<std::uint64_t>(planes_),
                       masked_ ? 1U : 0U,
                       blocks_,
                       stride_,
                       static_cast<std::uint64_t>(rule_),
                       choice_ == KernelChoice::kPortable ? 1U : 0U};
}

std::vector<std::size_t> EncodedSequences::Differences(std::size_t a, std::size_t b) const {
  std::vector<std::size_t> differences;
  const std::size_t words = (keptColumns_ + kBitsPerWord - 1) / kBitsPerWord;
  const auto planeCount = static_cast<std::size_t>(planes_);
  const std::size_t blockWords = kLanes * (planeCount + (masked_ ? 1 : 0));
  const std::uint64_t* x = Row(a);
  const std::uint64_t* y = Row(b);
  for (std::size_t word = 0; word < words; ++word) {
    const std::size_t at = (word / kLanes) * blockWords + word % kLanes;
    std::uint64_t differ = 0;
    for (std::size_t plane = 0; plane < planeCount; ++plane)
      differ |= x[at + plane * kLanes] ^ y[at + plane * kLanes];
    if (masked_) differ &= x[at + planeCount * kLanes] & y[at + planeCount * kLanes];
    // Clears the lowest set bit each round, so positions come out ascending. In word 1, a differ
    // of binary 10100 yields columns 66 and 68.
    for (; differ != 0; differ &= differ - 1) {
      differences.push_back(word * kBitsPerWord +
                            static_cast<std::size_t>(std::countr_zero(differ)));
    }
  }
  return differences;
}

char EncodedSequences::Shown(std::size_t k, std::size_t i) const {
  const auto planeCount = static_cast<std::size_t>(planes_);
  const std::size_t blockWords = kLanes * (planeCount + (masked_ ? 1 : 0));
  const std::size_t word = i / kBitsPerWord;
  const std::uint64_t bit = std::uint64_t{1} << (i % kBitsPerWord);
  const std::uint64_t* block = Row(k) + (word / kLanes) * blockWords + word % kLanes;
  // Without this test a cell with no base would read as code 0, which is A.
  if (masked_ && (block[planeCount * kLanes] & bit) == 0) return '\0';
  // Puts the code together again from one bit per plane, the reverse of EncodeRow. i must be below
  // keptColumns_: padding bits would read as code 0.
  std::size_t code = 0;
  for (std::size_t plane = 0; plane < planeCount; ++plane) {
    if ((block[plane * kLanes] & bit) != 0) code |= std::size_t{1} << plane;
  }
  return symbols_[code];
}

std::uint32_t DirectDistance(std::span<const std::string> rows, std::size_t a, std::size_t b,
                             MissingRule rule) {
  const std::size_t columns = ComparedColumns(rows);
  std::uint32_t count = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    // Works on the characters themselves, so the rows must not have been released. A pair counts
    // only when both cells hold a base; the other two rules share the branch below.
    if (rule == MissingRule::kPairwise) {
      const char x = UpperCase(rows[a][c]);
      const char y = UpperCase(rows[b][c]);
      if (BaseCode(x) >= 0 && BaseCode(y) >= 0 && BaseCode(x) != BaseCode(y)) ++count;
    } else if (Effective(rows, a, c) != Effective(rows, b, c)) {
      ++count;
    }
  }
  return count;
}

}  // namespace vek::network
