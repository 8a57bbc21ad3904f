#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/platform/file_holes.h"

namespace numora {

int64_t NextDataOffset(const LockedFile& file, int64_t offset, int64_t end) {
  if (!file.IsOpen() || offset >= end) {
    return std::max(offset, end);
  }
  const off_t at =
      ::lseek(static_cast<int>(file.NativeHandle()), static_cast<off_t>(offset), SEEK_DATA);
  if (at < 0) {
    // ENXIO: no data at or after the offset. Anything else (a system or file system that does
    // not know holes): the bytes are data as far as the caller can tell.
    return errno == ENXIO ? end : offset;
  }
  return std::clamp<int64_t>(at, offset, end);
}

int64_t NextHoleOffset(const LockedFile& file, int64_t offset, int64_t end) {
  if (!file.IsOpen() || offset >= end) {
    return std::max(offset, end);
  }
  const off_t at =
      ::lseek(static_cast<int>(file.NativeHandle()), static_cast<off_t>(offset), SEEK_HOLE);
  if (at < 0) {
    return end;
  }
  return std::clamp<int64_t>(at, offset, end);
}

}  // namespace numora
