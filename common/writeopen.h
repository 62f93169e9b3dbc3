// Opening a file for writing without being led elsewhere: a link at the name is never
// followed (the open fails), and a file that does not exist yet is created exclusively, so
// a link or file that appears at the name between the look and the creation makes the
// open fail instead of redirecting the write. Every file the programs write goes through
// here: reports, name files, templates, settings and their temporary copies.
#pragma once

#include <string>

namespace velm {

// `flags` and `mode` as for the run-time's open (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC,
// O_APPEND, O_EXCL, and O_BINARY on Windows). Returns the descriptor, or -1 when the file
// cannot be opened, is a link, or is not a regular file. On Windows, where links need
// privileges to make, only the exclusive creation applies.
int openForWriting(const std::string& path, int flags, int mode);

}  // namespace velm
