// Directory removal: takes a text file such as DELETED.RPT or a single-user delete's
// file and removes every directory named in it ("SERVER/VOL:PATH", "VOL:PATH" or a
// mapped drive's "X:\PATH") with all its files and subdirectories, reached through the
// workstation's file system. Only the first word of each line counts, and only a word
// with a colon names a directory. Every action and failure is logged in DELDIRS.TXT and
// shown in the progress window; a failure never stops the walk.
//
// Removal stays inside server volumes: a path that does not lead into a volume is logged
// as not found, a volume's own root is never removed, and symbolic links are removed as
// links, never followed.
#pragma once

#include <cstdint>
#include <string>

#include "state.h"
#include "textfile.h"

namespace velm {

constexpr const char kDeletedDirsLog[] = "DELDIRS.TXT";
constexpr std::size_t kLogTextLimit = 80;
// The longest word a line gives: the longest network path the workstation resolves.
constexpr std::size_t kFirstWordLimit = 255;

// Deletes DELDIRS.TXT; with option "-f" or "-F" then removes the directories listed in
// `file` (killFromFile).
void killDir(VelmoranState& state, const std::string& file, const std::string& options);

// Walks the list file: for each line whose first word has a colon, logs the start
// ("  Deleting Mail Dir: " when the path has MAIL in it, else "  Deleting Main Dir: ")
// and removes the tree. A missing file is logged (file + " FILE was NOT found").
void killFromFile(VelmoranState& state, const std::string& file);

// Removes the directory `path` (a network path) and everything in it. Returns 1, or 0
// when listing a directory failed with too many open files. Cancel stops the walk
// (returning 1).
int16_t killAll(VelmoranState& state, const std::string& path);

// Reads the first word of the next line (up to a blank, TAB, comma, line feed or the end
// of the data), keeping at most `maxlen` characters, and skips the rest of the line.
// Returns 1 when another line may follow, 2 at the end of the file. `overlong` tells
// that the word had more than `maxlen` characters.
int16_t readFirstWordOfLine(TextReader& file, std::string& buffer, std::size_t maxlen,
                            bool* overlong = nullptr);

}  // namespace velm
