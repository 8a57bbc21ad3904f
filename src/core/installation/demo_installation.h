#pragma once

#include <string>
#include <vector>

#include "core/platform/result.h"

namespace numora {

// A complete demonstration installation under one folder:
//   DIR/apps/パスデータ.txt            path file naming DIR/data/
//   DIR/apps/numora/numora             the program
//   DIR/data/共通データ.txt, 新名簿.txt  common settings and a made-up roster
//   DIR/data/音フォルダ/                 sound table and synthesised sounds
//   DIR/data/numora/タイム回数データ.txt  standards of the four levels
// Every text file is CP932 with CR LF.

// The files that make one installation differ: the ten fields of the common settings, the
// roster's text (UTF-8, CR LF) and whether an empty results file is written.
struct InstallationContents {
  std::vector<std::string> commonSettings;
  std::string rosterText;
  bool emptyResultsFile = false;
};

// The level standards a new installation starts with: the head line and the four levels.
std::vector<std::string> DefaultStandardsLines();

// Writes the layout above with the given contents, the default standards and the sound folder,
// and copies the program executable. Gives the new program folder (ending with the separator), or
// why the installation could not be written.
Result<std::string> CreateInstallation(const std::string& dir, const std::string& programExecutable,
                                       const InstallationContents& contents);

// True when dir already holds an installation (its path file, data root or program folder exists).
bool HoldsInstallation(const std::string& dir);

// Writes the installation's files and copies the program executable into its program folder, with
// what the program needs beside it on Windows (its DLLs, qt.conf, and the plug-in and translation
// folders) when the executable's folder holds them.
// today (a date) fixes the school year that the roster's birth years are counted from. Gives the
// new program folder (ending with the separator).
Result<std::string> CreateDemoInstallation(const std::string& dir,
                                           const std::string& programExecutable, double today);

// Replaces only the program executable (and what it needs beside it) of an existing installation.
// Gives its program folder (ending with the separator).
Result<std::string> RefreshDemoProgram(const std::string& dir,
                                       const std::string& programExecutable);

}  // namespace numora
