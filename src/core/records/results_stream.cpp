#include "core/records/results_stream.h"

#include <algorithm>
#include <vector>

#include "core/platform/file_holes.h"

namespace numora {

ChunkedRead ReadRecordsInChunks(const std::string& utf8Path, Services* services,
                                const RetryPolicy& policy, const RecordChunkFn& each,
                                uint32_t chunkRecords, const ZeroRecordsFn& zeros) {
  ChunkedRead read;
  ResultsFile file;
  auto open = [&]() -> Result<void> {
    const Result<int64_t> length = file.OpenForReadingMeasured(utf8Path);
    if (!length) {
      return length.failure();
    }
    read.length = length.value();
    return {};
  };
  read.status = services != nullptr ? RetryOnConflict(*services, policy, open) : open();
  if (read.status) {
    read.records = static_cast<uint32_t>(
        std::min<int64_t>(read.length / static_cast<int64_t>(kResultRecordSize), UINT32_MAX));
    std::vector<unsigned char> buffer(static_cast<size_t>(std::max<uint32_t>(chunkRecords, 1)) *
                                      kResultRecordSize);
    const int64_t end = static_cast<int64_t>(read.records) * kResultRecordSize;
    for (uint32_t done = 0; done < read.records;) {
      uint32_t n = std::min(std::max<uint32_t>(chunkRecords, 1), read.records - done);
      if (zeros) {
        // The records wholly before the next data are zeros; a piece that is read ends with the
        // record where the next hole begins. The last record is always read, so that a file that
        // became shorter meanwhile fails here as it would when read.
        const int64_t at = ResultRecordOffset(done + 1);
        const int64_t data = NextDataOffset(file, at, end);
        const auto holed = static_cast<uint32_t>(
            std::min<int64_t>((data - at) / kResultRecordSize, read.records - done - 1));
        if (holed > 0) {
          if (!zeros(done + 1, holed)) {
            break;
          }
          done += holed;
          continue;
        }
        const int64_t hole = NextHoleOffset(file, at, end);
        const int64_t upToHole = (hole - at + kResultRecordSize - 1) / kResultRecordSize;
        n = static_cast<uint32_t>(std::clamp<int64_t>(upToHole, 1, n));
      }
      const Result<void> got = file.ReadAt(ResultRecordOffset(done + 1), buffer.data(),
                                           static_cast<size_t>(n) * kResultRecordSize);
      if (!got) {
        read.status = NotRetried(got.failure());
        break;
      }
      if (!each(done + 1, buffer.data(), n)) {
        break;
      }
      done += n;
    }
  }
  return read;
}

}  // namespace numora
