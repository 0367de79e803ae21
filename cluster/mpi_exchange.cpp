#include "cluster/mpi_exchange.h"

#include <mpi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vek::cluster {

namespace {

using network::CandidateLink;

constexpr int kHeaderTag = 1;
constexpr int kBodyTag = 2;
/// Bytes per message: MPI counts in int.
constexpr std::size_t kPiece = std::size_t{1} << 28;

void SendBytes(const void* data, std::size_t bytes, int to) {
  const auto* at = static_cast<const char*>(data);
  for (std::size_t done = 0; done < bytes; done += kPiece) {
    const auto size = static_cast<int>(std::min(kPiece, bytes - done));
    MPI_Send(at + done, size, MPI_BYTE, to, kBodyTag, MPI_COMM_WORLD);
  }
}

void ReceiveBytes(void* data, std::size_t bytes, int from) {
  auto* at = static_cast<char*>(data);
  for (std::size_t done = 0; done < bytes; done += kPiece) {
    const auto size = static_cast<int>(std::min(kPiece, bytes - done));
    MPI_Recv(at + done, size, MPI_BYTE, from, kBodyTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  }
}

/// A set of links, or (header below 0) why there is none.
void SendSet(const std::vector<CandidateLink>& links, const std::string& failure, int to) {
  const std::int64_t header = failure.empty() ? static_cast<std::int64_t>(links.size())
                                              : -1 - static_cast<std::int64_t>(failure.size());
  MPI_Send(&header, 1, MPI_INT64_T, to, kHeaderTag, MPI_COMM_WORLD);
  if (failure.empty()) {
    SendBytes(links.data(), links.size() * sizeof(CandidateLink), to);
  } else {
    SendBytes(failure.data(), failure.size(), to);
  }
}

void ReceiveSet(std::vector<CandidateLink>& links, std::string& failure, int from) {
  std::int64_t header = 0;
  MPI_Recv(&header, 1, MPI_INT64_T, from, kHeaderTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  if (header >= 0) {
    links.resize(static_cast<std::size_t>(header));
    ReceiveBytes(links.data(), links.size() * sizeof(CandidateLink), from);
  } else {
    failure.resize(static_cast<std::size_t>(-1 - header));
    ReceiveBytes(failure.data(), failure.size(), from);
  }
}

}  // namespace

bool LaunchedByMpi() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"}) {
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

MpiExchange::MpiExchange(int& argc, char**& argv) {
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks_);
}

MpiExchange::~MpiExchange() { Finish(0); }

void MpiExchange::Finish(int status) {
  if (finished_) return;
  finished_ = true;
  if (status != 0 && ranks_ > 1) MPI_Abort(MPI_COMM_WORLD, status);
  MPI_Finalize();
}

std::vector<CandidateLink> MpiExchange::Gather(
    std::vector<CandidateLink> mine, const std::string& failure,
    const std::function<void(std::vector<CandidateLink>&, std::vector<CandidateLink>&)>& merge) {
  // The first failure in this process's subtree, naming the process.
  std::string fault = failure.empty() ? "" : "process " + std::to_string(rank_) + ": " + failure;
  for (int step = 1; step < ranks_; step *= 2) {
    if (rank_ % (2 * step) != 0) {
      SendSet(mine, fault, rank_ - step);
      return {};
    }
    if (rank_ + step >= ranks_) continue;
    std::vector<CandidateLink> theirs;
    std::string theirFault;
    ReceiveSet(theirs, theirFault, rank_ + step);
    if (fault.empty()) fault = theirFault;
    if (fault.empty()) merge(mine, theirs);
  }
  if (!fault.empty()) throw network::LinkExchangeError(fault);
  return mine;
}

void MpiExchange::Broadcast(void* data, std::size_t bytes) {
  auto* at = static_cast<char*>(data);
  for (std::size_t done = 0; done < bytes; done += kPiece) {
    const auto size = static_cast<int>(std::min(kPiece, bytes - done));
    MPI_Bcast(at + done, size, MPI_BYTE, 0, MPI_COMM_WORLD);
  }
}

}  // namespace vek::cluster
