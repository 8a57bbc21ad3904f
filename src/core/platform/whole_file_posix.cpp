// The POSIX half of reading a whole file (field_reader.h): only a regular file is read, and the
// open never waits on a pipe or device put in its place.

#include <string>

#include "core/platform/field_reader.h"
#include "core/platform/native_api.h"
#include "core/platform/system_error.h"

namespace numora {

int RegularFileProblem(const std::string& utf8Path) {
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) {
    return errno;
  }
  return S_ISREG(st.st_mode) ? 0 : kErrorNotRegularFile;
}

int PlainFileProblem(const std::string& utf8Path) {
  struct stat st {};
  if (::lstat(utf8Path.c_str(), &st) != 0) {
    return errno;
  }
  return S_ISREG(st.st_mode) ? 0 : kErrorNotRegularFile;
}

bool ReadWholeFile(const std::string& utf8Path, std::string& bytes, int& error, size_t maxBytes) {
  // The type is checked before opening, and the open does not wait: a pipe put in place of the
  // file between the two steps is still refused at once.
  error = RegularFileProblem(utf8Path);
  if (error != 0) {
    return false;
  }
  int fd = -1;
  do {
    fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? errno : kErrorNotRegularFile;
    ::close(fd);
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    error = kErrorFileTooLarge;
    ::close(fd);
    return false;
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = errno;
      ::close(fd);
      return false;
    }
    if (got == 0) {
      break;
    }
    if (data.size() + static_cast<size_t>(got) > maxBytes) {
      error = kErrorFileTooLarge;  // grew while being read
      ::close(fd);
      return false;
    }
    data.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  bytes = std::move(data);
  error = 0;
  return true;
}

}  // namespace numora
