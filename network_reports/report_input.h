#pragma once
// What every output format writes from: the sequences, the analysis and how
// many trees to list. The writers are thin steps over the computed result.

#include <gmpxx.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "network/input/sequence_set.h"
#include "network/spanning/network_analysis.h"
#include "network_reports/picture_groups.h"

namespace vek::network {

/// Trees wanted: every one.
inline constexpr std::uint64_t kAllTrees = std::numeric_limits<std::uint64_t>::max();

struct ReportInput {
  const SequenceSet& sequences;
  const NetworkAnalysis& analysis;
  /// Trees to list, the first ones in the programs' order; 0 none, kAllTrees all.
  std::uint64_t trees = 0;
  /// Every digit of every count (--exact-counts); otherwise a count of more
  /// than kPlainCountDigits digits shows as a mantissa and a power of ten.
  bool exactCounts = false;
  /// The samples' groups and their colours; null when none were given.
  const PictureGroups* groups = nullptr;
  /// The diversity figures, written by their own writers: a JSON value
  /// for json's "diversity" (null when empty) and a block for the text
  /// summary (left out when empty).
  std::string_view diversityJson{};
  std::string_view diversityText{};
  /// Under --missing complete, the columns left out for a missing cell.
  std::size_t incompleteColumns = 0;
};

/// Counts up to this many digits are written in full.
inline constexpr std::size_t kPlainCountDigits = 15;

/// Name shown for sequence `number` (1-based): its first name.
const std::string& DisplayName(const ReportInput& input, std::uint32_t number);

/// Members that sequence `number` stands for (1 unless merged).
std::size_t MemberCount(const ReportInput& input, std::uint32_t number);

/// The listing limit for ListMinimalTrees (0 there means all).
inline std::uint64_t ListingLimit(std::uint64_t wanted) { return wanted == kAllTrees ? 0 : wanted; }

/// A number with `digits` significant digits, shortest form ("1", "0.25",
/// "1234.57").
std::string Significant(double value, int digits);

/// The shortest text that reads back as exactly `value`.
std::string RoundTrip(double value);

/// The decimal digits of `count` when it has at most kPlainCountDigits of
/// them or `every` is set; nullopt otherwise, found without converting.
std::optional<std::string> CountDigits(const mpz_class& count, bool every);

/// The number of decimal digits of `count` (at least 1), without
/// converting it.
std::size_t DecimalDigits(const mpz_class& count);

/// `count` for a person: its digits when CountDigits gives them, else a
/// mantissa of six significant digits and the power of ten, as in
/// "1.32809e13461".
std::string CountForReading(const mpz_class& count, bool every);

/// A logarithm known within `halfWidth`, with the digits it knows: "about
/// 10^(18489 ± 4)", or "about 10^X" to six significant digits when the
/// half-width is below 0.005.
std::string Log10ForReading(double log10, double halfWidth);

/// The number of minimal trees for a person: CountForReading when exact,
/// else Log10ForReading.
std::string TreeCountForReading(const MinimalNetwork& network, bool every);

/// The minimal trees that hold link `index`, as CountDigits gives them;
/// nullopt when the count is only approximate or too long. A long count is
/// never computed unless `every` is set.
std::optional<std::string> LinkTreesDigits(const MinimalNetwork& network, std::size_t index,
                                           bool every);

/// The base-10 logarithm of the minimal trees that hold link `index`.
double LinkTreesLog10(const MinimalNetwork& network, std::size_t index);

}  // namespace vek::network
