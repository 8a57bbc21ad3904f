/*
 * Turns error numbers into the Japanese texts the user is shown, and sorts them into conflicts and
 * missing files. SystemErrorText first tries the program's own negative numbers, then the
 * GetLastError codes on Windows or the errno codes elsewhere. The error_code overload chooses its
 * table by category. NativeErrorNumber turns standard-library errors into the numbers the int
 * functions take. Quoted shortens paths for messages by characters, not bytes.
 */
#include "core/platform/system_error.h"

#include <cerrno>

#include "core/platform/cp932.h"
#include "core/platform/native_api.h"

namespace numora {

namespace {

// A count of characters as CharCount counts them, not of bytes.
constexpr size_t kQuotedChars = 200;

}  // namespace

namespace {

// The text for a number with no wording of its own, e.g. 1234 gives "ファイルを扱えません（エラー番号 1234）".
std::string UnknownErrorText(int error) {
  std::string text = "ファイルを扱えません（エラー番号 ";
  text += std::to_string(error);
  text += "）";
  return text;
}

// The problems the program numbers itself; empty for any other number.
std::string OwnErrorText(int error) {
  // An empty result tells both SystemErrorText overloads that the number is not one of the
  // program's own.
  switch (error) {
    case kErrorNotRegularFile:
      return "ファイルではありません（フォルダや装置などがファイルの名前で置かれています）";
    case kErrorFileTooLarge:
      return "ファイルが大きすぎます";
    case kErrorShortFile:
      return "ファイルが途中で終わっています";
    default:
      return {};
  }
}

// The C library's error numbers (errno), which the standard library reports on Windows too.
std::string ErrnoText(int error) {
  // Used for generic-category errors on every system, and by SystemErrorText(int) off Windows.
  switch (error) {
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return "ファイルは他のプログラムが使用中です";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました（読み書きの権限がありません）";
    case ENOENT:
      return "ファイルまたはフォルダが見つかりません";
    case ENOTDIR:
      return "パスの途中にフォルダではないものがあります";
    case EISDIR:
      return "フォルダです（ファイルではありません）";
    case ENOTEMPTY:
      return "フォルダが空ではありません";
    case ELOOP:
      return "シンボリックリンクが循環しています";
    case ENAMETOOLONG:
      return "ファイルの名前やパスが長すぎます";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "ディスクの空き領域が足りません";
    case EROFS:
      return "書き込みが禁止されたドライブです";
    case EIO:
      return "ディスクの読み書きでエラーが起きました";
    case EFBIG:
    case EOVERFLOW:
      return "ファイルが大きすぎます";
    case ENOMEM:
      return "メモリが足りません";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます";
    case ENXIO:
    case ENODEV:
      return "装置が見つかりません";
    case EEXIST:
      return "同じ名前のファイルが既にあります";
    case EXDEV:
      return "別のドライブへは移せません";
#ifdef ESTALE
    // When ESTALE is defined it shares the text for a lost network connection.
    case ESTALE:
#endif
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNRESET:
      return "ネットワークの接続が切れました";
    case EINVAL:
      return "この操作はこのファイルではできません";
    case ENOSYS:
    case ENOTSUP:
      return "この操作はこのドライブではできません";
    default:
      return UnknownErrorText(error);
  }
}

}  // namespace

std::string SystemErrorText(int error) {
  std::string own = OwnErrorText(error);
  if (!own.empty()) {
    return own;
  }
#ifdef _WIN32
  // On Windows the number is a GetLastError code; errno values that reach this switch fall to the
  // general text.
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "ファイルは他のプログラムが使用中です";
    case ERROR_ACCESS_DENIED:
      return "アクセスが拒否されました（読み書きの権限がありません）";
    case ERROR_FILE_NOT_FOUND:
      return "ファイルが見つかりません";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "フォルダが見つかりません";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "ディスクの空き領域が足りません";
    case ERROR_WRITE_PROTECT:
      return "書き込みが禁止されたドライブです";
    case ERROR_DIRECTORY:
      return "フォルダの名前がまちがっています";
    case ERROR_FILENAME_EXCED_RANGE:
      return "ファイルの名前やパスが長すぎます";
    case ERROR_INVALID_NAME:
      return "ファイルの名前に使えない文字があります";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "メモリが足りません";
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_SEM_TIMEOUT:
    case ERROR_BAD_NET_NAME:
      return "ネットワークの接続が切れました";
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      // Both codes are worded as a folder where files cannot be locked.
      return "このフォルダではファイルをロックできません（共有フォルダの設定を管理者に確かめて"
             "ください）";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return "ディスクの読み書きでエラーが起きました";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return "同じ名前のファイルが既にあります";
    case ERROR_DIR_NOT_EMPTY:
      return "フォルダが空ではありません";
    case ERROR_NOT_SAME_DEVICE:
      return "別のドライブへは移せません";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "シンボリックリンクが循環しています";
    default:
      return UnknownErrorText(error);
  }
#else
  return ErrnoText(error);
#endif
}

std::string SystemErrorText(const std::error_code& error) {
  std::string own = OwnErrorText(error.value());
  if (!own.empty()) {
    return own;
  }
  // Generic errors use the errno table. System errors go through SystemErrorText(int), which is
  // the Windows table on Windows and errno elsewhere. Any other category gets the general text
  // with its number.
  if (error.category() == std::generic_category()) {
    return ErrnoText(error.value());
  }
  if (error.category() == std::system_category()) {
    return SystemErrorText(error.value());
  }
  return UnknownErrorText(error.value());
}

int NativeErrorNumber(const std::error_code& error) {
#ifdef _WIN32
  // Only generic-category errors are translated: ENOENT becomes ERROR_FILE_NOT_FOUND, and any
  // unlisted number becomes ERROR_GEN_FAILURE.
  if (error.category() == std::generic_category()) {
    switch (error.value()) {
      case ENOENT:
        return ERROR_FILE_NOT_FOUND;
      case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
      case EACCES:
      case EPERM:
        return ERROR_ACCESS_DENIED;
      case EBUSY:
        return ERROR_SHARING_VIOLATION;
      case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
      case ENOSPC:
        return ERROR_DISK_FULL;
      case EROFS:
        return ERROR_WRITE_PROTECT;
      case EINVAL:
        return ERROR_INVALID_NAME;
      case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
      default:
        return ERROR_GEN_FAILURE;
    }
  }
#endif
  // On POSIX, and for system-category errors on Windows, the value is already native.
  return error.value();
}

// whileLocking matters only off Windows, where EACCES is a conflict only during a lock request.
bool IsSharingConflict(int error, bool whileLocking) {
#ifdef _WIN32
  (void)whileLocking;
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
#else
  // A lock request that meets another's lock fails with EAGAIN or, on some systems, EACCES; at
  // any other moment EACCES means the permissions forbid the access.
  if (whileLocking && error == EACCES) {
    return true;
  }
  return error == EAGAIN || error == EBUSY || error == ETXTBSY;
#endif
}

bool IsMissingFileError(int error) {
#ifdef _WIN32
  return error == ERROR_FILE_NOT_FOUND;
#else
  return error == ENOENT;
#endif
}

// A text of 250 characters keeps its first 199 plus "…", which is 200 characters. A text of 200 or
// fewer is returned whole. Cutting by characters keeps multi-byte UTF-8 characters intact.
std::string Quoted(std::string_view utf8) {
  if (CharCount(utf8) <= kQuotedChars) {
    return std::string(utf8);
  }
  std::string cut = LeftChars(utf8, kQuotedChars - 1);
  cut.append("…");
  return cut;
}

}  // namespace numora
