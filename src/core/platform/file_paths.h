#pragma once

// UTF-8 path text and the standard library's paths. The program keeps every path as UTF-8 text;
// these two turn it into a path the system's calls take (on Windows a plain std::string would be
// read in the system code page) and back.

#include <filesystem>
#include <string>

namespace numora {

// A UTF-8 path as a filesystem path.
std::filesystem::path PathOf(const std::string& utf8);
// A path as UTF-8 text.
std::string PathText(const std::filesystem::path& path);

}  // namespace numora
