#pragma once

// Who may write the school's data. On Linux each pupil may log in with an account of their own:
// the data folders are then shared with a group (setgid and group-writable, so that every file
// made in them belongs to the group), and each file the program creates there is made writable by
// the group too. Windows leaves this to the folder's own sharing settings: its halves do nothing
// and report nothing. The system's halves live in accounts_posix.cpp and accounts_win.cpp.

#include <string>

#include "core/platform/result.h"

namespace numora {

// The group init shares the data with when run as root without --group.
inline constexpr const char* kDefaultShareGroup = "numora";

// True when this account may write the file, or create it when it does not exist yet.
bool AccountCanWrite(const std::string& utf8Path);

// A name for this computer that another computer does not share: its host name with the system's
// machine identity (Linux: /etc/machine-id). "" when unknown.
std::string MachineIdentity();

// The name of this account, for messages ("" when unknown).
std::string AccountName();

// Shares the folder and everything below it with the group: the group becomes their group, the
// folders setgid and group-writable, the files group-readable and -writable. With createGroup, a
// group that does not exist yet is made (only root may). The group's name on success; a failure
// with a Japanese text otherwise (Windows: kRefused, groups are set in the folder's sharing).
Result<std::string> ShareFolderWithGroup(const std::string& utf8Folder, const std::string& group,
                                         bool createGroup);

// Whether the program may make a group: it runs as root (POSIX); never on Windows.
bool MayCreateGroups();

// How a folder of the data is shared: the group's name when it is shared with one (setgid and
// group-writable), "" when it is not (or on Windows).
std::string SharingGroupOf(const std::string& utf8Folder);

// Why the sharing group cannot write the file or folder ("" when it can, or on Windows): a
// Japanese phrase ("グループ「numora」に書き込みの権限がありません").
std::string GroupWriteProblem(const std::string& utf8Path, const std::string& group);

}  // namespace numora
