/*
 * Holds the platform-independent half of LockedFile: moves, opening, full-length transfers and
 * lock bookkeeping, built on the private platform calls. Each open first closes any earlier file.
 * It then passes through RefuseUnlessDiskFile, which closes the file again when it refuses.
 * locked_ records whether TryLock succeeded, so Unlock and Close release only a lock actually
 * taken.
 */
#include "core/platform/locked_file.h"

#include <utility>

#include "core/platform/system_error.h"

namespace numora {

LockedFile::~LockedFile() {
  Close();
}

// Delegates to the move assignment; the new object starts closed, so the Close inside it does
// nothing.
LockedFile::LockedFile(LockedFile&& other) noexcept {
  *this = std::move(other);
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    // Releases this object's own lock and file before taking the other's; the source is left
    // closed and unlocked, so its destructor touches nothing.
    Close();
    path_ = std::move(other.path_);
    locked_ = std::exchange(other.locked_, false);
    native_ = std::exchange(other.native_, kClosed);
  }
  return *this;
}

Failure FileFailure(int error, bool whileLocking) {
  return Failure{
      IsSharingConflict(error, whileLocking) ? FailureKind::kConflict : FailureKind::kFailed,
      SystemErrorText(error), error};
}

Result<void> LockedFile::Open(const std::string& utf8Path) {
  Close();
  path_ = utf8Path;
  Result<void> opened = OpenNative(true);
  return opened ? RefuseUnlessDiskFile() : opened;
}

Result<void> LockedFile::OpenForReading(const std::string& utf8Path) {
  Close();
  path_ = utf8Path;
  Result<void> opened = OpenNative(false);
  return opened ? RefuseUnlessDiskFile() : opened;
}

Result<void> LockedFile::ReadAt(int64_t offset, void* buffer, size_t n) {
  auto* p = static_cast<unsigned char*>(buffer);
  // ReadSome may return fewer bytes than asked (at most 1 GiB per call on Windows), so 3 GiB takes
  // three calls.
  while (n > 0) {
    const int64_t got = ReadSome(offset, p, n);
    if (got < 0) {
      return LastFailure();
    }
    // Zero bytes while some are still owed means the file ended before offset + n.
    if (got == 0) {
      return FileFailure(kErrorShortFile);
    }
    p += got;
    offset += got;
    n -= static_cast<size_t>(got);
  }
  return {};
}

Result<void> LockedFile::WriteAt(int64_t offset, const void* buffer, size_t n) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  while (n > 0) {
    const int64_t put = WriteSome(offset, p, n);
    if (put < 0) {
      return LastFailure();
    }
    p += put;
    offset += put;
    n -= static_cast<size_t>(put);
  }
  return {};
}

Result<void> LockedFile::TryLock() {
  const int error = LockNative();
  if (error != 0) {
    return FileFailure(error, true);
  }
  locked_ = true;
  return {};
}

void LockedFile::Unlock() {
  if (!locked_) {
    return;
  }
  UnlockNative();
  locked_ = false;
}

bool LockedFile::IsOpen() const {
  return native_ != kClosed;
}

}  // namespace numora
