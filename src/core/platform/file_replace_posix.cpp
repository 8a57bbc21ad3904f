/*
 * POSIX side of file replacement, where rename() already replaces a file that others hold open, so
 * ReplaceOpenFile is simply RenameFile. Every rename goes through Rename, which tests can redirect
 * with SetRenameCallForTesting to play a share that refuses renames. WriteNewFile writes in two
 * halves around a hook, syncs to disk and unlinks its own file on failure; SyncFolder makes
 * changes in a folder durable.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/platform/file_replace.h"
#include "core/platform/shared_folder_posix.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

RenameCall renameCall = nullptr;

int Rename(const char* fromPath, const char* toPath) {
  return renameCall != nullptr ? renameCall(fromPath, toPath) : std::rename(fromPath, toPath);
}

}  // namespace

void SetRenameCallForTesting(RenameCall call) {
  renameCall = call;
}

Result<void> ReplaceOpenFile(const std::string& fromPath, const std::string& toPath) {
  return RenameFile(fromPath, toPath);
}

Result<void> RenameFile(const std::string& fromPath, const std::string& toPath) {
  if (Rename(fromPath.c_str(), toPath.c_str()) == 0) {
    return {};
  }
  // errno is saved at once, before later calls can overwrite it.
  const int error = errno;
  // Some network shares (SMB through FUSE) refuse to rename a file, or over a file, that is open.
  const bool busy = error == EBUSY || error == ETXTBSY;
  return Failure{busy ? FailureKind::kConflict : FailureKind::kFailed, SystemErrorText(error),
                 error};
}

std::string ReplacingNameOf(const std::string& path) {
  return path + ".replacing";
}

Result<WriteEnd> WriteNewFile(const std::string& path, const std::string& bytes, bool exclusive,
                              const std::function<bool()>& atHalf) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    const int error = errno;
    return Failure{FailureKind::kFailed,
                   Quoted(path) + " を作れません（" + SystemErrorText(error) + "）", error};
  }
  ShareLikeItsFolder(fd, path);
  // Example: with 7 bytes, 3 are written, atHalf runs, then the other 4 follow; with no bytes the
  // hook runs after nothing is written.
  const size_t half = bytes.size() / 2;
  bool ok = true;
  // Loops because write may store fewer bytes than asked; EINTR retries, and any other error stops
  // both halves with errno left set.
  auto put = [&](size_t from, size_t to) {
    while (ok && from < to) {
      const ssize_t n = ::write(fd, bytes.data() + from, to - from);
      if (n < 0) {
        if (errno == EINTR) {
          continue;
        }
        ok = false;
        break;
      }
      from += static_cast<size_t>(n);
    }
  };
  put(0, half);
  // atHalf runs only when the first half was written; a stopped file is neither synced nor
  // removed.
  if (ok && atHalf && !atHalf()) {
    ::close(fd);
    return WriteEnd::kStopped;
  }
  put(half, bytes.size());
  if (ok) {
    ok = ::fsync(fd) == 0;
  }
  const int error = ok ? 0 : errno;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());  // an unfinished file of our own is of no use to anyone
    return Failure{FailureKind::kFailed,
                   Quoted(path) + " に書き込めません（" + SystemErrorText(error) + "）", error};
  }
  return WriteEnd::kComplete;
}

void SyncFolder(const std::string& folder) {
  // A folder that cannot be opened is skipped silently, and the fsync result is ignored.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  ::fsync(fd);
  ::close(fd);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace numora
