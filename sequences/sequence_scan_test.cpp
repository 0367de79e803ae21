#include "sequences/sequence_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vek {
namespace {

/// The rule, byte by byte.
std::size_t Expected(const std::vector<unsigned char>& bytes, bool gapsAllowed) {
  std::size_t n = 0;
  for (unsigned char b : bytes) {
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (!letter && !(gapsAllowed && b == '-')) break;
    ++n;
  }
  return n;
}

// Every byte value stops the run, or not, at every place in and around the
// sixteen-byte steps, in buffers of every length up to three steps and a
// tail.
TEST(LeadingSequenceCharactersTest, StopsAtTheFirstByteThatIsNoSequenceCharacter) {
  for (const bool gapsAllowed : {false, true}) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < 40; ++at) {
        for (std::size_t size : {at, at + 1, at + 15, std::size_t{53}}) {
          std::vector<unsigned char> bytes(size, 'g');
          for (std::size_t i = 0; i < size; i += 7) bytes[i] = gapsAllowed ? '-' : 'Z';
          if (at < size) bytes[at] = static_cast<unsigned char>(value);
          ASSERT_EQ(LeadingSequenceCharacters(bytes.data(), bytes.size(), gapsAllowed),
                    Expected(bytes, gapsAllowed))
              << "byte " << value << " at " << at << " of " << size << ", gaps " << gapsAllowed;
        }
      }
    }
  }
}

TEST(LeadingSequenceCharactersTest, AgreesWithTheRuleOnRandomMixes) {
  std::mt19937 random(11);
  // Mostly letters, with the bytes next to the letter ranges that a range
  // test gets wrong when it is off by one.
  const std::string pool = "ACGTacgtNnZzAa-@[`{\r\n \x80\xc1\xe1\xfa";
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<int> letterOrNot(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(round % 200));
    for (auto& b : bytes) {
      b = static_cast<unsigned char>(letterOrNot(random) != 0 ? "ACGT"[round % 4]
                                                              : pool[pick(random)]);
    }
    for (const bool gapsAllowed : {false, true}) {
      ASSERT_EQ(LeadingSequenceCharacters(bytes.data(), bytes.size(), gapsAllowed),
                Expected(bytes, gapsAllowed))
          << "round " << round;
    }
  }
}

}  // namespace
}  // namespace vek
