#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/platform/field_reader.h"
#include "core/platform/file_identity.h"

namespace numora {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string FullPathOf(const std::string& utf8Path) {
  namespace fs = std::filesystem;
  fs::path path = PathOf(utf8Path);
  fs::path full;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    std::error_code ec;
    // Links and ".." in the part that exists are resolved by the system, the rest by its text.
    full = fs::weakly_canonical(path, ec);
    if (ec) {
      full = fs::absolute(path, ec).lexically_normal();
    }
    // A folder written with its closing separator names the same place as without it.
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path()) {
      full = full.parent_path();
    }
    // A link left at the end leads to a name where nothing exists yet: writing through it would
    // create that file, so the path stands for it.
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      break;
    }
    const fs::path target = fs::read_symlink(full, ec);
    if (ec) {
      break;
    }
    path = target.is_absolute() ? target : full.parent_path() / target;
  }
  return PathText(full);
}

bool FileIdOf(const std::string& utf8Path, FileId& id) {
  struct stat st {};
  if (utf8Path.empty() || ::stat(utf8Path.c_str(), &st) != 0) {
    return false;
  }
  id.volume = static_cast<uint64_t>(st.st_dev);
  id.file = static_cast<uint64_t>(st.st_ino);
  return true;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return a == b;
}

std::string CreatedName(std::string_view name) {
  return std::string(name);
}

}  // namespace numora
