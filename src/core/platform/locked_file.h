#pragma once

// A file opened for access at byte offsets, shared by program copies on other computers, with an
// exclusive lock on the whole file that is tried without waiting. POSIX: open-file-description
// locks (fcntl F_OFD_SETLK, else F_SETLK); Windows: LockFileEx on every byte, the file opened by
// its UTF-16 name and shared for reading, writing and deletion (so that a deletion may replace
// it while it is open here). The halves live in locked_file_posix.cpp and locked_file_win.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/result.h"

namespace numora {

// The failure for an operating-system error number (or one of system_error.h's own numbers): a
// conflict (FailureKind::kConflict, worth retrying) when another user holds the file or its lock,
// else kFailed; the message is the error in Japanese words and systemError the number.
Failure FileFailure(int error, bool whileLocking = false);

class LockedFile {
 public:
  LockedFile() = default;
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;

  // Opens the file for reading and writing, creating an empty file when there is none. Only a
  // file on a disk is opened: a folder, pipe or device under the name is refused
  // (kErrorNotRegularFile), and the open never waits on one. While another copy replaces the file
  // the slow way (ReplacingNameOf), a missing file is a conflict, not a file to create.
  Result<void> Open(const std::string& utf8Path);
  // Opens an existing file for reading only.
  Result<void> OpenForReading(const std::string& utf8Path);
  bool IsOpen() const;
  // The open file for the system's own calls (file_holes.h): a HANDLE on Windows, a descriptor
  // elsewhere.
  intptr_t NativeHandle() const { return native_; }
  void Close();

  // The file's length in bytes.
  Result<int64_t> Length();
  // Reads or writes exactly n bytes at the offset. A read that meets the end of the file fails
  // with kErrorShortFile as its systemError.
  Result<void> ReadAt(int64_t offset, void* buffer, size_t n);
  Result<void> WriteAt(int64_t offset, const void* buffer, size_t n);
  Result<void> Truncate(int64_t bytes);
  Result<void> Sync();

  // Takes an exclusive lock on the whole file without waiting (a kConflict failure when another
  // process holds it). The lock belongs to this open file, not to the process, so two LockedFile
  // objects of one process exclude each other too.
  Result<void> TryLock();
  void Unlock();

  // True when the path still names the file this object has open (another copy may have
  // replaced the file; a writer that opened the old one must open it again).
  bool StillAtPath() const;

 private:
  // The platform half of an open: sets native_, or gives the failure.
  Result<void> OpenNative(bool forWriting);
  // The platform half of a transfer: the bytes read or written at the offset (at most n, 0 at the
  // end of the file), or -1 with the error left for LastFailure().
  int64_t ReadSome(int64_t offset, void* buffer, size_t n);
  int64_t WriteSome(int64_t offset, const void* buffer, size_t n);
  // The platform half of the lock: 0 when taken, else the system's error.
  int LockNative();
  void UnlockNative();
  // The failure for the system's error of the call that just failed (errno, GetLastError()).
  static Failure LastFailure();
  Result<void> RefuseUnlessDiskFile();
  std::string path_;
  bool locked_ = false;
  // The open file: a HANDLE on Windows, a file descriptor elsewhere.
  intptr_t native_ = kClosed;
  static constexpr intptr_t kClosed = -1;
};

}  // namespace numora
