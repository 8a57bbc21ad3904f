#pragma once

// Replacing a file by another in one step, also while the file is open (and locked) in this and
// other processes, which a deletion of a result record needs.
//
// POSIX: rename() does exactly that. Windows refuses to rename over a file that is open
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING fails with "access denied"), so there the new file
// is renamed with POSIX semantics (SetFileInformationByHandle, FileRenameInfoEx), which replaces
// an open file as rename() does. Where the system or the network share does not offer that, the
// old file is first renamed out of the way to ReplacingNameOf(to) (allowed while it is open, since
// every opener shares deletion), the new file takes its name, and the old one is deleted (it goes
// when its last handle closes); one program copy at a time does this, holding a guard file beside
// it that is opened without sharing. Between those two renames the name is briefly empty: a program
// copy that finds the file missing while ReplacingNameOf(to) exists must treat it as busy and try
// again, never create an empty file in its place.

#include <functional>
#include <string>

#include "core/platform/result.h"

namespace numora {

// Puts the file fromPath in place of toPath (UTF-8 paths). When it could not, the failure carries
// the system's error number and its Japanese text, and is a kConflict when that is worth retrying
// (another process holds a file in a way that prevents the replacement for now). When it fails,
// toPath is as it was, or (a conflict then) holds the file another program copy put in place while
// this one replaced it the slow way.
Result<void> ReplaceOpenFile(const std::string& fromPath, const std::string& toPath);

// The name the old file has for a moment while ReplaceOpenFile (or a deletion on a share that
// refuses to rename over an open file) replaces it the slow way.
std::string ReplacingNameOf(const std::string& path);

// Gives a file that no one holds open another name in the same folder, replacing a file of that
// name, durably. Fails as ReplaceOpenFile does.
Result<void> RenameFile(const std::string& fromPath, const std::string& toPath);

#ifndef _WIN32
// Tests only: the rename() that ReplaceOpenFile and RenameFile call, to play a network share that
// refuses some renames; nullptr restores the system's own.
using RenameCall = int (*)(const char* fromPath, const char* toPath);
void SetRenameCallForTesting(RenameCall call);
#endif

// How a write that may be stopped half-way ended.
enum class WriteEnd {
  kComplete,  // every byte is written and on the disk
  kStopped,   // the half-way hook stopped it: the file is left as it is
};

// Writes bytes as a new file and makes it durable (flushed to the disk). exclusive: fail when the
// file exists, else replace its contents. atHalf is called when half the bytes are written;
// returning false stops there and leaves the file as it is (WriteEnd::kStopped; tests use it to
// stop a writer half-way). A file that could not be written completely is removed. The failure's
// message is a Japanese text naming the file.
Result<WriteEnd> WriteNewFile(const std::string& path, const std::string& bytes, bool exclusive,
                              const std::function<bool()>& atHalf);
// Makes a creation, rename or removal in the folder durable (POSIX; Windows does it with the
// write-through renames).
void SyncFolder(const std::string& folder);
// Whether anything stands at the path (a link is not followed).
bool PathExists(const std::string& path);
// Removes a file; false when it could not.
bool RemoveFile(const std::string& path);

}  // namespace numora
