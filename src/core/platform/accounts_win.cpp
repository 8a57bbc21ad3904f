// The Windows half of the accounts (accounts.h): who may write is the folder's own sharing
// setting, so only the access itself is tried.

#include <string>

#include "core/platform/accounts.h"
#include "core/platform/native_api.h"
#include "core/platform/wide_text_win.h"

namespace numora {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".\\") : path.substr(0, slash + 1);
}

}  // namespace

bool AccountCanWrite(const std::string& utf8Path) {
  const std::wstring path = WideFromUtf8(utf8Path);
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      // Held by another program copy without sharing is no lack of rights.
      return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(h);
    return true;
  }
  const DWORD folder = GetFileAttributesW(WideFromUtf8(FolderOf(utf8Path)).c_str());
  return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string MachineIdentity() {
  wchar_t name[256];
  DWORD size = 256;
  return GetComputerNameExW(ComputerNamePhysicalDnsFullyQualified, name, &size) != 0
             ? Utf8FromWide(std::wstring(name, size))
             : std::string();
}

std::string AccountName() {
  wchar_t name[257];
  DWORD size = 257;
  return GetUserNameW(name, &size) != 0 ? Utf8FromWide(name) : std::string();
}

bool MayCreateGroups() {
  return false;
}

Result<std::string> ShareFolderWithGroup(const std::string& /*utf8Folder*/,
                                         const std::string& /*group*/, bool /*createGroup*/) {
  return Failure{FailureKind::kRefused,
                 "Windows では --group は使えません。データのフォルダの共有とアクセス許可で、"
                 "生徒のアカウントに変更の権限を与えてください。"};
}

std::string SharingGroupOf(const std::string& /*utf8Folder*/) {
  return {};
}

std::string GroupWriteProblem(const std::string& /*utf8Path*/, const std::string& /*group*/) {
  return {};
}

}  // namespace numora
