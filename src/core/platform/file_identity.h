#pragma once

// Telling whether two paths name the same file, however they are spelled: through symbolic links,
// "." and "..", other separators, other letter case where the system ignores it, and also for a
// file that does not exist yet (it would be created in the same folder under the same name).
// Existing files and folders are compared by their identity on the disk: device and inode on
// POSIX, volume serial number and file index on Windows. The system's halves live in
// file_identity_posix.cpp and file_identity_win.cpp.

#include <cstdint>
#include <string>
#include <string_view>

namespace numora {

struct FileId {
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileId&) const = default;
};

// Where a path leads.
struct PathPlace {
  // The absolute path with "." and ".." resolved, and links followed as far as they lead to
  // something (a link to a file that does not exist yet is followed to that file's name).
  std::string full;
  bool exists = false;  // a file or folder is there
  FileId id;            // its identity, when it exists
  // Whether the folder it is (or would be created) in exists, that folder's identity and the
  // file's name in it (on Windows without a stream suffix ":…").
  bool folderExists = false;
  FileId folderId;
  std::string name;
};

// An empty path gives an empty place, which is the same as nothing.
PathPlace LocatePath(const std::string& utf8Path);

// True when both name the same file or folder (existing or not yet).
bool SamePlace(const PathPlace& a, const PathPlace& b);

// True when the place lies inside the folder (at any depth; the folder itself does not count).
bool LiesInFolder(const PathPlace& place, const PathPlace& folder);

// True when the place does not exist yet but would be created in the folder under a name that
// begins with prefix (letter case ignored where the system ignores it), or exists there with such
// a name: the working files a program derives from a file's name ("….replacing", "….new-…").
bool NamedAfter(const PathPlace& place, const PathPlace& folder, std::string_view prefix);

// --- The system's halves ------------------------------------------------------------------------

// The absolute path: "." and ".." resolved, and on POSIX links followed (also a last link that
// leads to a name where nothing exists yet).
std::string FullPathOf(const std::string& utf8Path);
// The identity of what is at the path (links followed); false when nothing is there.
bool FileIdOf(const std::string& utf8Path, FileId& id);
// Whether two file names are the same name for the system (Windows ignores letter case).
bool SameFileName(std::string_view a, std::string_view b);
// The name under which a file would be created for the given last component of a path: on Windows
// without a stream suffix (":stream") and without trailing dots and blanks, which the system drops.
std::string CreatedName(std::string_view name);

}  // namespace numora
