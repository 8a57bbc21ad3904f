#pragma once

// Reading the whole results file in bounded pieces: the check and the export go through every
// record of a file of any size with a fixed amount of memory.

#include <cstdint>
#include <functional>
#include <string>

#include "core/platform/services.h"
#include "core/records/results_file.h"

namespace numora {

// Records read at a time (176 KiB).
inline constexpr uint32_t kRecordsPerChunk = 4096;

// Called with the number (1-based) of the first record of a piece, its bytes (records × 44) and
// its record count; returning false stops the reading.
using RecordChunkFn =
    std::function<bool(uint32_t firstRecord, const unsigned char* bytes, uint32_t records)>;

// Called with the number (1-based) of the first of a run of records that lie wholly in holes of
// the file (all their bytes are zero) and the run's length, instead of reading them; returning
// false stops the reading.
using ZeroRecordsFn = std::function<bool(uint32_t firstRecord, uint32_t records)>;

// What a reading in pieces found.
struct ChunkedRead {
  Result<void> status = Failure{};  // a failure's message is its Japanese reason
  int64_t length = 0;               // file length in bytes when the reading started
  uint32_t records = 0;             // complete records then (length ÷ 44)
};

// Opens the results file at utf8Path for reading (never creating it), takes its record count once
// and hands every complete record, oldest first, to each in pieces of at most chunkRecords.
// Sharing conflicts while opening are retried under the policy (tried once without services).
// Records appended meanwhile are not read; a file that became shorter while being read is a
// failure. With zeros, records lying wholly in holes of the file (where the system can tell) go
// to zeros unread, in runs, and the rest to each as before: a file of gigabytes of zeros is then
// not read at all.
ChunkedRead ReadRecordsInChunks(const std::string& utf8Path, Services* services,
                                const RetryPolicy& policy, const RecordChunkFn& each,
                                uint32_t chunkRecords = kRecordsPerChunk,
                                const ZeroRecordsFn& zeros = nullptr);

}  // namespace numora
