// The POSIX half of the accounts (accounts.h): groups, modes and access.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/platform/accounts.h"
#include "core/platform/field_reader.h"
#include "core/platform/shared_folder_posix.h"
#include "core/platform/system_error.h"

// environ is passed to posix_spawnp below, so the spawned program runs with this process's
// environment.
extern char** environ;

namespace numora {

namespace {

// The folder part of a path, with its trailing slash kept: "data/a.txt" gives "data/", and a bare
// "a.txt" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Runs a program with its arguments and waits; true when it ended with status 0.
bool RunAndWait(const std::vector<std::string>& args) {
  // The pointers point into args, so they stay valid only while args lives. The trailing nullptr
  // ends the list the way execvp-style calls expect.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for argv[0], so a bare name such as "groupadd" is enough. A nonzero
  // return means the program never started.
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the child's status is still collected.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool GroupIdOf(const std::string& group, gid_t& gid) {
  const struct group* found = ::getgrnam(group.c_str());
  if (found == nullptr) {
    return false;
  }
  gid = found->gr_gid;
  return true;
}

}  // namespace

// A new file is made group-readable and group-writable only when its folder is shared (setgid and
// group-writable), the file is regular, and it lacks one of the two bits. Its other mode bits are
// kept, so 0644 in a 2775 folder becomes 0664.
void ShareLikeFolder(int fd, const std::string& folderPath) {
  struct stat folder {};
  struct stat file {};
  if (::stat(folderPath.empty() ? "." : folderPath.c_str(), &folder) != 0 ||
      (folder.st_mode & S_ISGID) == 0 || (folder.st_mode & S_IWGRP) == 0 ||
      ::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) ||
      (file.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
    return;
  }
  ::fchmod(fd, (file.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

void ShareLikeItsFolder(int fd, const std::string& filePath) {
  ShareLikeFolder(fd, FolderOf(filePath));
}

// For an existing file, its own write right decides. Otherwise creating it needs write and search
// rights on its folder. access checks the real user and group IDs.
bool AccountCanWrite(const std::string& utf8Path) {
  if (::access(utf8Path.c_str(), F_OK) == 0) {
    return ::access(utf8Path.c_str(), W_OK) == 0;
  }
  return ::access(FolderOf(utf8Path).c_str(), W_OK | X_OK) == 0;
}

std::string MachineIdentity() {
  char host[256] = {};
  // Passing one byte less than the buffer keeps the last byte zero, so the name stays terminated
  // even if it is cut short.
  std::string id = ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
  std::string machine;
  if (ReadWholeFile("/etc/machine-id", machine) && !machine.empty()) {
    id += ' ';
    // Only the text up to the first CR or LF of machine-id is appended, after a space.
    id.append(machine, 0, machine.find_first_of("\r\n"));
  }
  return id;
}

std::string AccountName() {
  const struct passwd* user = ::getpwuid(::geteuid());
  return user != nullptr ? std::string(user->pw_name) : std::string();
}

bool MayCreateGroups() {
  return ::geteuid() == 0;
}

Result<std::string> ShareFolderWithGroup(const std::string& utf8Folder, const std::string& group,
                                         bool createGroup) {
  gid_t gid = 0;
  // A missing group is made only when asked for and running as root. It is then looked up again,
  // and any failed step gives the message matching createGroup.
  if (!GroupIdOf(group, gid)) {
    if (!createGroup || !MayCreateGroups() || !RunAndWait({"groupadd", "--system", group}) ||
        !GroupIdOf(group, gid)) {
      return Failure{FailureKind::kFailed,
                     "グループ「" + group + "」がありません" +
                         (createGroup ? std::string("（作れませんでした。root で実行するか、"
                                                    "groupadd で作ってください）")
                                      : std::string("。groupadd で作ってから、もう一度実行して"
                                                    "ください")) +
                         "。"};
    }
  }
  namespace fs = std::filesystem;
  // Symbolic links and paths that cannot be lstat-ed are passed over as done, so no link target is
  // changed. lchown with -1 changes only the group. Folders get setgid and group rwx, files group
  // read and write, and other bits stay as they were.
  auto share = [&](const std::string& path, bool folder) -> Result<void> {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) {
      return {};
    }
    const mode_t wanted = folder ? ((st.st_mode & 07777) | S_ISGID | S_IRWXG)
                                 : ((st.st_mode & 07777) | S_IRGRP | S_IWGRP);
    if (::lchown(path.c_str(), static_cast<uid_t>(-1), gid) != 0 ||
        ::chmod(path.c_str(), wanted) != 0) {
      const int error = errno;
      return Failure{FailureKind::kFailed,
                     "「" + ShownPath(path) + "」をグループ「" + group + "」のものにできません（" +
                         SystemErrorText(error) + "）。root で実行してください。",
                     error};
    }
    return {};
  };
  if (Result<void> top = share(utf8Folder, true); !top) {
    return top.failure();
  }
  std::error_code ec;
  // An error while walking the tree ends the walk without failing the call. The first path that
  // cannot be shared ends it with that failure.
  for (fs::recursive_directory_iterator it(PathOf(utf8Folder), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    const bool folder = it->is_directory(typeError) && !it->is_symlink(typeError);
    if (Result<void> done = share(PathText(it->path()), folder); !done) {
      return done.failure();
    }
  }
  return group;
}

std::string SharingGroupOf(const std::string& utf8Folder) {
  struct stat st {};
  if (::stat(utf8Folder.c_str(), &st) != 0 || (st.st_mode & S_ISGID) == 0 ||
      (st.st_mode & S_IWGRP) == 0) {
    return {};
  }
  const struct group* found = ::getgrgid(st.st_gid);
  // When the group has no name entry, its number is returned as text.
  return found != nullptr ? std::string(found->gr_name) : std::to_string(st.st_gid);
}

// A path that cannot be stat-ed reports nothing. Otherwise only the first problem is named: wrong
// group, then no group write, then a folder without setgid.
std::string GroupWriteProblem(const std::string& utf8Path, const std::string& group) {
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) {
    return {};
  }
  gid_t gid = 0;
  if (!GroupIdOf(group, gid) || st.st_gid != gid) {
    return "グループ「" + group + "」のものではありません";
  }
  if ((st.st_mode & S_IWGRP) == 0) {
    return "グループ「" + group + "」に書き込みの権限がありません";
  }
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID) == 0) {
    return "フォルダに setgid が付いていないため、新しいファイルがグループ「" + group +
           "」のものになりません";
  }
  return {};
}

}  // namespace numora
