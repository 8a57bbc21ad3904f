// The Windows half of the one durable writer (output_file.h). The folder is held by a handle that
// does not share deletion, so that neither it nor a folder above it can be renamed or replaced
// while the file is written; the temporary file is created with CREATE_NEW (which never follows a
// link that stands there) and put in place by the crash-safe replace (file_replace.h).

#include <string>

#include "core/platform/file_replace.h"
#include "core/platform/native_api.h"
#include "core/platform/output_file.h"
#include "core/platform/retry.h"
#include "core/platform/system_error.h"
#include "core/platform/wide_text_win.h"

namespace numora {

namespace {

// Owns one Win32 handle and closes it once, in Close or in the destructor. Copying is deleted so
// that two owners never close the same handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != INVALID_HANDLE_VALUE) {
      CloseHandle(h_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  void Close() {
    if (h_ != INVALID_HANDLE_VALUE) {
      CloseHandle(h_);
      h_ = INVALID_HANDLE_VALUE;
    }
  }

 private:
  HANDLE h_;
};

// Fills id with the volume serial number and the 64-bit file index joined from its two 32-bit
// halves. High 1 and low 2 give 0x100000002. Returns false, with id left as it was, when the query
// fails.
bool IdOfHandle(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info) == 0) {
    return false;
  }
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The names Windows gives to devices in every folder ("NUL", "COM1.csv", ...).
bool IsDeviceName(std::string name) {
  // Only the part before the first dot counts, and its trailing spaces are dropped. So "nul .txt"
  // becomes "nul", then "NUL", and is a device name.
  const size_t dot = name.find('.');
  if (dot != std::string::npos) {
    name.resize(dot);
  }
  while (!name.empty() && (name.back() == ' ')) {
    name.pop_back();
  }
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
      name == "CONOUT$") {
    return true;
  }
  // "com7" becomes "COM7", which has four characters, starts with COM and ends in a digit, so it
  // matches. "COM10" has five characters and does not match.
  return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
         name[3] >= '0' && name[3] <= '9';
}

// What stands under the name, without reading or writing it: opened with no access rights (which
// never waits), its type and identity taken.
Result<OutputPlace> Examine(const std::string& path, const std::string& name,
                            const FileId& folderId) {
  OutputPlace place{path, folderId, name, false, {}, false};
  // Device names and device-namespace paths are refused before anything is opened.
  if (IsDeviceName(name) || path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) {
    return OutputNotAFile(path, false);
  }
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // When the name has no attributes, the place is returned with exists still false, as it was
  // initialized.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return place;
  }
  // The link flag is taken from the name itself. The type and identity below are taken through the
  // link.
  place.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return OutputNotAFile(path, true);
  }
  // With access rights 0 and every share flag, the open does not conflict with other users.
  // Without FILE_FLAG_OPEN_REPARSE_POINT it follows a link to its target.
  Handle h(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h.get() == INVALID_HANDLE_VALUE) {
    return place;  // a link to nothing: the replacement takes its name
  }
  // Pipes, consoles and other non-disk objects that open under the name are refused.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) {
    return OutputNotAFile(path, false);
  }
  // exists is true only when the identity could be read into target.
  place.exists = IdOfHandle(h.get(), place.target);
  return place;
}

// Hands Examine's place to options.check when one is set. An Examine failure is passed back
// unchanged, and with no check the place is allowed.
Result<void> CheckPlace(const std::string& path, const std::string& name, const FileId& folderId,
                        const OutputOptions& options) {
  const Result<OutputPlace> place = Examine(path, name, folderId);
  if (!place) {
    return place.failure();
  }
  return options.check ? options.check(place.value()) : Result<void>();
}

}  // namespace

Result<OutputEnd> WriteOutputFile(const std::string& utf8Path, const OutputProducer& produce,
                                  const OutputOptions& options) {
  // "out\a.csv" splits into folder "out\" and name "a.csv". A bare "a.csv" uses ".\" as its
  // folder. A trailing separator leaves an empty name, which is refused below.
  const size_t slash = utf8Path.find_last_of("/\\");
  const std::string folderPath =
      slash == std::string::npos ? std::string(".\\") : utf8Path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return OutputNotAFile(utf8Path, true);
  }
  // Held without sharing deletion: the folder cannot be renamed or removed meanwhile.
  Handle folder(CreateFileW(WideFromUtf8(folderPath).c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (folder.get() == INVALID_HANDLE_VALUE) {
    return OutputFolderFailure(utf8Path, static_cast<int>(GetLastError()));
  }
  // The folder identity is taken once and given to both checks: the one before the temporary file
  // is made and the one before the replace.
  FileId folderId;
  if (!IdOfHandle(folder.get(), folderId)) {
    return OutputFolderFailure(utf8Path, static_cast<int>(GetLastError()));
  }
  if (Result<void> allowed = CheckPlace(utf8Path, name, folderId, options); !allowed) {
    return allowed.failure();
  }

  std::string temporaryPath;
  HANDLE created = INVALID_HANDLE_VALUE;
  // Tries up to 16 fresh names. Only an existing-name error moves on to the next name; any other
  // error ends the write. CREATE_NEW with FILE_FLAG_OPEN_REPARSE_POINT creates the file under the
  // name itself and never writes through a link.
  for (int attempt = 0; created == INVALID_HANDLE_VALUE && attempt < 16; ++attempt) {
    temporaryPath = utf8Path + OutputTemporarySuffix(NextOutputToken());
    created =
        CreateFileW(WideFromUtf8(temporaryPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const DWORD error = created == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (created == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS &&
        error != ERROR_ALREADY_EXISTS) {
      return OutputWriteFailure(utf8Path, static_cast<int>(error));
    }
  }
  // All 16 names were already taken.
  if (created == INVALID_HANDLE_VALUE) {
    return OutputWriteFailure(utf8Path, ERROR_FILE_EXISTS);
  }
  Handle file(created);
  const std::wstring temporaryWide = WideFromUtf8(temporaryPath);
  // Stops only when an afterStep callback is set and returns false. On such a stop the temporary
  // file is left where it is.
  auto stopsAt = [&](OutputStep step) {
    return options.afterStep && !options.afterStep(step, temporaryPath);
  };
  if (stopsAt(OutputStep::kTemporaryCreated)) {
    return OutputEnd::kStopped;
  }
  int writeError = 0;
  // Writes at most 1 GiB per WriteFile so that the size fits a DWORD, and loops over partial
  // writes. After the first error every later call returns false without writing.
  const OutputPut put = [&](std::string_view piece) {
    while (writeError == 0 && !piece.empty()) {
      const DWORD chunk = piece.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(piece.size());
      DWORD done = 0;
      if (WriteFile(file.get(), piece.data(), chunk, &done, nullptr) == 0) {
        writeError = static_cast<int>(GetLastError());
        break;
      }
      piece.remove_prefix(done);
    }
    return writeError == 0;
  };
  const Result<void> produced = produce(put);
  // The flush runs only when everything succeeded, so the contents are on disk before the replace.
  // A failed flush counts as a write error.
  if (writeError == 0 && produced && FlushFileBuffers(file.get()) == 0) {
    writeError = static_cast<int>(GetLastError());
  }
  // The file was opened with no sharing. It is closed before it is deleted or moved into place.
  file.Close();
  if (!produced || writeError != 0) {
    DeleteFileW(temporaryWide.c_str());
    // A producer failure is returned as it is. Otherwise the write error number is reported.
    return produced ? OutputWriteFailure(utf8Path, writeError) : produced.failure();
  }
  if (stopsAt(OutputStep::kWritten)) {
    return OutputEnd::kStopped;
  }
  // The name is checked again just before the replace, since what stands there may have changed
  // while the file was written.
  if (Result<void> allowed = CheckPlace(utf8Path, name, folderId, options); !allowed) {
    DeleteFileW(temporaryWide.c_str());
    return allowed.failure();
  }
  const auto replace = [&]() { return ReplaceOpenFile(temporaryPath, utf8Path); };
  // With services, kConflict failures of the replace are retried under kWriterRetry. Without them
  // there is one attempt.
  if (const Result<void> replaced = options.services != nullptr
                                        ? RetryOnConflict(*options.services, kWriterRetry, replace)
                                        : replace();
      !replaced) {
    DeleteFileW(temporaryWide.c_str());
    return OutputWriteFailure(utf8Path, replaced.failure().systemError);
  }
  if (stopsAt(OutputStep::kReplaced)) {
    return OutputEnd::kStopped;
  }
  return OutputEnd::kWritten;
}

}  // namespace numora
