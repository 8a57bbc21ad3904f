#pragma once

// The one durable writer: every file the program writes whole on a user's behalf (an export, a
// chart, a list saved as CSV, a PDF, a backup's copies) and every file of the installation it
// replaces whole (the standards, the roster) is written through WriteOutputFile, so that neither
// a crash nor a planted link, a swapped folder, a pipe or a device can turn the write against
// another file:
//   1. the folder is opened once and held; everything after happens in the folder held (by its
//      descriptor on POSIX, by a handle that keeps it from being renamed or removed on Windows),
//      so that a folder swapped for a link after the check changes nothing;
//   2. what stands under the name is examined without opening it: a folder, pipe, device or socket
//      is refused before anything could wait on it;
//   3. the caller's check sees the held folder's identity, the name and the identity of what stands
//      there, and may refuse (the installation's own files);
//   4. the bytes go into a new file with a random name beside the target, created exclusively and
//      never through a link (O_CREAT|O_EXCL|O_NOFOLLOW; CREATE_NEW on Windows), and are flushed to
//      the disk;
//   5. the name is examined and checked again, and the new file is renamed over the target in the
//      held folder, which is flushed too.
// Killed or out of disk space at any moment, the target is the old file or the complete new one;
// a temporary file left by a kill carries the suffix ".numora-<16 hex digits>.tmp".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/file_identity.h"
#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// Where a write is about to land, as the writer sees it in the folder it holds.
struct OutputPlace {
  std::string path;     // the path as given (for messages)
  FileId folder;        // the identity of the folder held open
  std::string name;     // the file's name in it
  bool exists = false;  // something stands under the name (a link counts as what it leads to)
  FileId target;        // its identity, when it exists
  bool isLink = false;  // the name itself is a symbolic link
};
// The caller's word on a place; a failure refuses the write (nothing is created).
using OutputPlaceCheck = std::function<Result<void>(const OutputPlace&)>;

// The steps of a write, for tests that stop it or change the folder between two steps.
enum class OutputStep {
  kTemporaryCreated = 1,  // the temporary file exists and is empty
  kWritten = 2,           // the temporary file holds every byte and is on the disk
  kReplaced = 3,          // the target has been replaced
};
// Called after each step with the temporary file's path; false stops the write there as if the
// program had been killed (the temporary file stays). Tests only.
using OutputStepHook = std::function<bool(OutputStep, const std::string& temporaryPath)>;

// Hands one piece of the file to the writer; false when it could not be written (the producer
// should stop then).
using OutputPut = std::function<bool(std::string_view piece)>;
// Produces the file's bytes piece by piece through put. A failure ends the write: the target
// stays as it was and the failure is returned as it is.
using OutputProducer = std::function<Result<void>(const OutputPut& put)>;

struct OutputOptions {
  OutputPlaceCheck check;    // may be empty
  OutputStepHook afterStep;  // tests only
  // With services, a final replacement that another program copy holds up for a moment (Windows:
  // the old file open without sharing its deletion) is tried again under kWriterRetry.
  Services* services = nullptr;
};

// How a write ended when it did not fail.
enum class OutputEnd {
  kWritten,  // the target holds every byte, durably
  kStopped,  // a test's hook stopped it
};

// Writes the file at utf8Path through the steps above. The failure's message is a Japanese text
// naming the file and what to do; it is kRefused when the target may not be written at all (a
// folder, pipe, device, or the caller's check), kFailed otherwise.
Result<OutputEnd> WriteOutputFile(const std::string& utf8Path, const OutputProducer& produce,
                                  const OutputOptions& options = {});
// The same for bytes at hand.
Result<OutputEnd> WriteOutputFile(const std::string& utf8Path, std::string_view bytes,
                                  const OutputOptions& options = {});

// The suffix of a temporary file of the writer for a token: ".numora-<16 hex digits>.tmp".
std::string OutputTemporarySuffix(uint64_t token);
// Tests only: the tokens of the temporary names come from source (nullptr: random again), so
// that a test can plant something under the name the writer will choose.
void SetOutputTokenSourceForTesting(uint64_t (*source)());

// --- Shared by the system's halves ---------------------------------------------------------------

// The next token for a temporary name: random, or the test's.
uint64_t NextOutputToken();
// Refusals in the writer's words.
Failure OutputNotAFile(const std::string& utf8Path, bool folder);
Failure OutputFolderFailure(const std::string& utf8Path, int error);
Failure OutputWriteFailure(const std::string& utf8Path, int error);

}  // namespace numora
