// The POSIX half of the one durable writer (output_file.h): everything happens relative to the
// descriptor of the folder held open (openat, fstatat, renameat).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/platform/output_file.h"
#include "core/platform/shared_folder_posix.h"

namespace numora {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; the error of close (a write the system could only report then), or 0.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

FileId IdOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// What stands under the name in the folder, without opening it: a refusal for anything that is
// not a regular file (also at the end of a link), else the place for the caller's check.
Result<OutputPlace> Examine(int folder, const std::string& path, const std::string& name,
                            const FileId& folderId) {
  OutputPlace place{path, folderId, name, false, {}, false};
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return place;  // nothing there
  }
  place.isLink = S_ISLNK(st.st_mode);
  if (place.isLink && ::fstatat(folder, name.c_str(), &st, 0) != 0) {
    return place;  // a link to nothing: the rename replaces the link itself
  }
  if (!S_ISREG(st.st_mode)) {
    return OutputNotAFile(path, S_ISDIR(st.st_mode));
  }
  place.exists = true;
  place.target = IdOf(st);
  return place;
}

Result<void> CheckPlace(int folder, const std::string& path, const std::string& name,
                        const FileId& folderId, const OutputOptions& options) {
  const Result<OutputPlace> place = Examine(folder, path, name, folderId);
  if (!place) {
    return place.failure();
  }
  return options.check ? options.check(place.value()) : Result<void>();
}

}  // namespace

Result<OutputEnd> WriteOutputFile(const std::string& utf8Path, const OutputProducer& produce,
                                  const OutputOptions& options) {
  const size_t slash = utf8Path.find_last_of('/');
  const std::string folderPath =
      slash == std::string::npos ? std::string(".") : utf8Path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return OutputNotAFile(utf8Path, true);
  }
  Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    return OutputFolderFailure(utf8Path, errno);
  }
  struct stat folderStat {};
  if (::fstat(folder.get(), &folderStat) != 0) {
    return OutputFolderFailure(utf8Path, errno);
  }
  const FileId folderId = IdOf(folderStat);
  if (Result<void> allowed = CheckPlace(folder.get(), utf8Path, name, folderId, options);
      !allowed) {
    return allowed.failure();
  }

  // A new file under a random name; a name that is taken (by anything, a link included) is never
  // opened, another one is drawn.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    temporary = name + OutputTemporarySuffix(NextOutputToken());
    do {
      fd = ::openat(folder.get(), temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) {
      return OutputWriteFailure(utf8Path, errno);
    }
  }
  if (fd < 0) {
    return OutputWriteFailure(utf8Path, EEXIST);
  }
  Descriptor file(fd);
  ShareLikeFolder(fd, folderPath);
  const std::string temporaryPath = folderPath + temporary;
  auto removeTemporary = [&]() { ::unlinkat(folder.get(), temporary.c_str(), 0); };
  auto stopsAt = [&](OutputStep step) {
    return options.afterStep && !options.afterStep(step, temporaryPath);
  };
  if (stopsAt(OutputStep::kTemporaryCreated)) {
    return OutputEnd::kStopped;
  }

  int writeError = 0;
  const OutputPut put = [&](std::string_view piece) {
    while (writeError == 0 && !piece.empty()) {
      const ssize_t n = ::write(file.get(), piece.data(), piece.size());
      if (n < 0) {
        if (errno != EINTR) {
          writeError = errno;
        }
        continue;
      }
      piece.remove_prefix(static_cast<size_t>(n));
    }
    return writeError == 0;
  };
  const Result<void> produced = produce(put);
  if (writeError == 0 && produced && ::fsync(file.get()) != 0) {
    writeError = errno;
  }
  if (const int closeError = file.Close(); writeError == 0 && closeError != 0) {
    writeError = closeError;
  }
  if (!produced || writeError != 0) {
    removeTemporary();
    return produced ? OutputWriteFailure(utf8Path, writeError) : produced.failure();
  }
  if (stopsAt(OutputStep::kWritten)) {
    return OutputEnd::kStopped;
  }

  // What stands under the name may have changed while the bytes were written.
  if (Result<void> allowed = CheckPlace(folder.get(), utf8Path, name, folderId, options);
      !allowed) {
    removeTemporary();
    return allowed.failure();
  }
  if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
    const int error = errno;
    removeTemporary();
    return OutputWriteFailure(utf8Path, error);
  }
  ::fsync(folder.get());
  if (stopsAt(OutputStep::kReplaced)) {
    return OutputEnd::kStopped;
  }
  return OutputEnd::kWritten;
}

}  // namespace numora
