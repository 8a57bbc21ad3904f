#pragma once

// Where an open file keeps no data: a file written with gaps (or lengthened without writing) may
// hold holes, stretches the system stores no blocks for and that read as zero bytes. Reading a
// hole of gigabytes costs the system the creation of every zero page; a reader that knows where
// the data are can handle a hole as the zeros it is without reading it. POSIX asks the system
// (lseek SEEK_DATA / SEEK_HOLE); where the system cannot tell, every byte counts as data, so the
// caller simply reads everything. The halves live in file_holes_posix.cpp and file_holes_win.cpp.

#include <cstdint>

#include "core/platform/locked_file.h"

namespace numora {

// The first offset in [offset, end) where data may lie: offset itself when it lies in data or the
// system cannot tell, end when only holes follow up to end.
int64_t NextDataOffset(const LockedFile& file, int64_t offset, int64_t end);

// The first offset in [offset, end) where a hole begins: end when there is none before end or the
// system cannot tell.
int64_t NextHoleOffset(const LockedFile& file, int64_t offset, int64_t end);

}  // namespace numora
