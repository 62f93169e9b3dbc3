// The file dialogs' logic (DLG_MYIO as the open and save dialogs) without their windows:
// the path and extension rules, the pattern, the shortened path display, and what
// opening, creating and emptying the chosen file gives. The listing itself is the
// platform's (the Win32 side lists with the system's directory listing).
#pragma once

#include <cstdint>
#include <string>

namespace velm::forms {

// Splits `path` at its last ":" or "\" (or "/"): the directory part with the separator,
// and the file name. Without a separator the directory part is empty.
void SeparateFile(std::string& destPath, std::string& destFileName, const std::string& srcFileName);

// When `name` holds a dot and the text from that dot on holds no "*" or "?", that text
// (dot included) becomes `ext`.
void ChangeDefExt(std::string& ext, const std::string& name);

// Appends `ext` when `name` holds no dot. A lone "." appends nothing.
void AddExt(std::string& name, const std::string& ext);

// The dialog's pattern: "*" and the default extension, with a further "*" when that
// ends in "." ("." gives "*.*", ".txt" gives "*.txt").
std::string patternFor(const std::string& defExt);

bool hasWildcard(const std::string& text);

// Upper-cases a text in place (ASCII letters).
void lowToUp(std::string& text);

// The shortened display of a path: with more than two separators, the part before the
// first, "\...\", and the part behind the second-to-last; else the path itself (its
// first 127 characters are looked at).
std::string displayFilename(const std::string& path);

// `directory` and `name` joined by a "\" unless the directory ends with one, upper-cased.
std::string fullFileName(const std::string& directory, const std::string& name);

// What opening or creating the chosen file gave.
enum class FileOpen {
  Ok,
  Missing,       // open dialog: ask "... file does not exist.  Create?"
  Exists,        // save dialog: ask "Overwrite the file?"
  NotFound,      // full name + " file does not exist."
  TooManyFiles,  // "Too many open files."
  Denied,        // "Permission Denied opening " + full name + "."
  Failed,        // "Error opening file " + typed name + "."
};

// The open dialog: opens the existing file for reading and writing (binary); Missing
// when it does not exist.
FileOpen openExisting(const std::string& fullName);
// Opens the existing file for reading only (a user list, a report to read): NotFound
// when it does not exist.
FileOpen openReadable(const std::string& fullName);
// Creates the file empty, failing when it exists (made meanwhile): the open dialog's
// Yes to "Create?", and the save dialog's first try (Exists then).
FileOpen createExclusive(const std::string& fullName);
// The save dialog's Yes to "Overwrite the file?": the file emptied to length 0.
FileOpen truncateExisting(const std::string& fullName);

// The warning box text for a failure (empty for Ok, Missing and Exists).
std::string fileOpenMessage(FileOpen outcome, const std::string& fullName,
                            const std::string& typedName);

}  // namespace velm::forms
