#include <algorithm>

#include "core/platform/file_holes.h"

namespace numora {

// Windows tells nothing here: every byte counts as data and the caller reads the whole file.

int64_t NextDataOffset(const LockedFile& /*file*/, int64_t offset, int64_t end) {
  return std::min(offset, end);
}

int64_t NextHoleOffset(const LockedFile& /*file*/, int64_t offset, int64_t end) {
  return std::max(offset, end);
}

}  // namespace numora
