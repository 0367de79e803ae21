#pragma once
// The processes of a job that share the search for the minimal links
// (network/spanning/link_tiles.h): what they tell each other.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/located_error.h"
#include "network/spanning/minimal_links.h"

namespace vek::network {

/// Process `rank()` of `ranks()`. Every process calls each function alike,
/// in the same order.
class LinkExchange {
 public:
  virtual ~LinkExchange() = default;
  virtual int rank() const = 0;
  virtual int ranks() const = 0;
  /// Gives every process process 0's `bytes` bytes at `data`.
  virtual void Broadcast(void* data, std::size_t bytes) = 0;
  /// Brings every process's kept links to process 0 along a reduction tree,
  /// `merge` joining two sets at each step (the second into the first). At
  /// process 0 it returns the whole set, elsewhere an empty one. `failure`,
  /// when not empty, says why this process has no set: process 0 then throws
  /// a LinkExchangeError naming it, the others return at once.
  virtual std::vector<CandidateLink> Gather(
      std::vector<CandidateLink> mine, const std::string& failure,
      const std::function<void(std::vector<CandidateLink>& into, std::vector<CandidateLink>& from)>&
          merge) = 0;
};

/// Another process could not find its links: a failure of the job, not of
/// the input (Fault::kFailure).
class LinkExchangeError : public LocatedError {
 public:
  explicit LinkExchangeError(const std::string& message)
      : LocatedError(Location{}, message, Fault::kFailure) {}
};

}  // namespace vek::network
