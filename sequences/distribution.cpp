#include "sequences/distribution.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "base/fatal_error.h"
#include "base/results_file.h"

namespace vek {

namespace {

/// A count of 0 .. kSmallCounts - 1 written plain, followed by a tab.
struct CountText {
  std::array<char, 4> bytes;
  std::uint8_t size;
};
constexpr int kSmallCounts = 100;
constexpr std::size_t kCountTextBytes = 4;

constexpr std::array<CountText, kSmallCounts> kCountTexts = [] {
  std::array<CountText, kSmallCounts> texts{};
  for (int value = 0; value < kSmallCounts; ++value) {
    CountText& text = texts[static_cast<std::size_t>(value)];
    std::size_t size = 0;
    if (value >= 10) text.bytes[size++] = static_cast<char>('0' + value / 10);
    text.bytes[size++] = static_cast<char>('0' + value % 10);
    text.bytes[size++] = '\t';
    text.size = static_cast<std::uint8_t>(size);
  }
  return texts;
}();

}  // namespace

void ResetCounts(MutationCounts& counts) { std::fill_n(counts.Data(), kMaxLenLimit, 0); }

void CountSimpleSum(const SequenceTable& table, const RunFigures& figures, MutationCounts& counts) {
  // The reader bounds both figures; the loops below rely on them to stay
  // inside the fixed tables.
  CheckIndex(figures.seqCount, 0, kMaxSeqLimit, "seqCount");
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  const unsigned char* reference = table.Row(1);
  std::int16_t* count = counts.Data();
  // One pass over each later row: the reader has already stored gaps and
  // undetermined bases as the reference's character, so a plain byte
  // comparison counts real differences only.
  for (int s = 2; s <= figures.seqCount; ++s) {
    const unsigned char* row = table.Row(s);
    for (int p = 0; p < usedLength; ++p) {
      count[p] = static_cast<std::int16_t>(count[p] + (row[p] != reference[p] ? 1 : 0));
    }
  }
}

void WriteDistribution(const MutationCounts& counts, const RunFigures& figures,
                       ResultsFile& results) {
  CheckIndex(figures.usedLength, 0, kMaxLenLimit, "usedLength");
  const int usedLength = figures.usedLength;
  const std::int16_t* count = counts.Data();

  // The whole counts line is built first and handed over in one piece: a
  // count takes at most six characters ("-32768"), a tab one more, and the
  // last table entry copied may reach three characters beyond its text.
  // The counts of a tree or of the simple sum lie below kMaxSeqLimit, so
  // nearly every count is one copy from the table of small counts, or one
  // of eight counts of a single digit written together.
  std::array<char, std::size_t{kMaxLenLimit} * 7 + kCountTextBytes> line;
  char* out = line.data();
  char* const end = line.data() + line.size();
  auto writeOne = [&out, end](int value) {
    if (value >= 0 && value < kSmallCounts) {
      const CountText& text = kCountTexts[static_cast<std::size_t>(value)];
      std::memcpy(out, text.bytes.data(), kCountTextBytes);
      out += text.size;
    } else {
      out = std::to_chars(out, end, value).ptr;
      *out++ = '\t';
    }
  };
  // In steps of eight counts; a step of one digit each, the commonest case,
  // is written at once: each 16-bit count becomes its digit followed by a
  // tab, in the order the bytes are stored.
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128i ten = _mm_set1_epi16(10);
  const __m128i belowZero = _mm_set1_epi16(-1);
  const __m128i digitAndTab = _mm_set1_epi16(static_cast<std::int16_t>('0' | ('\t' << 8)));
#endif
  for (int p = 0; p < usedLength;) {
#if defined(__SSE2__) && defined(__x86_64__)
    if (p + 8 <= usedLength) {
      const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(count + p));
      const __m128i oneDigit =
          _mm_and_si128(_mm_cmplt_epi16(values, ten), _mm_cmpgt_epi16(values, belowZero));
      if (_mm_movemask_epi8(oneDigit) == 0xffff) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi16(values, digitAndTab));
        out += 16;
        p += 8;
        continue;
      }
    }
#endif
    for (const int stepEnd = std::min(p + 8, usedLength); p < stepEnd; ++p) writeOne(count[p]);
  }
  if (usedLength > 0) --out;  // no tab after the last count
  const auto lineLength = static_cast<std::size_t>(out - line.data());

  results.WriteLine("    Distribution of mutations:");
  results.WriteLine();
  results.Write(std::string_view(line.data(), lineLength));
  results.EndLine();
  results.WriteLine();
}

}  // namespace vek
