// The Windows half of reading a whole file (field_reader.h): opened by its UTF-16 name with every
// sharing right, and waited for briefly while another copy replaces it the slow way.

#include <filesystem>
#include <string>
#include <system_error>

#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/native_api.h"
#include "core/platform/system_error.h"

namespace numora {

int RegularFileProblem(const std::string& utf8Path) {
  std::error_code ec;
  const auto st = std::filesystem::status(PathOf(utf8Path), ec);
  if (ec) {
    return NativeErrorNumber(ec);
  }
  if (!std::filesystem::exists(st)) {
    return ERROR_FILE_NOT_FOUND;
  }
  return std::filesystem::is_regular_file(st) ? 0 : kErrorNotRegularFile;
}

int PlainFileProblem(const std::string& utf8Path) {
  const DWORD attributes = GetFileAttributesW(PathOf(utf8Path).wstring().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return static_cast<int>(GetLastError());
  }
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return kErrorNotRegularFile;
  }
  return RegularFileProblem(utf8Path);
}

namespace {

bool ReadWholeFileOnce(const std::string& utf8Path, std::string& bytes, int& error,
                       size_t maxBytes) {
  error = RegularFileProblem(utf8Path);
  if (error != 0) {
    return false;
  }
  // Opened with every sharing right, deletion included, so that another program copy may replace
  // the file while it is read here (the reading goes on in the old file).
  HANDLE h = CreateFileW(PathOf(utf8Path).wstring().c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK) {
    error = kErrorNotRegularFile;
  } else if (!GetFileSizeEx(h, &size)) {
    error = static_cast<int>(GetLastError());
  } else if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    error = kErrorFileTooLarge;
  }
  std::string data;
  if (error == 0) {
    data.reserve(static_cast<size_t>(size.QuadPart));
    char chunk[65536];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
        error = static_cast<int>(GetLastError());
        break;
      }
      if (got == 0) {
        break;
      }
      if (data.size() + got > maxBytes) {
        error = kErrorFileTooLarge;
        break;
      }
      data.append(chunk, got);
    }
  }
  CloseHandle(h);
  if (error != 0) {
    return false;
  }
  bytes = std::move(data);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& utf8Path, std::string& bytes, int& error, size_t maxBytes) {
  // Where a replacement cannot rename over the open file in one step, the name is empty for a
  // moment while the old file stands aside (see ReplaceOpenFile): that is waited for briefly.
  constexpr int kTries = 100;
  for (int attempt = 1;; ++attempt) {
    if (ReadWholeFileOnce(utf8Path, bytes, error, maxBytes)) {
      return true;
    }
    const bool replacing =
        (error == ERROR_FILE_NOT_FOUND) &&
        GetFileAttributesW(PathOf(ReplacingNameOf(utf8Path)).wstring().c_str()) !=
            INVALID_FILE_ATTRIBUTES;
    if (!replacing || attempt == kTries) {
      return false;
    }
    Sleep(5);
  }
}

}  // namespace numora
