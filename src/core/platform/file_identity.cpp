#include "core/platform/file_identity.h"

#include <filesystem>

#include "core/platform/field_reader.h"

namespace numora {

namespace {

// The folders above a full path, nearest first, up to its root.
template <typename Visit>
bool AnyAncestor(const std::string& full, Visit visit) {
  std::filesystem::path at = PathOf(full);
  for (std::filesystem::path up = at.parent_path(); up != at; at = up, up = at.parent_path()) {
    if (visit(PathText(up))) {
      return true;
    }
  }
  return false;
}

}  // namespace

PathPlace LocatePath(const std::string& utf8Path) {
  PathPlace place;
  if (utf8Path.empty()) {
    return place;  // no path leads nowhere: it is no file and no folder
  }
  place.full = FullPathOf(utf8Path);
  place.exists = FileIdOf(place.full, place.id);
  const std::filesystem::path full = PathOf(place.full);
  place.name = CreatedName(PathText(full.filename()));
  place.folderExists = FileIdOf(PathText(full.parent_path()), place.folderId);
  return place;
}

bool SamePlace(const PathPlace& a, const PathPlace& b) {
  if (a.exists && b.exists) {
    return a.id == b.id;
  }
  // One of them at least is still to be created (or, on Windows, names a stream of a file):
  // the same folder and the same name.
  if (a.folderExists && b.folderExists) {
    return a.folderId == b.folderId && SameFileName(a.name, b.name);
  }
  // Neither the files nor their folders exist: only the spelling is left to compare.
  return !a.full.empty() && SameFileName(a.full, b.full);
}

bool LiesInFolder(const PathPlace& place, const PathPlace& folder) {
  if (!folder.exists) {
    return false;
  }
  return AnyAncestor(place.full, [&](const std::string& up) {
    FileId id;
    return FileIdOf(up, id) && id == folder.id;
  });
}

bool NamedAfter(const PathPlace& place, const PathPlace& folder, std::string_view prefix) {
  if (!folder.exists) {
    return false;
  }
  const std::string& name = place.name;
  if (name.size() < prefix.size() ||
      !SameFileName(std::string_view(name).substr(0, prefix.size()), prefix)) {
    return false;
  }
  return place.folderExists && place.folderId == folder.id;
}

}  // namespace numora
