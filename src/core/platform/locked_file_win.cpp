/*
 * Implements LockedFile on Windows through CreateFileW handles stored in native_ as intptr_t.
 * Every open shares reading, writing and deletion. Transfers give an explicit offset in an
 * OVERLAPPED on each call, so no file pointer is shared between calls. The lock spans every byte
 * offset. StillAtPath compares volume serial and file index with a second handle opened under the
 * path.
 */
#include <algorithm>
#include <bit>

#include "core/platform/file_replace.h"
#include "core/platform/locked_file.h"
#include "core/platform/native_api.h"
#include "core/platform/system_error.h"
#include "core/platform/wide_text_win.h"

namespace numora {

namespace {

// HANDLE and intptr_t are the same size, so bit_cast round-trips the value stored in native_.
HANDLE Handle(intptr_t native) {
  return std::bit_cast<HANDLE>(native);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenShared(const std::string& utf8Path, DWORD access, DWORD disposition) {
  return CreateFileW(WideFromUtf8(utf8Path).c_str(), access, kShareAll, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsFolder(const std::string& utf8Path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(utf8Path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The whole file, however long it grows.
OVERLAPPED AtStart() {
  return OVERLAPPED{};
}

OVERLAPPED AtOffset(int64_t offset) {
  OVERLAPPED ov{};
  // The 64-bit offset is split in two: 0x100000005 gives Offset 5 and OffsetHigh 1.
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return ov;
}

// One transfer is at most 1 GiB (a DWORD counts its bytes).
DWORD Chunk(size_t n) {
  // Example: n of 3 GiB gives 1 GiB; ReadAt and WriteAt loop for the rest.
  return static_cast<DWORD>(std::min<size_t>(n, size_t{1} << 30));
}

}  // namespace

Failure LockedFile::LastFailure() {
  return FileFailure(static_cast<int>(GetLastError()));
}

// Only a file on a disk is opened: a device or pipe under its name is refused.
Result<void> LockedFile::RefuseUnlessDiskFile() {
  // A pipe or character device reports another type and is closed again here.
  if (GetFileType(Handle(native_)) == FILE_TYPE_DISK) {
    return {};
  }
  Close();
  return FileFailure(kErrorNotRegularFile);
}

Result<void> LockedFile::OpenNative(bool forWriting) {
  if (!forWriting) {
    // Reading never creates: OPEN_EXISTING only.
    HANDLE h = OpenShared(path_, GENERIC_READ, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
      return LastFailure();
    }
    native_ = std::bit_cast<intptr_t>(h);
    return {};
  }
  // The file is tried as existing first, so that a missing file can be checked against a
  // replacement in progress before anything is created.
  HANDLE h = OpenShared(path_, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
    // Missing while another copy puts a new file in its place: busy, not to be created anew.
    if (GetFileAttributesW(WideFromUtf8(ReplacingNameOf(path_)).c_str()) !=
        INVALID_FILE_ATTRIBUTES) {
      constexpr int kBusy = ERROR_SHARING_VIOLATION;
      // Built directly as kConflict rather than through FileFailure, so that it is retried like
      // any sharing conflict.
      return Failure{FailureKind::kConflict, SystemErrorText(kBusy), kBusy};
    }
    // OPEN_ALWAYS also succeeds when another copy created the file between the two opens.
    h = OpenShared(path_, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  }
  if (h == INVALID_HANDLE_VALUE) {
    // A folder under the file's name is refused as what it is, not as "access denied".
    const DWORD error = GetLastError();
    if (IsFolder(path_)) {
      return FileFailure(kErrorNotRegularFile);
    }
    SetLastError(error);
    return LastFailure();
  }
  native_ = std::bit_cast<intptr_t>(h);
  return {};
}

void LockedFile::Close() {
  if (native_ == kClosed) {
    return;
  }
  // The lock is released while the handle is still valid.
  Unlock();
  CloseHandle(Handle(native_));
  native_ = kClosed;
}

Result<int64_t> LockedFile::Length() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Handle(native_), &size)) {
    return LastFailure();
  }
  return static_cast<int64_t>(size.QuadPart);
}

int64_t LockedFile::ReadSome(int64_t offset, void* buffer, size_t n) {
  OVERLAPPED ov = AtOffset(offset);
  DWORD got = 0;
  if (!ReadFile(Handle(native_), buffer, Chunk(n), &got, &ov)) {
    // Reading at or past the end of the file is no error: nothing more is there.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

int64_t LockedFile::WriteSome(int64_t offset, const void* buffer, size_t n) {
  OVERLAPPED ov = AtOffset(offset);
  DWORD put = 0;
  if (!WriteFile(Handle(native_), buffer, Chunk(n), &put, &ov)) {
    return -1;
  }
  return put;
}

Result<void> LockedFile::Truncate(int64_t bytes) {
  FILE_END_OF_FILE_INFO info{};
  info.EndOfFile.QuadPart = bytes;
  if (!SetFileInformationByHandle(Handle(native_), FileEndOfFileInfo, &info, sizeof info)) {
    return LastFailure();
  }
  return {};
}

Result<void> LockedFile::Sync() {
  if (!FlushFileBuffers(Handle(native_))) {
    return LastFailure();
  }
  return {};
}

int LockedFile::LockNative() {
  OVERLAPPED ov = AtStart();
  // Offset 0 with MAXDWORD low and high lengths covers every possible byte;
  // LOCKFILE_FAIL_IMMEDIATELY makes a held lock fail instead of waiting.
  if (!LockFileEx(Handle(native_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &ov)) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

void LockedFile::UnlockNative() {
  OVERLAPPED ov = AtStart();
  // The unlock must name the same range that LockNative locked.
  UnlockFileEx(Handle(native_), 0, MAXDWORD, MAXDWORD, &ov);
}

bool LockedFile::StillAtPath() const {
  BY_HANDLE_FILE_INFORMATION mine{};
  if (!GetFileInformationByHandle(Handle(native_), &mine)) {
    return false;
  }
  // Access 0 only queries metadata, and full sharing keeps this probe from conflicting with other
  // opens.
  HANDLE other = OpenShared(path_, 0, OPEN_EXISTING);
  if (other == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION theirs{};
  const bool got = GetFileInformationByHandle(other, &theirs) != 0;
  // The probe handle is closed before the comparison, whichever way the query went.
  CloseHandle(other);
  return got && mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
         mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
}

}  // namespace numora
