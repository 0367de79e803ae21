/*
 * Copies chosen rows of process 0's arrays into the processes that want them. ShareRows first
 * tries to allocate room for its place, then sends the sequence words and, when the layout has
 * pair words, the planes and the flags, each through ShareArray. A process without room still
 * joins every broadcast, with null destinations, because the number and sizes of the broadcasts
 * follow from the layout alone and must agree everywhere.
 */
#include "network/spanning/held_rows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "network/spanning/link_exchange.h"

namespace vek::network {

namespace {

/// Bytes sent at a time.
constexpr std::size_t kPieceBytes = std::size_t{16} << 20;

/// One array of rows of `rowBytes` bytes: process 0's whole (`all`), and
/// where a process keeps the rows of its place (`into`, null: none).
struct RowArray {
  const void* all = nullptr;
  std::size_t rowBytes = 0;
  void* into = nullptr;
};

/// Sends the `count` rows of `array` from process 0 piece by piece; each
/// process copies the parts of its place's ranges.
void ShareArray(LinkExchange& exchange, std::size_t count, const RowArray& array,
                const HeldPlace& place, std::vector<char>& piece) {
  const std::size_t total = count * array.rowBytes;
  const std::array<RowRange, 2> ranges = {place.first, place.second};
  for (std::size_t at = 0; at < total; at += kPieceBytes) {
    const std::size_t size = std::min(kPieceBytes, total - at);
    if (exchange.rank() == 0)
      std::memcpy(piece.data(), static_cast<const char*>(array.all) + at, size);
    exchange.Broadcast(piece.data(), size);
    if (array.into == nullptr) continue;
    std::size_t offset = 0;
    for (const RowRange& range : ranges) {
      const std::size_t begin = range.begin * array.rowBytes;
      const std::size_t end = range.end * array.rowBytes;
      const std::size_t low = std::max(begin, at);
      const std::size_t high = std::min(end, at + size);
      // With 8-byte rows and ranges [2, 4) and [6, 7), a piece of bytes 0 to 24 meets the first
      // range in 16 to 24 and the second not at all, since its high of 24 is below its low of 48.
      if (low < high) {
        std::memcpy(static_cast<char*>(array.into) + offset + (low - begin),
                    piece.data() + (low - at), high - low);
      }
      // Advances by the whole range even if this piece held none of it, so the second range lands
      // right behind the first.
      offset += end - begin;
    }
  }
}

}  // namespace

std::optional<HeldRows> ShareRows(LinkExchange& exchange, const SharedRowsLayout& layout,
                                  const RowSource* source, const HeldPlace& place,
                                  std::string& failure) {
  const std::size_t held = place.first.size() + place.second.size();
  const std::size_t stride = layout.encoded.stride;
  const std::size_t words = layout.pairWords;
  std::unique_ptr<std::uint64_t[]> bits;
  std::vector<std::uint64_t> planes;
  std::vector<std::uint8_t> flags;
  if (failure.empty()) {
    try {
      // Left uninitialised, as the copies below fill the held rows.
      bits = std::make_unique_for_overwrite<std::uint64_t[]>(held * stride);
      if (words > 0) {
        planes.resize(held * words);
        flags.resize(held);
      }
    } catch (const std::bad_alloc&) {
      failure = "out of memory for its " + std::to_string(held) + " rows";
      bits.reset();
      // Swapping with an empty vector gives the memory back, which clear() would not.
      std::vector<std::uint64_t>().swap(planes);
      std::vector<std::uint8_t>().swap(flags);
    }
  }
  const std::size_t count = layout.count;
  const std::size_t largest = std::max(stride * 8, words * 8);
  // One buffer serves all the arrays, so it is sized for the widest row; the one-byte flag rows
  // fit too, as they are sent only when words is at least 1.
  std::vector<char> piece(std::min(kPieceBytes, count * largest));
  const bool keep = failure.empty();
  ShareArray(exchange, count,
             RowArray{source != nullptr ? source->sequences.Row(0) : nullptr, stride * 8,
                      keep ? bits.get() : nullptr},
             place, piece);
  if (words > 0) {
    const ComparablePairs* pairs = source != nullptr ? source->pairs : nullptr;
    ShareArray(exchange, count,
               RowArray{pairs != nullptr ? pairs->planes().data() : nullptr, words * 8,
                        keep ? planes.data() : nullptr},
               place, piece);
    ShareArray(exchange, count,
               RowArray{pairs != nullptr ? pairs->flags().data() : nullptr, 1,
                        keep ? flags.data() : nullptr},
               place, piece);
  }
  if (!keep) return std::nullopt;
  // Held rows are numbered from 0 without gaps; place leads back to the full numbering.
  HeldRows rows{EncodedSequences::FromWords(layout.encoded, held, std::move(bits)), std::nullopt,
                place};
  if (words > 0) rows.pairs.emplace(words, std::move(planes), std::move(flags));
  return rows;
}

}  // namespace vek::network
