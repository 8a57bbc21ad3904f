#pragma once

#include <string>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/paths.h"
#include "core/platform/result.h"

namespace numora {

// The folders of the start-up (program, data root from the path file, data, sound), also for work
// that must go on when the other start-up files are missing or damaged. Fails with the path
// file's error text.
Result<void> ResolveInstallationFolders(InstallationSettings& installation,
                                        const std::string& programFolder);

// The common settings file in the data root (once the folders are resolved): school year start,
// roster status, data-change password, school code and name. Fails with a Japanese message
// (naming the file and its full path) when it is missing, unreadable or too short.
Result<void> ReadCommonSettings(InstallationSettings& installation);

// The common settings file's bytes with field 6 (the data-change password) emptied and every
// other byte as it was; the bytes unchanged when the file has fewer than six fields.
std::string WithoutPasswordField(const std::string& bytes);

// Keeps the data-change password as a salted hash in kPasswordHashFileName beside the common
// settings and empties field 6 there, each file written through the one durable writer (the hash
// first: killed in between, the hash of the same password is already what the gate checks). A
// failure with a Japanese text naming the file when either cannot be written.
Result<void> ProtectDataChangePassword(const InstallationSettings& installation,
                                       const std::string& password);

// Sets the catalogue's title.
void InitialiseIdentity(LevelCatalogue& catalogue);

// The level catalogue, set at every name confirmation: four timed levels named ﾚﾍﾞﾙ1 … ﾚﾍﾞﾙ4.
inline constexpr int kCatalogueLevels = 4;
void SetUpCatalogue(LevelCatalogue& catalogue);

// True when an executable folder path (with or without the closing separator) is the development
// layout: it contains "KT0042" and not "ZELANTO", letter case ignored.
bool DevelopmentLayoutFor(const std::string& folderPath);

// The school line of the common settings file split into school code and name: when the numeric
// value of its first five characters is not 0 they are the code and the rest is the name;
// otherwise the whole line is the name and the code is empty.
void SplitSchoolLine(const std::string& line, std::string& schoolCode, std::string& schoolName);

// The native folder separator that ends every folder value.
inline constexpr char kFolderSeparator = kNativePathStyle == PathStyle::Windows ? '\\' : '/';

}  // namespace numora
