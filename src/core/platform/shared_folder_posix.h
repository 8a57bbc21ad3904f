#pragma once

// POSIX only: a file the program has just created in a folder shared with a group (setgid and
// group-writable, accounts.h) is made readable and writable by the group, whatever the umask of
// the account that created it, so that the next pupil's account can write it too.

#include <string>

namespace numora {

// The file open as fd lies in folderPath.
void ShareLikeFolder(int fd, const std::string& folderPath);
// The file open as fd is filePath.
void ShareLikeItsFolder(int fd, const std::string& filePath);

}  // namespace numora
