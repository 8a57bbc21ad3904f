#include "core/platform/file_identity.h"
#include "core/platform/native_api.h"
#include "core/platform/wide_text_win.h"

namespace numora {

std::string FullPathOf(const std::string& utf8Path) {
  // The system's own reading of the path: "/" and "\" alike, "." and ".." resolved, the trailing
  // dots and blanks of the last component dropped as a creation would drop them.
  const std::wstring path = WideFromUtf8(utf8Path);
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) {
    return utf8Path;
  }
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) {
    return utf8Path;
  }
  full.resize(got);
  // A folder written with its closing separator names the same place as without it (a root such
  // as "C:\" keeps its own).
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
    full.pop_back();
  }
  return Utf8FromWide(full);
}

bool FileIdOf(const std::string& utf8Path, FileId& id) {
  if (utf8Path.empty()) {
    return false;
  }
  // No access rights are asked for, so a file that others hold open is identified as well;
  // folders need the backup-semantics flag, and links and junctions are followed.
  HANDLE h = CreateFileW(WideFromUtf8(utf8Path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) {
    return false;
  }
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool SameFileName(std::string_view a, std::string_view b) {
  const std::wstring wa = WideFromUtf8(a);
  const std::wstring wb = WideFromUtf8(b);
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

std::string CreatedName(std::string_view name) {
  std::string created(name);
  // "成績修正記録.txt:note" writes a stream of the file "成績修正記録.txt".
  const size_t colon = created.find(':');
  if (colon != std::string::npos) {
    created.resize(colon);
  }
  while (!created.empty() && (created.back() == '.' || created.back() == ' ')) {
    created.pop_back();
  }
  return created;
}

}  // namespace numora
